#pragma once
// A plain horizontal slider: a drag starts only on the handle, and the mouse wheel is left
// to the enclosing panel.
#include <cstdint>

#include "kit/slider.h"

namespace lx1 {

class CSimpleSlider : public kit::CHorizontalSlider {
 public:
  CSimpleSlider(const kit::CRect& rect, kit::IControlListener* listener, int32_t tag, int32_t leftEnd, int32_t rightEnd,
                kit::CBitmap* handle, kit::CBitmap* background, const kit::CPoint& offset = kit::CPoint(0, 0),
                int32_t style = kLeft);

  bool onWheel(const kit::CPoint& where, const kit::CMouseWheelAxis& axis, const float& distance,
               const kit::CButtonState& buttons) override;
  kit::CView* newCopy() const override { return new CSimpleSlider(*this); }
};

}  // namespace lx1
