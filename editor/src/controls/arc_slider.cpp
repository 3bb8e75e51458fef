/*
 * Shows a slider's value as arrows that turn about a pivot at mid-height of one side edge. The
 * constructor turns the two track ends into a start angle and a sweep, arrowAngle() maps the
 * normalized value onto them, and draw() builds one polygon per arrow from the result. Angles are
 * kept in radians.
 */
#include "editor/controls/arc_slider.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lx1 {

using namespace kit;

namespace {
// Ends further from the middle than the strip is wide would have no angle; they are taken
// as pointing straight up or down.
double safe_asin(double v) { return std::asin(std::clamp(v, -1.0, 1.0)); }
}  // namespace

CLXArrowArcSlider::CLXArrowArcSlider(const CRect& rect, IControlListener* listener, int32_t tag, int32_t topEnd,
                                     int32_t bottomEnd, CBitmap* background)
    : CVerticalSlider(rect, listener, tag, topEnd, bottomEnd, nullptr, background, CPoint(0, 0), kBottom) {
  setFrameColor(CColor(0, 0, 0, 255));
  setBackColor(CColor(176, 176, 176, 255));
  setFrameWidth(2);
  // Angles are measured from the horizontal through the middle, upward positive, with the width as
  // radius. For a rect from 0,0 to 100,100 with ends 0 and 100, the start is -30 degrees and the
  // sweep 60, so value 0.5 points level.
  const double cy = (rect.top + rect.bottom) / 2;
  const double w = rect.right - rect.left;
  if (w > 0) {
    arcStart_ = -safe_asin((bottomEnd - cy) / w);
    arcSweep_ = safe_asin((cy - topEnd) / w) - arcStart_;
  }
}

double CLXArrowArcSlider::arrowAngle(int index) const {
  // Index 0 sits half the spread below the value's angle, any other index half above: a spread of
  // 10 degrees puts them at -5 and +5 around a level value.
  const double s = index == 0 ? -1.0 : 1.0;
  return static_cast<double>(getValueNormalized()) * arcSweep_ + arcStart_ + s * arrowSpread_ * 0.5;
}

void CLXArrowArcSlider::draw(CDrawContext* context) {
  const CRect& v = getViewSize();
  if (CBitmap* bg = getBackground()) bg->draw(context, v, CPoint(0, 0), 1.f);
  context->saveGlobalState();
  context->setDrawMode(kAntiAliasing | kNonIntegralMode);
  context->setLineWidth(getFrameWidth());
  context->setFrameColor(getFrameColor());
  context->setFillColor(getBackColor());
  const double R = (v.right - v.left) - 1 - getFrameWidth();
  // The shoulders lie 2.5 units short of the tip's radius R. The angle h sets them about 2.5 units
  // off the axis, so the shaft stays as wide as at the pivot.
  const double g = R - 2.5;
  const double h = std::atan(2.5 / g);
  const double l = (v.top + v.bottom) / 2;
  const bool right = arcSide_ == 0;
  const double px = right ? v.right : v.left;
  // x of a point a units from the pivot, away from the pivot's edge.
  auto X = [&](double a) { return right ? px - a : px + a; };
  for (int i = 0; i < arrowCount(); ++i) {
    const double w = arrowAngle(i);
    const PointList points{
        CPoint(X(2.5 * std::sin(w)), l + 2.5 * std::cos(w)),  CPoint(X(g * std::cos(w - h)), l - g * std::sin(w - h)),
        CPoint(X(R * std::cos(w)), l - R * std::sin(w)),      CPoint(X(g * std::cos(w + h)), l - g * std::sin(w + h)),
        CPoint(X(-2.5 * std::sin(w)), l - 2.5 * std::cos(w)),
    };
    context->drawPolygon(points, kDrawFilledAndStroked);
  }
  context->restoreGlobalState();
  setDirty(false);
}

CMouseEventResult CLXArrowArcSlider::onMouseDown(CPoint& where, const CButtonState& buttons) {
  // With the value already at its default, a right press goes to the base class and no empty edit
  // is reported.
  if (buttons.getButtonState() == kRButton && getValue() != getDefaultValue()) {
    beginEdit();
    setValue(getDefaultValue());
    valueChanged();
    invalid();
    endEdit();
    return kMouseEventHandled;
  }
  return CVerticalSlider::onMouseDown(where, buttons);
}

bool CLXArrowArcSlider::onWheel(const CPoint&, const CMouseWheelAxis&, const float&, const CButtonState&) {
  return false;
}

void CLXArrowArcSlider::setArcSide(int32_t side) {
  if (side == arcSide_) return;
  arcSide_ = side;
  invalid();
}

void CLXArrowArcSlider::setArrowSpread(double degrees) {
  const double spread = degrees * std::numbers::pi / 180;
  if (spread == arrowSpread_) return;
  arrowSpread_ = spread;
  invalid();
}

}  // namespace lx1
