#pragma once
// The host object of the Photoshop filter: Photoshop's answers to the framework's host
// questions, and the pixel transfer through the ChannelPorts suite: the editor's preview in
// three working images, a full-size run straight from the document's samples to the samples
// written back. The host answers are defined in ps_host_interface.cpp, the pixel transfer and
// the grading in ps_render.cpp.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "lx1/host.h"
#include "lx1/image.h"
#include "ps_globals.h"
#include "ps_pixels.h"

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

  // Reads the target (and the selection): a preview read into the input and mask images, at
  // most preview_side pixels on its long side (without a selection there is no mask image:
  // every weight is 1); a full-size read keeps the samples as the host hands them.
  virtual bool read_input(plugin_globals& g, bool preview);
  // Writes the graded samples (or, after a preview read, the output image) back to the
  // target's channels.
  virtual bool write_output(plugin_globals& g);
  // Grades input into output, blended by the mask, when something changed since the last pass.
  virtual void render(plugin_globals& g, bool preview);
  // Whether the editor was cancelled since the last call.
  virtual bool take_cancel_flag();

  static constexpr uint64_t preview_side = 1400;

  // The working images of the last preview read (a full-size read keeps samples instead,
  // and makes the images only when an open editor asks for them).
  const std::shared_ptr<image>& input_image() const { return input_; }
  const std::shared_ptr<image>& output_image() const { return output_; }
  const std::shared_ptr<image>& mask_image() const { return mask_; }  // null without a selection

 private:
  // Memory that a full-size run keeps for the next, so a run allocates nothing once it has
  // seen a document of its size.
  struct kept_buffer {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    // At least n bytes (their contents undefined); false when memory fails.
    bool fit(size_t n);
    uint8_t* data() const { return bytes.get(); }
  };
  // Where a member of the working pixels comes from after a full-size read.
  enum class lane_kind : uint8_t { zero, one, weights, channel };
  struct full_read {
    bool active = false;  // the last read was full size: samples, not images
    int64_t width = 0, height = 0;
    int32_t depth = 0;
    bool selected = false;
    bool weights_read = false;  // the selection's samples are in selection_
    int32_t selection_depth = 0;
    std::array<lane_kind, 4> lanes{};
    std::array<size_t, 4> lane_channel{};  // index into channels_ for lane_kind::channel
    std::array<bool, 4> lane_written{};    // a target channel takes this member
    bool rendered = false;                 // graded_ holds the pass's samples
  };

  bool read_full(plugin_globals& g, int64_t w, int64_t h);
  void render_full(icomponent_v1& c, plugin_globals& g, bool preview);
  // The full-size read as the working images, for an open editor.
  bool make_images_from_samples(plugin_globals& g);
  // Row y's weights, made in `weights` (a row long), and, from column x on, member sources of
  // the full-size read (weights is the row's).
  const float* full_weights_row(uint64_t y, float* weights) const;
  void full_lane_sources(uint64_t y, size_t x, const float* weights, ps_lane_sources& lanes) const;

  std::shared_ptr<image> input_;
  std::shared_ptr<image> output_;
  std::shared_ptr<image> mask_;
  full_read full_;
  std::vector<kept_buffer> channels_;  // the target channels' samples, in list order
  kept_buffer selection_;              // the selection's samples
  std::array<kept_buffer, 4> graded_;  // the graded samples by member (alpha, red, green, blue)
  std::vector<float> run_members_;     // a run's member rows in a full-size pass, read and graded
  std::vector<float> row_weights_;
  std::array<float4, 18 * 18 * 18> colour_grid_{};
  uint16_t colour_space_ = 0;  // RGB
  int32_t change_counter_ = 0;
  bool cancel_flag_ = false;
};

// A new owned, zeroed image (not bottom-up, packed rows); empty pointer when memory fails.
std::shared_ptr<image> ps_make_image(uint64_t width, uint64_t height, int32_t pixel_type);

}  // namespace lx1
