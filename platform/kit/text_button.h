#pragma once
// A push button with a title and an optional icon: a kick button springs back after each
// press, an on-off button toggles. A press counts only when the mouse is released over it.
#include <string>

#include "kit/control.h"
#include "kit/font.h"

namespace lx1::kit {

class CTextButton : public CControl {
 public:
  enum Style : int32_t { kKickStyle = 0, kOnOffStyle = 1 };

  CTextButton(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1, std::string title = "",
              Style style = kKickStyle);

  void setTitle(std::string title);
  const std::string& getTitle() const { return title_; }
  void setStyle(Style style) { style_ = style; }
  Style getStyle() const { return style_; }
  // The icon drawn in place of (or beside) the title; null removes it.
  virtual void setIcon(CBitmap* icon);
  CBitmap* getIcon() const { return icon_.get(); }
  void setFont(const SharedPointer<CFontDesc>& font) { font_ = font; }
  void setTextColor(const CColor& c) { textColor_ = c; }

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseCancel() override;
  // Space and Return press a focused button.
  int32_t onKeyDown(VstKeyCode& key) override;

  CView* newCopy() const override { return new CTextButton(*this); }

 private:
  std::string title_;
  Style style_;
  SharedPointer<CBitmap> icon_;
  SharedPointer<CFontDesc> font_;
  CColor textColor_ = kWhiteCColor;
  float entryState_ = 0.f;
};

}  // namespace lx1::kit
