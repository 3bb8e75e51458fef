// The choice of the process's window layer: X11 when a display opens, headless otherwise or
// when asked for. Only here are the layers named.
#include <cstring>
#include <mutex>

#include "native/window_headless.h"
#include "native/window_layer.h"
#include "native/window_x11.h"

namespace lx1::native {

namespace {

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

}  // namespace lx1::native
