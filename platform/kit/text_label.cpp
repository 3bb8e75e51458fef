#include "kit/text_label.h"

#include <cstdio>

namespace lx1::kit {

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, -1, background), font_(makeOwned<CFontDesc>("Arial", 12)), style_(style) {
  setWantsFocus(false);
}

CParamDisplay::CParamDisplay(const CParamDisplay& other) = default;

CParamDisplay::~CParamDisplay() = default;

void CParamDisplay::setFont(const SharedPointer<CFontDesc>& font) {
  font_ = font;
  setDirty();
}

void CParamDisplay::setFontColor(const CColor& c) {
  fontColor_ = c;
  setDirty();
}

void CParamDisplay::setBackColor(const CColor& c) {
  backColor_ = c;
  setDirty();
}

void CParamDisplay::setFrameColor(const CColor& c) {
  frameColor_ = c;
  setDirty();
}

void CParamDisplay::setShadowColor(const CColor& c) {
  shadowColor_ = c;
  setDirty();
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align) {
  horiAlign_ = align;
  setDirty();
}

void CParamDisplay::setStyle(int32_t style) {
  style_ = style;
  setDirty();
}

void CParamDisplay::setFrameWidth(double width) {
  frameWidth_ = width;
  setDirty();
}

void CParamDisplay::setRoundRectRadius(double radius) {
  roundRectRadius_ = radius;
  setDirty();
}

void CParamDisplay::setPrecision(uint8_t precision) {
  precision_ = precision;
  setDirty();
}

void CParamDisplay::draw(CDrawContext* context) {
  drawBack(context);
  if (!(style_ & kNoTextStyle)) {
    std::string text;
    if (!valueToString_ || !valueToString_(getValue(), text, this)) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(precision_), static_cast<double>(getValue()));
      text = buffer;
    }
    drawText(context, text);
  }
  setDirty(false);
}

void CParamDisplay::drawBack(CDrawContext* context, CBitmap* newBack) {
  if (newBack) {
    newBack->draw(context, getViewSize());
    return;
  }
  if (CBitmap* bg = getBackground()) {
    bg->draw(context, getViewSize());
    return;
  }
  if (style_ & kNoDrawStyle) return;
  const bool frame = !(style_ & (kNoFrame | k3DIn | k3DOut));
  context->saveGlobalState();
  context->setDrawMode(kAntiAliasing | kNonIntegralMode);
  context->setFillColor(backColor_);
  context->setFrameColor(frameColor_);
  context->setLineWidth(frameWidth_);
  CRect r = getViewSize();
  if (frame) r.inset(frameWidth_ / 2, frameWidth_ / 2);
  const CDrawStyle how = frame ? kDrawFilledAndStroked : kDrawFilled;
  if (style_ & kRoundRectStyle)
    context->drawRoundRect(r, roundRectRadius_, how);
  else
    context->drawRect(r, how);
  context->restoreGlobalState();
}

void CParamDisplay::drawText(CDrawContext* context, const std::string& text) {
  if (text.empty() || !fontColor_.alpha) return;
  drawPlatformText(context, text);
}

void CParamDisplay::drawPlatformText(CDrawContext* context, const std::string& text) {
  context->saveGlobalState();
  context->setFont(font_);
  if (style_ & kShadowText) {
    CRect shadow = getViewSize();
    shadow.offset(1, 1);
    context->setFontColor(shadowColor_);
    context->drawString(text, shadow, horiAlign_, antialias_);
  }
  context->setFontColor(fontColor_);
  context->drawString(text, getViewSize(), horiAlign_, antialias_);
  context->restoreGlobalState();
}

CTextLabel::CTextLabel(const CRect& size, const std::string& text, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style), text_(text) {}

void CTextLabel::setText(const std::string& text) {
  if (text_ == text) return;
  text_ = text;
  setDirty();
}

void CTextLabel::draw(CDrawContext* context) {
  drawBack(context);
  if (!(style_ & kNoTextStyle)) drawText(context, text_);
  setDirty(false);
}

}  // namespace lx1::kit
