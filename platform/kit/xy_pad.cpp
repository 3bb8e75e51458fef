#include "kit/xy_pad.h"

#include <algorithm>
#include <cmath>

namespace lx1::kit {

// The packed value of the bottom-right corner is a little above 1; the range ends there so
// that no position on the right edge loses its vertical part to the control's clamp.
CXYPad::CXYPad(const CRect& size) : CParamDisplay(size) {
  setWantsFocus(false);
  setMax(calculateValue(1.f, 1.f));
}

// Worked in double so that the float result is the nearest to the packed number.
float CXYPad::calculateValue(float x, float y) {
  const double px = std::floor(static_cast<double>(x) * 1000.0 + 0.5) * 0.001;
  const double py = std::floor(static_cast<double>(y) * 1000.0 + 0.5) * 0.0000001;
  return static_cast<float>(px + py);
}

void CXYPad::calculateXY(float value, float& x, float& y) {
  const double v = value;
  const double px = std::floor(v * 1000.0 + 0.5) * 0.001;
  const double py = std::floor((v - px) * 10000000.0 + 0.5) * 0.001;
  x = static_cast<float>(px);
  y = static_cast<float>(py);
}

void CXYPad::boundValues(float& x, float& y) {
  x = std::clamp(x, 0.f, 1.f);
  y = std::clamp(y, 0.f, 1.f);
}

void CXYPad::setRoundRectRadius(double radius) {
  roundRectRadius_ = radius;
  invalid();
}

void CXYPad::setFrameWidth(double width) {
  frameWidth_ = width;
  invalid();
}

void CXYPad::drawPadBack(CDrawContext* context) {
  if (CBitmap* bg = getBackground())
    bg->draw(context, getViewSize());
  else
    drawBack(context);
}

void CXYPad::draw(CDrawContext* context) {
  drawPadBack(context);
  float x = 0.f, y = 0.f;
  calculateXY(getValue(), x, y);
  const CRect& r = getViewSize();
  const double d = getRoundRectRadius();
  CRect handle(0, 0, d, d);
  handle.offset(r.left + x * (r.getWidth() - d), r.top + y * (r.getHeight() - d));
  context->saveGlobalState();
  context->setDrawMode(kAntiAliasing | kNonIntegralMode);
  context->setLineWidth(getFrameWidth());
  context->setFrameColor(getFrameColor());
  context->setFillColor(getFontColor());
  context->drawEllipse(handle, kDrawFilledAndStroked);
  context->restoreGlobalState();
  setDirty(false);
}

CMouseEventResult CXYPad::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!buttons.isLeftButton()) return kMouseEventNotHandled;
  if (checkDefaultValue(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  mouseStartValue_ = getValue();
  fine_ = false;
  grabX_ = grabY_ = 0.f;
  {
    const CRect& r = getViewSize();
    const double d = getRoundRectRadius(), w = r.getWidth() - d, h = r.getHeight() - d;
    lastX_ = w > 0 ? static_cast<float>((where.x - r.left - d / 2) / w) : 0.5f;
    lastY_ = h > 0 ? static_cast<float>((where.y - r.top - d / 2) / h) : 0.5f;
  }
  beginEdit();
  return onMouseMoved(where, buttons);
}

CMouseEventResult CXYPad::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (!isEditing()) return kMouseEventNotHandled;
  if (!buttons.isLeftButton()) return kMouseEventHandled;
  if (stopTrackingOnMouseExit_ && !getViewSize().pointInside(where)) {
    endEdit();
    return kMouseMoveEventHandledButDontNeedMoreEvents;
  }
  const CRect& r = getViewSize();
  const double d = getRoundRectRadius();
  const double w = r.getWidth() - d, h = r.getHeight() - d;
  const float px = w > 0 ? static_cast<float>((where.x - r.left - d / 2) / w) : 0.5f;
  const float py = h > 0 ? static_cast<float>((where.y - r.top - d / 2) / h) : 0.5f;
  float x = px - grabX_, y = py - grabY_;
  if (buttons() & kShift) {
    // Fine: the pointer's travel since Shift went down, divided by the zoom factor.
    if (!fine_) {
      // From the pointer's last place: the move that shows Shift is already fine.
      fine_ = true;
      fineFromX_ = lastX_, fineFromY_ = lastY_;
      calculateXY(getValue(), fineX_, fineY_);
    }
    x = fineX_ + (px - fineFromX_) / zoomFactor_;
    y = fineY_ + (py - fineFromY_) / zoomFactor_;
  } else if (fine_) {
    // Back to the full speed from where the fine drag left the handle, without a jump.
    fine_ = false;
    float hx = 0.f, hy = 0.f;
    calculateXY(getValue(), hx, hy);
    grabX_ = lastX_ - hx, grabY_ = lastY_ - hy;
    x = px - grabX_, y = py - grabY_;
  }
  lastX_ = px, lastY_ = py;
  limitPosition(x, y);
  const float before = getValue();
  setValue(calculateValue(x, y));
  if (getValue() != before) {
    valueChanged();
    invalid();
  }
  return kMouseEventHandled;
}

CMouseEventResult CXYPad::onMouseUp(CPoint&, const CButtonState&) {
  if (!isEditing()) return kMouseEventNotHandled;
  endEdit();
  return kMouseEventHandled;
}

CMouseEventResult CXYPad::onMouseCancel() {
  if (!isEditing()) return kMouseEventNotHandled;
  const float before = getValue();
  setValue(mouseStartValue_);
  if (getValue() != before) {
    valueChanged();
    invalid();
  }
  endEdit();
  return kMouseEventHandled;
}

bool CXYPad::onWheel(const CPoint&, const CMouseWheelAxis& axis, const float& distance, const CButtonState&) {
  float x = 0.f, y = 0.f;
  calculateXY(getValue(), x, y);
  const float step = distance * getWheelInc();
  if (axis == kMouseWheelAxisX)
    x += step;
  else
    y -= step;
  boundValues(x, y);
  const float before = getValue();
  setValue(calculateValue(x, y));
  if (getValue() != before) {
    beginEdit();
    valueChanged();
    endEdit();
    invalid();
  }
  return true;
}

}  // namespace lx1::kit
