/*
 * Builds a horizontal slider that runs in touch mode and ignores the mouse wheel.
 */
#include "editor/controls/simple_slider.h"

namespace lx1 {

using namespace kit;

CSimpleSlider::CSimpleSlider(const CRect& rect, IControlListener* listener, int32_t tag, int32_t leftEnd,
                             int32_t rightEnd, CBitmap* handle, CBitmap* background, const CPoint& offset,
                             int32_t style)
    : CHorizontalSlider(rect, listener, tag, leftEnd, rightEnd, handle, background, offset, style) {
  setSliderMode(kTouchMode);
}

// False reports the wheel event as unhandled: the value stays put and an enclosing view can still
// scroll.
bool CSimpleSlider::onWheel(const CPoint&, const CMouseWheelAxis&, const float&, const CButtonState&) { return false; }

}  // namespace lx1
