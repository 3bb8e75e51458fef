// The kit classes under the editor's controls: the scroll view that moves its views with
// its scrollbars, slider modes and cancelled gestures.
#include <gtest/gtest.h>

#include "kit/scroll_view.h"
#include "kit/slider.h"
#include "kit/xy_pad.h"
#include "recording_listener.h"

namespace lx1::testing {
namespace {

using namespace kit;

TEST(KitScrollView, ViewsMoveWithTheScrollbarAndScrollbarsShowOnlyWhenNeeded) {
  // The panel column: 494 x 464 showing 494 x 760, a 12-wide vertical scrollbar.
  CScrollView panel(CRect(530, 64, 1024, 528), CRect(0, 0, 494, 760),
                    CScrollView::kVerticalScrollbar | CScrollView::kDontDrawFrame, 16);
  panel.setScrollbarWidth(12);
  auto content = makeOwned<CViewContainer>(CRect(0, 0, 482, 760));
  panel.addView(content);
  EXPECT_EQ(panel.getNbViews(), 1);
  EXPECT_EQ(panel.getView(0), content.get());
  EXPECT_EQ(panel.getVisibleSize(), CRect(0, 0, 482, 464));
  CScrollbar* bar = panel.getVerticalScrollbar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(panel.getHorizontalScrollbar(), nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->getViewSize(), CRect(482, 0, 494, 464));

  bar->setValue(1.f);
  EXPECT_EQ(content->getViewSize().top, -(760 - 464));
  bar->setValue(0.f);
  EXPECT_EQ(content->getViewSize().top, 0);

  // The wheel, not taken by the views, scrolls by the bar's increment of the content's
  // height (15.2 units of 760), the content landing on a whole pixel.
  bar->setWheelInc(0.02f);
  EXPECT_TRUE(panel.onWheel(CPoint(600, 100), kMouseWheelAxisY, -1.f, CButtonState()));
  EXPECT_FLOAT_EQ(bar->getValue(), 0.02f * 760 / (760 - 464));
  EXPECT_EQ(content->getViewSize().top, -15);

  // A container that fits needs no scrollbar and cannot scroll.
  panel.setContainerSize(CRect(0, 0, 494, 400));
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(content->getViewSize().top, 0);
}

TEST(KitScrollView, DraggingTheScrollerScrolls) {
  CScrollView view(CRect(0, 0, 100, 100), CRect(0, 0, 100, 400), CScrollView::kVerticalScrollbar, 10);
  auto content = makeOwned<CView>(CRect(0, 0, 90, 400));
  view.addView(content);
  CScrollbar* bar = view.getVerticalScrollbar();
  const CRect scroller = bar->getScrollerRect();  // a quarter of the bar: 25 long, 75 to travel
  EXPECT_NEAR(scroller.getHeight(), 25, 1e-9);
  CPoint down(95, 10);
  EXPECT_EQ(view.onMouseDown(down, CButtonState(kLButton)), kMouseEventHandled);
  CPoint move(95, 10 + 37.5);
  view.onMouseMoved(move, CButtonState(kLButton));
  view.onMouseUp(move, CButtonState(kLButton));
  EXPECT_NEAR(bar->getValue(), 0.5f, 1e-6);
  EXPECT_NEAR(content->getViewSize().top, -150, 1e-4);
}

TEST(KitSlider, ModesOfAPress) {
  recording_listener listener;
  // 100 wide, a 20-wide handle travelling 0..80: value v puts the handle's left edge at 80 v.
  auto handle = makeOwned<CBitmap>(20, 10);
  CHorizontalSlider s(CRect(0, 0, 100, 10), &listener, 1, 0, 80, handle, nullptr);
  EXPECT_EQ(s.getEffectiveSliderMode(), CSliderBase::kFreeClickMode);  // the global mode
  CPoint at(50, 5);
  s.onMouseDown(at, CButtonState(kLButton));
  s.onMouseUp(at, CButtonState(kLButton));
  EXPECT_FLOAT_EQ(s.getValue(), 0.5f);  // the handle's centre under the press

  s.setSliderMode(CSliderBase::kRelativeTouchMode);
  CPoint far(90, 5);
  s.onMouseDown(far, CButtonState(kLButton));
  EXPECT_FLOAT_EQ(s.getValue(), 0.5f);  // a press only grabs
  CPoint moved(98, 5);
  s.onMouseMoved(moved, CButtonState(kLButton));
  EXPECT_FLOAT_EQ(s.getValue(), 0.6f);
  s.onMouseUp(moved, CButtonState(kLButton));

  // A cancelled gesture puts the value back and still ends the edit.
  listener.clear();
  s.onMouseDown(moved, CButtonState(kLButton));
  CPoint back(10, 5);
  s.onMouseMoved(back, CButtonState(kLButton));
  s.onMouseCancel();
  EXPECT_FLOAT_EQ(s.getValue(), 0.6f);
  EXPECT_EQ(listener.count("begin"), 1);
  EXPECT_EQ(listener.count("end"), 1);
  EXPECT_FALSE(s.isEditing());
}

TEST(KitXYPad, ACancelledDragPutsTheValueBack) {
  recording_listener listener;
  CXYPad pad(CRect(0, 0, 100, 100));
  pad.setListener(&listener);
  pad.setValue(CXYPad::calculateValue(0.5f, 0.5f));
  CPoint down(20, 20);
  pad.onMouseDown(down, CButtonState(kLButton));
  EXPECT_NE(pad.getValue(), CXYPad::calculateValue(0.5f, 0.5f));
  pad.onMouseCancel();
  EXPECT_FLOAT_EQ(pad.getValue(), CXYPad::calculateValue(0.5f, 0.5f));
  EXPECT_EQ(listener.sequence(), "begin changed changed end");
}

}  // namespace
}  // namespace lx1::testing
