#pragma once
// A control that shows its value as text over a background (CParamDisplay), and a label
// that shows a fixed text the same way (CTextLabel).
#include <cstdint>
#include <functional>
#include <string>

#include "kit/control.h"
#include "kit/font.h"

namespace lx1::kit {

// Style bits of a parameter display.
enum CParamDisplayStyle : int32_t {
  kShadowText = 1 << 0,
  k3DIn = 1 << 1,
  k3DOut = 1 << 2,
  kNoTextStyle = 1 << 3,
  kNoDrawStyle = 1 << 4,
  kRoundRectStyle = 1 << 5,
  kNoFrame = 1 << 6,
};

class CParamDisplay : public CControl {
 public:
  CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);
  CParamDisplay(const CParamDisplay& other);
  ~CParamDisplay() override;

  virtual void setFont(const SharedPointer<CFontDesc>& font);
  const SharedPointer<CFontDesc>& getFont() const { return font_; }
  virtual void setFontColor(const CColor& c);
  CColor getFontColor() const { return fontColor_; }
  virtual void setBackColor(const CColor& c);
  CColor getBackColor() const { return backColor_; }
  virtual void setFrameColor(const CColor& c);
  CColor getFrameColor() const { return frameColor_; }
  virtual void setShadowColor(const CColor& c);
  CColor getShadowColor() const { return shadowColor_; }
  virtual void setHoriAlign(CHoriTxtAlign align);
  CHoriTxtAlign getHoriAlign() const { return horiAlign_; }
  virtual void setStyle(int32_t style);
  int32_t getStyle() const { return style_; }
  virtual void setFrameWidth(double width);
  double getFrameWidth() const { return frameWidth_; }
  virtual void setRoundRectRadius(double radius);
  double getRoundRectRadius() const { return roundRectRadius_; }
  virtual void setAntialias(bool state) { antialias_ = state; }
  bool getAntialias() const { return antialias_; }
  virtual void setPrecision(uint8_t precision);
  uint8_t getPrecision() const { return precision_; }

  // Turns the value into the text shown; without one the value is written with the precision.
  using ValueToStringFunction = std::function<bool(float value, std::string& out, CParamDisplay* display)>;
  void setValueToStringFunction(ValueToStringFunction f) { valueToString_ = std::move(f); }

  void draw(CDrawContext* context) override;
  CView* newCopy() const override { return new CParamDisplay(*this); }

 protected:
  // The background: newBack when given, else the view's bitmap, else the back colour and
  // the frame unless the style says otherwise.
  virtual void drawBack(CDrawContext* context, CBitmap* newBack = nullptr);
  virtual void drawPlatformText(CDrawContext* context, const std::string& text);
  void drawText(CDrawContext* context, const std::string& text);

  SharedPointer<CFontDesc> font_;
  CColor fontColor_ = kWhiteCColor;
  CColor backColor_ = kBlackCColor;
  CColor frameColor_ = kBlackCColor;
  CColor shadowColor_ = kRedCColor;
  CHoriTxtAlign horiAlign_ = kCenterText;
  int32_t style_ = 0;
  double frameWidth_ = 1.0;
  double roundRectRadius_ = 6.0;
  bool antialias_ = true;
  uint8_t precision_ = 2;
  ValueToStringFunction valueToString_;
};

class CTextLabel : public CParamDisplay {
 public:
  CTextLabel(const CRect& size, const std::string& text = "", CBitmap* background = nullptr, int32_t style = 0);

  virtual void setText(const std::string& text);
  const std::string& getText() const { return text_; }

  void draw(CDrawContext* context) override;
  CView* newCopy() const override { return new CTextLabel(*this); }

 private:
  std::string text_;
};

}  // namespace lx1::kit
