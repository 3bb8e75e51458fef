// The view tree: ownership, hit testing, mouse dispatch with capture, enter and exit, the
// wheel, keyboard hooks and the default-value click.
#include <gtest/gtest.h>

#include "kit_fixture.h"

namespace lx1::kit::testing {
namespace {

// The tree tests call the frame's mouse, wheel and key entry points directly, without opening a
// window, and read from each recording_view's log which events reached it and in what order.
// Points given to the frame are in its own coordinates, and the containers translate them on the
// way down. The remaining tests check button masks, controls and view attributes on single objects
// without a frame.
struct tree : ::testing::Test {
  SharedPointer<CFrame> frame = makeOwned<CFrame>(CRect(0, 0, 200, 100));
  SharedPointer<recording_view> add(const CRect& r, CViewContainer* to = nullptr) {
    // The caller gets a reference of its own beside the parent's, so a view's log can still be
    // read after the view is removed from the tree.
    auto v = makeOwned<recording_view>(r);
    (to ? to : frame.get())->addView(v);
    return v;
  }
};

TEST_F(tree, a_container_owns_its_children_through_shared_pointers) {
  auto v = makeOwned<CView>(CRect(0, 0, 10, 10));
  EXPECT_EQ(v->getNbReference(), 1);
  frame->addView(v);
  EXPECT_EQ(v->getNbReference(), 2);
  EXPECT_TRUE(v->isAttached());
  EXPECT_EQ(v->getFrame(), frame.get());
  // The refused call must not take a reference either: the count is 2 before it, and the one
  // removal below brings it back to 1.
  EXPECT_FALSE(frame->addView(v));  // a view has one parent
  frame->removeView(v);
  EXPECT_EQ(v->getNbReference(), 1);
  EXPECT_FALSE(v->isAttached());
}

TEST_F(tree, the_last_added_view_is_hit_first) {
  auto below = add(CRect(0, 0, 100, 100));
  // The two views overlap from x = 50 to 100, so (60, 10) lies in both and the later one wins.
  // Right and bottom edges are outside: x = 149 still hits this view, x = 150 does not.
  auto above = add(CRect(50, 0, 150, 100));
  struct hit_case {
    CPoint at;
    CView* want;
  } cases[] = {
      {{10, 10}, below.get()}, {{60, 10}, above.get()}, {{149, 99}, above.get()},
      {{150, 50}, nullptr},    {{199, 99}, nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(frame->getViewAt(c.at), c.want) << c.at.x << ", " << c.at.y;

  above->setVisible(false);
  EXPECT_EQ(frame->getViewAt({60, 10}), below.get());
  above->setVisible(true);
  above->setMouseEnabled(false);
  // Views with the mouse disabled are skipped only when the last argument asks for it; the plain
  // call below still finds the view.
  EXPECT_EQ(frame->getViewAt({60, 10}, false, true), below.get());
  EXPECT_EQ(frame->getViewAt({60, 10}), above.get());

  CPoint p(60, 10);
  frame->onMouseDown(p, kLButton);
  EXPECT_EQ(below->log, (std::vector<std::string>{"entered", "down"}));  // the disabled view lets it through
  EXPECT_TRUE(above->log.empty());
}

TEST_F(tree, nested_containers_see_points_in_their_own_coordinates) {
  auto outer = makeOwned<CViewContainer>(CRect(20, 10, 120, 90));
  frame->addView(outer);
  // Its rectangle is relative to outer, whose corner is at (20, 10). The frame's (30, 20) becomes
  // (10, 10) there and hits this view, while (21, 11) becomes (1, 1) and leaves only the
  // container.
  auto inner = add(CRect(5, 5, 25, 25), outer);
  EXPECT_EQ(frame->getViewAt({30, 20}, true), inner.get());
  EXPECT_EQ(frame->getViewAt({30, 20}, false), outer.get());
  EXPECT_EQ(frame->getViewAt({21, 11}, true), outer.get());
  CPoint p(30, 20);
  frame->onMouseDown(p, kLButton);
  // The view gets the point in its parent's coordinates. Counted from its own corner at (5, 5) it
  // would be (5, 5).
  EXPECT_EQ(inner->last, CPoint(10, 10));
  CPoint o(0, 0);
  inner->localToFrame(o);
  // Only the container's offset is added, since a view's local coordinates are those of its
  // parent.
  EXPECT_EQ(o, CPoint(20, 10));
}

TEST_F(tree, a_pressed_view_captures_moves_and_the_release) {
  auto a = add(CRect(0, 0, 50, 50));
  auto b = add(CRect(100, 0, 150, 50));
  // The move goes over b and the release over neither view, so whatever a receives after the press
  // comes from the capture alone.
  CPoint down(10, 10), away(120, 20), up(180, 90);
  frame->onMouseDown(down, kLButton);
  frame->onMouseMoved(away, kLButton);
  EXPECT_EQ(a->last, CPoint(120, 20));  // outside its rectangle, still its move
  frame->onMouseUp(up, kLButton);
  // "exited" comes after "up": hover catches up with the pointer only once the release has ended
  // the capture.
  EXPECT_EQ(a->log, (std::vector<std::string>{"entered", "down", "moved", "up", "exited"}));
  EXPECT_EQ(b->log, std::vector<std::string>{});  // hover is frozen while captured
  CPoint over(120, 20);
  frame->onMouseMoved(over, 0);
  EXPECT_EQ(b->log, (std::vector<std::string>{"entered", "moved"}));
}

TEST_F(tree, a_view_that_declines_the_press_gets_no_moves) {
  auto below = add(CRect(0, 0, 100, 100));
  // The second argument is what the view answers to a press.
  auto above = makeOwned<recording_view>(CRect(0, 0, 100, 100), kMouseEventNotHandled);
  frame->addView(above);
  CPoint p(10, 10), q(20, 20);
  frame->onMouseDown(p, kLButton);
  frame->onMouseMoved(q, kLButton);
  EXPECT_EQ(above->log, (std::vector<std::string>{"entered", "down"}));
  // The press falls through to this view, which then captures the move although the other one lies
  // on top. It gets no "entered", as hover stayed with the upper view.
  EXPECT_EQ(below->log, (std::vector<std::string>{"down", "moved"}));

  auto once = makeOwned<recording_view>(CRect(0, 0, 100, 100), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  frame->addView(once);
  // Ends the capture from the first press; otherwise the next press would not start from a free
  // mouse.
  frame->onMouseUp(q, kLButton);
  frame->onMouseDown(p, kLButton);
  frame->onMouseMoved(q, kLButton);
  EXPECT_EQ(once->log.back(), "moved");  // not captured: the move reaches the view under the mouse
}

TEST_F(tree, removing_the_captured_view_ends_the_capture) {
  auto a = add(CRect(0, 0, 50, 50));
  CPoint p(10, 10);
  frame->onMouseDown(p, kLButton);
  // The frame has to forget both the pressed and the hovered view here, or it would go on sending
  // events to a view outside the tree. The removed view is told nothing: its log ends with "down".
  frame->removeView(a);
  EXPECT_EQ(frame->getMouseDownView(), nullptr);
  EXPECT_EQ(frame->getMouseOverView(), nullptr);
  frame->onMouseUp(p, kLButton);
  EXPECT_EQ(a->log.back(), "down");
}

TEST_F(tree, the_wheel_goes_to_the_enclosing_view_when_the_inner_one_declines) {
  struct wheel_container : CViewContainer {
    using CViewContainer::CViewContainer;
    bool onWheel(const CPoint& w, const CMouseWheelAxis& axis, const float& d, const CButtonState& b) override {
      // The children are asked first, and the container scrolls only if none of them took the
      // wheel.
      if (CViewContainer::onWheel(w, axis, d, b)) return true;
      scrolled += d;
      return true;
    }
    float scrolled = 0;
  };
  auto panel = makeOwned<wheel_container>(CRect(0, 0, 200, 100));
  frame->addView(panel);
  auto pad = add(CRect(10, 10, 50, 50), panel);
  // The view still records the distance but answers that it did not use it, which sends the wheel
  // on to the panel.
  pad->takes_wheel = false;
  EXPECT_TRUE(frame->onWheel({20, 20}, kMouseWheelAxisY, 1.f, 0));
  EXPECT_EQ(pad->wheel, 1.f);
  EXPECT_EQ(panel->scrolled, 1.f);
  pad->takes_wheel = true;
  frame->onWheel({20, 20}, kMouseWheelAxisY, -1.f, 0);
  // Still 1: had the panel seen the second turn of -1 as well, the sum would be 0.
  EXPECT_EQ(panel->scrolled, 1.f);
}

TEST_F(tree, keyboard_hooks_see_keys_before_the_focus_view) {
  struct hook : IKeyboardHook {
    int32_t onKeyDown(const VstKeyCode& k, CFrame*) override {
      seen.push_back(k.character);
      // 1 stops the key here, and -1 passes it on to the focus view.
      return k.character == '+' ? 1 : -1;
    }
    int32_t onKeyUp(const VstKeyCode&, CFrame*) override { return -1; }
    std::vector<int32_t> seen;
  } h;
  auto focus = add(CRect(0, 0, 10, 10));
  frame->setFocusView(focus);
  frame->registerKeyboardHook(&h);
  // A second registration has no effect: each key is seen once, and one call to unregister is
  // enough.
  frame->registerKeyboardHook(&h);
  VstKeyCode plus{'+', 0, MODIFIER_CONTROL}, minus{'-', 0, 0};
  EXPECT_EQ(frame->onKeyDown(plus), 1);
  EXPECT_TRUE(focus->log.empty());
  EXPECT_EQ(frame->onKeyDown(minus), 1);
  EXPECT_EQ(focus->log, std::vector<std::string>{"key"});
  EXPECT_EQ(h.seen, (std::vector<int32_t>{'+', '-'}));
  // The hook is a local of this test while the frame belongs to the fixture and outlives it, so
  // the frame must let go of the pointer first.
  frame->unregisterKeyboardHook(&h);
  frame->onKeyDown(plus);
  EXPECT_EQ(h.seen.size(), 2u);
}

TEST(button_state, masks_and_modifiers) {
  EXPECT_EQ(kControl, 32);
  EXPECT_EQ(kAlt, 64);
  const CButtonState s(kLButton | kControl | kDoubleClick);
  EXPECT_TRUE(s.isLeftButton());
  // Modifiers and the double-click flag don't disturb the button test, but a second button does.
  EXPECT_FALSE(CButtonState(kLButton | kRButton).isLeftButton());
  EXPECT_TRUE(CButtonState(kRButton | kShift | kDoubleClick).isRightButton());
  EXPECT_EQ(s.getModifierState(), kControl);
  EXPECT_TRUE(s.isDoubleClick());
}

struct listener : IControlListener {
  void valueChanged(CControl*) override { log.push_back("changed"); }
  void controlBeginEdit(CControl*) override { log.push_back("begin"); }
  void controlEndEdit(CControl*) override { log.push_back("end"); }
  std::vector<std::string> log;
};

TEST(control, the_default_value_click_follows_the_process_wide_modifier) {
  listener l;
  auto c = makeOwned<CControl>(CRect(0, 0, 10, 10), &l, 7);
  c->setDefaultValue(0.25f);
  c->setValue(0.9f);
  // The modifier is shared by the whole process, so it is saved here and put back at the end;
  // otherwise later tests would run with Alt.
  const int32_t kit_default = CControl::kDefaultValueModifier;
  EXPECT_EQ(kit_default, kControl);
  EXPECT_FALSE(c->checkDefaultValue(kLButton | kAlt));
  EXPECT_TRUE(c->checkDefaultValue(kLButton | kControl));
  EXPECT_EQ(c->getValue(), 0.25f);
  // setValue alone reports nothing, and neither does the refused click. Only the accepted one logs
  // a complete edit.
  EXPECT_EQ(l.log, (std::vector<std::string>{"begin", "changed", "end"}));

  CControl::kDefaultValueModifier = kAlt;
  c->setValue(0.9f);
  EXPECT_FALSE(c->checkDefaultValue(kLButton | kControl));
  EXPECT_FALSE(c->checkDefaultValue(kRButton | kAlt));
  EXPECT_TRUE(c->checkDefaultValue(kLButton | kAlt));
  CControl::kDefaultValueModifier = kit_default;
}

TEST(control, values_clamp_and_edits_nest) {
  listener l;
  CControl c(CRect(0, 0, 10, 10), &l, 1);
  c.setMin(-100);
  c.setMax(100);
  c.setValue(500);
  EXPECT_EQ(c.getValue(), 100.f);
  c.setValueNormalized(0.25f);
  // A quarter of the way through the range: -100 + 0.25 * 200 = -50.
  EXPECT_EQ(c.getValue(), -50.f);
  EXPECT_EQ(c.getValueNormalized(), 0.25f);
  // Only the outermost pair reaches the listener, so two begins and three ends log one "begin" and
  // one "end".
  c.beginEdit();
  c.beginEdit();
  EXPECT_TRUE(c.isEditing());
  c.endEdit();
  c.endEdit();
  c.endEdit();  // unbalanced: ignored
  EXPECT_FALSE(c.isEditing());
  EXPECT_EQ(l.log, (std::vector<std::string>{"begin", "end"}));
}

TEST(view_attributes, are_copies_by_identifier) {
  CView v(CRect(0, 0, 1, 1));
  v.setTooltipText("Undo of last change");
  uint32_t size = 0;
  ASSERT_TRUE(v.getAttributeSize(kCViewTooltipAttribute, size));
  EXPECT_EQ(size, 20u);  // with its zero byte
  EXPECT_EQ(v.getTooltipText(), "Undo of last change");
  const uint64_t address = 0x1122334455667788ull;
  const CViewAttributeID tasr = 0x72736174;
  v.setAttribute(tasr, 8, &address);
  uint64_t out = 0;
  uint32_t got = 0;
  // The value has 8 bytes and the buffer 4: the call fails instead of handing over a part.
  EXPECT_FALSE(v.getAttribute(tasr, 4, &out, got));  // too small a buffer
  ASSERT_TRUE(v.getAttribute(tasr, 8, &out, got));
  EXPECT_EQ(got, 8u);
  EXPECT_EQ(out, address);
  EXPECT_TRUE(v.removeAttribute(tasr));
  EXPECT_FALSE(v.getAttributeSize(tasr, size));
}

}  // namespace
}  // namespace lx1::kit::testing
