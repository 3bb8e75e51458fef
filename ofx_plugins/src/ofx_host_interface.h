#pragma once
// The host object each component of the OpenFX plug-in gets, and the exchange of values
// between the host's parameters and the component's.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "lx1/component.h"
#include "lx1/host.h"
#include "ofx_globals.h"

namespace lx1 {

class ofx_host_interface : public chost_v1 {
 public:
  explicit ofx_host_interface(std::weak_ptr<icomponent_v1> component) : chost_v1(std::move(component)) {}
  ~ofx_host_interface() override = default;

  int32_t get_host_kind() override { return host_kind_; }
  std::string get_vendor() override { return "OFX"; }
  std::string get_name() override { return name_; }
  std::array<int32_t, 4> get_version() override { return version_; }
  int32_t get_language() override;
  bool get_parent_window(native_window* out) override;
  void notify(host_event event) override;

  // Removes and returns the smallest queued parameter index; -1 when none is queued.
  int32_t pop_changed_parameter();
  // Queues an index again (a write the host refused is retried at the next write-back).
  void push_changed_parameter(int32_t index);
  bool is_changed_parameter(int32_t index);

 private:
  int32_t host_kind_ = host_kind::openfx;
  std::array<int32_t, 4> version_{0, 0, 0, 0};
  std::string name_ = "OFX Host";
  std::mutex mutex_;
  std::set<int32_t> changed_;
};

// The host's main window for the editor; null when there is none to find (always on Linux).
native_window find_host_main_window();

// Parameter exchange. Each returns an OpenFX status.
OfxStatus SetAllParamsToComponent(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component,
                                  double time);
OfxStatus write_changed_params(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component,
                               double time);
// One host value into the parameter; false (the parameter unchanged) when the host could
// not give it.
bool read_param_value(const std::shared_ptr<iparameter_v1>& parameter, OfxParamHandle handle, double time);
OfxStatus write_param_value(const std::shared_ptr<iparameter_v1>& parameter, OfxParamHandle handle, double time);
OfxStatus SetStateVectorInComponent(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component);
OfxStatus write_state_param(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component);

// The state text of "binaryStateParam": standard padded Base64 without line breaks.
std::string encode_state(const std::vector<uint8_t>& bytes);
// False for text that is not entirely valid padded Base64 or decodes to nothing; out then
// holds exactly the decoded bytes.
bool decode_state(const std::string& text, std::vector<uint8_t>& out);

inline constexpr const char* ofx_state_param_name = "binaryStateParam";
inline constexpr const char* ofx_open_gui_name = "Open GUI";

}  // namespace lx1
