#pragma once
// The product's editor view: one frame with the zoomable preview on the left, the toolbar
// in the top right corner and below it a scrolling column of eight grading panels (colour
// wheel pads, arc sliders, callout sliders) with the random-look dice. Controls and
// parameters follow each other both ways; every user gesture is one undo step.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editor/controls/arc_slider.h"
#include "editor/controls/button.h"
#include "editor/controls/callout_slider.h"
#include "editor/controls/color_wheel_pad.h"
#include "editor/controls/image_preview.h"
#include "editor/controls/scroll_view.h"
#include "kit/frame.h"
#include "kit/scroll_view.h"
#include "lx1/image.h"
#include "lx1/product_view.h"
#include "lx1/view.h"

namespace lx1 {

class CLXPluginToolbar;

class velvane_ui : public cview_v1, public kit::CBaseObject, public ipreview_sink_v1 {
 public:
  // The right-hand column (toolbar and panels) and the panels' scrolled area.
  static constexpr double column_width = 494;
  static constexpr double toolbar_height = 64;
  static constexpr double panel_width = 482;
  static constexpr double panel_height = 760;
  static constexpr int pad_count = 8;
  // The dice's kit tag: it belongs to no parameter.
  static constexpr int32_t dice_tag = -1;

  // The pads in the order Master, Shadows, Mids, Highlights, Sky, Greenery, Skin, Film Contrast.
  enum pad_index : int { master, shadows, mids, highlights, sky, greenery, skin, film_contrast };

  explicit velvane_ui(std::weak_ptr<icomponent_v1> owner);
  ~velvane_ui() override;

  // The product view for the component; what the editor library installs as the engine's
  // view maker.
  static std::shared_ptr<iview_v1> make(std::weak_ptr<icomponent_v1> owner);

  void close_editor() override;
  bool idle() override;
  void build_ui() override;
  void on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool from_host) override;

  // The rendered preview (copied); shown at the next idle.
  void set_preview_image(const image& img) override;

  void valueChanged(kit::CControl* control) override;
  void controlBeginEdit(kit::CControl* control) override;
  void controlEndEdit(kit::CControl* control) override;

  // The dice's action: a new grading in every parameter but the bypass, as user changes.
  void generate_random_look();
  // Where each look's seed comes from (the system's random source unless replaced);
  // an empty function restores that.
  void set_look_seed_source(std::function<uint32_t()> source);

  // The parts of the built editor (valid while the frame exists).
  kit::CFrame* get_frame() const { return frame.get(); }
  CLXImagePreview<velvane_ui>* get_preview() const { return preview; }
  CLXScrollView* get_preview_scroll_view() const { return preview_scroll_view; }
  kit::CScrollView* get_panel_scroll_view() const { return panel_scroll_view; }
  CLXPluginToolbar* get_toolbar() const { return toolbar; }
  CLXButton* get_dice_button() const { return dice_button; }
  const std::array<CLXColorWheelXYPad*, pad_count>& get_pads() const { return pads; }
  const std::vector<kit::CControl*>& get_synced_controls() const { return synced_controls; }

 private:
  struct panel_images;
  void build_panel(int index, kit::CViewContainer& container, const panel_images& images, int32_t language);
  kit::CRect make_callout_slider(kit::CViewContainer& container, const kit::CRect& anchor, const char* parameter,
                                 const char* label, const char* tooltip, CLXArrowArcSlider* spread_link,
                                 const panel_images& images, int32_t language);
  kit::SharedPointer<kit::CTextLabel> make_caption(const kit::CRect& rect, const char* text) const;

  kit::SharedPointer<kit::CFrame> frame;
  CLXImagePreview<velvane_ui>* preview = nullptr;
  CLXScrollView* preview_scroll_view = nullptr;
  kit::CScrollView* panel_scroll_view = nullptr;
  CLXPluginToolbar* toolbar = nullptr;
  CLXButton* dice_button = nullptr;
  std::array<CLXColorWheelXYPad*, pad_count> pads{};
  std::vector<kit::CControl*> synced_controls;
  std::function<uint32_t()> look_seed;
};

}  // namespace lx1
