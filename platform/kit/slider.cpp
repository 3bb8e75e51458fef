#include "kit/slider.h"

#include <algorithm>

namespace lx1::kit {

namespace {
CSliderBase::Mode globalMode = CSliderBase::kFreeClickMode;
}

CSliderBase::CSliderBase(const CRect& size, IControlListener* listener, int32_t tag)
    : CControl(size, listener, tag), style_(kHorizontal | kLeft) {}

void CSliderBase::setGlobalMode(Mode mode) { globalMode = mode == kUseGlobal ? kFreeClickMode : mode; }
CSliderBase::Mode CSliderBase::getGlobalMode() { return globalMode; }

void CSliderBase::setStyle(int32_t style) {
  style_ = style;
  if (!(style_ & (kHorizontal | kVertical))) style_ |= (style_ & (kTop | kBottom)) ? kVertical : kHorizontal;
  setDirty();
}

void CSliderBase::setOffsetHandle(const CPoint& offset) {
  offsetHandle_ = offset;
  setDirty();
}

void CSliderBase::setHandleSizePrivate(CCoord width, CCoord height) {
  handleWidth_ = width;
  handleHeight_ = height;
}

void CSliderBase::setHandleRangePrivate(CCoord minPos, CCoord range) {
  minPos_ = minPos;
  rangeHandle_ = range;
}

CRect CSliderBase::calculateHandleRect(float normValue) const {
  const double n = isInverseStyle() ? 1.0 - normValue : normValue;
  const CRect& v = getViewSize();
  CRect r(0, 0, handleWidth_, handleHeight_);
  if (isStyleHorizontal())
    r.offset(v.left + minPos_ + n * rangeHandle_, v.top);
  else
    r.offset(v.left, v.top + minPos_ + n * rangeHandle_);
  return r.offset(offsetHandle_);
}

float CSliderBase::normalizedAt(const CPoint& where) const {
  if (rangeHandle_ <= 0) return getValueNormalized();
  const CRect& v = getViewSize();
  double t = isStyleHorizontal() ? (where.x - v.left - offsetHandle_.x - minPos_ - handleWidth_ / 2) / rangeHandle_
                                 : (where.y - v.top - offsetHandle_.y - minPos_ - handleHeight_ / 2) / rangeHandle_;
  if (isInverseStyle()) t = 1.0 - t;
  return static_cast<float>(t);
}

CMouseEventResult CSliderBase::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!buttons.isLeftButton()) return kMouseEventNotHandled;
  if (checkDefaultValue(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
  const Mode mode = getEffectiveSliderMode();
  grabOffset_ = 0.f;
  if (mode == kTouchMode || mode == kRelativeTouchMode) {
    if (mode == kTouchMode && !calculateHandleRect(getValueNormalized()).pointInside(where))
      return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    grabOffset_ = normalizedAt(where) - getValueNormalized();
  }
  startValue_ = getValue();
  tracking_ = true;
  fine_ = false;
  lastAt_ = normalizedAt(where);
  beginEdit();
  return onMouseMoved(where, buttons);
}

CMouseEventResult CSliderBase::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  if (!tracking_) return kMouseEventNotHandled;
  if (buttons.isLeftButton()) {
    const float before = getValue();
    const float at = normalizedAt(where);
    float target = 0.f;
    if (buttons() & kShift) {
      // Fine: the pointer's travel since Shift went down, divided by the zoom factor.
      if (!fine_) {
        // From the pointer's last place: the move that shows Shift is already fine.
        fine_ = true;
        fineFrom_ = lastAt_;
        fineValue_ = getValueNormalized();
      }
      target = fineValue_ + (at - fineFrom_) / zoomFactor_;
    } else {
      // Back to the full speed from where the fine drag left the value, without a jump.
      if (fine_) {
        fine_ = false;
        grabOffset_ = lastAt_ - getValueNormalized();
      }
      target = at - grabOffset_;
    }
    lastAt_ = at;
    setValueNormalized(target);
    if (getValue() != before) {
      valueChanged();
      invalid();
    }
  }
  return kMouseEventHandled;
}

CMouseEventResult CSliderBase::onMouseUp(CPoint&, const CButtonState&) {
  if (!tracking_) return kMouseEventNotHandled;
  tracking_ = false;
  endEdit();
  return kMouseEventHandled;
}

CMouseEventResult CSliderBase::onMouseCancel() {
  if (!tracking_) return kMouseEventNotHandled;
  tracking_ = false;
  const float before = getValue();
  setValue(startValue_);
  if (getValue() != before) {
    valueChanged();
    invalid();
  }
  endEdit();
  return kMouseEventHandled;
}

bool CSliderBase::onWheel(const CPoint&, const CMouseWheelAxis&, const float& distance, const CButtonState& buttons) {
  const float step = (buttons.getModifierState() & kShift) ? 0.1f * getWheelInc() : getWheelInc();
  const float before = getValue();
  setValueNormalized(getValueNormalized() + distance * step);
  if (getValue() != before) {
    beginEdit();
    valueChanged();
    endEdit();
    invalid();
  }
  return true;
}

int32_t CSliderBase::onKeyDown(VstKeyCode& key) {
  float step = 0.f;
  switch (key.virt) {
    case VKEY_UP:
    case VKEY_RIGHT:
      step = getWheelInc();
      break;
    case VKEY_DOWN:
    case VKEY_LEFT:
      step = -getWheelInc();
      break;
    default:
      return -1;
  }
  if (key.modifier & MODIFIER_SHIFT) step *= 0.1f;
  const float before = getValue();
  setValueNormalized(getValueNormalized() + step);
  if (getValue() != before) {
    beginEdit();
    valueChanged();
    endEdit();
    invalid();
  }
  return 1;
}

CSlider::CSlider(const CRect& size, IControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
                 CBitmap* handle, CBitmap* background, const CPoint& offset, int32_t style)
    : CSliderBase(size, listener, tag) {
  setStyle(style);
  if (background) setBackground(background);
  setHandle(handle);
  offsetHandle_ = offset;
  const CCoord origin = isStyleHorizontal() ? size.left : size.top;
  setHandleRangePrivate(minPos - origin, static_cast<CCoord>(maxPos) - minPos);
}

CSlider::CSlider(const CSlider& other) = default;

CSlider::~CSlider() = default;

void CSlider::setHandle(CBitmap* handle) {
  handle_ = SharedPointer<CBitmap>(handle);
  if (handle_)
    setHandleSizePrivate(handle_->getWidth(), handle_->getHeight());
  else
    setHandleSizePrivate(0, 0);
  setDirty();
}

void CSlider::draw(CDrawContext* context) {
  if (CBitmap* bg = getBackground()) bg->draw(context, getViewSize());
  if (handle_) handle_->draw(context, calculateHandleRect(getValueNormalized()));
  setDirty(false);
}

CHorizontalSlider::CHorizontalSlider(const CRect& size, IControlListener* listener, int32_t tag, int32_t minPos,
                                     int32_t maxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                                     int32_t style)
    : CSlider(size, listener, tag, minPos, maxPos, handle, background, offset, style | kHorizontal) {}

CVerticalSlider::CVerticalSlider(const CRect& size, IControlListener* listener, int32_t tag, int32_t minPos,
                                 int32_t maxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                                 int32_t style)
    : CSlider(size, listener, tag, minPos, maxPos, handle, background, offset, style | kVertical) {}

}  // namespace lx1::kit
