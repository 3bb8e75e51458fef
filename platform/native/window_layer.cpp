// The choice of the process's window layer, and what every layer shares: diagnostics,
// thread numbers, monitors and the in-process clipboard.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

#include "native/window_headless.h"
#include "native/window_layer.h"
#include "native/window_x11.h"

namespace lx1::native {

namespace {

std::atomic<void (*)(std::string_view)> diagnostics{nullptr};

struct layer_slot {
  std::mutex mutex;
  std::unique_ptr<window_layer> layer;
  bool headless_asked = false;
};

layer_slot& slot() {
  static layer_slot s;
  return s;
}

bool is_headless(const window_layer& layer) { return std::strcmp(layer.name(), "headless") == 0; }

}  // namespace

void set_layer_diagnostics(void (*sink)(std::string_view line)) { diagnostics.store(sink); }

void layer_diagnostic(std::string_view line) {
  if (auto sink = diagnostics.load()) sink(line);
}

window_layer& get_window_layer() {
  layer_slot& s = slot();
  std::lock_guard lock(s.mutex);
  if (!s.layer) {
    if (!s.headless_asked) s.layer = make_x11_layer();
    if (!s.layer) s.layer = make_headless_layer();
  }
  return *s.layer;
}

bool use_headless_layer() {
  layer_slot& s = slot();
  std::lock_guard lock(s.mutex);
  if (s.layer) return is_headless(*s.layer);
  s.headless_asked = true;
  return true;
}

bool shows_windows() {
  window_layer& layer = get_window_layer();
  layer_slot& s = slot();
  std::lock_guard lock(s.mutex);
  return s.headless_asked || !is_headless(layer);
}

uint32_t current_thread_id() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

screen_rect pick_monitor(const std::vector<screen_rect>& monitors, const screen_rect& area) {
  if (monitors.empty()) return {};
  const screen_rect* best = &monitors.front();
  int64_t best_area = 0;
  for (const screen_rect& m : monitors) {
    const int64_t w = std::min<int64_t>(m.left + m.width, area.left + area.width) - std::max(m.left, area.left);
    const int64_t h = std::min<int64_t>(m.top + m.height, area.top + area.height) - std::max(m.top, area.top);
    if (w > 0 && h > 0 && w * h > best_area) {
      best_area = w * h;
      best = &m;
    }
  }
  return *best;
}

screen_rect window_layer::primary_monitor() {
  auto m = monitors();
  return m.empty() ? screen_rect{} : m.front();
}

screen_rect window_layer::monitor_of(handle h) {
  screen_rect area;
  if (!h || !position(h, area.left, area.top) || !client_size(h, area.width, area.height)) return primary_monitor();
  return pick_monitor(monitors(), area);
}

namespace {
struct process_clipboard {
  std::mutex mutex;
  std::string text;
  bool set = false;
};
process_clipboard& the_clipboard() {
  static process_clipboard c;
  return c;
}
}  // namespace

void window_layer::set_clipboard_text(handle, const std::string& text) {
  auto& c = the_clipboard();
  std::lock_guard lock(c.mutex);
  c.text = text;
  c.set = true;
}

bool window_layer::clipboard_text(handle, std::string& text) {
  auto& c = the_clipboard();
  std::lock_guard lock(c.mutex);
  if (!c.set) return false;
  text = c.text;
  return true;
}

}  // namespace lx1::native
