#pragma once
// The editor's button: a two-state background (normal above, pressed below) and a four-state
// icon (columns normal and hovered, rows off and on), no title.
#include "kit/text_button.h"

namespace lx1 {

class CLXButton : public kit::CTextButton {
 public:
  // style: 0 kick, 1 on-off. background: the name of a plain PNG resource, or null.
  CLXButton(const kit::CRect& size, kit::IControlListener* listener, int32_t tag, int32_t style,
            const char* background);

  void draw(kit::CDrawContext* context) override;
  kit::CMouseEventResult onMouseDown(kit::CPoint& where, const kit::CButtonState& buttons) override;
  kit::CMouseEventResult onMouseUp(kit::CPoint& where, const kit::CButtonState& buttons) override;
  kit::CMouseEventResult onMouseCancel() override;
  kit::CMouseEventResult onMouseEntered(kit::CPoint& where, const kit::CButtonState& buttons) override;
  kit::CMouseEventResult onMouseExited(kit::CPoint& where, const kit::CButtonState& buttons) override;
  // The value as given (drawing bounces it into range); the on state follows it.
  void setValue(float value) override;

  kit::CView* newCopy() const override { return new CLXButton(*this); }

  bool is_pressed() const { return pressed; }
  bool is_hovered() const { return hovered; }
  bool is_on() const { return on; }

 private:
  bool pressed = false;
  bool hovered = false;
  bool on = false;
};

}  // namespace lx1
