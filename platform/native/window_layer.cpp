// What every window layer shares: diagnostics, thread numbers, monitors and the in-process
// clipboard. The layers use only these; the choice between them is in window_choice.cpp.
#include "native/window_layer.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace lx1::native {

namespace {

std::atomic<void (*)(std::string_view)> diagnostics{nullptr};

}  // namespace

void set_layer_diagnostics(void (*sink)(std::string_view line)) { diagnostics.store(sink); }

void layer_diagnostic(std::string_view line) {
  if (auto sink = diagnostics.load()) sink(line);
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
