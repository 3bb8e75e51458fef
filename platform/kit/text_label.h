#pragma once
// Text on a control: CParamDisplay shows a control's look (font, colours, alignment, inset,
// optional background and frame); CTextLabel shows a fixed text with it.
#include <string>

#include "kit/control.h"
#include "kit/font.h"

namespace lx1::kit {

class CParamDisplay : public CControl {
 public:
  // Style bits: the background is not filled / the frame is not drawn.
  enum Style : int32_t { kNoDrawStyle = 1 << 2, kNoFrame = 1 << 3 };

  CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);

  void setFont(const SharedPointer<CFontDesc>& font);
  const SharedPointer<CFontDesc>& getFont() const { return font_; }
  void setFontColor(const CColor& c);
  CColor getFontColor() const { return fontColor_; }
  void setBackColor(const CColor& c);
  CColor getBackColor() const { return backColor_; }
  void setFrameColor(const CColor& c);
  CColor getFrameColor() const { return frameColor_; }
  void setHoriAlign(CHoriTxtAlign align);
  CHoriTxtAlign getHoriAlign() const { return align_; }
  void setTextInset(const CPoint& inset);
  CPoint getTextInset() const { return inset_; }
  void setStyle(int32_t style);
  int32_t getStyle() const { return style_; }

  void draw(CDrawContext* context) override;
  CView* newCopy() const override { return new CParamDisplay(*this); }

 protected:
  void drawBack(CDrawContext* context);
  void drawText(CDrawContext* context, const std::string& text);

 private:
  SharedPointer<CFontDesc> font_;
  CColor fontColor_ = kWhiteCColor;
  CColor backColor_ = kBlackCColor;
  CColor frameColor_ = kBlackCColor;
  CHoriTxtAlign align_ = kCenterText;
  CPoint inset_{0, 0};
  int32_t style_;
};

class CTextLabel : public CParamDisplay {
 public:
  CTextLabel(const CRect& size, std::string text = "", CBitmap* background = nullptr, int32_t style = 0);

  virtual void setText(const std::string& text);
  const std::string& getText() const { return text_; }

  void draw(CDrawContext* context) override;
  CView* newCopy() const override { return new CTextLabel(*this); }

 protected:
  std::string text_;
};

}  // namespace lx1::kit
