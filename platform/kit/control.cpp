/*
 * Keeps a control's value within its limits and reports edits to a listener. Setting a value only
 * stores it; the listener hears of it when valueChanged is called, normally between beginEdit and
 * endEdit. Those two nest through a counter, so just the outermost pair is reported.
 */
#include "kit/control.h"

#include <algorithm>

namespace lx1::kit {

int32_t CControl::kDefaultValueModifier = kControl;

CControl::CControl(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener_(listener), tag_(tag) {
  if (background) setBackground(background);
  setWantsFocus(true);
}

CControl::~CControl() = default;

// std::clamp needs its low bound first, so the limits are sorted; a control with min 1 and max 0
// still works.
void CControl::setValue(float value) { value_ = std::clamp(value, std::min(min_, max_), std::max(min_, max_)); }

void CControl::setValueNormalized(float normalized) { setValue(min_ + std::clamp(normalized, 0.f, 1.f) * getRange()); }

float CControl::getValueNormalized() const {
  const float range = getRange();
  return range == 0.f ? 0.f : (value_ - min_) / range;
}

void CControl::bounceValue() { value_ = std::clamp(value_, std::min(min_, max_), std::max(min_, max_)); }

void CControl::setTag(int32_t tag) {
  if (listener_) listener_->controlTagWillChange(this);
  tag_ = tag;
  if (listener_) listener_->controlTagDidChange(this);
}

void CControl::valueChanged() {
  if (listener_) listener_->valueChanged(this);
}

void CControl::beginEdit() {
  if (++editing_ == 1 && listener_) listener_->controlBeginEdit(this);
}

void CControl::endEdit() {
  if (editing_ == 0) return;
  if (--editing_ == 0 && listener_) listener_->controlEndEdit(this);
}

bool CControl::checkDefaultValue(const CButtonState& buttons) {
  if (!buttons.isLeftButton() || buttons.getModifierState() != kDefaultValueModifier) return false;
  beginEdit();
  setValue(getDefaultValue());
  valueChanged();
  endEdit();
  invalid();
  return true;
}

bool CControl::isDirty() const { return oldValue_ != value_ || CView::isDirty(); }

void CControl::setDirty(bool state) {
  CView::setDirty(state);
  // Dirtiness is a difference between the two values: at value 0.5, oldValue_ becomes -0.5 and
  // isDirty() answers true.
  oldValue_ = state ? value_ - 1.f : value_;
}

}  // namespace lx1::kit
