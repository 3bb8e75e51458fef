#include "editor/controls/color_wheel_pad.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace lx1 {

using namespace kit;

namespace {
constexpr double kPi = std::numbers::pi;
// Beyond the largest error of a packed position (a step of y in the float), in centred units.
constexpr double kRimMargin = 0.004;
}  // namespace

float CLXColorWheelXYPad::centerValue() { return calculateValue(0.5f, 0.5f); }

CLXColorWheelXYPad::CLXColorWheelXYPad(const CRect& rect, IControlListener* listener, int32_t tagX, int32_t tagY,
                                       CBitmap* background)
    : CXYPad(rect), tagX_(tagX), tagY_(tagY) {
  setListener(listener);
  if (background) setBackground(background);
  CXYPad::setFrameWidth(2.5);
  CXYPad::setRoundRectRadius(12);
  computeWheelRadius();
  setDefaultValue(centerValue());
  setValue(centerValue());
  setFontColor(CColor(255, 255, 255, 0));
  setWheelInc(0.04f);
}

void CLXColorWheelXYPad::computeWheelRadius() {
  const double w = getWidth();
  if (w <= 0) return;  // keeps the last radius rather than dividing by nothing
  wheelRadius_ = static_cast<float>((w - (getRoundRectRadius() - getFrameWidth()) * 0.5) / w);
}

void CLXColorWheelXYPad::setRoundRectRadius(double radius) {
  CXYPad::setRoundRectRadius(radius);
  computeWheelRadius();
}

void CLXColorWheelXYPad::deriveHueAndChroma(float value) {
  float x = 0.f, y = 0.f;
  calculateXY(value, x, y);
  const double gx = (x - 0.5) * 2, gy = (y - 0.5) * 2;
  // At the exact centre there is no direction: the last hue and chroma stay. A position on
  // one of the centre lines is an ordinary position.
  if (gx == 0 && gy == 0) return;
  double hue = std::atan2(-gx, -gy);
  if (hue < 0) hue += 2 * kPi;
  hue_ = static_cast<float>(hue * 180 / kPi);
  if (hue_ >= 360.f) hue_ = 0.f;
  chroma_ = static_cast<float>(std::min(1.0, std::sqrt(gx * gx + gy * gy) / wheelRadius_) * 100);
}

void CLXColorWheelXYPad::setValue(float value) {
  CXYPad::setValue(value);
  deriveHueAndChroma(value);
  if (std::exchange(onRim_, false)) {
    hue_ = rimHue_;
    chroma_ = 100.f;
  }
}

void CLXColorWheelXYPad::limitPosition(float& x, float& y) {
  onRim_ = false;
  const double gx = (x - 0.5) * 2, gy = (y - 0.5) * 2;
  const double distance = std::sqrt(gx * gx + gy * gy);
  if (distance > wheelRadius_) {
    // Pushing past the rim asks for full strength at the pointed hue: the handle goes onto
    // the rim along the pointer's direction, a little outside it so that the quantised
    // position still reads as full chroma (the drawing puts it exactly on the rim).
    const double k = (wheelRadius_ + kRimMargin) / distance;
    x = static_cast<float>((gx * k + 1) * 0.5);
    y = static_cast<float>((gy * k + 1) * 0.5);
    double hue = std::atan2(-gx, -gy);
    if (hue < 0) hue += 2 * kPi;
    rimHue_ = static_cast<float>(hue * 180 / kPi);
    if (rimHue_ >= 360.f) rimHue_ = 0.f;
    onRim_ = true;
  }
  boundValues(x, y);
}

void CLXColorWheelXYPad::moveTo(float hue, float chroma) {
  const double theta = hue * kPi / 180;
  const double k = static_cast<double>(chroma) * wheelRadius_ * 0.01;
  const double x = (1 - std::sin(theta) * k) * 0.5;
  const double y = (1 - std::cos(theta) * k) * 0.5;
  setValue(calculateValue(static_cast<float>(x), static_cast<float>(y)));
  invalid();
}

void CLXColorWheelXYPad::setHue(float degrees) {
  if (degrees == getHue()) return;
  hue_ = degrees;
  moveTo(degrees, getChroma());
}

void CLXColorWheelXYPad::setChroma(float percent) {
  if (percent == getChroma()) return;
  chroma_ = percent;
  moveTo(getHue(), percent);
}

void CLXColorWheelXYPad::draw(CDrawContext* context) {
  drawPadBack(context);
  float fx = 0.f, fy = 0.f;
  calculateXY(getValue(), fx, fy);
  double x = fx, y = fy;
  const double gx = (x - 0.5) * 2, gy = (y - 0.5) * 2;
  if (std::sqrt(gx * gx + gy * gy) > wheelRadius_) {
    // Beyond the wheel the handle sits on its edge in the same direction.
    const double phi = std::atan2(-gy, gx);
    x = (std::cos(phi) * wheelRadius_ + 1) * 0.5;
    y = (1 - std::sin(phi) * wheelRadius_) * 0.5;
  }
  const CRect& r = getViewSize();
  const double d = getRoundRectRadius();
  CRect handle(0, 0, d, d);
  handle.offset(r.left + x * (r.getWidth() - d), r.top + y * (r.getHeight() - d));
  context->saveGlobalState();
  context->setLineWidth(getFrameWidth());
  context->setFrameColor(getFrameColor());
  context->setFillColor(getFontColor());
  context->setDrawMode(kAntiAliasing | kNonIntegralMode);
  context->drawEllipse(handle, kDrawFilledAndStroked);
  context->restoreGlobalState();
  setDirty(false);
}

CMouseEventResult CLXColorWheelXYPad::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (buttons.getButtonState() == kRButton && getValue() != getDefaultValue()) {
    beginEdit();
    setValue(getDefaultValue());
    hue_ = 0.f;
    chroma_ = 0.f;
    valueChanged();
    invalid();
    endEdit();
    return kMouseEventHandled;
  }
  return CXYPad::onMouseDown(where, buttons);
}

bool CLXColorWheelXYPad::hitTest(const CPoint& where, const CButtonState& buttons) {
  const CRect& r = getViewSize();
  const CPoint c = r.getCenter();
  const double hw = r.getWidth() / 2, hh = r.getHeight() / 2;
  if (hw <= 0 || hh <= 0) return false;
  const double dx = (where.x - c.x) / hw, dy = (where.y - c.y) / hh;
  if (std::sqrt(dx * dx + dy * dy) > wheelRadius_) return false;
  return CView::hitTest(where, buttons);
}

bool CLXColorWheelXYPad::onWheel(const CPoint&, const CMouseWheelAxis&, const float&, const CButtonState&) {
  return false;
}

}  // namespace lx1
