#include "native/display.h"

#include <atomic>
#include <charconv>
#include <cmath>

#ifdef LX_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace lx1::native {
namespace {

std::atomic<monitor_lookup>& lookup_slot() {
  static std::atomic<monitor_lookup> slot{nullptr};
  return slot;
}

#ifdef LX_HAVE_X11
// One short-lived connection per question: these are asked when an editor opens, and a
// connection of our own cannot disturb one that the UI kit keeps on another thread.
class display_connection {
 public:
  display_connection() : display_(XOpenDisplay(nullptr)) {}
  ~display_connection() {
    if (display_) XCloseDisplay(display_);
  }
  display_connection(const display_connection&) = delete;
  display_connection& operator=(const display_connection&) = delete;
  Display* get() const { return display_; }

 private:
  Display* display_;
};
#endif

}  // namespace

monitor_lookup set_monitor_lookup(monitor_lookup lookup) { return lookup_slot().exchange(lookup); }

screen_size screen_size_for(void* window) {
  if (window) {
    if (monitor_lookup lookup = lookup_slot().load()) {
      int32_t w = 0, h = 0;
      if (lookup(window, w, h) && w > 0 && h > 0) return {w, h};
    }
  }
#ifdef LX_HAVE_X11
  display_connection c;
  if (Display* d = c.get()) {
    const int screen = DefaultScreen(d);
    const int w = DisplayWidth(d, screen), h = DisplayHeight(d, screen);
    if (w > 0 && h > 0) return {w, h};
  }
#endif
  return headless_screen;
}

double dpi_from_x_resources(std::string_view resources) {
  constexpr std::string_view key = "Xft.dpi:";
  std::size_t at = 0;
  while (at < resources.size()) {
    std::size_t end = resources.find('\n', at);
    if (end == std::string_view::npos) end = resources.size();
    std::string_view line = resources.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, key.size()) != key) continue;
    line.remove_prefix(key.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    double value = 0;
    // from_chars reads the C locale's number form whatever the process locale is.
    const auto r = std::from_chars(line.data(), line.data() + line.size(), value);
    if (r.ec != std::errc() || !std::isfinite(value) || value <= 0) return 0;
    return value;
  }
  return 0;
}

bool screen_dpi(double& horizontal, double& vertical) {
  horizontal = vertical = 0;
#ifdef LX_HAVE_X11
  display_connection c;
  Display* d = c.get();
  if (!d) return false;
  if (const char* resources = XResourceManagerString(d)) {
    const double dpi = dpi_from_x_resources(resources);
    if (dpi > 0) {
      horizontal = vertical = dpi;
      return true;
    }
  }
  const int screen = DefaultScreen(d);
  const int w_mm = DisplayWidthMM(d, screen), h_mm = DisplayHeightMM(d, screen);
  if (w_mm <= 0 || h_mm <= 0) return false;
  // The size is given in whole millimetres; densities are whole numbers, so round to one
  // (a 120 dpi screen 1280 pixels wide reports 270 mm, which would read as 120.4).
  horizontal = std::round(DisplayWidth(d, screen) * 25.4 / w_mm);
  vertical = std::round(DisplayHeight(d, screen) * 25.4 / h_mm);
  return std::isfinite(horizontal) && std::isfinite(vertical) && horizontal > 0 && vertical > 0;
#else
  return false;
#endif
}

}  // namespace lx1::native
