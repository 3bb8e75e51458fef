#pragma once
// A one-line text field: it edits while it has the keyboard focus (a click gives it), Return
// or the loss of focus commits the text (the listener hears valueChanged), Escape restores
// the text it had when the edit began.
#include <string>

#include "kit/text_label.h"

namespace lx1::kit {

class CTextEdit : public CTextLabel {
 public:
  CTextEdit(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1, std::string text = "",
            CBitmap* background = nullptr, int32_t style = 0);

  void setText(const std::string& text) override;
  bool isEditingText() const { return editingText_; }

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  int32_t onKeyDown(VstKeyCode& key) override;
  void takeFocus() override;
  void looseFocus() override;

  CView* newCopy() const override { return new CTextEdit(*this); }

 private:
  void commit();
  bool editingText_ = false;
  std::string before_;
};

}  // namespace lx1::kit
