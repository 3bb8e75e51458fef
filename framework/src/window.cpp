// The framework's window on the platform's window layer (X11, or headless without a display).
#include "lx1/window.h"

#include <fmt/format.h>

#include <atomic>
#include <mutex>

#include "kit/message_dialog.h"
#include "kit/save_dialog.h"
#include "lx1/log.h"
#include "lx1/module.h"
#include "lx1/utils.h"
#include "native/display.h"
#include "native/message_box.h"
#include "native/window_layer.h"

namespace lx1 {

namespace {

int32_t& user_count() {
  static int32_t count = 0;  // changed only by the one class's construction and destruction
  return count;
}

native::window_layer& layer() {
  static std::once_flag routed;
  std::call_once(routed, [] { native::set_layer_diagnostics([](std::string_view line) { write_diagnostic(line); }); });
  return native::get_window_layer();
}

// With a display, message boxes are the kit's own modal dialog; without one none is shown
// (the utilities then log the text and answer as for a box nobody saw).
native::message_box_answer show_kit_dialog(const native::message_box_request& request) {
  if (std::string_view(layer().name()) != "x11") return native::message_box_answer::not_shown;
  switch (kit::runMessageDialog(request.parent, request.caption, request.text, request.first_label,
                                request.two_buttons ? request.second_label : std::string())) {
    case kit::DialogAnswer::kFirst: return native::message_box_answer::first;
    case kit::DialogAnswer::kSecond: return native::message_box_answer::second;
    case kit::DialogAnswer::kNotShown: break;
  }
  return native::message_box_answer::not_shown;
}

// With a display, files are saved through the desktop's chooser or the kit's own dialog;
// without one the selection is cancelled.
kit::file_selector_answer show_save_dialog(const kit::file_selector_request& request) {
  if (std::string_view(layer().name()) != "x11") return {};
  return kit::runSaveFileSelector(request);
}

// The monitor that shows most of a window, for windows the window layer can place (its own
// and, on X11, the host's); false sends the utilities to the primary screen.
bool monitor_of_window(void* w, int32_t& width, int32_t& height) {
  native::window_layer& l = layer();
  int32_t x = 0, y = 0, cw = 0, ch = 0;
  if (!w || !l.position(w, x, y) || !l.client_size(w, cw, ch)) return false;
  const native::screen_rect m = native::pick_monitor(l.monitors(), {x, y, cw, ch});
  if (m.width <= 0 || m.height <= 0) return false;
  width = m.width;
  height = m.height;
  return true;
}

// Installed when the module loads, before any adapter entry point can ask for a box.
[[maybe_unused]] const bool kit_services_installed = [] {
  native::set_message_box_provider(&show_kit_dialog);
  native::set_monitor_lookup(&monitor_of_window);
  kit::setFileSelectorProvider(&show_save_dialog);
  return true;
}();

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
  static const std::string name = fmt::format("lx_window{:016X}", reinterpret_cast<uintptr_t>(get_module_handle()));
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

bool windows_can_be_shown() { return native::shows_windows(); }

}  // namespace lx1
