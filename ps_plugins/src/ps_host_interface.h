#pragma once
// The host object of the Photoshop filter: Photoshop's answers to the framework's host
// questions, and the three working images of a run with the pixel transfer through the
// ChannelPorts suite.
#include <array>
#include <cstdint>
#include <memory>

#include "lx1/host.h"
#include "lx1/image.h"
#include "ps_globals.h"

namespace lx1 {

class ps_host_interface : public chost_v1 {
 public:
  explicit ps_host_interface(std::weak_ptr<icomponent_v1> component) : chost_v1(std::move(component)) {}
  ~ps_host_interface() override;

  bool query_interface(const std::string& name, void** out) override;
  int32_t get_host_kind() override { return host_kind::photoshop; }
  std::string get_vendor() override { return "Lumentra"; }
  std::string get_name() override { return "ps"; }
  std::array<int32_t, 4> get_version() override { return ps_host_version(); }
  int32_t get_language() override;
  bool get_parent_window(native_window* out) override;
  bool can_convert_colors() override { return true; }
  bool lookup_color(float4& colour) override;
  bool convert_image_colors(image& img) override;
  bool request_redraw() override;
  void notify(host_event event) override;

  // Reads the target (and the selection) into the input and mask images; a preview read is
  // at most preview_side pixels on its long side. Without a selection there is no mask
  // image: every weight is 1.
  virtual bool read_input(plugin_globals& g, bool preview);
  // Writes the output image back to the target's channels.
  virtual bool write_output(plugin_globals& g);
  // Grades input into output, blended by the mask, when something changed since the last pass.
  virtual void render(plugin_globals& g, bool preview);
  // Whether the editor was cancelled since the last call.
  virtual bool take_cancel_flag();

  static constexpr uint64_t preview_side = 1400;

  const std::shared_ptr<image>& input_image() const { return input_; }
  const std::shared_ptr<image>& output_image() const { return output_; }
  const std::shared_ptr<image>& mask_image() const { return mask_; }  // null without a selection

 private:
  std::shared_ptr<image> input_;
  std::shared_ptr<image> output_;
  std::shared_ptr<image> mask_;
  std::array<float4, 18 * 18 * 18> colour_grid_{};
  uint16_t colour_space_ = 0;  // RGB
  int32_t change_counter_ = 0;
  bool cancel_flag_ = false;
};

// A new owned, zeroed image (not bottom-up, packed rows); empty pointer when memory fails.
std::shared_ptr<image> ps_make_image(uint64_t width, uint64_t height, int32_t pixel_type);

}  // namespace lx1
