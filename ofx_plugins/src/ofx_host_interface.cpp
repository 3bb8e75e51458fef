#include "ofx_host_interface.h"

#include <utility>

#include "lx1/utils.h"

namespace lx1 {

// German (1) when the user's locale is German, English (0) otherwise.
int32_t ofx_host_interface::get_language() { return locale_language() == 1 ? 1 : chost_v1::get_language(); }

native_window find_host_main_window() {
  // Linux hosts give an effect no handle of their window and the process's windows are not
  // searched: there is never a window to find, so none is an answer, not an error, and the
  // editor is centred on the primary screen instead of the host's monitor.
  return nullptr;
}

bool ofx_host_interface::get_parent_window(native_window* out) {
  native_window w = find_host_main_window();
  if (!out || !w) return false;
  *out = w;
  return true;
}

void ofx_host_interface::notify(host_event event) {
  if (event.event_type == event_parameter_changed) {
    if (auto c = lock_component()) {
      const int32_t n = c->get_parameter_count();
      for (int32_t i = 0; i < n; ++i) {
        auto p = c->get_parameter(i);
        if (p && p->get_id() == event.parameter_id) {
          std::lock_guard<std::mutex> lock(mutex_);
          changed_.insert(i);
          break;
        }
      }
    }
  }
  chost_v1::notify(std::move(event));
}

int32_t ofx_host_interface::pop_changed_parameter() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (changed_.empty()) return -1;
  const int32_t index = *changed_.begin();
  changed_.erase(changed_.begin());
  return index;
}

bool ofx_host_interface::is_changed_parameter(int32_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  return changed_.count(index) != 0;
}

void ofx_host_interface::forget_changed_parameter(int32_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  changed_.erase(index);
}

void ofx_host_interface::defer_value(int32_t index, const value_record& value, double time) {
  std::lock_guard<std::mutex> lock(mutex_);
  deferred_[index] = {value, time};
}

void ofx_host_interface::drop_deferred_value(int32_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  deferred_.erase(index);
}

bool ofx_host_interface::has_deferred_value(int32_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  return deferred_.count(index) != 0;
}

std::map<int32_t, ofx_host_interface::deferred_value> ofx_host_interface::take_deferred_values() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(deferred_, {});
}

void ofx_host_interface::defer_state(std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  deferred_state_ = std::move(text);
}

void ofx_host_interface::drop_deferred_state() {
  std::lock_guard<std::mutex> lock(mutex_);
  deferred_state_.clear();
}

std::string ofx_host_interface::take_deferred_state() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(deferred_state_, {});
}

bool ofx_host_interface::has_deferred_writes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !deferred_.empty() || !deferred_state_.empty();
}

}  // namespace lx1
