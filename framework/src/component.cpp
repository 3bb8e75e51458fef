/*
 * Manages a component's attachment to its host and the lookups over its parameters. Attaching
 * makes or rebinds the parameters, tells the host and then saves the state that
 * reset_to_initial_state loads. Releasing drops the view, the parameters and finally the host.
 */
#include "lx1/component.h"

#include "lx1/build_info.h"
#include "lx1/utils.h"

namespace lx1 {

bool ccomponent_v1::query_interface(const std::string& name, void** out) {
  if (!out) return false;
  if (fnv1a_id(name) == id_ccomponent_v1) {
    *out = this;
    return true;
  }
  *out = nullptr;
  return false;
}

std::string ccomponent_v1::get_name() { return "Velvane"; }
std::string ccomponent_v1::get_vendor() { return "Lumentra"; }
std::string ccomponent_v1::get_bundle_id() { return maker_prefix() + "." + deliverable_suffix(); }

void ccomponent_v1::set_host(std::shared_ptr<ihost_v1> host) {
  if (!host) return;
  host_ = std::move(host);
  // Empty at the first attachment and again after release_host, which clears the list. The other
  // branch runs when a host is set while parameters still exist.
  if (parameters_.empty()) {
    create_parameters();
  } else {
    // Attached again: keep the one set of parameters and point their events at the new host.
    for (const auto& p : parameters_)
      if (auto* cp = dynamic_cast<cparameter_v1*>(p.get())) cp->rebind_host(host_);
  }
  // A local copy: the event may reach code that releases the host.
  if (auto h = host_) h->notify(host_event(event_host_attached, invalid_id));
  // Saved again at each attachment, so a later reset goes back to the state at the latest one.
  initial_state_ = save_state();
}

void ccomponent_v1::release_host() {
  if (!host_) return;
  // The view is let go while parameters and host are still there, and host_ is cleared last so
  // that the release event can reach it.
  view_.reset();
  if (auto h = host_) h->notify(host_event(event_host_released, invalid_id));
  while (!parameters_.empty()) parameters_.erase(parameters_.begin());
  host_.reset();
}

std::shared_ptr<iparameter_v1> ccomponent_v1::find_parameter(const std::string& name) {
  return find_parameter(fnv1a_id(name));
}

std::shared_ptr<iparameter_v1> ccomponent_v1::find_parameter(uint32_t id) {
  // If two parameters shared an identifier, the first in the list would be returned.
  for (const auto& p : parameters_)
    if (p->get_id() == id) return p;
  return {};
}

std::shared_ptr<iparameter_v1> ccomponent_v1::get_parameter(int32_t index) {
  // The negative check must precede the cast, which would turn -1 into a huge index.
  if (index < 0 || index >= get_parameter_count()) return {};
  return parameters_[static_cast<size_t>(index)];
}

std::string ccomponent_v1::tutorials_url() { return "https://" + maker_site() + "/products/tutorials.php?id=19"; }

void ccomponent_v1::open_tutorials() { get_utils().open_url(tutorials_url()); }

std::shared_ptr<iparameter_v1> ccomponent_v1::bypass_parameter() {
  for (const auto& p : parameters_)
    if (p->get_flags() & flag_bypass) return p;
  return {};
}

bool ccomponent_v1::has_bypass() { return bypass_parameter() != nullptr; }

void ccomponent_v1::set_bypass(bool on) {
  if (auto p = bypass_parameter()) {
    // Edits a copy of the whole record, so type, default and range go back unchanged with the new
    // value.
    value_record r = p->get_value();
    r.value[0] = on ? 1 : 0;
    p->set_value(r, false);
  }
}

bool ccomponent_v1::is_bypassed() {
  if (auto p = bypass_parameter()) return p->get_value().value[0] != 0;
  return false;
}

bool ccomponent_v1::reset_to_initial_state() { return load_state(initial_state_, false); }

bool ccomponent_v1::revert_to_snapshot() {
  // Sent before the load, so the host hears of the revert even when load_state returns false.
  if (auto h = host_) h->notify(host_event(event_revert, invalid_id));
  return load_state(snapshot_, false);
}

void ccomponent_v1::on_unknown_parameter(uint32_t id, const value_record&, bool) {
  if (auto h = host_) h->notify(host_event(event_unknown_parameter, id));
}

}  // namespace lx1
