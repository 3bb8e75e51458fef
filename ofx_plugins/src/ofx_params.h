#pragma once
// The exchange of values between the host's parameters and the component's.
#include <memory>
#include <optional>
#include <vector>

#include "lx1/component.h"
#include "ofx_globals.h"

namespace lx1 {

// Parameter exchange. Each returns an OpenFX status.
OfxStatus SetAllParamsToComponent(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component,
                                  double time);
// The component's own changes at the time (NaN: no particular time), then every deferred
// write; what the host refuses is deferred again.
OfxStatus write_changed_params(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component,
                               double time);
// Only the deferred writes: what a main-thread action (sync private data, instance changed)
// sends, without touching values an editor on a render thread may be changing.
OfxStatus write_deferred_params(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component);
// One host value into the parameter; false (the parameter unchanged) when the host could
// not give it.
bool read_param_value(const std::shared_ptr<iparameter_v1>& parameter, OfxParamHandle handle, double time);
// The host's value as the parameter's record, the parameter untouched; false when the host
// could not give it.
bool read_host_record(const std::shared_ptr<iparameter_v1>& parameter, OfxParamHandle handle, double time,
                      value_record& out);

// The values of both sides when an editor session starts, in parameter order: the
// component's, and the host's where it gave one.
struct ofx_session_values {
  std::vector<value_record> component;
  std::vector<std::optional<value_record>> host;
};
ofx_session_values read_session_values(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component,
                                       double time);
// After an editor session, before its writes: a value the host changed during the session
// is taken up, and wins over an edit of the same parameter (the host's is the newer one, as
// for a refused write); a parameter the session left at its value is not written, whatever
// the editor set on the way (closing the editor switches the bypass off, which most often
// was off already).
void take_up_host_edits(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component, double time,
                        const ofx_session_values& before);
OfxStatus write_param_value(const std::shared_ptr<iparameter_v1>& parameter, OfxParamHandle handle, double time);
OfxStatus write_param_record(const value_record& record, OfxParamHandle handle, double time);

inline constexpr const char* ofx_open_gui_name = "Open GUI";

}  // namespace lx1
