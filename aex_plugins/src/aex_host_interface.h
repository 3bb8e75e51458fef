#pragma once
// The host object every After Effects component gets, and the frame context the options
// dialog builds while it runs.
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "aex/ae_effect.h"
#include "aex_globals.h"
#include "lx1/host.h"

namespace lx1 {

class aex_frame_context;

class aex_host_interface : public chost_v1 {
 public:
  explicit aex_host_interface(std::weak_ptr<icomponent_v1> component);

  int32_t get_host_kind() override { return aex_state().host_kind.load(); }
  std::string get_vendor() override { return "Adobe"; }
  std::string get_name() override { return aex_state().host_name(); }
  std::array<int32_t, 4> get_version() override { return aex_state().host_version(); }
  int32_t get_language() override;
  bool get_parent_window(native_window* out) override;
  bool can_convert_colors() override;
  bool lookup_color(float4& colour) override;
  bool convert_image_colors(image& img) override;
  void notify(host_event event) override;

  // The smallest queued index of a parameter the component or the editor changed; -1 when
  // none is queued.
  int32_t pop_changed_parameter();
  void set_frame_context(aex_frame_context* context) { frame_context_ = context; }

  // Bit i: parameter i is enabled.
  std::vector<bool> enabled_bits() const;

 private:
  mutable std::mutex mutex_;  // the changed indices and the enabled bits
  std::vector<bool> enabled_;
  std::set<int32_t> changed_;
  std::atomic<aex_frame_context*> frame_context_{nullptr};
};

// The process's executable name as the host name: the file name without a final ".exe".
std::string aex_host_name_from_path(const std::string& path);

// Asks the host for its main window and caches it for every host object.
native_window aex_main_window(PF_InData* in_data);

class aex_frame_context {
 public:
  aex_frame_context(PF_InData* in_data, aex_host_interface* host);
  ~aex_frame_context();
  aex_frame_context(const aex_frame_context&) = delete;
  aex_frame_context& operator=(const aex_frame_context&) = delete;

  const PF_EffectWorld& input_world() const { return input_param_.u.ld; }
  const PF_EffectWorld& output_world() const { return output_world_; }
  bool has_transform() const { return has_transform_; }
  AEGP_ItemViewP view() const { return view_; }
  const float* grid_base() const { return grid_base_; }
  aex_suite_cache& suites() { return suites_; }
  PF_ProgPtr effect_ref() const { return in_data_ ? in_data_->effect_ref : nullptr; }

 private:
  void fetch_view();
  void fetch_frames();
  void release() noexcept;

  PF_InData* in_data_;
  aex_suite_cache suites_;
  aex_host_interface* host_;
  bool effect_valid_ = false;
  AEGP_EffectRefH effect_ = nullptr;
  AEGP_LayerRenderOptionsH render_options_ = nullptr;
  AEGP_FrameReceiptH render_receipt_ = nullptr;
  AEGP_WorldH output_world_handle_ = nullptr;
  PF_ParamDef input_param_{};
  bool input_checked_out_ = false;
  bool output_from_utils_ = false;
  PF_EffectWorld output_world_{};
  bool has_transform_ = false;
  AEGP_ItemViewP view_ = nullptr;
  const float* grid_base_ = nullptr;
};

}  // namespace lx1
