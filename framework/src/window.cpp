// The framework's window on the platform's window layer (X11, or headless without a display).
#include "lx1/window.h"

#include <fmt/format.h>

#include <atomic>
#include <mutex>

#include "lx1/log.h"
#include "lx1/utils.h"
#include "native/window_layer.h"

namespace lx1 {

namespace {

// Stand-in until the process-wide module handle of the utilities lands.
void* module_handle() { return nullptr; }

int32_t& user_count() {
  static int32_t count = 0;  // changed only by the one class's construction and destruction
  return count;
}

native::window_layer& layer() {
  static std::once_flag routed;
  std::call_once(routed, [] { native::set_layer_diagnostics([](std::string_view line) { write_diagnostic(line); }); });
  return native::get_window_layer();
}

}  // namespace

window::~window() { destroy(); }

bool window::is_window() {
  native_window h = handle.load();
  return h && layer().is_live(h);
}

bool window::pump_messages() {
  if (owner_thread != native::current_thread_id()) return false;
  layer().pump();
  return true;
}

bool window::wait_messages(int32_t timeout_ms) {
  if (owner_thread != native::current_thread_id()) return false;
  layer().wait(timeout_ms);
  return true;
}

void window::destroy() {
  native_window h = handle.load();
  if (!h || !layer().is_live(h)) return;
  // Only the caller that clears the handle destroys, so two threads cannot both do it.
  if (!handle.compare_exchange_strong(h, nullptr)) return;
  layer().destroy(h);
}

const std::string& window_class::class_name() {
  static const std::string name = fmt::format("lx_window{:016X}", reinterpret_cast<uintptr_t>(module_handle()));
  return name;
}

window_class::window_class(const std::string& icon_name) {
  if (user_count()++ != 0) return;
  native::class_registration reg;
  reg.name = class_name();
  if (!icon_name.empty() && !get_utils().load_resource_data(icon_name + ".ico", reg.icon)) reg.icon.clear();
  layer().register_class(reg);
}

window_class::~window_class() {
  if (--user_count() == 0) layer().unregister_class();
}

std::shared_ptr<window> window_class::create_window(view_size size, const std::string& title, native_window parent) {
  auto w = std::make_shared<window>();
  native::create_spec spec;
  // The client area is the asked size; the decorations around it belong to the window manager.
  spec.width = size.width;
  spec.height = size.height;
  spec.title = title;
  spec.owner = parent;
  spec.centre = true;
  native_window h = layer().create(spec);
  if (!h) {
    log("Cannot create the window {0} x {1}.", size.width, size.height);
    return w;
  }
  w->handle.store(h);
  w->frame_parent = h;
  w->owner_thread = native::current_thread_id();
  return w;
}

window_class& get_window_class(std::string icon_name) {
  static window_class instance(icon_name);
  return instance;
}

}  // namespace lx1
