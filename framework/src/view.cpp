#include "lx1/view.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "kit/bitmap.h"
#include "lx1/component.h"
#include "lx1/ids.h"
#include "lx1/log.h"
#include "lx1/utils.h"

namespace lx1 {

view_size preferred_size_for_screen(int32_t screen_width, int32_t screen_height) {
  const double width = std::max(1024.0, 0.9 * static_cast<double>(screen_width));
  const auto w = static_cast<int32_t>(width);
  if (w < 1280) return {w, 528};
  // The height follows the width as it is used, truncated.
  const double height = std::min(0.9 * static_cast<double>(screen_height), static_cast<double>(w) * 528.0 / 988.0);
  return {w, static_cast<int32_t>(height)};
}

cview_v1::cview_v1(std::weak_ptr<icomponent_v1> owner) : owner_(std::move(owner)) {
  // The kit's images are the module's resources.
  static std::once_flag loader;
  std::call_once(loader, [] {
    kit::setResourceLoader(
        [](const std::string& name, std::vector<uint8_t>& out) { return get_utils().load_resource_data(name, out); });
  });
}

cview_v1::~cview_v1() {
  listeners_.clear();
  if (window_) window_->destroy();
  window_.reset();
}

bool cview_v1::query_interface(const std::string& name, void** out) {
  if (!out) return false;
  if (fnv1a_id(name) == id_cview_v1) {
    *out = this;
    return true;
  }
  *out = nullptr;
  return false;
}

view_size cview_v1::preferred_size() {
  native_window parent = nullptr;
  if (auto owner = owner_.lock())
    if (auto host = owner->get_host())
      if (!host->get_parent_window(&parent)) parent = nullptr;
  int32_t w = 0, h = 0;
  get_utils().get_screen_size(parent, w, h);
  return preferred_size_for_screen(w, h);
}

bool cview_v1::open_editor(std::shared_ptr<window> win) {
  if (is_open() || !win || !win->frame_parent) {
    log("Cannot open GUI window.");
    return false;
  }
  window_ = std::move(win);
  // A path that skipped close_editor must not leave a listener of the old editor behind.
  listeners_.clear();
  build_ui();
  refresh_parameters(false);
  if (auto owner = owner_.lock()) {
    owner->save_snapshot();
    owner->clear_undo_history();
  }
  return true;
}

void cview_v1::close_editor() {
  listeners_.clear();
  if (window_) window_->destroy();
}

bool cview_v1::is_open() { return window_ && window_->frame_parent && window_->get_handle() && window_->is_window(); }

bool cview_v1::idle() {
  if (!window_) return false;
  if (!window_->wait_messages(idle_wait_ms)) return false;
  return window_->pump_messages();
}

void cview_v1::on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool from_host) {
  if (!is_open()) return;
  // A copy: a listener may remove itself while it hears the change.
  std::vector<iparameter_change_listener_v1*> listeners(listeners_.begin(), listeners_.end());
  for (auto* l : listeners)
    if (listeners_.count(l)) l->on_parameter_changed(parameter, from_host);
}

void cview_v1::refresh_parameters(bool from_host) {
  auto owner = owner_.lock();
  if (!owner) return;
  const int32_t count = owner->get_parameter_count();
  for (int32_t i = 0; i < count; ++i)
    if (auto p = owner->get_parameter(i)) on_parameter_changed(p, from_host);
}

void cview_v1::add_listener(iparameter_change_listener_v1* listener) {
  if (listener) listeners_.insert(listener);
}

void cview_v1::remove_listener(iparameter_change_listener_v1* listener) { listeners_.erase(listener); }

void cview_v1::valueChanged(kit::CControl*) {}

void cview_v1::bracket(kit::CControl* control, bool begin) {
  editing_ = begin;
  auto owner = owner_.lock();
  if (!owner || !control) return;
  if (owner->find_parameter(static_cast<uint32_t>(control->getTag()))) owner->push_undo_step(begin);
}

void cview_v1::controlBeginEdit(kit::CControl* control) { bracket(control, true); }
void cview_v1::controlEndEdit(kit::CControl* control) { bracket(control, false); }

}  // namespace lx1
