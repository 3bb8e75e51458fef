/*
 * Draws a slider with its value written as text that travels along with the handle. draw() gets
 * the handle's rect from the current value, paints the handle, then moves that rect to place the
 * string built by getCalloutText(). The setters for font, text and precision request a redraw only
 * on a change.
 */
#include "editor/controls/callout_slider.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace lx1 {

using namespace kit;

CLXCalloutSlider::CLXCalloutSlider(const CRect& rect, IControlListener* listener, int32_t tag, int32_t leftEnd,
                                   int32_t rightEnd, CBitmap* handle, CBitmap* background, const CPoint& offset,
                                   int32_t style)
    : CSimpleSlider(rect, listener, tag, leftEnd, rightEnd, handle, nullptr, offset, style) {
  setWheelInc(0.03f);
  setSliderMode(kTouchMode);
  setWantsFocus(false);
  if (background) setBackground(background);
  // Puts the handle at the bottom of the background: heights of 40 and 12 give an offset of 28,
  // which leaves the space above it for the text.
  if (background && handle) setOffsetHandle(CPoint(0, background->getHeight() - handle->getHeight()));
  calloutFont_ = makeOwned<CFontDesc>("Arial", 11, kNormalFace);
  setValueColor(CColor(114, 114, 114, 255));
}

CLXCalloutSlider::~CLXCalloutSlider() = default;

void CLXCalloutSlider::getCalloutText(std::string& text) const {
  std::ostringstream out;
  // A negative precision counts as 0. Value 0.126 with precision 2 and the text dB gives "0.13
  // dB".
  out << std::fixed << std::setprecision(std::max(0, calloutPrecision_)) << getValue();
  if (!calloutText_.empty()) out << ' ' << calloutText_;
  text = out.str();
}

void CLXCalloutSlider::draw(CDrawContext* context) {
  const CRect& v = getViewSize();
  if (CBitmap* bg = getBackground()) bg->draw(context, v, CPoint(0, 0), 1.f);
  if (CBitmap* handle = getHandle()) {
    CRect r = calculateHandleRect(getValueNormalized());
    handle->draw(context, r, CPoint(0, 0), 1.f);
    if (calloutFont_) {
      std::string text;
      getCalloutText(text);
      context->saveGlobalState();
      context->setFont(calloutFont_);
      context->setFontColor(getValueColor());
      // Taking the handle offset back out lifts the text, by 28 units in the constructor's
      // example. This must follow the handle's drawing, which needs the rect unmoved.
      r.offset(-getOffsetHandle().x, -getOffsetHandle().y);
      context->drawString(text, r, kCenterText, true);
      context->restoreGlobalState();
    }
  }
  setDirty(false);
}

CMouseEventResult CLXCalloutSlider::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (buttons.getButtonState() == kRButton) {
    // The reset is bracketed as one complete edit, and it runs even when the value is already the
    // default.
    beginEdit();
    setValue(getDefaultValue());
    valueChanged();
    endEdit();
    return kMouseEventHandled;
  }
  return CSimpleSlider::onMouseDown(where, buttons);
}

void CLXCalloutSlider::setCalloutFont(const SharedPointer<CFontDesc>& font) {
  // Fonts are compared by pointer, not by their settings. A null font is accepted and makes draw()
  // leave the text out.
  if (font.get() == calloutFont_.get()) return;
  calloutFont_ = font;
  invalid();
}

void CLXCalloutSlider::setCalloutText(const std::string& text) {
  if (text == calloutText_) return;
  calloutText_ = text;
  invalid();
}

void CLXCalloutSlider::setCalloutPrecision(int32_t precision) {
  if (precision == calloutPrecision_) return;
  calloutPrecision_ = precision;
  invalid();
}

}  // namespace lx1
