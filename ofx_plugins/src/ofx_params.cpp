/*
 * Moves parameter values both ways between the host's OpenFX parameters, found by name, and the
 * component's, found by index. Reading turns a host value into a value_record and passes it to the
 * typed setters. Writing empties the set of changed indices kept by the component's
 * ofx_host_interface; a value the host refuses goes into that object's deferred map and is tried
 * again by a later call. Values captured with read_session_values let take_up_host_edits decide,
 * parameter by parameter, whose edit stands. A NaN time means the current value, without a frame.
 * The load action must have fetched the suites first.
 */
#include "ofx_params.h"

#include <algorithm>
#include <cmath>

#include "lx1/log.h"
#include "lx1/utils.h"
#include "ofx_host_interface.h"
#include "ofx_state.h"

namespace lx1 {
namespace {

const ofx_suites& suites() { return ofx_host_suites(); }

bool get_param(OfxParamSetHandle set, const std::string& name, OfxParamHandle& out) {
  out = nullptr;
  // Success needs both an OK status and a non-null handle, so callers can use the handle without
  // another test.
  return suites().param->paramGetHandle(set, name.c_str(), &out, nullptr) == kOfxStatOK && out;
}

}  // namespace

OfxStatus SetAllParamsToComponent(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component,
                                  double time) {
  OfxParamSetHandle set = nullptr;
  const OfxStatus status = suites().effect->getParamSet(handle, &set);
  if (status != kOfxStatOK) return status;
  // With another kind of host object the cast gives null; no write is then known to be pending and
  // every parameter is read.
  auto* host = dynamic_cast<ofx_host_interface*>(component->get_host().get());
  const int32_t n = component->get_parameter_count();
  for (int32_t i = 0; i < n; ++i) {
    auto p = component->get_parameter(i);
    if (!p) continue;
    // A value the host refused earlier is newer than the host's: write it, don't read over it.
    if (host && (host->is_changed_parameter(i) || host->has_deferred_value(i))) continue;
    OfxParamHandle ph = nullptr;
    // A parameter the host does not know, or whose value cannot be read, keeps the component's
    // value.
    if (get_param(set, p->get_name(), ph)) read_param_value(p, ph, time);
  }
  // Sends the pending values skipped above. The time is NaN whatever time was read, so they are
  // set as plain values and add no keyframe.
  write_changed_params(handle, component, std::nan(""));
  return kOfxStatOK;
}

bool read_host_record(const std::shared_ptr<iparameter_v1>& parameter, OfxParamHandle handle, double time,
                      value_record& out) {
  const auto* ps = suites().param;
  const bool now = std::isnan(time);
  // Starting from the parameter's own record keeps its type and limits; only the value is
  // replaced. The record is therefore filled even when the function returns false.
  out = parameter->get_value();
  switch (out.value_type) {
    case vtype::continuous: {
      // The suite's get functions are variadic C calls, so the compiler does not check the pointer
      // types: a double parameter needs a double*, and integer and boolean ones an int*.
      double v = 0;
      if ((now ? ps->paramGetValue(handle, &v) : ps->paramGetValueAtTime(handle, time, &v)) != kOfxStatOK) return false;
      out.set_value_f(static_cast<float>(v));
      return true;
    }
    case vtype::integral: {
      int v = 0;
      if ((now ? ps->paramGetValue(handle, &v) : ps->paramGetValueAtTime(handle, time, &v)) != kOfxStatOK) return false;
      out.set_value_i(static_cast<int32_t>(v));
      return true;
    }
    case vtype::boolean: {
      int v = 0;
      if ((now ? ps->paramGetValue(handle, &v) : ps->paramGetValueAtTime(handle, time, &v)) != kOfxStatOK) return false;
      out.set_value_b(v != 0);
      return true;
    }
    case vtype::color: {
      double r = 0, g = 0, b = 0, a = 0;
      if ((now ? ps->paramGetValue(handle, &r, &g, &b, &a) : ps->paramGetValueAtTime(handle, time, &r, &g, &b, &a)) !=
          kOfxStatOK)
        return false;
      // The host delivers red, green, blue, alpha and the record wants alpha first: 0.2, 0.4, 0.6,
      // 1.0 is stored as {1.0, 0.2, 0.4, 0.6}.
      out.set_value_c({static_cast<float>(a), static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)});
      return true;
    }
    default:
      return false;
  }
}

bool read_param_value(const std::shared_ptr<iparameter_v1>& parameter, OfxParamHandle handle, double time) {
  value_record r;
  // On a failed read the parameter is left untouched. False is also returned when its class does
  // not match the record's type.
  if (!read_host_record(parameter, handle, time, r)) return false;
  // Through the typed setters, which a parameter kind may refine.
  switch (r.value_type) {
    case vtype::continuous: {
      auto* p = dynamic_cast<cparameter_continuous_v1*>(parameter.get());
      if (p) p->set_typed_value(r.value_f(), true);
      return p != nullptr;
    }
    case vtype::integral: {
      auto* p = dynamic_cast<cparameter_integral_v1*>(parameter.get());
      if (p) p->set_typed_value(r.value_i(), true);
      return p != nullptr;
    }
    case vtype::boolean: {
      auto* p = dynamic_cast<cparameter_boolean_v1*>(parameter.get());
      if (p) p->set_typed_value(r.value_b(), true);
      return p != nullptr;
    }
    case vtype::color: {
      auto* p = dynamic_cast<cparameter_color_v1*>(parameter.get());
      if (p) p->set_typed_value(r.value_c(), true);
      return p != nullptr;
    }
    default:
      return false;
  }
}

ofx_session_values read_session_values(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component,
                                       double time) {
  ofx_session_values values;
  OfxParamSetHandle set = nullptr;
  if (suites().effect->getParamSet(handle, &set) != kOfxStatOK) set = nullptr;
  const int32_t n = component->get_parameter_count();
  for (int32_t i = 0; i < n; ++i) {
    auto p = component->get_parameter(i);
    // Both lists get one entry for each index, even for a null parameter, so position i means the
    // same parameter in either list and in a later snapshot.
    values.component.push_back(p ? p->get_value() : value_record{});
    value_record host_value;
    OfxParamHandle ph = nullptr;
    if (p && set && get_param(set, p->get_name(), ph) && read_host_record(p, ph, time, host_value))
      values.host.emplace_back(host_value);
    else
      values.host.emplace_back();
  }
  return values;
}

void take_up_host_edits(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component, double time,
                        const ofx_session_values& before) {
  auto* host = dynamic_cast<ofx_host_interface*>(component->get_host().get());
  if (!host) return;
  const ofx_session_values now = read_session_values(handle, component, time);
  const size_t n = std::min(before.component.size(), now.component.size());
  for (size_t i = 0; i < n; ++i) {
    const auto index = static_cast<int32_t>(i);
    auto p = component->get_parameter(index);
    if (!p) continue;
    // The host wins when its value moved between the snapshots: if it went from 0.5 to 0.8 while
    // the component went from 0.5 to 0.6, 0.8 is taken and the pending writes are dropped. A value
    // missing from either snapshot does not count as a host edit.
    if (now.host[i] && before.host[i] && values_differ(*now.host[i], *before.host[i])) {
      host->forget_changed_parameter(index);
      host->drop_deferred_value(index);
      p->set_value(*now.host[i], true);
    } else if (!values_differ(p->get_value(), before.component[i])) {
      // Neither side moved, so a queued write would carry nothing new. Where only the component
      // moved, the index stays queued and the edit goes out with the next write.
      host->forget_changed_parameter(index);
    }
  }
}

OfxStatus write_param_value(const std::shared_ptr<iparameter_v1>& parameter, OfxParamHandle handle, double time) {
  return write_param_record(parameter->get_value(), handle, time);
}

OfxStatus write_param_record(const value_record& r, OfxParamHandle handle, double time) {
  const auto* ps = suites().param;
  unsigned int keys = 0;
  if (ps->paramGetNumKeys(handle, &keys) != kOfxStatOK) keys = 0;
  // A key is set only on a parameter that already has keys. At time 12, one with three keys gets a
  // key at 12 and one with none gets a plain value; a NaN time gives a plain value in both cases.
  const bool at_time = keys != 0 && !std::isnan(time);
  if (at_time) log("Setting keypoint, because parameter has keypoints activated!");
  switch (r.value_type) {
    case vtype::continuous: {
      const double v = r.value_f();
      return at_time ? ps->paramSetValueAtTime(handle, time, v) : ps->paramSetValue(handle, v);
    }
    case vtype::integral: {
      const int v = r.value_i();
      return at_time ? ps->paramSetValueAtTime(handle, time, v) : ps->paramSetValue(handle, v);
    }
    case vtype::boolean: {
      const int v = r.value_b() ? 1 : 0;
      return at_time ? ps->paramSetValueAtTime(handle, time, v) : ps->paramSetValue(handle, v);
    }
    case vtype::color: {
      const color4 c = r.value_c();
      // Alpha is first in the record and last in the host's argument list, so the order changes
      // here as it does when reading.
      const double a = c[0], red = c[1], g = c[2], b = c[3];
      return at_time ? ps->paramSetValueAtTime(handle, time, red, g, b, a) : ps->paramSetValue(handle, red, g, b, a);
    }
    default:
      return kOfxStatErrValue;
  }
}

namespace {

// Writes the deferred values and state; the host's refusals are deferred again. The caller
// holds the host object's write mutex.
void send_deferred(OfxParamSetHandle set, const std::shared_ptr<icomponent_v1>& component, ofx_host_interface& host) {
  // Taking the map swaps it for an empty one under the lock, so the defer_value call in the loop
  // fills the new map and not the one being walked.
  for (const auto& [index, entry] : host.take_deferred_values()) {
    // A newer change of the same parameter waits in the changed set: that one goes out.
    if (host.is_changed_parameter(index)) continue;
    auto p = component->get_parameter(index);
    OfxParamHandle ph = nullptr;
    if (!p || !get_param(set, p->get_name(), ph)) continue;
    // A value refused again keeps its original time, so a keyframed parameter still gets its key
    // at the frame of the edit.
    if (write_param_record(entry.value, ph, entry.time) != kOfxStatOK) host.defer_value(index, entry.value, entry.time);
  }
  const std::string state = host.take_deferred_state();
  if (state.empty()) return;
  OfxParamHandle ph = nullptr;
  if (suites().param->paramGetHandle(set, ofx_state_param_name, &ph, nullptr) != kOfxStatOK ||
      suites().param->paramSetValue(ph, state.c_str()) != kOfxStatOK)
    host.defer_state(state);
}

}  // namespace

OfxStatus write_changed_params(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component,
                               double time) {
  OfxParamSetHandle set = nullptr;
  if (suites().effect->getParamSet(handle, &set) != kOfxStatOK) return kOfxStatErrValue;
  auto* host = dynamic_cast<ofx_host_interface*>(component->get_host().get());
  if (!host) return kOfxStatErrValue;
  // The mutex is recursive because a host may report a change from inside a set call:
  // ofx_instance_changed then reaches write_deferred_params on the same thread and tries this
  // mutex again.
  std::unique_lock<std::recursive_mutex> writing(host->write_mutex(), std::try_to_lock);
  // Older refused writes first; what is refused now waits for the next chance.
  if (writing) send_deferred(set, component, *host);
  // The value is read when its index is popped, so several changes of one parameter go out as one
  // write of the latest value. An index queued during the loop is picked up too.
  for (int32_t index = host->pop_changed_parameter(); index != -1; index = host->pop_changed_parameter()) {
    auto p = component->get_parameter(index);
    if (!p) continue;
    const value_record value = p->get_value();
    if (!writing) {
      // Another thread is writing to this instance's parameters: this goes out after it.
      host->defer_value(index, value, time);
      continue;
    }
    OfxParamHandle ph = nullptr;
    if (!get_param(set, p->get_name(), ph)) continue;
    const OfxStatus status = write_param_record(value, ph, time);
    if (status == kOfxStatOK) {
      // The host now has the newest value; an older deferred one would overwrite it at the next
      // chance.
      host->drop_deferred_value(index);
    } else {
      log("The host refused the value of \"{0}\" (status {1}); it is written again when the host allows", p->get_name(),
          status);
      host->defer_value(index, value, time);
    }
  }
  return kOfxStatOK;
}

OfxStatus write_deferred_params(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component) {
  auto* host = component ? dynamic_cast<ofx_host_interface*>(component->get_host().get()) : nullptr;
  // Leaves early without asking the host for anything when there is nothing to send. Indices that
  // are only in the changed set are not handled here but by write_changed_params.
  if (!host || !host->has_deferred_writes()) return kOfxStatOK;
  OfxParamSetHandle set = nullptr;
  if (suites().effect->getParamSet(handle, &set) != kOfxStatOK) return kOfxStatErrValue;
  std::unique_lock<std::recursive_mutex> writing(host->write_mutex(), std::try_to_lock);
  // When another thread holds the mutex the writes stay deferred for a later action, and the
  // result is still OK.
  if (writing) send_deferred(set, component, *host);
  return kOfxStatOK;
}

}  // namespace lx1
