#include "kit/text_button.h"

namespace lx1::kit {

CTextButton::CTextButton(const CRect& size, IControlListener* listener, int32_t tag, std::string title, Style style)
    : CControl(size, listener, tag), title_(std::move(title)), style_(style), font_(makeOwned<CFontDesc>()) {
  // A click does not make a button the focus view, or Space and Return would press it
  // again; a button that should answer keys is given the focus by its owner.
  setWantsFocus(false);
}

void CTextButton::setTitle(std::string title) {
  title_ = std::move(title);
  invalid();
}

void CTextButton::setIcon(CBitmap* icon) {
  icon_ = SharedPointer<CBitmap>(icon);
  invalid();
}

void CTextButton::draw(CDrawContext* context) {
  bounceValue();
  const bool down = value_ > (min_ + max_) / 2;
  if (CBitmap* bg = getBackground()) {
    bg->draw(context, viewSize_);
  } else {
    context->saveGlobalState();
    context->setDrawMode(kAntiAliasing);
    context->setFillColor(down ? CColor(90, 90, 90, 255) : CColor(60, 60, 60, 255));
    context->setFrameColor(CColor(20, 20, 20, 255));
    context->drawRoundRect(viewSize_, 3, kDrawFilledAndStroked);
    context->restoreGlobalState();
  }
  CRect text = viewSize_;
  if (icon_) {
    CRect r(0, 0, icon_->getWidth(), icon_->getHeight());
    if (title_.empty()) {
      r.centerInside(viewSize_);
    } else {
      r.offset(viewSize_.left + 2, viewSize_.top + (viewSize_.getHeight() - r.getHeight()) / 2);
      text.left = r.right + 2;
    }
    icon_->draw(context, r);
  }
  if (!title_.empty()) {
    context->saveGlobalState();
    context->setFont(font_);
    context->setFontColor(textColor_);
    context->drawString(title_, text, kCenterText);
    context->restoreGlobalState();
  }
  setDirty(false);
}

CMouseEventResult CTextButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!buttons.isLeftButton()) return kMouseEventNotHandled;
  entryState_ = value_;
  beginEdit();
  return onMouseMoved(where, buttons);
}

CMouseEventResult CTextButton::onMouseMoved(CPoint& where, const CButtonState& buttons) {
  (void)buttons;
  if (!isEditing()) return kMouseEventNotHandled;
  // While held, the button shows pressed only with the mouse over it.
  const float pressed = style_ == kOnOffStyle ? (entryState_ == max_ ? min_ : max_) : max_;
  const float wanted = viewSize_.pointInside(where) ? pressed : entryState_;
  if (value_ != wanted) {
    value_ = wanted;
    invalid();
  }
  return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseUp(CPoint& where, const CButtonState& buttons) {
  (void)where;
  (void)buttons;
  if (!isEditing()) return kMouseEventNotHandled;
  if (value_ != entryState_) {
    valueChanged();
    if (style_ == kKickStyle) {
      value_ = min_;
      valueChanged();
    }
    invalid();
  }
  endEdit();
  return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseCancel() {
  if (!isEditing()) return kMouseEventNotHandled;
  value_ = entryState_;
  invalid();
  endEdit();
  return kMouseEventHandled;
}

int32_t CTextButton::onKeyDown(VstKeyCode& key) {
  if (key.modifier != 0 || (key.character != ' ' && key.virt != VKEY_RETURN && key.virt != VKEY_SPACE)) return -1;
  beginEdit();
  value_ = style_ == kOnOffStyle ? (value_ == max_ ? min_ : max_) : max_;
  valueChanged();
  if (style_ == kKickStyle) {
    value_ = min_;
    valueChanged();
  }
  invalid();
  endEdit();
  return 1;
}

}  // namespace lx1::kit
