#pragma once
// The round colour picker of a grading zone: the handle's angle around the centre is a hue
// in degrees (0 at the top, growing counter-clockwise) and its distance from the centre a
// chroma in percent. The pad drives two parameters, told apart by tag X (hue) and tag Y
// (chroma); its own kit tag is unused.
#include <cstdint>

#include "kit/xy_pad.h"

namespace lx1 {

class CLXColorWheelXYPad : public kit::CXYPad {
 public:
  CLXColorWheelXYPad(const kit::CRect& rect, kit::IControlListener* listener, int32_t tagX, int32_t tagY,
                     kit::CBitmap* background);

  void draw(kit::CDrawContext* context) override;
  // A right click alone resets to the centre as one gesture; everything else is the kit's.
  kit::CMouseEventResult onMouseDown(kit::CPoint& where, const kit::CButtonState& buttons) override;
  // Only points inside the wheel hit, so presses in the corners reach the views behind.
  bool hitTest(const kit::CPoint& where, const kit::CButtonState& buttons = kit::CButtonState()) override;
  // Never consumed: the wheel scrolls the panel around the pad.
  bool onWheel(const kit::CPoint& where, const kit::CMouseWheelAxis& axis, const float& distance,
               const kit::CButtonState& buttons) override;
  // The packed position; hue and chroma follow it (at the exact centre they are kept).
  void setValue(float value) override;
  void setRoundRectRadius(double radius) override;
  kit::CView* newCopy() const override { return new CLXColorWheelXYPad(*this); }

  virtual int32_t getTagX() const { return tagX_; }
  virtual int32_t getTagY() const { return tagY_; }
  // Move the handle without telling the listener (a value coming from a parameter).
  virtual void setChroma(float percent);
  virtual void setHue(float degrees);
  virtual float getChroma() const { return chroma_; }
  virtual float getHue() const { return hue_; }

  float getWheelRadius() const { return wheelRadius_; }
  // The packed centre, the pad's default value.
  static float centerValue();

 private:
  // A mouse position beyond the wheel lands on its rim in the pointer's direction.
  void limitPosition(float& x, float& y) override;
  void computeWheelRadius();
  void deriveHueAndChroma(float value);
  void moveTo(float hue, float chroma);

  float wheelRadius_ = 1.f;
  int32_t tagX_;
  int32_t tagY_;
  float hue_ = 0.f;
  float chroma_ = 0.f;
  // Set by limitPosition for the value that follows it: the pointer's exact hue, which the
  // quantised position only approximates.
  bool onRim_ = false;
  float rimHue_ = 0.f;
};

}  // namespace lx1
