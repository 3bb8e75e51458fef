#include "kit/text_label.h"

namespace lx1::kit {

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, -1, background), font_(makeOwned<CFontDesc>()), style_(style) {
  setWantsFocus(false);
}

void CParamDisplay::setFont(const SharedPointer<CFontDesc>& font) {
  font_ = font ? font : makeOwned<CFontDesc>();
  invalid();
}

void CParamDisplay::setFontColor(const CColor& c) {
  fontColor_ = c;
  invalid();
}

void CParamDisplay::setBackColor(const CColor& c) {
  backColor_ = c;
  invalid();
}

void CParamDisplay::setFrameColor(const CColor& c) {
  frameColor_ = c;
  invalid();
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align) {
  align_ = align;
  invalid();
}

void CParamDisplay::setTextInset(const CPoint& inset) {
  inset_ = inset;
  invalid();
}

void CParamDisplay::setStyle(int32_t style) {
  style_ = style;
  invalid();
}

void CParamDisplay::drawBack(CDrawContext* context) {
  if (CBitmap* bg = getBackground()) {
    bg->draw(context, viewSize_);
  } else if (!(style_ & kNoDrawStyle) && backColor_.alpha) {
    context->saveGlobalState();
    context->setFillColor(backColor_);
    context->drawRect(viewSize_, kDrawFilled);
    context->restoreGlobalState();
  }
  if (!(style_ & kNoFrame) && frameColor_.alpha) {
    context->saveGlobalState();
    context->setFrameColor(frameColor_);
    context->drawRect(viewSize_, kDrawStroked);
    context->restoreGlobalState();
  }
}

void CParamDisplay::drawText(CDrawContext* context, const std::string& text) {
  if (text.empty() || !fontColor_.alpha) return;
  CRect r = viewSize_;
  r.left += inset_.x;
  r.right -= inset_.x;
  r.top += inset_.y;
  r.bottom -= inset_.y;
  context->saveGlobalState();
  context->setClipRect(viewSize_);
  context->setFont(font_);
  context->setFontColor(fontColor_);
  context->drawString(text, r, align_);
  context->restoreGlobalState();
}

void CParamDisplay::draw(CDrawContext* context) {
  drawBack(context);
  setDirty(false);
}

CTextLabel::CTextLabel(const CRect& size, std::string text, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style), text_(std::move(text)) {}

void CTextLabel::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  invalid();
}

void CTextLabel::draw(CDrawContext* context) {
  drawBack(context);
  drawText(context, text_);
  setDirty(false);
}

}  // namespace lx1::kit
