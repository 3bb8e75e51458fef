#pragma once
// A narrow vertical strip beside a colour-wheel pad whose value is shown as one or two
// needle-shaped arrows swinging around a pivot in the middle of the edge that faces the pad.
#include <cstdint>

#include "kit/slider.h"

namespace lx1 {

class CLXArrowArcSlider : public kit::CVerticalSlider {
 public:
  // topEnd and bottomEnd: the travel's ends, vertical coordinates in the system of rect.
  CLXArrowArcSlider(const kit::CRect& rect, kit::IControlListener* listener, int32_t tag, int32_t topEnd,
                    int32_t bottomEnd, kit::CBitmap* background);

  void draw(kit::CDrawContext* context) override;
  // A right click alone resets to the default as one gesture (unless already there).
  kit::CMouseEventResult onMouseDown(kit::CPoint& where, const kit::CButtonState& buttons) override;
  // Never consumed: the wheel scrolls the panel.
  bool onWheel(const kit::CPoint& where, const kit::CMouseWheelAxis& axis, const float& distance,
               const kit::CButtonState& buttons) override;
  kit::CView* newCopy() const override { return new CLXArrowArcSlider(*this); }

  // 0: pivot on the right edge, arrows pointing left; otherwise pivot on the left edge.
  virtual void setArcSide(int32_t side);
  // The angle between the two arrows, in degrees; 0 (or less) draws one arrow.
  virtual void setArrowSpread(double degrees);

  int32_t getArcSide() const { return arcSide_; }
  double getArrowSpread() const { return arrowSpread_; }  // radians
  double getArcSweep() const { return arcSweep_; }        // radians
  double getArcStart() const { return arcStart_; }        // radians
  // The angle (radians) of arrow i (0 or 1) at the current value.
  double arrowAngle(int index) const;
  int arrowCount() const { return arrowSpread_ > 0 ? 2 : 1; }

 private:
  double arcSweep_ = 0;
  double arcStart_ = 0;
  double arrowSpread_ = 0;
  int32_t arcSide_ = 0;
};

}  // namespace lx1
