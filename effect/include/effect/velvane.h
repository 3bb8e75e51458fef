#pragma once
// The product component: the colour-grading effect with its 33 parameters and its master
// lattice, through which every colour is graded.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "effect/lattice.h"
#include "effect/parameter_names.h"
#include "effect/skin.h"
#include "effect/warp.h"
#include "lx1/component.h"
#include "lx1/parameter.h"
#include "presets/lut_exporter.h"

namespace lx1 {

// A boolean left out of the host's parameter list.
class velvane_hidden_boolean_param : public cparameter_boolean_v1 {
 public:
  using cparameter_boolean_v1::cparameter_boolean_v1;
  uint32_t get_flags() const override { return flag_hidden; }
};

// "Global Bypass": hidden, and the component's bypass switch.
class velvane_bypass_parameter : public velvane_hidden_boolean_param {
 public:
  using velvane_hidden_boolean_param::velvane_hidden_boolean_param;
  uint32_t get_flags() const override { return flag_hidden | flag_bypass; }
};

class velvane : public ccomponent_v1, public lut_exporter {
 public:
  velvane();
  ~velvane() override;

  bool query_interface(const std::string& name, void** out) override;
  std::shared_ptr<iview_v1> create_view() override;
  void create_parameters() override;
  void handle_event(host_event event) override;
  void transform_color(int32_t x, int32_t y, const float4& in, float4& out) override;
  void on_unknown_parameter(uint32_t id, const value_record& record, bool from_host) override;
  // A state loaded as user changes still couples the zones, but never alters a value the
  // blob itself carries; afterwards the remembered zone values follow the loaded ones.
  bool load_state(const std::vector<uint8_t>& state, bool from_host) override;

  bool get_lut(lut3d* out) override;

  // The master lattice, for tests and LUT export; read without a lock.
  const lut_grid& master_lattice() const { return master_; }
  // The pad target of a zone (0 shadows, 1 mids, 2 highlights) from the current values.
  zone_pad_target zone_target(int zone) const;
  // How many lattices were built from the parameters so far (for tests and benchmarks).
  uint64_t lattice_builds() const { return lattice_builds_; }

 private:
  // What a lattice is built from: the look tables and the value of every parameter the
  // rebuild reads (as bits, so that a value of another sign or a NaN also counts as a change);
  // a bypassed grading reads nothing else. All zero before the parameters exist.
  struct lattice_inputs {
    const void* looks = nullptr;
    std::array<uint32_t, velvane_parameter_count> values{};
    bool operator==(const lattice_inputs&) const = default;
  };
  lattice_inputs current_inputs() const;
  // The master lattice made from the current values, unless it already was.
  void rebuild_lut();
  // A lattice from the current values, into any lattice.
  void build_lattice(lut_grid& out) const;
  // event_render: the rendered preview goes to an open editor view that takes previews.
  void hand_preview_to_view(const host_event& event);
  void couple_zone_parameters(uint32_t id);
  void chroma_rule(int zone);
  void lightness_rule(int zone, double target_lightness);
  // Sets a parameter's value through its own record; skipped while a user state load
  // carries that parameter.
  void set_coupled(const std::shared_ptr<iparameter_v1>& p, float v, bool from_host);
  void sync_remembered();
  zone_values zone(int i) const;

  std::shared_ptr<iparameter_v1> bypass_;
  std::shared_ptr<iparameter_v1> master_hue_, master_chroma_, global_chroma_, global_luminance_;
  std::array<std::shared_ptr<iparameter_v1>, 3> hue_, chroma_, range_, lightness_, smoothness_, saturation_;
  std::shared_ptr<iparameter_v1> sky_angle_, sky_strength_, greenery_angle_, greenery_strength_;
  std::shared_ptr<iparameter_v1> film_angle_, film_strength_;
  std::shared_ptr<iparameter_v1> skin_angle_, skin_strength_, skin_brightness_, skin_protect_;

  lut_grid master_;
  std::optional<lattice_inputs> master_inputs_;  // what master_ was built from, when known
  // The current grading for LUT export while master_ still holds the last frame's.
  std::unique_ptr<lut_grid> export_;
  std::optional<lattice_inputs> export_inputs_;
  uint64_t lattice_builds_ = 0;
  std::unique_ptr<falloff_table> falloff_;
  skin_tables skin_;

  bool adjusting_lightness_ = false;
  bool adjusting_chroma_ = false;
  std::array<float, 3> remembered_chroma_{};
  std::array<float, 3> remembered_lightness_{};
  double pending_boost_skin_tones_;
  double pending_skin_tone_hue_;

  // Identifiers carried by the state blob being loaded as user changes.
  std::set<uint32_t> loading_ids_;
  bool loading_user_state_ = false;
};

}  // namespace lx1
