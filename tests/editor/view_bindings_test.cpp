// Controls and parameters following each other, one undo step per gesture, the spread link
// of the smoothness sliders, and the rendered preview reaching the view.
#include <gtest/gtest.h>

#include <numbers>

#include "editor/bindings.h"
#include "lx1/image.h"
#include "view_fixture.h"

namespace lx1::testing {
namespace {

// Radians per degree; the arrow spreads below are kept in radians.
constexpr double degrees = std::numbers::pi / 180;

TEST_F(view_test, slider_drag_is_one_user_change_step) {
  open();
  kit::CControl* range = synced("Shadows Range");
  ASSERT_NE(range, nullptr);
  const float before = value_of("Shadows Range");
  // The strip's outer edge: the rest of it lies under the wheel of the pad.
  press(at(range, 0.1, 0.5));
  // Two movements within one press give the undo history the chance to record an in-between value,
  // which the single undo below would then land on.
  move(at(range, 0.1, 0.3));
  move(at(range, 0.1, 0.15));
  release(at(range, 0.1, 0.15));
  const float after = value_of("Shadows Range");
  ASSERT_NE(after, before);
  // Slider and parameter have different units, so they are compared as normalized values.
  EXPECT_FLOAT_EQ(param("Shadows Range")->get_normalized(), range->getValueNormalized());
  EXPECT_GE(host->count(event_parameter_changed, "Shadows Range"), 1);
  // A drag is the user's change; reporting it as one made by the host would be wrong for whoever
  // listens.
  EXPECT_EQ(host->count(event_parameter_changed_by_host, "Shadows Range"), 0);
  EXPECT_FALSE(view->is_editing());

  component->undo();
  EXPECT_EQ(value_of("Shadows Range"), before);
  EXPECT_EQ(range->getValueNormalized(), param("Shadows Range")->get_normalized()) << "undo moves the slider back";
  // With the drag recorded as one step, this second undo finds nothing left. It must not disturb
  // the redo that follows, which returns to the end of the drag in one go.
  component->undo();
  EXPECT_EQ(value_of("Shadows Range"), before) << "the drag was a single step";
  component->redo();
  EXPECT_EQ(value_of("Shadows Range"), after);
}

TEST_F(view_test, pad_drag_sets_hue_then_chroma_as_one_step) {
  open();
  CLXColorWheelXYPad* pad = view->get_pads()[velvane_ui::master];
  press(at(pad, 0.5, 0.45));
  move(at(pad, 0.3, 0.3));
  move(at(pad, 0.25, 0.35));
  release(at(pad, 0.25, 0.35));
  EXPECT_FLOAT_EQ(value_of("Master Hue"), pad->getHue());
  EXPECT_FLOAT_EQ(value_of("Master Chroma"), pad->getChroma());
  EXPECT_GT(value_of("Master Hue"), 0.f);
  EXPECT_GT(value_of("Master Chroma"), 0.f);

  // Every movement sets both parameters, the hue first, each as a user change.
  std::vector<uint32_t> order;
  for (const auto& e : host->events) {
    EXPECT_NE(e.type, event_parameter_changed_by_host);
    // Parameters are identified by the hash of their name, the same id that synced() compares with
    // a control's tag.
    if (e.type == event_parameter_changed && (e.id == fnv1a_id("Master Hue") || e.id == fnv1a_id("Master Chroma")))
      order.push_back(e.id);
  }
  // The press and the two movements set two parameters each, 3 * 2 = 6. The release is at the last
  // position and adds none.
  ASSERT_EQ(order.size(), 6u);
  for (size_t i = 0; i < order.size(); i += 2) {
    EXPECT_EQ(order[i], fnv1a_id("Master Hue"));
    EXPECT_EQ(order[i + 1], fnv1a_id("Master Chroma"));
  }

  component->undo();
  EXPECT_EQ(value_of("Master Hue"), 0.f);
  EXPECT_EQ(value_of("Master Chroma"), 0.f);
  component->redo();
  EXPECT_FLOAT_EQ(value_of("Master Hue"), pad->getHue());
  // The redo brought back the whole drag, the first undo took it away again, and the second had
  // nothing to do. A drag recorded in pieces would have left a value in between.
  component->undo();
  component->undo();
  EXPECT_EQ(value_of("Master Hue"), 0.f) << "one step for the whole drag";
}

TEST_F(view_test, right_click_on_a_pad_resets_it_as_one_step) {
  open();
  param("Skin Angle")->set_typed_value(120, false);
  param("Skin Tone Strength")->set_typed_value(40, false);
  // The two preparing changes must not be in the history, or the undo below could take back one of
  // them instead of the reset.
  component->clear_undo_history();
  CLXColorWheelXYPad* pad = view->get_pads()[velvane_ui::skin];
  view->get_panel_scroll_view()->getVerticalScrollbar()->setValue(1.f);  // the skin panel in sight
  // Computed after scrolling: at() translates to frame coordinates, and the scroll position moves
  // the pad within the frame.
  const kit::CPoint p = at(pad, 0.5, 0.3);
  press(p, kit::kRButton);
  release(p, kit::kRButton);
  EXPECT_EQ(value_of("Skin Angle"), 0.f);
  EXPECT_EQ(value_of("Skin Tone Strength"), 0.f);
  // One undo has to restore both parameters, so the reset of angle and strength is a single step.
  component->undo();
  EXPECT_EQ(value_of("Skin Angle"), 120.f);
  EXPECT_EQ(value_of("Skin Tone Strength"), 40.f);
}

TEST_F(view_test, parameter_changes_move_their_controls) {
  open();
  param("Shadows Range")->set_typed_value(5, true);
  // The slider runs from -10 to 10, so 5 becomes (5 + 10) / 20 = 0.75.
  EXPECT_EQ(synced("Shadows Range")->getValueNormalized(), 0.75f);
  param("Mids Saturation")->set_typed_value(-50, false);
  EXPECT_EQ(synced("Mids Saturation")->getValue(), -50.f) << "callout sliders show -100..100";
  param("Sky Angle")->set_typed_value(90, true);
  param("Sky Strength")->set_typed_value(60, true);
  // The pad keeps its position in thousandths, so its read-outs come back to within that.
  EXPECT_NEAR(view->get_pads()[velvane_ui::sky]->getHue(), 90.f, 0.2f);
  EXPECT_NEAR(view->get_pads()[velvane_ui::sky]->getChroma(), 60.f, 0.2f);
  // Undo is a user change like any other.
  component->clear_undo_history();
  // The begin and end calls on the view bracket the change as one undo step, as a real gesture on
  // the slider would.
  view->controlBeginEdit(synced("Global Luminance"));
  param("Global Luminance")->set_typed_value(40, false);
  view->controlEndEdit(synced("Global Luminance"));
  component->undo();
  // Back at the opening value, which is the middle of the slider. The control follows the undo
  // without being told separately.
  EXPECT_EQ(synced("Global Luminance")->getValueNormalized(), 0.5f);
}

TEST_F(view_test, control_in_a_gesture_ignores_the_echo) {
  open();
  kit::CControl* range = synced("Shadows Range");
  CLXColorWheelXYPad* pad = view->get_pads()[velvane_ui::mids];
  range->beginEdit();
  pad->beginEdit();
  // Both parameters are about to change under a held control. The parameters take the new values;
  // the controls must not jump away from the mouse.
  const float held = range->getValueNormalized();
  param("Shadows Range")->set_typed_value(8, true);
  param("Mids Hue")->set_typed_value(200, true);
  EXPECT_EQ(range->getValueNormalized(), held);
  EXPECT_EQ(pad->getHue(), 0.f);
  range->endEdit();
  pad->endEdit();
  // After the gesture the control follows again: -10 is the low end of the range, so its
  // normalized value is 0.
  param("Shadows Range")->set_typed_value(-10, true);
  EXPECT_EQ(range->getValueNormalized(), 0.f);
}

TEST_F(view_test, smoothness_opens_the_arrows_of_its_range_slider) {
  open();
  auto* arc = static_cast<CLXArrowArcSlider*>(synced("Shadows Range"));
  kit::CControl* smoothness = synced("Shadows Smoothness");
  param("Shadows Smoothness")->set_typed_value(100, false);
  EXPECT_EQ(smoothness->getValueNormalized(), 1.f);
  // The spread is the normalized smoothness times 15 degrees: 100 is 1.0 and gives 15, 0 is 0.5
  // and gives 7.5, -100 is 0.0 and closes the arrows.
  EXPECT_NEAR(arc->getArrowSpread(), 15 * degrees, 1e-12);
  param("Shadows Smoothness")->set_typed_value(-100, false);
  EXPECT_EQ(smoothness->getValueNormalized(), 0.f);
  EXPECT_EQ(arc->getArrowSpread(), 0.0);
  // The other zones follow their own smoothness (0, the middle of its range, at opening).
  EXPECT_NEAR(static_cast<CLXArrowArcSlider*>(synced("Mids Range"))->getArrowSpread(), 7.5 * degrees, 1e-12);
  // A change by the host moves the arrows just as the user's changes above do.
  param("Mids Smoothness")->set_typed_value(100, true);
  EXPECT_NEAR(static_cast<CLXArrowArcSlider*>(synced("Mids Range"))->getArrowSpread(), 15 * degrees, 1e-12);

  // An unchanged value still refreshes the link.
  arc->setArrowSpread(3);
  view->on_parameter_changed(component->find_parameter(std::string("Shadows Smoothness")), false);
  EXPECT_EQ(arc->getArrowSpread(), 0.0);

  // Dragging the smoothness slider spreads the arrows as it goes.
  press(at(smoothness, 0.1, 0.5));
  move(at(smoothness, 0.9, 0.5));
  // Checked before the release, so the link must work during the gesture. The tolerance is wider
  // here because the slider's value is a float.
  EXPECT_NEAR(arc->getArrowSpread(), smoothness->getValueNormalized() * 15 * degrees, 1e-6);
  EXPECT_GT(arc->getArrowSpread(), 0.0);
  release(at(smoothness, 0.9, 0.5));
}

TEST(view_spread_link, only_an_eight_byte_link_counts) {
  kit::CControl control(kit::CRect(0, 0, 10, 10));
  // A control without the attribute has no link, and the lookup answers null rather than failing.
  EXPECT_EQ(spread_link(control), nullptr);
  auto arc = kit::owned(new CLXArrowArcSlider(kit::CRect(0, 0, 75, 103), nullptr, 1, 4, 99, nullptr));
  set_spread_link(control, arc.get());
  EXPECT_EQ(spread_link(control), arc.get());
  refresh_spread_link(control, 0.5f);
  EXPECT_NEAR(arc->getArrowSpread(), 7.5 * degrees, 1e-12);
  // Four bytes cannot hold a 64-bit pointer. Stored under the same attribute they replace the
  // link, and the size check must keep them from being read as an address.
  const uint32_t four = 0x1234;
  control.setAttribute(kArcSliderLinkAttribute, sizeof(four), &four);
  EXPECT_EQ(spread_link(control), nullptr);
  // Refreshing without a valid link does nothing: the arrows stay at the 7.5 degrees of the
  // earlier refresh instead of going to 15.
  refresh_spread_link(control, 1.f);
  EXPECT_NEAR(arc->getArrowSpread(), 7.5 * degrees, 1e-12);
}

TEST_F(view_test, owner_gone_changes_nothing) {
  open();
  // A reference of its own keeps the view and its open frame alive while the component goes away.
  auto kept = view;
  CLXColorWheelXYPad* pad = kept->get_pads()[velvane_ui::master];
  const kit::CPoint p = at(pad, 0.3, 0.3);
  // The host is released before the last references held here are dropped. From then on the view
  // has no owner to reach, and the click, the random look and the closing must each cope with
  // that.
  component->release_host();
  component = nullptr;
  host = nullptr;
  press(p);
  release(p);
  kept->generate_random_look();
  kept->close_editor();
  EXPECT_EQ(kept->get_frame(), nullptr);
}

// An argb32f image of w x h filled with one colour.
image solid(uint64_t w, uint64_t h, float r, float g, float b) {
  image src;
  // Four floats of 4 bytes make 16 bytes per pixel, and the rows follow each other without
  // padding. The fill loop relies on that by treating the picture as one run of w * h pixels.
  src.width = w, src.height = h, src.pixel_type = argb32f, src.row_bytes = w * 16;
  src.data = new uint8_t[src.row_bytes * h];
  src.owns_data = true;
  auto* px = reinterpret_cast<float*>(src.data);
  // The channel order is alpha, red, green, blue, so the first float of each pixel is the opaque
  // 1.
  for (uint64_t i = 0; i < w * h; ++i) px[4 * i] = 1, px[4 * i + 1] = r, px[4 * i + 2] = g, px[4 * i + 3] = b;
  image copy;
  copy.copy_from(src);
  return copy;
}

TEST_F(view_test, rendered_preview_reaches_the_open_view) {
  open();
  auto source = std::make_shared<image>(solid(64, 48, 0, 0, 0));
  auto result = std::make_shared<image>(solid(64, 48, 0.2f, 0.6f, 0.9f));
  component->handle_event(host_event(event_render, invalid_id, source, result));
  ASSERT_EQ(view->get_preview()->getImage().width, 64u);
  EXPECT_EQ(view->get_preview()->getImage().height, 48u);
  EXPECT_NE(view->get_preview()->getImage().data, result->data) << "the view keeps a copy";
  // Handing over a preview just stores the image and marks it as pending. The bitmap for the
  // screen is made in idle(), which is why the flag clears and the background is checked after
  // that call.
  EXPECT_TRUE(view->get_preview()->isImagePending());
  EXPECT_TRUE(view->idle());
  EXPECT_FALSE(view->get_preview()->isImagePending());
  EXPECT_NE(view->get_preview()->getBackground(), nullptr);

  // A host render carries no result image; a payload that is gone is not used either.
  component->handle_event(host_event(event_render, invalid_id));
  {
    auto brief = std::make_shared<image>(solid(8, 8, 1, 1, 1));
    host_event e(event_render, invalid_id, source, brief);
    // The event does not keep its images alive, so the 8 x 8 result is gone before it is
    // delivered. If it were used after all, the width below would be 8 instead of 64.
    brief.reset();
    component->handle_event(e);
  }
  EXPECT_EQ(view->get_preview()->getImage().width, 64u);
}

TEST_F(view_test, closed_view_is_not_handed_previews) {
  open();
  // The user closed the window: the view is no longer open but still holds its frame.
  win->destroy();
  // Precondition of the test: the window is gone, but close_editor() has not run, so the view's
  // preview can still be looked at.
  ASSERT_FALSE(view->is_open());
  auto result = std::make_shared<image>(solid(16, 16, 1, 0, 0));
  component->handle_event(host_event(event_render, invalid_id, nullptr, result));
  // A width of 0 means that the image was not stored at all, not merely left undrawn.
  EXPECT_EQ(view->get_preview()->getImage().width, 0u);
  EXPECT_FALSE(view->get_preview()->isImagePending());
}

}  // namespace
}  // namespace lx1::testing

namespace lx1::testing {
namespace {

// A view that counts how often the frame redraws it.
class draw_probe : public kit::CView {
 public:
  explicit draw_probe(const kit::CRect& r) : kit::CView(r) {}
  // Draws nothing and just counts, so it shows whether a redraw reached its area.
  void draw(kit::CDrawContext*) override { ++draws; }
  int draws = 0;
};

TEST_F(view_test, host_change_of_the_bypass_redraws_the_whole_frame) {
  open();
  // In the preview's corner, where no control of the bypass lies.
  auto probe = kit::owned(new draw_probe(kit::CRect(0, 500, 10, 510)));
  frame->addView(probe);
  // The new view's first drawing is done here, before the counter is reset; otherwise it would be
  // counted as a reaction to the bypass.
  frame->idle();
  probe->draws = 0;
  // Looked up directly because param() casts to the continuous type and would give null for this
  // boolean parameter.
  auto bypass =
      std::dynamic_pointer_cast<cparameter_boolean_v1>(component->find_parameter(std::string("Global Bypass")));
  bypass->set_typed_value(true, false);
  frame->idle();
  EXPECT_EQ(probe->draws, 0) << "a user change redraws only what shows it";
  // The second argument marks the change as coming from the host. That redraws the whole frame,
  // including the probe, which has no connection to the bypass.
  bypass->set_typed_value(false, true);
  frame->idle();
  // Exactly one drawing: however many areas were marked as dirty, idle() must paint the probe
  // once.
  EXPECT_EQ(probe->draws, 1);
}

}  // namespace
}  // namespace lx1::testing
