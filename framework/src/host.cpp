/*
 * Keeps the host's redraw and unknown-parameter flags up to date from events, then forwards each
 * event to the component.
 */
#include "lx1/host.h"

#include "lx1/component.h"

namespace lx1 {

bool chost_v1::query_interface(const std::string& name, void** out) {
  if (!out) return false;
  if (fnv1a_id(name) == id_chost_v1) {
    *out = this;
    return true;
  }
  *out = nullptr;
  return false;
}

bool chost_v1::request_redraw() {
  notify(host_event(event_redraw, invalid_id));
  return true;
}

void chost_v1::notify(host_event event) {
  switch (event.event_type) {
    case event_host_attached:
      unknown_parameter_ = false;
      break;
    case event_parameter_changed_by_host:
    case event_parameter_changed:
    case event_redraw:
      dirty_.exchange(true);
      break;
    case event_render_setup:
      // Cleared before the component sees the event, so a change notified while it handles the
      // setup marks the host dirty again.
      dirty_.exchange(false);
      break;
    case event_unknown_parameter:
      unknown_parameter_ = true;
      break;
    default:
      break;
  }
  // Once the component is gone, events still update the flags but go no further.
  if (auto c = component_.lock()) c->handle_event(std::move(event));
}

}  // namespace lx1
