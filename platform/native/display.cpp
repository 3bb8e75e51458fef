#include "native/display.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>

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
// One connection for the module, opened at the first question and kept: a connection per
// question costs a round trip each time, and an X server that resets when its last client
// leaves would meet the next question in the middle of its reset. It is reopened only when
// DISPLAY names another server, and closed when the module unloads (a host that unloads the
// plug-in keeps no connection of it). Questions are answered under the lock.
class shared_display {
 public:
  static shared_display& instance() {
    static shared_display one;
    return one;
  }
  ~shared_display() {
    std::lock_guard lock(mutex_);
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    closed_ = true;
  }

  template <class Answer>
  auto ask(Answer&& answer) {
    std::lock_guard lock(mutex_);
    return answer(current());
  }

 private:
  Display* current() {
    if (closed_) return nullptr;  // a question from another destructor at the very end
    const char* env = std::getenv("DISPLAY");
    const std::string wanted = env ? env : "";
    if (display_ && wanted == name_) return display_;
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    name_ = wanted;
    if (wanted.empty()) return nullptr;
    static std::once_flag threads_once;
    std::call_once(threads_once, [] { XInitThreads(); });
    display_ = XOpenDisplay(wanted.c_str());
    if (!display_) name_.clear();  // an unreachable server is tried again at the next question
    return display_;
  }

  std::mutex mutex_;
  Display* display_ = nullptr;
  std::string name_;
  bool closed_ = false;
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
  const screen_size size = shared_display::instance().ask([](Display* d) -> screen_size {
    if (!d) return {};
    const int screen = DefaultScreen(d);
    return {DisplayWidth(d, screen), DisplayHeight(d, screen)};
  });
  if (size.width > 0 && size.height > 0) return size;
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
  return shared_display::instance().ask([&](Display* d) {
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
  });
#else
  return false;
#endif
}

}  // namespace lx1::native
