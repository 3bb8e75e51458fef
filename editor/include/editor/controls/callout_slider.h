#pragma once
// A horizontal slider drawn from a background and a handle bitmap, with its value written
// as a callout above the handle ("12.3", "12 dB").
#include <cstdint>
#include <string>

#include "editor/controls/simple_slider.h"
#include "kit/font.h"

namespace lx1 {

// 'tasr': on a "SMOOTHNESS" callout slider, the 8-byte address of the range arc slider of its
// zone, whose arrow spread follows the smoothness.
inline constexpr kit::CViewAttributeID kArcSliderLinkAttribute = 0x72736174;

class CLXCalloutSlider : public CSimpleSlider {
 public:
  CLXCalloutSlider(const kit::CRect& rect, kit::IControlListener* listener, int32_t tag, int32_t leftEnd,
                   int32_t rightEnd, kit::CBitmap* handle, kit::CBitmap* background, const kit::CPoint& offset,
                   int32_t style);
  ~CLXCalloutSlider() override;

  void draw(kit::CDrawContext* context) override;
  // A right click alone always resets to the default as one gesture.
  kit::CMouseEventResult onMouseDown(kit::CPoint& where, const kit::CButtonState& buttons) override;
  kit::CView* newCopy() const override { return new CLXCalloutSlider(*this); }

  // Null draws no callout.
  virtual void setCalloutFont(const kit::SharedPointer<kit::CFontDesc>& font);
  virtual void setCalloutText(const std::string& text);
  virtual void setCalloutPrecision(int32_t precision);
  // The value with the precision's decimals, then a blank and the callout text if any.
  virtual void getCalloutText(std::string& text) const;

  const kit::SharedPointer<kit::CFontDesc>& getCalloutFont() const { return calloutFont_; }
  int32_t getCalloutPrecision() const { return calloutPrecision_; }

 private:
  kit::SharedPointer<kit::CFontDesc> calloutFont_;
  std::string calloutText_;
  int32_t calloutPrecision_ = 1;
};

}  // namespace lx1
