// The arc slider and the callout slider: geometry, drawing, the mouse gestures and the
// callout text.
#include <cmath>
#include <numbers>
#include <string>

#include "controls_fixture.h"
#include "editor/controls/arc_slider.h"
#include "editor/controls/callout_slider.h"
#include "kit/scroll_view.h"

namespace lx1::testing {
namespace {

using namespace kit;

constexpr double kPi = std::numbers::pi;
// A 75 x 103 strip with its travel inset 4 at both ends: symmetric about the middle.
constexpr CRect kStrip(100, 50, 175, 153);
constexpr int32_t kTop = 54, kBottom = 149;

TEST(ArcSlider, SymmetricEndsGiveASymmetricArc) {
  CLXArrowArcSlider s(kStrip, nullptr, 7, kTop, kBottom, nullptr);
  const double d = 47.5, w = 75;
  EXPECT_NEAR(s.getArcStart(), -std::asin(d / w), 1e-12);
  EXPECT_NEAR(s.getArcSweep(), 2 * std::asin(d / w), 1e-12);
  EXPECT_EQ(s.getTag(), 7);
  EXPECT_EQ(s.getFrameColor(), CColor(0, 0, 0, 255));
  EXPECT_EQ(s.getBackColor(), CColor(176, 176, 176, 255));
  EXPECT_EQ(s.getFrameWidth(), 2);
  EXPECT_EQ(s.getArcSide(), 0);
  s.setValue(0.5f);
  EXPECT_NEAR(s.arrowAngle(0), 0, 1e-9);
  s.setValue(1.f);
  EXPECT_NEAR(s.arrowAngle(0), std::asin(d / w), 1e-9);
}

TEST(ArcSlider, SpreadOpensTwoArrowsAroundTheValue) {
  CLXArrowArcSlider s(kStrip, nullptr, 7, kTop, kBottom, nullptr);
  s.setValue(0.5f);
  EXPECT_EQ(s.arrowCount(), 1);
  s.setArrowSpread(30);
  EXPECT_EQ(s.arrowCount(), 2);
  EXPECT_NEAR(s.arrowAngle(0), -15 * kPi / 180, 1e-9);
  EXPECT_NEAR(s.arrowAngle(1), 15 * kPi / 180, 1e-9);
  // A negative spread draws one arrow, turned by half its size towards higher values.
  s.setArrowSpread(-10);
  EXPECT_EQ(s.arrowCount(), 1);
  EXPECT_NEAR(s.arrowAngle(0), 5 * kPi / 180, 1e-9);
}

TEST(ArcSlider, UnchangedSideOrSpreadDoesNotRedraw) {
  invalidation_counter parent(CRect(0, 0, 400, 400));
  auto s = makeOwned<CLXArrowArcSlider>(kStrip, nullptr, 7, kTop, kBottom, nullptr);
  parent.addView(s);
  parent.count = 0;
  s->setArrowSpread(0);
  s->setArcSide(0);
  EXPECT_EQ(parent.count, 0);
  s->setArrowSpread(12);
  EXPECT_GT(parent.count, 0);
  parent.count = 0;
  s->setArcSide(1);
  EXPECT_GT(parent.count, 0);
}

// The pixel a distance along arrow angle a from the pivot.
CColor along_arrow(CLXArrowArcSlider& s, double a, double distance) {
  auto bitmap = renderView(&s, 1.0);
  const double l = kStrip.getHeight() / 2;  // in the bitmap, the strip starts at 0, 0
  const double dx = distance * std::cos(a);
  const double x = s.getArcSide() == 0 ? kStrip.getWidth() - dx : dx;
  return pixel_at(bitmap, int(std::floor(x)), int(std::floor(l - distance * std::sin(a))));
}

TEST(ArcSlider, DrawsTheArrowFromThePivotOnEitherSide) {
  CLXArrowArcSlider s(kStrip, nullptr, 7, kTop, kBottom, nullptr);
  const CColor fill(176, 176, 176, 255);
  for (int32_t side : {0, 1}) {
    s.setArcSide(side);
    for (float value : {0.f, 0.5f, 1.f}) {
      s.setValue(value);
      const double a = s.arrowAngle(0);
      EXPECT_TRUE(colour_near(along_arrow(s, a, 40), fill, 30)) << "side " << side << " value " << value;
      // Off the needle: nothing drawn (no background).
      EXPECT_EQ(along_arrow(s, a + 0.5, 40).alpha, 0) << "side " << side << " value " << value;
    }
  }
  // Two arrows with a spread, none at the value's own angle.
  s.setArcSide(0);
  s.setValue(0.5f);
  s.setArrowSpread(30);
  EXPECT_TRUE(colour_near(along_arrow(s, s.arrowAngle(0), 50), fill, 30));
  EXPECT_TRUE(colour_near(along_arrow(s, s.arrowAngle(1), 50), fill, 30));
  EXPECT_EQ(along_arrow(s, 0, 50).alpha, 0);
}

TEST(ArcSlider, RightClickResetsUnlessAtTheDefault) {
  recording_listener listener;
  CLXArrowArcSlider s(kStrip, &listener, 7, kTop, kBottom, nullptr);
  s.setDefaultValue(0.5f);
  s.setValue(0.5f);
  CPoint where(130, 100);
  EXPECT_EQ(s.onMouseDown(where, CButtonState(kRButton)), kMouseEventNotHandled);  // the kit's: not its button
  EXPECT_TRUE(listener.events.empty());

  s.setValue(0.9f);
  EXPECT_EQ(s.onMouseDown(where, CButtonState(kRButton | kShift)), kMouseEventHandled);
  EXPECT_EQ(listener.sequence(), "begin changed end");
  EXPECT_FLOAT_EQ(s.getValue(), 0.5f);
}

TEST(ArcSlider, APressAnywhereOnTheTravelSetsTheValue) {
  recording_listener listener;
  CLXArrowArcSlider s(kStrip, &listener, 7, kTop, kBottom, nullptr);
  const struct {
    double y;
    float value;
  } cases[] = {{kBottom, 0.f}, {kTop, 1.f}, {(kTop + kBottom) / 2.0, 0.5f}, {kBottom + 30, 0.f}, {kTop - 30, 1.f}};
  for (const auto& c : cases) {
    listener.clear();
    CPoint where(130, c.y);
    EXPECT_EQ(s.onMouseDown(where, CButtonState(kLButton)), kMouseEventHandled);
    EXPECT_NEAR(s.getValue(), c.value, 1e-6) << c.y;
    EXPECT_EQ(s.onMouseUp(where, CButtonState(kLButton)), kMouseEventHandled);
    EXPECT_EQ(listener.count("begin"), 1);
    EXPECT_EQ(listener.count("end"), 1);
  }
  // Dragging follows the mouse.
  CPoint down(130, kBottom);
  s.onMouseDown(down, CButtonState(kLButton));
  CPoint move(130, kBottom - 95 * 0.25);
  s.onMouseMoved(move, CButtonState(kLButton));
  EXPECT_NEAR(s.getValue(), 0.25f, 1e-6);
  s.onMouseUp(move, CButtonState(kLButton));
}

TEST(ArcSlider, AltClickIsTheKitsDefaultValueGesture) {
  default_modifier_alt alt;
  recording_listener listener;
  CLXArrowArcSlider s(kStrip, &listener, 7, kTop, kBottom, nullptr);
  s.setDefaultValue(0.25f);
  s.setValue(0.75f);
  CPoint where(130, 60);
  s.onMouseDown(where, CButtonState(kLButton | kAlt));
  EXPECT_EQ(listener.sequence(), "begin changed end");
  EXPECT_FLOAT_EQ(s.getValue(), 0.25f);
}

// Bitmaps of a logical size at scale 2, one colour.
SharedPointer<CBitmap> scale2_bitmap(double w, double h, CColor c) {
  auto b = makeOwned<CBitmap>(w * 2, h * 2);
  auto access = CBitmapPixelAccess::create(b, false);
  for (uint32_t y = 0; y < access->getBitmapHeight(); ++y)
    for (uint32_t x = 0; x < access->getBitmapWidth(); ++x) {
      access->setPosition(x, y);
      access->setColor(c);
    }
  access = nullptr;
  b->getPlatformBitmap()->setScaleFactor(2);
  return b;
}

// A callout slider as the editor builds one: 137 x 38 with a 27 x 23 handle, travel 22 to 132.
struct callout_fixture {
  recording_listener listener;
  SharedPointer<CBitmap> handle = scale2_bitmap(27, 23, CColor(0, 0, 255, 255));
  SharedPointer<CBitmap> back = scale2_bitmap(137, 38, CColor(30, 30, 30, 255));
  CLXCalloutSlider slider{
      CRect(22.5, 282, 159.5, 320), &listener, 9, 22, 132, handle, back, CPoint(0, 0), CSliderBase::kLeft};
  callout_fixture() {
    slider.setMin(-100);
    slider.setMax(100);
    slider.setDefaultValue(0);
    slider.setValue(0);
  }
};

TEST(CalloutSlider, KitSettingsAndTheHandleOnTheBottom) {
  callout_fixture f;
  EXPECT_EQ(f.slider.getOffsetHandle(), CPoint(0, 15));
  EXPECT_EQ(f.slider.getSliderMode(), CSliderBase::kTouchMode);
  EXPECT_FLOAT_EQ(f.slider.getWheelInc(), 0.03f);
  EXPECT_FALSE(f.slider.wantsFocus());
  EXPECT_EQ(f.slider.getValueColor(), CColor(114, 114, 114, 255));
  ASSERT_TRUE(f.slider.getCalloutFont());
  EXPECT_EQ(f.slider.getCalloutFont()->getName(), "Arial");
  EXPECT_EQ(f.slider.getCalloutFont()->getSize(), 11);
  EXPECT_EQ(f.slider.getCalloutPrecision(), 1);
  // At the middle value the handle's left edge is half way along the travel.
  const CRect h = f.slider.calculateHandleRect(0.5f);
  EXPECT_EQ(h, CRect(77, 297, 104, 320));
}

TEST(CalloutSlider, CalloutText) {
  callout_fixture f;
  const struct {
    float value;
    int32_t precision;
    const char* suffix;
    const char* text;
  } cases[] = {
      {12.345f, 1, "", "12.3"}, {12.345f, 0, "dB", "12 dB"}, {-3.f, 0, "", "-3"}, {-100.f, 2, "%", "-100.00 %"}};
  for (const auto& c : cases) {
    f.slider.setValue(c.value);
    f.slider.setCalloutPrecision(c.precision);
    f.slider.setCalloutText(c.suffix);
    std::string text;
    f.slider.getCalloutText(text);
    EXPECT_EQ(text, c.text);
  }
}

TEST(CalloutSlider, RightClickAlwaysMakesOneGesture) {
  callout_fixture f;
  invalidation_counter parent(CRect(0, 0, 500, 500));
  parent.addView(SharedPointer<CView>(&f.slider));
  CPoint where(40, 300);
  for (float start : {0.f, 40.f}) {
    f.slider.setValue(start);
    f.listener.clear();
    parent.count = 0;
    EXPECT_EQ(f.slider.onMouseDown(where, CButtonState(kRButton)), kMouseEventHandled);
    EXPECT_EQ(f.listener.sequence(), "begin changed end");
    EXPECT_EQ(f.slider.getValue(), 0.f);
    EXPECT_EQ(parent.count, 0);  // not redrawn here
  }
  parent.removeView(&f.slider);
}

TEST(CalloutSlider, ADragStartsOnlyOnTheHandle) {
  callout_fixture f;
  f.slider.setValue(0);  // handle from x 77 to 104, y 297 to 320
  CPoint off(40, 310);
  EXPECT_EQ(f.slider.onMouseDown(off, CButtonState(kLButton)), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_TRUE(f.listener.events.empty());

  CPoint on(90, 310);
  EXPECT_EQ(f.slider.onMouseDown(on, CButtonState(kLButton)), kMouseEventHandled);
  EXPECT_EQ(f.slider.getValue(), 0.f);  // grabbing the handle does not move it
  CPoint move(90 + 27.5, 310);          // a quarter of the 110-unit travel
  f.slider.onMouseMoved(move, CButtonState(kLButton));
  EXPECT_NEAR(f.slider.getValue(), 50.f, 1e-3);
  f.slider.onMouseUp(move, CButtonState(kLButton));
  EXPECT_EQ(f.listener.sequence(), "begin changed end");
}

// Shift held during a drag moves the value ten times more finely, from where it was when
// Shift went down; letting go of Shift goes on at full speed without a jump. A callout step
// of one (+1 on -100..100) is then 5.5 units of mouse travel instead of 0.55.
TEST(CalloutSlider, ShiftDragsTenTimesMoreFinely) {
  callout_fixture f;
  f.slider.setValue(0);  // handle from x 77 to 104
  CPoint on(90, 310);
  f.slider.onMouseDown(on, CButtonState(kLButton));
  CPoint fine(90 + 5.5, 310);
  f.slider.onMouseMoved(fine, CButtonState(kLButton | kShift));
  EXPECT_NEAR(f.slider.getValue(), 1.f, 1e-3);
  CPoint finer(90 + 27.5, 310);
  f.slider.onMouseMoved(finer, CButtonState(kLButton | kShift));
  EXPECT_NEAR(f.slider.getValue(), 5.f, 1e-3);
  // Shift let go: the full speed again from 5, no jump to the pointer's place (50).
  f.slider.onMouseMoved(finer, CButtonState(kLButton));
  EXPECT_NEAR(f.slider.getValue(), 5.f, 1e-3);
  CPoint coarse(90 + 27.5 + 11, 310);
  f.slider.onMouseMoved(coarse, CButtonState(kLButton));
  EXPECT_NEAR(f.slider.getValue(), 25.f, 1e-3);
  f.slider.onMouseUp(coarse, CButtonState(kLButton));
}

TEST(ArcSlider, ShiftDragsTenTimesMoreFinely) {
  CLXArrowArcSlider s(kStrip, nullptr, 7, kTop, kBottom, nullptr);
  CPoint down(130, (kTop + kBottom) / 2.0);
  s.onMouseDown(down, CButtonState(kLButton));
  ASSERT_NEAR(s.getValue(), 0.5f, 1e-6);
  CPoint up(130, (kTop + kBottom) / 2.0 - 95 * 0.25);  // a quarter of the travel up
  s.onMouseMoved(up, CButtonState(kLButton | kShift));
  EXPECT_NEAR(s.getValue(), 0.525f, 1e-5);
  s.onMouseUp(up, CButtonState(kLButton | kShift));
  // A press with Shift does not jump to the pointer either.
  CPoint far(130, kBottom);
  s.onMouseDown(far, CButtonState(kLButton | kShift));
  EXPECT_NEAR(s.getValue(), 0.525f, 1e-5);
  s.onMouseUp(far, CButtonState(kLButton | kShift));
}

TEST(CalloutSlider, TheMouseWheelIsLeftToThePanel) {
  callout_fixture f;
  EXPECT_FALSE(f.slider.onWheel(CPoint(90, 300), kMouseWheelAxisY, 1.f, CButtonState()));
  CLXArrowArcSlider arc(kStrip, nullptr, 7, kTop, kBottom, nullptr);
  EXPECT_FALSE(arc.onWheel(CPoint(130, 100), kMouseWheelAxisY, 1.f, CButtonState()));
  CSimpleSlider simple(CRect(0, 0, 100, 20), nullptr, 1, 0, 80, nullptr, nullptr);
  EXPECT_FALSE(simple.onWheel(CPoint(10, 10), kMouseWheelAxisY, 1.f, CButtonState()));
  EXPECT_EQ(simple.getSliderMode(), CSliderBase::kTouchMode);
}

// Grey text pixels in the band above the handle.
int callout_pixels(CLXCalloutSlider& s) {
  auto bitmap = renderView(&s, 1.0);
  int n = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 137; ++x) {
      const CColor c = pixel_at(bitmap, x, y);
      if (c.red > 60 && c.red == c.green && c.green == c.blue) ++n;
    }
  return n;
}

TEST(CalloutSlider, DrawsBackgroundHandleAndCallout) {
  callout_fixture f;
  f.slider.setValue(0);
  auto bitmap = renderView(&f.slider, 1.0);
  EXPECT_TRUE(colour_near(pixel_at(bitmap, 5, 5), CColor(30, 30, 30, 255), 2));
  EXPECT_TRUE(colour_near(pixel_at(bitmap, 68, 30), CColor(0, 0, 255, 255), 2));  // the handle, at the bottom
  EXPECT_TRUE(colour_near(pixel_at(bitmap, 40, 30), CColor(30, 30, 30, 255), 2));
  EXPECT_GT(callout_pixels(f.slider), 5);

  f.slider.setCalloutFont(nullptr);
  EXPECT_EQ(callout_pixels(f.slider), 0);

  // Without a handle only the background is drawn.
  CLXCalloutSlider bare(CRect(0, 0, 137, 38), nullptr, 9, 0, 110, nullptr, f.back, CPoint(0, 0), CSliderBase::kLeft);
  EXPECT_EQ(bare.getOffsetHandle(), CPoint(0, 0));
  EXPECT_EQ(callout_pixels(bare), 0);
  EXPECT_TRUE(colour_near(pixel_at(renderView(&bare, 1.0), 68, 30), CColor(30, 30, 30, 255), 2));
}

}  // namespace
}  // namespace lx1::testing
