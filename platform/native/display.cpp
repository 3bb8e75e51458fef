#include "native/display.h"

#include <atomic>
#include <charconv>
#include <cmath>

namespace lx1::native {
namespace {

std::atomic<monitor_lookup>& lookup_slot() {
  static std::atomic<monitor_lookup> slot{nullptr};
  return slot;
}

std::atomic<const screen_source*>& source_slot() {
  static std::atomic<const screen_source*> slot{nullptr};
  return slot;
}

}  // namespace

monitor_lookup set_monitor_lookup(monitor_lookup lookup) { return lookup_slot().exchange(lookup); }

const screen_source* set_screen_source(const screen_source* source) { return source_slot().exchange(source); }

screen_size screen_size_for(void* window) {
  if (window) {
    if (monitor_lookup lookup = lookup_slot().load()) {
      int32_t w = 0, h = 0;
      if (lookup(window, w, h) && w > 0 && h > 0) return {w, h};
    }
  }
  if (const screen_source* source = source_slot().load()) {
    const screen_size size = source->primary_size();
    if (size.width > 0 && size.height > 0) return size;
  }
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
  const screen_source* source = source_slot().load();
  return source && source->dpi(horizontal, vertical);
}

}  // namespace lx1::native
