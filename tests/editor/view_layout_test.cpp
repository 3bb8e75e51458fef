// The editor view's layout: frame size and zoom, the three areas, the eight panels with
// their controls bound to the right parameters, tooltips, the dice, and opening again.
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <typeinfo>

#include "editor/bindings.h"
#include "kit/text_label.h"
#include "view_fixture.h"

namespace lx1::testing {
namespace {

using kit::CRect;

// Opens the Velvane editor through the view_test fixture and compares the built view tree with
// tables of expected geometry, tags, colours and texts. The usual path is open(), then the view's
// getters for the controls, then each control's tag against the id hashed from a parameter name.
// Frame and area rects are in units before zoom, while pads and dice are placed in the panel
// container's coordinates. Tests that open more than once close the editor in between, because
// each opening builds the controls anew. The last tests cover closing, the bypass and view
// creation.
std::string tooltip(kit::CView* v) {
  uint32_t size = 0;
  if (!v->getAttributeSize(kit::kCViewTooltipAttribute, size) || size == 0) return "<none>";
  std::string text(size, '\0');
  uint32_t read = 0;
  v->getAttribute(kit::kCViewTooltipAttribute, size, text.data(), read);
  EXPECT_EQ(text.back(), '\0') << "stored with its terminating zero";
  text.pop_back();
  return text;
}

// The panel container: what the panel column scrolls.
kit::CViewContainer* panel_container(velvane_ui& view) {
  return view.get_panel_scroll_view()->getView(0)->asViewContainer();
}

// The caption texts of the panel container, in add order.
std::vector<std::string> captions(velvane_ui& view) {
  std::vector<std::string> texts;
  for (const auto& child : panel_container(view)->getChildren())
    if (auto* label = dynamic_cast<kit::CTextLabel*>(child.get())) texts.push_back(label->getText());
  return texts;
}

TEST_F(view_test, smallest_editor_has_preview_toolbar_and_scrolling_panel_column) {
  open();
  EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 1024, 528));
  EXPECT_EQ(frame->getZoom(), 1.0);
  EXPECT_EQ(frame->getBackgroundColor(), kit::CColor(47, 47, 47, 255));
  EXPECT_TRUE(frame->tooltipsEnabled());
  EXPECT_EQ(kit::CControl::kDefaultValueModifier, kit::kAlt);

  // Preview and panel column split the width at 530, which is 1024 less the column's 494. The
  // toolbar takes the top 64 units on the right, leaving the column 464 units for 760 units of
  // panels, hence its scrollbar.
  EXPECT_EQ(view->get_preview_scroll_view()->getViewSize(), CRect(0, 0, 530, 528));
  EXPECT_EQ(view->get_preview_scroll_view()->getBackgroundColor(), kit::CColor(0, 0, 0, 255));
  EXPECT_EQ(view->get_preview_scroll_view()->getScrollbarWidth(), 12);
  // Two steps up, because a scroll view holds its content in an inner container rather than
  // directly.
  EXPECT_EQ(view->get_preview()->getParentView()->getParentView(), view->get_preview_scroll_view());

  ASSERT_NE(view->get_toolbar(), nullptr);
  EXPECT_EQ(view->get_toolbar()->getViewSize(), CRect(530, 0, 1024, 64));
  EXPECT_TRUE(view->get_toolbar()->getUndoButton()->isVisible());
  EXPECT_TRUE(view->get_toolbar()->getRedoButton()->isVisible());

  kit::CScrollView* column = view->get_panel_scroll_view();
  EXPECT_EQ(column->getViewSize(), CRect(530, 64, 1024, 528));
  EXPECT_EQ(column->getContainerSize(), CRect(0, 0, 494, 760));
  EXPECT_EQ(column->getStyle(), 6);
  ASSERT_NE(column->getVerticalScrollbar(), nullptr);
  EXPECT_EQ(column->getVerticalScrollbar()->getWheelInc(), 0.02f);
  EXPECT_EQ(column->getVerticalScrollbar()->getValue(), 0.f);
  EXPECT_EQ(panel_container(*view)->getViewSize(), CRect(0, 0, 482, 760));

  // Panel titles come first in each panel, the callout captions after their sliders.
  EXPECT_EQ(captions(*view), (std::vector<std::string>{"MASTER", "SHADOWS", "SMOOTHNESS", "SATURATION", "HIGHLIGHTS",
                                                       "SMOOTHNESS", "SATURATION", "SKY", "GREENERY", "Skin",
                                                       "Film Contrast", "MIDS", "SMOOTHNESS", "SATURATION"}));
}

TEST_F(view_test, frame_follows_preferred_size_and_ui_scale) {
  // Preferred sizes are physical pixels, while the view tree works in units, which are pixels
  // divided by the scale. In the third case 1728 x 923 at scale 2 gives a frame of 864 x 461.5
  // units and a preview 864 - 494 = 370 units wide.
  struct {
    int32_t screen_w, screen_h;
    double scale;
    int32_t preferred_w, preferred_h;
  } cases[] = {
      {1024, 768, 1.0, 1024, 528},
      {2000, 1000, 1.5, 1800, 900},
      {1920, 1080, 2.0, 1728, 923},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    screen->width = c.screen_w, screen->height = c.screen_h, screen->scale = c.scale;
    open();
    const view_size size = view->preferred_size();
    ASSERT_EQ(size.width, c.preferred_w);
    ASSERT_EQ(size.height, c.preferred_h);
    const double W = c.preferred_w / c.scale, H = c.preferred_h / c.scale;
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, W, H));
    EXPECT_EQ(frame->getZoom(), c.scale);
    EXPECT_EQ(view->get_preview_scroll_view()->getViewSize(), CRect(0, 0, W - 494, H));
    EXPECT_EQ(view->get_toolbar()->getViewSize(), CRect(W - 494, 0, W, 64));
    EXPECT_EQ(view->get_panel_scroll_view()->getViewSize(), CRect(W - 494, 64, W, H));
    // The window shows the frame at its physical size.
    auto shot = frame->renderToBitmap();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->getPlatformBitmap()->getSize().x, c.preferred_w);
    close();
  }
}

TEST_F(view_test, pads_are_bound_to_their_two_parameters) {
  open();
  // Each pad is a square of 122 units. The slot picks the pad from get_pads(), so the rows may
  // stand in any order.
  struct {
    velvane_ui::pad_index slot;
    const char* x;
    const char* y;
    CRect rect;
    kit::CColor colour;
  } cases[] = {
      {velvane_ui::master, "Master Hue", "Master Chroma", {180, 40, 302, 162}, {151, 151, 151, 255}},
      {velvane_ui::shadows, "Shadows Hue", "Shadows Chroma", {30, 160, 152, 282}, {124, 124, 124, 255}},
      {velvane_ui::mids, "Mids Hue", "Mids Chroma", {180, 320, 302, 442}, {31, 31, 31, 255}},
      {velvane_ui::highlights, "Highlights Hue", "Highlights Chroma", {330, 160, 452, 282}, {87, 87, 87, 255}},
      {velvane_ui::sky, "Sky Angle", "Sky Strength", {330, 458, 452, 580}, {87, 87, 87, 255}},
      {velvane_ui::greenery, "Greenery Angle", "Greenery Strength", {30, 458, 152, 580}, {87, 87, 87, 255}},
      {velvane_ui::skin, "Skin Angle", "Skin Tone Strength", {80, 620, 202, 742}, {124, 124, 124, 255}},
      {velvane_ui::film_contrast,
       "Film Contrast Angle",
       "Film Contrast Strength",
       {280, 620, 402, 742},
       {124, 124, 124, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    CLXColorWheelXYPad* pad = view->get_pads()[c.slot];
    ASSERT_NE(pad, nullptr);
    // Ids are unsigned 32-bit hashes and tags are signed, so an id from 2147483648 up shows as a
    // negative tag. Casting the tag back to uint32_t gives the id again.
    EXPECT_EQ(pad->getTagX(), static_cast<int32_t>(fnv1a_id(c.x)));
    EXPECT_EQ(pad->getTagY(), static_cast<int32_t>(fnv1a_id(c.y)));
    // The pad's own tag must match no parameter: its two values belong to the X and Y tags, and a
    // lookup by the plain tag would otherwise find a third one.
    EXPECT_EQ(component->find_parameter(static_cast<uint32_t>(pad->getTag())), nullptr);
    EXPECT_EQ(pad->getViewSize(), c.rect);
    EXPECT_EQ(pad->getFrameColor(), c.colour);
    EXPECT_EQ(pad->getListener(), view.get());
    EXPECT_EQ(pad->getParentView(), panel_container(*view));
  }
  EXPECT_EQ(tooltip(view->get_pads()[velvane_ui::master]), "Control the hue and tint of the entire image");
  EXPECT_EQ(tooltip(view->get_pads()[velvane_ui::greenery]), "Adjust gras green colours ");
}

TEST_F(view_test, sixteen_sliders_in_creation_order_with_their_geometry) {
  open();
  // Row i is compared with control i, so the order counts. Arc sliders measure 75 x 103 and
  // callout sliders 137 x 38. Two arcs stand 4 units apart, centred on their pad: the Shadows arcs
  // span 14 to 168 and the Shadows pad 30 to 152, both with their middle at 91.
  struct {
    const char* parameter;
    bool arc;
    CRect rect;
  } cases[] = {
      {"Global Chroma", true, {164, 49.5, 239, 152.5}},
      {"Global Luminance", true, {243, 49.5, 318, 152.5}},
      {"Shadows Range", true, {14, 169.5, 89, 272.5}},
      {"Shadows Lightness", true, {93, 169.5, 168, 272.5}},
      {"Shadows Smoothness", false, {22.5, 282, 159.5, 320}},
      {"Shadows Saturation", false, {23, 332, 160, 370}},
      {"Highlights Range", true, {314, 169.5, 389, 272.5}},
      {"Highlights Lightness", true, {393, 169.5, 468, 272.5}},
      {"Highlights Smoothness", false, {322.5, 282, 459.5, 320}},
      {"Highlights Saturation", false, {323, 332, 460, 370}},
      {"Protect Skin Tones", true, {64, 629.5, 139, 732.5}},
      {"Skin Tone Brightness", true, {143, 629.5, 218, 732.5}},
      {"Mids Range", true, {164, 329.5, 239, 432.5}},
      {"Mids Lightness", true, {243, 329.5, 318, 432.5}},
      {"Mids Smoothness", false, {172.5, 442, 309.5, 480}},
      {"Mids Saturation", false, {173, 492, 310, 530}},
  };
  const auto& controls = view->get_synced_controls();
  ASSERT_EQ(controls.size(), std::size(cases));
  for (size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(cases[i].parameter);
    kit::CControl* c = controls[i];
    EXPECT_EQ(c->getTag(), static_cast<int32_t>(fnv1a_id(cases[i].parameter)));
    ASSERT_NE(component->find_parameter(static_cast<uint32_t>(c->getTag())), nullptr);
    EXPECT_EQ(dynamic_cast<CLXArrowArcSlider*>(c) != nullptr, cases[i].arc);
    EXPECT_EQ(dynamic_cast<CLXCalloutSlider*>(c) != nullptr, !cases[i].arc);
    EXPECT_EQ(c->getViewSize(), cases[i].rect);
    EXPECT_EQ(c->getListener(), view.get());
    // Arc sliders serve parameters with differing ranges, such as -10 to 10 for Shadows Range, so
    // only the callout sliders have common figures to check.
    if (!cases[i].arc) {
      EXPECT_EQ(c->getMin(), -100.f);
      EXPECT_EQ(c->getMax(), 100.f);
      EXPECT_EQ(c->getDefaultValue(), 0.f);
    }
  }
  // Right-hand arc sliders pivot on their left edge; the left ones keep the pivot on the right.
  EXPECT_EQ(static_cast<CLXArrowArcSlider*>(synced("Global Chroma"))->getArcSide(), 0);
  EXPECT_EQ(static_cast<CLXArrowArcSlider*>(synced("Global Luminance"))->getArcSide(), 1);
  EXPECT_EQ(static_cast<CLXArrowArcSlider*>(synced("Shadows Range"))->getArcSide(), 0);
  EXPECT_EQ(tooltip(synced("Shadows Range")), "Shift the effect range towards the shadows or the highlights");

  // Only each zone's smoothness slider links to that zone's range slider.
  for (const char* zone : {"Shadows", "Mids", "Highlights"}) {
    const std::string z(zone);
    EXPECT_EQ(spread_link(*synced((z + " Smoothness").c_str())), synced((z + " Range").c_str())) << zone;
    // Saturation sliders are callout sliders too, so this shows that the link depends on the
    // parameter and not on the class.
    EXPECT_EQ(spread_link(*synced((z + " Saturation").c_str())), nullptr) << zone;
  }
}

TEST_F(view_test, dice_is_a_kick_button_of_no_parameter) {
  open();
  CLXButton* dice = view->get_dice_button();
  ASSERT_NE(dice, nullptr);
  // With -1 the dice stands for no parameter's id; its click reaches the parameters through the
  // random look instead.
  EXPECT_EQ(dice->getTag(), -1);
  EXPECT_EQ(dice->getViewSize(), CRect(198, 202, 284, 265));
  EXPECT_EQ(dice->getStyle(), kit::CTextButton::kKickStyle);
  ASSERT_NE(dice->getIcon(), nullptr);
  EXPECT_EQ(dice->getIcon()->getWidth(), 86);
  EXPECT_EQ(dice->getIcon()->getHeight(), 66);
  EXPECT_EQ(tooltip(dice), "Generate random look");
  EXPECT_EQ(dice->getParentView(), panel_container(*view));
}

TEST_F(view_test, tooltips_follow_the_host_language_at_build_time) {
  // Language 1 gives the German texts, and 7 must fall back to the same English ones as 0. Each
  // pass opens a new editor because the texts are stored in the controls while they are built.
  struct {
    int32_t language;
    const char* dice;
    const char* range;
  } cases[] = {
      {0, "Generate random look", "Shift the effect range towards the shadows or the highlights"},
      {1, "Zufälligen Look generieren", "Effektbereich in Richtung Schatten oder Glanzpunkte verschieben"},
      {7, "Generate random look", "Shift the effect range towards the shadows or the highlights"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    open(c.language);
    EXPECT_EQ(tooltip(view->get_dice_button()), c.dice);
    EXPECT_EQ(tooltip(synced("Mids Range")), c.range);
    close();
  }
}

TEST_F(view_test, opening_again_builds_one_fresh_control_set) {
  open();
  auto first = view;
  // Closes through the view itself, so that the same view object can be opened again in a second
  // window below.
  view->close_editor();
  EXPECT_EQ(view->get_frame(), nullptr);
  EXPECT_TRUE(view->get_synced_controls().empty());
  EXPECT_FALSE(view->is_open());

  win = get_window_class("lx_icon").create_window(view->preferred_size(), "Lumentra - Velvane", nullptr);
  ASSERT_TRUE(view->open_editor(win));
  // The frame belongs to one opening, so the fixture's pointer has to be fetched again.
  frame = view->get_frame();
  // Controls kept from the first opening would double this to 32.
  EXPECT_EQ(view->get_synced_controls().size(), 16u);
  for (CLXColorWheelXYPad* pad : view->get_pads()) EXPECT_NE(pad, nullptr);
  // The 14 captions are eight panel titles and two callout captions for each of the three zones.
  EXPECT_EQ(captions(*view).size(), 14u);
}

TEST_F(view_test, leaving_the_editor_switches_the_bypass_off) {
  open();
  auto bypass =
      std::dynamic_pointer_cast<cparameter_boolean_v1>(component->find_parameter(std::string("Global Bypass")));
  ASSERT_NE(bypass, nullptr);
  // Bypass has to be on first, otherwise closing would have nothing to switch off.
  component->set_bypass(true);
  ASSERT_TRUE(bypass->get_typed_value());
  // Drops the events of opening and of switching the bypass on, so the counts below cover the
  // closing alone.
  host->events.clear();
  view->close_editor();
  EXPECT_FALSE(bypass->get_typed_value());
  // The host hears of the change exactly once, as the effect's own and not as one that came from
  // the host.
  EXPECT_EQ(host->count(event_parameter_changed, "Global Bypass"), 1);
  EXPECT_EQ(host->count(event_parameter_changed_by_host, "Global Bypass"), 0);
  EXPECT_FALSE(view->is_open());
}

TEST_F(view_test, component_makes_a_new_view_each_time_and_keeps_the_last) {
  // A fresh component replaces the fixture's, and its host is made from it and attached before the
  // first create_view(). No window is opened, so a view must exist without one.
  component.reset(create_ccomponent());
  host = std::make_shared<recording_host>(component, 0);
  component->set_host(host);
  auto a = component->create_view();
  auto b = component->create_view();
  EXPECT_NE(std::dynamic_pointer_cast<velvane_ui>(a), nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(component->get_view(), b);
  EXPECT_FALSE(b->is_open());
}

}  // namespace
}  // namespace lx1::testing
