// The colour-wheel pad: hue and chroma from the handle's position and back, the mouse
// gestures (drag, right click, the default-value click), the hit area and the drawing.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "controls_fixture.h"
#include "editor/controls/color_wheel_pad.h"
#include "kit/scroll_view.h"
#include "lx1/utils.h"

namespace lx1::testing {
namespace {

using namespace kit;

constexpr CRect kPadRect(0, 0, 122, 122);

float packed(float x, float y) { return CXYPad::calculateValue(x, y); }

TEST(ColorWheelPad, StartsAtTheCentreWithNoHueOrChroma) {
  CLXColorWheelXYPad pad(kPadRect, nullptr, 11, 22, nullptr);
  EXPECT_FLOAT_EQ(pad.getValue(), 0.50005f);
  EXPECT_FLOAT_EQ(pad.getDefaultValue(), 0.50005f);
  EXPECT_EQ(pad.getHue(), 0.f);
  EXPECT_EQ(pad.getChroma(), 0.f);
  EXPECT_EQ(pad.getTagX(), 11);
  EXPECT_EQ(pad.getTagY(), 22);
  EXPECT_FLOAT_EQ(pad.getWheelRadius(), (122.f - 4.75f) / 122.f);
  EXPECT_EQ(pad.getRoundRectRadius(), 12);
  EXPECT_EQ(pad.getFrameWidth(), 2.5);
  EXPECT_EQ(pad.getFontColor(), CColor(255, 255, 255, 0));
  EXPECT_FLOAT_EQ(pad.getWheelInc(), 0.04f);
}

TEST(ColorWheelPad, PackedPositionsRoundTripInThousandths) {
  for (float x : {0.f, 0.123f, 0.5f, 0.999f, 1.f})
    for (float y : {0.f, 0.25f, 0.5f, 0.777f, 1.f}) {
      float ux = -1, uy = -1;
      CXYPad::calculateXY(packed(x, y), ux, uy);
      EXPECT_NEAR(ux, x, 0.0005f) << x << ", " << y;
      EXPECT_NEAR(uy, y, 0.0015f) << x << ", " << y;  // the float holds y's digits only just
    }
}

TEST(ColorWheelPad, PositionsGiveHueCounterClockwiseFromTheTop) {
  CLXColorWheelXYPad pad(kPadRect, nullptr, 1, 2, nullptr);
  const double r = pad.getWheelRadius();
  const struct {
    float x, y;
    float hue;
  } cases[] = {
      {0.3f, 0.3f, 45},   // up and left
      {0.3f, 0.7f, 135},  // down and left
      {0.7f, 0.7f, 225},  // down and right
      {0.7f, 0.3f, 315},  // up and right
      {0.5f, 0.2f, 0},    // straight up: a centre line is an ordinary position
      {0.2f, 0.5f, 90},  {0.5f, 0.8f, 180}, {0.8f, 0.5f, 270},
  };
  for (const auto& c : cases) {
    pad.setValue(packed(c.x, c.y));
    EXPECT_NEAR(pad.getHue(), c.hue, 0.01) << c.x << ", " << c.y;
    const double gx = (c.x - 0.5) * 2, gy = (c.y - 0.5) * 2;
    EXPECT_NEAR(pad.getChroma(), std::min(1.0, std::hypot(gx, gy) / r) * 100, 0.01) << c.x << ", " << c.y;
  }
}

TEST(ColorWheelPad, TheExactCentreKeepsHueAndChroma) {
  CLXColorWheelXYPad pad(kPadRect, nullptr, 1, 2, nullptr);
  pad.setValue(packed(0.3f, 0.7f));
  const float hue = pad.getHue(), chroma = pad.getChroma();
  pad.setValue(CLXColorWheelXYPad::centerValue());
  EXPECT_EQ(pad.getHue(), hue);
  EXPECT_EQ(pad.getChroma(), chroma);
}

TEST(ColorWheelPad, BeyondTheWheelChromaIsFull) {
  CLXColorWheelXYPad pad(kPadRect, nullptr, 1, 2, nullptr);
  pad.setValue(packed(0.f, 0.f));
  EXPECT_FLOAT_EQ(pad.getChroma(), 100.f);
  EXPECT_NEAR(pad.getHue(), 45, 0.01);
}

TEST(ColorWheelPad, SetHueAndChromaMoveTheHandleWithoutTellingTheListener) {
  recording_listener listener;
  invalidation_counter parent(CRect(0, 0, 200, 200));
  auto pad = makeOwned<CLXColorWheelXYPad>(kPadRect, &listener, 1, 2, nullptr);
  parent.addView(pad);

  pad->setChroma(50);
  pad->setHue(45);
  EXPECT_NEAR(pad->getHue(), 45, 0.2);
  EXPECT_NEAR(pad->getChroma(), 50, 0.2);
  float x = 0, y = 0;
  CXYPad::calculateXY(pad->getValue(), x, y);
  EXPECT_LT(x, 0.5f);  // up and left
  EXPECT_LT(y, 0.5f);
  EXPECT_TRUE(listener.events.empty());

  // The current hue again: no new value, no redraw.
  const float value = pad->getValue();
  parent.count = 0;
  pad->setHue(pad->getHue());
  pad->setChroma(pad->getChroma());
  EXPECT_EQ(pad->getValue(), value);
  EXPECT_EQ(parent.count, 0);
}

TEST(ColorWheelPad, HueSetAtZeroChromaStaysAtTheCentre) {
  CLXColorWheelXYPad pad(kPadRect, nullptr, 1, 2, nullptr);
  pad.setValue(packed(0.7f, 0.7f));
  pad.setChroma(0);
  pad.setHue(120);
  EXPECT_FLOAT_EQ(pad.getValue(), CLXColorWheelXYPad::centerValue());
  EXPECT_EQ(pad.getHue(), 120.f);
  EXPECT_EQ(pad.getChroma(), 0.f);
}

TEST(ColorWheelPad, RightClickResetsAsOneGesture) {
  recording_listener listener;
  CLXColorWheelXYPad pad(kPadRect, &listener, 1, 2, nullptr);
  CPoint where(61, 61);

  // At the default it is the kit's press, which ignores the right button.
  EXPECT_EQ(pad.onMouseDown(where, CButtonState(kRButton)), kMouseEventNotHandled);
  EXPECT_TRUE(listener.events.empty());

  for (int32_t modifiers : {0, int32_t(kShift), int32_t(kAlt | kDoubleClick)}) {
    pad.setValue(packed(0.2f, 0.3f));
    listener.clear();
    EXPECT_EQ(pad.onMouseDown(where, CButtonState(kRButton | modifiers)), kMouseEventHandled);
    EXPECT_EQ(listener.sequence(), "begin changed end");
    EXPECT_FLOAT_EQ(listener.values[1], CLXColorWheelXYPad::centerValue());
    EXPECT_EQ(pad.getHue(), 0.f);
    EXPECT_EQ(pad.getChroma(), 0.f);
    EXPECT_FALSE(pad.isEditing());
  }

  // Right with another button is not the reset.
  pad.setValue(packed(0.2f, 0.3f));
  listener.clear();
  pad.onMouseDown(where, CButtonState(kRButton | kMButton));
  EXPECT_EQ(listener.count("changed"), 0);
}

TEST(ColorWheelPad, DragIsOneGestureAndFollowsTheMouse) {
  recording_listener listener;
  CLXColorWheelXYPad pad(kPadRect, &listener, 1, 2, nullptr);
  // The handle's centre travels from 6 to 116: x = (where - 6) / 110.
  CPoint down(6 + 110 * 0.25, 6 + 110 * 0.5);
  EXPECT_EQ(pad.onMouseDown(down, CButtonState(kLButton)), kMouseEventHandled);
  CPoint move(6 + 110 * 0.5, 6 + 110 * 0.25);
  EXPECT_EQ(pad.onMouseMoved(move, CButtonState(kLButton)), kMouseEventHandled);
  EXPECT_EQ(pad.onMouseUp(move, CButtonState(kLButton)), kMouseEventHandled);
  EXPECT_EQ(listener.sequence(), "begin changed changed end");
  EXPECT_NEAR(pad.getHue(), 0, 0.01);
  EXPECT_NEAR(pad.getChroma(), 50 / pad.getWheelRadius(), 0.1);
  EXPECT_NEAR(listener.values[1], packed(0.25f, 0.5f), 1e-6);
}

// Shift held during a drag moves the handle ten times more finely.
TEST(ColorWheelPad, ShiftDragsTenTimesMoreFinely) {
  CLXColorWheelXYPad pad(kPadRect, nullptr, 1, 2, nullptr);
  CPoint down(6 + 110 * 0.5, 6 + 110 * 0.5);
  pad.onMouseDown(down, CButtonState(kLButton));
  CPoint move(6 + 110 * 0.9, 6 + 110 * 0.3);
  pad.onMouseMoved(move, CButtonState(kLButton | kShift));
  float x = 0, y = 0;
  CXYPad::calculateXY(pad.getValue(), x, y);
  EXPECT_NEAR(x, 0.54f, 0.0015f);
  EXPECT_NEAR(y, 0.48f, 0.0015f);
  // Without Shift the handle goes on at full speed from there.
  CPoint further(6 + 110 * 0.95, 6 + 110 * 0.3);
  pad.onMouseMoved(further, CButtonState(kLButton));
  CXYPad::calculateXY(pad.getValue(), x, y);
  EXPECT_NEAR(x, 0.59f, 0.0015f);
  EXPECT_NEAR(y, 0.48f, 0.0015f);
  pad.onMouseUp(further, CButtonState(kLButton));
}

TEST(ColorWheelPad, AltClickIsTheKitsDefaultValueGesture) {
  default_modifier_alt alt;
  recording_listener listener;
  CLXColorWheelXYPad pad(kPadRect, &listener, 1, 2, nullptr);
  pad.setValue(packed(0.2f, 0.2f));
  CPoint where(30, 30);
  EXPECT_EQ(pad.onMouseDown(where, CButtonState(kLButton | kAlt)), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
  EXPECT_EQ(listener.sequence(), "begin changed end");
  EXPECT_FLOAT_EQ(pad.getValue(), CLXColorWheelXYPad::centerValue());
}

TEST(ColorWheelPad, OnlyTheWheelHits) {
  CLXColorWheelXYPad pad(kPadRect, nullptr, 1, 2, nullptr);
  EXPECT_TRUE(pad.hitTest(CPoint(61, 61)));
  EXPECT_TRUE(pad.hitTest(CPoint(61, 4)));  // near the top edge, inside the radius
  EXPECT_FALSE(pad.hitTest(CPoint(4, 4)));  // a corner
  EXPECT_FALSE(pad.hitTest(CPoint(118, 118)));

  // A press in the corner reaches the view behind the pad.
  recording_listener behind_listener;
  CViewContainer panel(CRect(0, 0, 200, 200));
  auto behind = makeOwned<CXYPad>(CRect(0, 0, 200, 200));
  behind->setListener(&behind_listener);
  panel.addView(behind);
  panel.addView(makeOwned<CLXColorWheelXYPad>(kPadRect, nullptr, 1, 2, nullptr));
  CPoint corner(4, 4);
  panel.onMouseDown(corner, CButtonState(kLButton));
  EXPECT_EQ(behind_listener.count("begin"), 1);
}

TEST(ColorWheelPad, TheMouseWheelScrollsThePanel) {
  CLXColorWheelXYPad lone(kPadRect, nullptr, 1, 2, nullptr);
  EXPECT_FALSE(lone.onWheel(CPoint(61, 61), kMouseWheelAxisY, 1.f, CButtonState()));

  CScrollView panel(CRect(0, 0, 200, 100), CRect(0, 0, 200, 400), CScrollView::kVerticalScrollbar, 12);
  panel.addView(makeOwned<CLXColorWheelXYPad>(kPadRect, nullptr, 1, 2, nullptr));
  auto* bar = panel.getVerticalScrollbar();
  ASSERT_NE(bar, nullptr);
  bar->setValue(0.5f);
  const float before = static_cast<CControl*>(panel.getView(0))->getValue();
  EXPECT_TRUE(panel.onWheel(CPoint(61, 20), kMouseWheelAxisY, -1.f, CButtonState()));
  EXPECT_GT(bar->getValue(), 0.5f);
  EXPECT_EQ(static_cast<CControl*>(panel.getView(0))->getValue(), before);
}

// The handle's ring: the pixel half a diameter right of its centre is the frame colour,
// the centre itself is clear (the fill is transparent).
void expect_handle_at(CLXColorWheelXYPad& pad, double x, double y) {
  auto bitmap = renderView(&pad, 1.0);
  ASSERT_TRUE(bitmap);
  const double cx = x * (122 - 12) + 6, cy = y * (122 - 12) + 6;
  EXPECT_TRUE(colour_near(pixel_at(bitmap, int(cx + 6), int(cy)), CColor(255, 0, 0, 255), 80)) << cx << ", " << cy;
  EXPECT_TRUE(colour_near(pixel_at(bitmap, int(cx - 6), int(cy)), CColor(255, 0, 0, 255), 80)) << cx << ", " << cy;
  EXPECT_EQ(pixel_at(bitmap, int(cx), int(cy)).alpha, 0);
}

TEST(ColorWheelPad, DrawsTheHandleAtItsPlaceAndOnTheEdgeBeyondIt) {
  CLXColorWheelXYPad pad(kPadRect, nullptr, 1, 2, nullptr);
  pad.setBackColor(kTransparentCColor);  // no wheel image: the display's back stays clear
  pad.setFrameColor(CColor(255, 0, 0, 255));
  expect_handle_at(pad, 0.5, 0.5);
  pad.setValue(packed(0.8f, 0.5f));
  expect_handle_at(pad, 0.8, 0.5);

  // A corner draws the handle on the wheel's edge at the same angle; the value stays.
  const float corner = packed(0.f, 0.f);
  pad.setValue(corner);
  const double r = pad.getWheelRadius(), e = (1 - std::cos(std::numbers::pi / 4) * r) * 0.5;
  expect_handle_at(pad, e, e);
  EXPECT_EQ(pad.getValue(), corner);
}

// The right edge packs x = 1 with a vertical part, a value above 1: the hue and chroma the pad
// reports, the value it keeps and the handle it draws all stay at that position.
TEST(ColorWheelPad, TheRightEdgeKeepsItsHeight) {
  CLXColorWheelXYPad pad(kPadRect, nullptr, 1, 2, nullptr);
  pad.setBackColor(kTransparentCColor);
  pad.setFrameColor(CColor(255, 0, 0, 255));
  const double r = pad.getWheelRadius();
  for (const double y : {0.5, 0.3, 0.8}) {
    pad.setValue(packed(1.f, static_cast<float>(y)));
    float x = 0, uy = 0;
    CXYPad::calculateXY(pad.getValue(), x, uy);
    EXPECT_FLOAT_EQ(x, 1.f) << y;
    EXPECT_NEAR(uy, y, 0.0015) << y;
    const double gx = 1.0, gy = (uy - 0.5) * 2;  // y as the value keeps it
    double hue = std::atan2(-gx, -gy) * 180 / std::numbers::pi;
    if (hue < 0) hue += 360;
    EXPECT_NEAR(pad.getHue(), hue, 0.1) << y;
    EXPECT_FLOAT_EQ(pad.getChroma(), 100.f) << y;
    // The handle on the wheel's edge in the direction of that hue.
    const double phi = std::atan2(-gy, gx);
    expect_handle_at(pad, (std::cos(phi) * r + 1) * 0.5, (1 - std::sin(phi) * r) * 0.5);
  }
}

// Dragging past the rim asks for full strength at the hue pointed at: every 15 degrees, at
// one and a half times the wheel's radius (mostly outside the pad's square), the pad takes
// the pointer's direction at full chroma and draws its handle on the rim there.
TEST(ColorWheelPad, DraggingPastTheRimTakesThePointersHueAtFullChroma) {
  recording_listener listener;
  CLXColorWheelXYPad pad(kPadRect, &listener, 1, 2, nullptr);
  pad.setBackColor(kTransparentCColor);
  pad.setFrameColor(CColor(255, 0, 0, 255));
  const double r = pad.getWheelRadius();
  const double travel = 122 - 12;            // the handle's centre runs from 6 to 116
  const double rim_pixels = r * travel / 2;  // the wheel's radius in pixels
  const CPoint centre(61, 61);
  for (int degrees = 0; degrees < 360; degrees += 15) {
    // Pointer angle measured counter-clockwise from the right; hue 0 is at the top.
    const double a = degrees * std::numbers::pi / 180;
    const double hue = std::fmod(degrees + 270.0, 360.0);
    CPoint down = centre;
    pad.onMouseDown(down, CButtonState(kLButton));
    CPoint out(centre.x + std::cos(a) * 1.5 * rim_pixels, centre.y - std::sin(a) * 1.5 * rim_pixels);
    pad.onMouseMoved(out, CButtonState(kLButton));
    pad.onMouseUp(out, CButtonState(kLButton));
    const double got = pad.getHue();
    EXPECT_NEAR(std::remainder(got - hue, 360.0), 0, 0.01) << "pointer at " << degrees << " degrees";
    EXPECT_FLOAT_EQ(pad.getChroma(), 100.f) << degrees;
    // The kept position lies on the rim in that direction, where the handle is drawn.
    float x = 0, y = 0;
    CXYPad::calculateXY(pad.getValue(), x, y);
    const double gx = (x - 0.5) * 2, gy = (y - 0.5) * 2;
    EXPECT_NEAR(std::hypot(gx, gy), r, 0.01) << degrees;
    EXPECT_NEAR(std::remainder(std::atan2(-gy, gx) - a, 2 * std::numbers::pi), 0, 0.005) << degrees;
    expect_handle_at(pad, (std::cos(a) * r + 1) * 0.5, (1 - std::sin(a) * r) * 0.5);
  }
}

// HSV hue of a colour, in degrees.
double hue_of(CColor c) {
  const double r = c.red / 255.0, g = c.green / 255.0, b = c.blue / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  if (d <= 0) return -1;
  double h = mx == r ? std::fmod((g - b) / d, 6.0) : mx == g ? (b - r) / d + 2 : (r - g) / d + 4;
  h *= 60;
  return h < 0 ? h + 360 : h;
}

TEST(ColorWheelPad, TheWheelImageShowsTheHueOfEachAngle) {
  setResourceLoader(
      [](const std::string& name, std::vector<uint8_t>& out) { return get_utils().load_resource_data(name, out); });
  auto wheel = makeOwned<CBitmap>(CResourceDescription("Master_XY_Background.png"));  // found ignoring case
  ASSERT_TRUE(wheel->isLoaded());
  wheel->getPlatformBitmap()->setScaleFactor(2);
  EXPECT_EQ(wheel->getWidth(), 121);
  CLXColorWheelXYPad pad(kPadRect, nullptr, 1, 2, wheel);
  for (float hue : {0.f, 45.f, 120.f, 200.f, 300.f}) {
    pad.setChroma(100);
    pad.setHue(hue);
    // Draw at scale 2; read the wheel a little inside the handle's distance from the centre.
    auto bitmap = renderView(&pad, 2.0);
    ASSERT_TRUE(bitmap);
    const double a = pad.getHue() * std::numbers::pi / 180, d = 40;
    const double x = 60.5 - std::sin(a) * d, y = 60.5 - std::cos(a) * d;
    const CColor c = pixel_at(bitmap, int(x * 2), int(y * 2));
    const double diff = std::fabs(std::remainder(hue_of(c) - hue, 360.0));
    EXPECT_LT(diff, 4) << "hue " << hue << " drawn as " << hue_of(c);
  }
}

}  // namespace
}  // namespace lx1::testing
