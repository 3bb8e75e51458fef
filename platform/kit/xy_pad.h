#pragma once
// A two-dimensional pad: the mouse moves a handle over the view and the control's one value
// packs the handle's horizontal and vertical position (each 0..1, quantised to 0.001).
#include "kit/text_label.h"

namespace lx1::kit {

class CXYPad : public CParamDisplay {
 public:
  explicit CXYPad(const CRect& size = CRect());

  // value = round(x * 1000) * 0.001 + round(y * 1000) * 0.0000001
  static float calculateValue(float x, float y);
  static void calculateXY(float value, float& x, float& y);

  // The handle: a circle of the round-rect radius as diameter, stroked with the frame width
  // in the frame colour and filled with the font colour.
  virtual void setRoundRectRadius(double radius);
  double getRoundRectRadius() const { return roundRectRadius_; }
  virtual void setFrameWidth(double width);
  double getFrameWidth() const { return frameWidth_; }

  // A drag with Shift held moves the handle this many times more finely (10 by default).
  void setZoomFactor(float factor) { zoomFactor_ = factor > 0 ? factor : 1.f; }
  float getZoomFactor() const { return zoomFactor_; }

  void setStopTrackingOnMouseExit(bool state) { stopTrackingOnMouseExit_ = state; }
  bool getStopTrackingOnMouseExit() const { return stopTrackingOnMouseExit_; }

  void draw(CDrawContext* context) override;
  // A left press moves the handle under the mouse and starts one edit gesture, which the
  // release ends; with the default-value modifier the value goes back to its default.
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseCancel() override;
  bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
               const CButtonState& buttons) override;
  CView* newCopy() const override { return new CXYPad(*this); }

 protected:
  static void boundValues(float& x, float& y);
  // Where a mouse position (x, y, 0..1 each, unbounded) puts the handle: by default each
  // coordinate is held inside the square.
  virtual void limitPosition(float& x, float& y) { boundValues(x, y); }
  // The background bitmap, or the display's own back when there is none.
  void drawPadBack(CDrawContext* context);

  double roundRectRadius_ = 6.0;
  double frameWidth_ = 1.0;
  float mouseStartValue_ = 0.f;
  bool stopTrackingOnMouseExit_ = false;
  float zoomFactor_ = 10.f;
  // While Shift is held: where the pointer and the handle were when the fine drag began, and
  // the pointer's offset from the handle for the full speed after it.
  bool fine_ = false;
  float fineFromX_ = 0.f, fineFromY_ = 0.f, fineX_ = 0.f, fineY_ = 0.f;
  float grabX_ = 0.f, grabY_ = 0.f;
  float lastX_ = 0.f, lastY_ = 0.f;  // the pointer's place at the last event
};

}  // namespace lx1::kit
