// The editor view's construction and layout, its idle step and its closing. The layout is
// fixed here; nothing is read from a layout file.
#include "editor/velvane_ui.h"

#include <cmath>
#include <string>

#include "editor/bindings.h"
#include "editor/controls/bitmap.h"
#include "editor/controls/nine_part_bitmap.h"
#include "editor/toolbar.h"
#include "kit/font.h"
#include "kit/nine_part_bitmap.h"
#include "kit/text_label.h"
#include "lx1/component.h"
#include "lx1/ids.h"
#include "lx1/utils.h"

namespace lx1 {

using namespace kit;

namespace {

constexpr CColor panel_grey(47, 47, 47, 255);
constexpr CColor black(0, 0, 0, 255);
constexpr CColor caption_grey(114, 114, 114, 255);
constexpr CColor clear_white(255, 255, 255, 0);

// The preview's and the panels' scroll view styles, and the width the scrollbars take.
constexpr int32_t preview_scroll_style =
    CScrollView::kHorizontalScrollbar | CScrollView::kVerticalScrollbar | CScrollView::kAutoHideScrollbars;
// Unlike the preview's style this one lacks auto-hide, and the panels scroll only vertically.
constexpr int32_t panel_scroll_style = CScrollView::kVerticalScrollbar | CScrollView::kDontDrawFrame;
constexpr CCoord scrollbar_width = 12;

// One row describes one colour pad. dx shifts it from the panel's horizontal centre and top is its
// distance from the panel's upper edge. slot is its place in the pads member, which need not equal
// the row's position in the table.
struct pad_layout {
  velvane_ui::pad_index slot;
  const char* title;
  double dx, top;
  const char* x_parameter;
  const char* y_parameter;
  const char* background;
  CColor colour;
  const char* tooltip;
};

// In build order.
constexpr pad_layout pad_layouts[velvane_ui::pad_count] = {
    {velvane_ui::master, "MASTER", 0, 40, "Master Hue", "Master Chroma", "master_xy_background.png",
     CColor(151, 151, 151, 255),
     "{en:Control the hue and tint of the entire image}{de:Farbton und Färbung des gesamten Bildes einstellen}"},
    {velvane_ui::shadows, "SHADOWS", -150, 160, "Shadows Hue", "Shadows Chroma", "shadows_xy_background.png",
     CColor(124, 124, 124, 255),
     "{en:Control the hue and tint of the shadows}{de:Farbton und Färbung der Schatten einstellen}"},
    {velvane_ui::highlights, "HIGHLIGHTS", 150, 160, "Highlights Hue", "Highlights Chroma",
     "highlights_xy_background.png", CColor(87, 87, 87, 255),
     "{en:Control the hue and tint of the highlights}{de:Farbton und Färbung der Glanzpunkte einstellen}"},
    {velvane_ui::sky, "SKY", 150, 458, "Sky Angle", "Sky Strength", "sky_xy_background.png", CColor(87, 87, 87, 255),
     "{en:Adjust sky blue colours}{de:Blautöne des Himmels anpassen}"},
    {velvane_ui::greenery, "GREENERY", -150, 458, "Greenery Angle", "Greenery Strength", "greenery_xy_background.png",
     CColor(87, 87, 87, 255), "{en:Adjust gras green colours }{de:Grasgrüne Farbtöne anpassen}"},
    {velvane_ui::skin, "Skin", -100, 620, "Skin Angle", "Skin Tone Strength", "skin_xy_background.png",
     CColor(124, 124, 124, 255), "{en:Adjust skin colors}{de:Hauttöne anpassen}"},
    {velvane_ui::film_contrast, "Film Contrast", 100, 620, "Film Contrast Angle", "Film Contrast Strength",
     "film_contrast_xy_background.png", CColor(124, 124, 124, 255),
     "{en:Adjust film contrast}{de:Filmkontrast anpassen}"},
    {velvane_ui::mids, "MIDS", 0, 320, "Mids Hue", "Mids Chroma", "mids_xy_background.png", CColor(31, 31, 31, 255),
     "{en:Control the hue and tint of the mids}{de:Farbton und Färbung der Mitteltöne einstellen}"},
};

// The values index panel_images::arcs, so a new image needs a larger array there and a load in
// build_ui.
enum arc_image : int { global_saturation, gray_left, gray_right, skin_brightness_right, skin_protection_left };

// One arc slider beside a pad. inset shortens its travel at both the top and the bottom of its
// image.
struct arc_layout {
  velvane_ui::pad_index panel;
  bool right;  // of the pad
  const char* parameter;
  arc_image image;
  int32_t inset;
  int32_t side;  // -1 keeps the constructor's side
  const char* tooltip;
};

constexpr const char* range_tooltip =
    "{en:Shift the effect range towards the shadows or the highlights}"
    "{de:Effektbereich in Richtung Schatten oder Glanzpunkte verschieben}";

// Pads without a row here, such as sky and greenery, get no arcs. build_panel remembers the left
// arc as the range slider, so a panel with a callout needs its range parameter on the left.
constexpr arc_layout arc_layouts[] = {
    {velvane_ui::master, false, "Global Chroma", global_saturation, 4, 0,
     "{en:Increase or decrease the saturation of the entire image}{de:Sättigung des gesamten Bildes einstellen}"},
    {velvane_ui::master, true, "Global Luminance", gray_right, 4, 1,
     "{en:Increase or decrease the brightness of the entire image}{de:Helligkeit des gesamten Bildes einstellen}"},
    {velvane_ui::shadows, false, "Shadows Range", gray_left, 9, -1, range_tooltip},
    {velvane_ui::shadows, true, "Shadows Lightness", gray_right, 4, 1,
     "{en:Brighten up or darken the shadows}{de:Schatten aufhellen oder abdunkeln}"},
    {velvane_ui::highlights, false, "Highlights Range", gray_left, 9, -1, range_tooltip},
    {velvane_ui::highlights, true, "Highlights Lightness", gray_right, 4, 1,
     "{en:Brighten up or darken the highlights}{de:Glanzpunkte aufhellen oder abdunkeln}"},
    {velvane_ui::skin, false, "Protect Skin Tones", skin_protection_left, 9, -1,
     "{en:Adjust skin tone protection}{de:Hautton Schutz anpassen}"},
    {velvane_ui::skin, true, "Skin Tone Brightness", skin_brightness_right, 4, 1,
     "{en:Brighten up or darken the skin tones}{de:Hauttöne aufhellen oder abdunkeln}"},
    {velvane_ui::mids, false, "Mids Range", gray_left, 9, -1, range_tooltip},
    {velvane_ui::mids, true, "Mids Lightness", gray_right, 4, 1,
     "{en:Brighten up or darken the mids}{de:Mitteltöne aufhellen oder abdunkeln}"},
};

// Two sliders stacked under a pad, smoothness first and saturation below it.
struct callout_layout {
  velvane_ui::pad_index panel;
  const char* smoothness;
  const char* smoothness_tooltip;
  const char* saturation;
  const char* saturation_tooltip;
};

constexpr callout_layout callout_layouts[] = {
    {velvane_ui::shadows, "Shadows Smoothness",
     "{en:Increase or decrease the effect range for the shadows}{de:Bereich des Effektes für die Schatten einstellen}",
     "Shadows Saturation",
     "{en:Increase or decrease the saturation for the shadows}{de:Sättigung für die Schatten einstellen}"},
    {velvane_ui::highlights, "Highlights Smoothness",
     "{en:Increase or decrease the effect range for the highlights}"
     "{de:Bereich des Effektes für die Glanzpunkte einstellen}",
     "Highlights Saturation",
     "{en:Increase or decrease the saturation for the highlights}{de:Sättigung für die Glanzpunkte einstellen}"},
    {velvane_ui::mids, "Mids Smoothness",
     "{en:Increase or decrease the effect range for the mids}{de:Bereich des Effektes für die Mitteltöne einstellen}",
     "Mids Saturation",
     "{en:Increase or decrease the saturation for the mids}{de:Sättigung für die Mitteltöne einstellen}"},
};

// The tag is the same name hash that find_parameter is called with, so a control leads straight to
// its parameter. Hashes above 2147483647 become negative tags.
int32_t tag_of(const char* parameter) { return static_cast<int32_t>(fnv1a_id(parameter)); }

void set_tooltip(CView& view, int32_t language, const char* literal) {
  const std::string text = get_utils().localize(language, literal);
  // Kept with its terminating zero byte.
  view.setAttribute(kCViewTooltipAttribute, static_cast<uint32_t>(text.size() + 1), text.c_str());
}

// value is the starting position: 0 for the beginning, 0.5 for the middle. A scroll view without
// this bar passes null.
void colour_scrollbar(CScrollbar* bar, float value) {
  if (!bar) return;
  bar->setFrameColor(black);
  bar->setBackgroundColor(black);
  bar->setScrollerColor(panel_grey);
  bar->setValue(value);
}

}  // namespace

// Holds the bitmaps that the panels share while build_ui runs, so each is loaded once. Views keep
// their own references, and this set goes when building ends.
struct velvane_ui::panel_images {
  SharedPointer<CLXBitmap> pads[pad_count];  // by build order
  SharedPointer<CLXBitmap> handle;
  SharedPointer<CLXBitmap> slider;
  SharedPointer<CLXBitmap> arcs[5];  // by arc_image
};

velvane_ui::velvane_ui(std::weak_ptr<icomponent_v1> owner) : cview_v1(std::move(owner)) {}

velvane_ui::~velvane_ui() {
  // These entries point at views the frame is about to release, so they go first.
  synced_controls.clear();
  if (frame) frame->close();
  frame = nullptr;
}

std::shared_ptr<iview_v1> velvane_ui::make(std::weak_ptr<icomponent_v1> owner) {
  return std::make_shared<velvane_ui>(std::move(owner));
}

// Builds the whole editor anew: the old frame and pointers go, the new frame opens, then preview,
// toolbar and panel column are added. It may be called again for a later opening.
void velvane_ui::build_ui() {
  // The kit's reset-to-default click takes Alt here, not Control.
  CControl::kDefaultValueModifier = kAlt;

  // The frame zooms by this scale, so the layout works in unscaled units: a width of 1500 at scale
  // 1.5 is laid out as 1000.
  const double scale = get_utils().get_ui_scale();
  const view_size size = preferred_size();
  const double W = size.width / scale;
  const double H = size.height / scale;

  // A frame left from an earlier opening lets go of its views before the new one is made.
  if (frame) frame->close();
  // These members refer to views of the closed frame and would dangle. With them null, idle skips
  // the preview if the build stops early.
  synced_controls.clear();
  pads = {};
  preview = nullptr;
  preview_scroll_view = nullptr;
  panel_scroll_view = nullptr;
  toolbar = nullptr;
  dice_button = nullptr;

  frame = makeOwned<CFrame>(CRect(0, 0, W, H));
  // Without a window, or if the frame cannot open, no views are created.
  if (!window_ || !frame->open(window_->frame_parent, PlatformType::kDefaultNative, nullptr)) return;
  frame->setBackgroundColor(panel_grey);
  frame->enableTooltips(true, 4000);
  frame->setZoom(scale);

  // The preview on the left.
  const CRect preview_rect(0, 0, W - column_width, H);
  // The preview takes the width that the fixed panel column leaves.
  auto preview_view = owned(new CLXImagePreview<velvane_ui>(preview_rect, owner_));
  // The content area starts as large as the visible area, so there is nothing to scroll at first.
  auto preview_scroll = owned(new CLXScrollView(preview_rect, preview_rect, preview_scroll_style, 16, nullptr));
  preview_scroll->setBackgroundColor(black);
  preview_scroll->setScrollbarWidth(scrollbar_width);
  colour_scrollbar(preview_scroll->getVerticalScrollbar(), 0.5f);
  colour_scrollbar(preview_scroll->getHorizontalScrollbar(), 0.5f);
  // Plain pointers for later access; the views themselves are held by the frame's tree once added.
  preview = preview_view.get();
  preview_scroll_view = preview_scroll.get();
  preview_scroll->addView(preview_view);
  frame->addView(preview_scroll);

  // Tooltips keep the language of the moment the editor was built.
  int32_t language = 0;
  // With no owner or host, language 0 stays in use.
  if (auto owner = owner_.lock())
    if (auto host = owner->get_host()) language = host->get_language();

  auto panel_tile = CLXBitmap::create("panel_first.png", 1.0);
  auto nine_part = makeOwned<CNinePartTiledBitmap>(panel_tile.get(), CNinePartTiledDescription(3, 3, 3, 3));
  SharedPointer<CCachedNinePartTiledBitmap> panel_background = CCachedNinePartTiledBitmap::create(nine_part);

  // The toolbar in the top right corner.
  auto bar = owned(new CLXPluginToolbar(CRect(W - column_width, 0, W, toolbar_height), frame, owner_, window_));
  // Subscribes the toolbar to parameter changes; its on_parameter_changed disables the delete
  // button.
  add_listener(bar.get());
  // The toolbar creates both buttons hidden, so they have to be switched on here.
  bar->getUndoButton()->setVisible(true);
  bar->getRedoButton()->setVisible(true);
  toolbar = bar.get();
  frame->addView(bar);

  // The panel column under it, scrolling vertically.
  auto column = makeOwned<CScrollView>(CRect(W - column_width, toolbar_height, W, H),
                                       CRect(0, 0, column_width, panel_height), panel_scroll_style, 16, nullptr);
  column->setBackgroundColor(panel_grey);
  column->setScrollbarWidth(scrollbar_width);
  if (CScrollbar* bar_v = column->getVerticalScrollbar()) {
    colour_scrollbar(bar_v, 0.f);
    // The bar runs from 0 to 1, so 50 wheel steps of 0.02 cross the whole panel.
    bar_v->setWheelInc(0.02f);
  }
  panel_scroll_view = column.get();
  frame->addView(column);

  auto container = makeOwned<CViewContainer>(CRect(0, 0, panel_width, panel_height));
  // Prepared once for the full panel size; the container keeps that size and is scrolled as a
  // whole.
  panel_background->prepare(frame, panel_width, panel_height);
  container->setBackground(panel_background);

  panel_images images;
  // Stored by position in pad_layouts, not by slot; build_panel reads them with the same index.
  for (int i = 0; i < pad_count; ++i) images.pads[i] = CLXBitmap::create(pad_layouts[i].background, 2);
  images.handle = CLXBitmap::create("slider_handle.png", 2);
  images.slider = CLXBitmap::create("slider_background.png", 2);
  images.arcs[global_saturation] = CLXBitmap::create("global_saturation_background.png", 2);
  images.arcs[gray_left] = CLXBitmap::create("gray_slider_background_left.png", 2);
  images.arcs[gray_right] = CLXBitmap::create("gray_slider_background_right.png", 2);
  images.arcs[skin_brightness_right] = CLXBitmap::create("skin_brightness_slider_background_right.png", 2);
  images.arcs[skin_protection_left] = CLXBitmap::create("skin_protection_slider_background_left.png", 2);

  // Each panel adds its own sliders to synced_controls, which was emptied above.
  for (int i = 0; i < pad_count; ++i) build_panel(i, *container, images, language);

  column->addView(container);

  // The random-look dice, a kick button that springs back.
  auto dice_image = CLXBitmap::create("inspire_dice.png", 2);
  // Fixed place in the panel container, 86 x 63 units. It is added after the panels and so lies
  // above anything it overlaps. dice_tag tells its clicks from the parameter controls, which share
  // this listener.
  auto dice = owned(new CLXButton(CRect(198, 202, 284, 265), this, dice_tag, 0, nullptr));
  dice->setIcon(dice_image);
  set_tooltip(*dice, language, "{en:Generate random look}{de:Zufälligen Look generieren}");
  dice_button = dice.get();
  container->addView(dice);
}

// Background and frame have alpha 0, so the panel's tile shows through around the text.
SharedPointer<CTextLabel> velvane_ui::make_caption(const CRect& rect, const char* text) const {
  auto label = owned(new CTextLabel(rect, text, nullptr, 0));
  label->setFont(makeOwned<CFontDesc>("Arial", 12, kBoldFace | kItalicFace));
  label->setBackColor(clear_white);
  label->setFrameColor(clear_white);
  label->setFontColor(caption_grey);
  label->setHoriAlign(kCenterText);
  return label;
}

// Builds one pad with its title, arcs and callout sliders, all placed relative to the pad's
// rectangle. index is the build order; the tables for arcs and callouts are matched by slot.
void velvane_ui::build_panel(int index, CViewContainer& container, const panel_images& images, int32_t language) {
  const pad_layout& layout = pad_layouts[index];
  CBitmap* background = images.pads[index];
  // A missing image counts as size 0, so the layout still goes through.
  const CCoord image_w = background ? background->getWidth() : 0;
  const CCoord image_h = background ? background->getHeight() : 0;

  CRect pad_rect(0, 0, image_w + 1, image_h + 1);
  // Centred first, then shifted: with a panel 500 wide and a pad of 120, left is 190, and dx =
  // -150 moves it to 40.
  pad_rect.offset((panel_width - pad_rect.getWidth()) / 2, 0);
  pad_rect.offset(layout.dx, layout.top);
  // Centring can leave half units; whole coordinates keep the image sharp.
  pad_rect.makeIntegral();

  // One pad drives two parameters, hence the two tags.
  auto pad =
      owned(new CLXColorWheelXYPad(pad_rect, this, tag_of(layout.x_parameter), tag_of(layout.y_parameter), background));
  pad->setFrameColor(layout.colour);
  set_tooltip(*pad, language, layout.tooltip);
  // Stored by slot, so other code finds a pad by its meaning whatever the build order.
  pads[layout.slot] = pad.get();

  CRect title_rect(0, 0, image_w, 12);
  title_rect.centerInside(pad_rect);
  // From the shared centre this puts the title 7 units above the image: for a height of 100 it
  // moves up 56 + 7 = 63, and its lower edge ends 57 above the centre, where the image reaches 50.
  title_rect.offset(0, -((image_h + 12) / 2 + 7));
  container.addView(make_caption(title_rect, layout.title));

  CLXArrowArcSlider* range_slider = nullptr;
  for (const arc_layout& arc : arc_layouts) {
    if (arc.panel != layout.slot) continue;
    CBitmap* strip = images.arcs[arc.image];
    const CCoord strip_w = strip ? strip->getWidth() : 0;
    const CCoord strip_h = strip ? strip->getHeight() : 0;
    CRect r(0, 0, strip_w, strip_h);
    r.centerInside(pad_rect);
    // Half the strip's width plus 2 leaves the inner edge 2 units from the pad's centre line. A
    // strip 60 wide on the left moves by -32.
    r.offset(arc.right ? strip_w / 2 + 2 : -(strip_w / 2 + 2), 0);
    // The travel ends lie inside the strip: from 200 to 300 with an inset of 4 they are 204 and
    // 296.
    auto slider = owned(new CLXArrowArcSlider(r, this, tag_of(arc.parameter), static_cast<int32_t>(r.top + arc.inset),
                                              static_cast<int32_t>(r.bottom - arc.inset), strip));
    if (arc.side >= 0) slider->setArcSide(arc.side);
    set_tooltip(*slider, language, arc.tooltip);
    // Kept for the smoothness slider below, which is linked to it; the arcs therefore have to be
    // built before the callouts.
    if (!arc.right) range_slider = slider.get();
    synced_controls.push_back(slider.get());
    container.addView(slider);
  }

  // Added after the arcs, whose rectangles reach over the pad, so the pad is on top and gets the
  // mouse in the shared area.
  container.addView(pad);

  for (const callout_layout& callout : callout_layouts) {
    if (callout.panel != layout.slot) continue;
    // Returns the space used by slider and caption, which becomes the anchor for the saturation
    // slider, so the two stack without fixed positions.
    const CRect taken = make_callout_slider(container, pad_rect, callout.smoothness, "SMOOTHNESS",
                                            callout.smoothness_tooltip, range_slider, images, language);
    make_callout_slider(container, taken, callout.saturation, "SATURATION", callout.saturation_tooltip, nullptr, images,
                        language);
  }
}

// Places a slider centred under anchor with its caption below and returns the rectangle around
// both. link may be null, in which case the slider stands alone.
CRect velvane_ui::make_callout_slider(CViewContainer& container, const CRect& anchor, const char* parameter,
                                      const char* label, const char* tooltip, CLXArrowArcSlider* link,
                                      const panel_images& images, int32_t language) {
  const CCoord handle_w = images.handle ? images.handle->getWidth() : 0;
  CRect s(0, 0, images.slider ? images.slider->getWidth() : 0, images.slider ? images.slider->getHeight() : 0);
  // An anchor from 100 to 220 and a slider 80 wide give 100 + (120 - 80) / 2 = 120 as the left
  // edge.
  s.offset(anchor.left + (anchor.getWidth() - s.getWidth()) / 2, anchor.bottom);

  // The end positions are for the handle's left edge, so its width comes off the right end: a
  // slider from 120 to 200 with a handle of 10 runs from 120 to 190.
  auto slider = owned(new CLXCalloutSlider(s, this, tag_of(parameter), static_cast<int32_t>(s.left),
                                           static_cast<int32_t>(s.right - handle_w), images.handle, images.slider,
                                           CPoint(0, 0), CSliderBase::kLeft));
  // The range is symmetric, so the default 0 sits in the middle of the track.
  slider->setMin(-100);
  slider->setMax(100);
  slider->setCalloutPrecision(0);
  slider->setDefaultValue(0);
  synced_controls.push_back(slider.get());
  set_tooltip(*slider, language, tooltip);
  // Ties smoothness to the panel's range arc; saturation comes without a link.
  if (link) set_spread_link(*slider, link);
  container.addView(slider);

  const CRect label_rect(s.left, s.bottom, s.right, s.bottom + 12);
  container.addView(make_caption(label_rect, label));

  // A slider from 300 to 320 with its caption down to 332 gives a rectangle from 300 to 332, so
  // the next slider starts at 332.
  CRect taken = s;
  taken.unite(label_rect);
  return taken.makeIntegral();
}

bool velvane_ui::idle() {
  // If the base class reports false, the preview and the frame are left alone for this step.
  if (!cview_v1::idle()) return false;
  // Updated before the frame's idle work, so a new image can be drawn in the same step.
  if (preview) preview->updateBitmap();
  if (frame) frame->idle();
  return true;
}

// Takes the view down in order: bypass off while the owner can still be reached, then the frame,
// then the pointers into it, and the base class last.
void velvane_ui::close_editor() {
  // Leaving the editor always switches the bypass off.
  if (auto owner = owner_.lock())
    if (auto bypass =
            std::dynamic_pointer_cast<cparameter_boolean_v1>(owner->find_parameter(fnv1a_id("Global Bypass"))))
      bypass->set_typed_value(false, false);
  if (frame) {
    frame->close();
    frame = nullptr;
  }
  // Clearing these after the frame has closed keeps a later idle from reaching released views;
  // build_ui fills them again.
  synced_controls.clear();
  pads = {};
  preview = nullptr;
  preview_scroll_view = nullptr;
  panel_scroll_view = nullptr;
  toolbar = nullptr;
  dice_button = nullptr;
  cview_v1::close_editor();
}

}  // namespace lx1
