#pragma once
// A one-line text field: it edits while it has the keyboard focus (a click gives it), Return
// or the loss of focus commits the text (the listener hears valueChanged), Escape restores
// the text it had when the edit began. While editing it keeps a caret and a selection: the
// arrows, Home and End move the caret (with Shift they select), the mouse places it and drags
// a selection, a double-click selects the word under it, a third click or Control with A
// selects everything, with C, X and V it copies, cuts and pastes through the system
// clipboard, and the text scrolls so that the caret stays in view.
#include <chrono>
#include <optional>
#include <string>

#include "kit/text_label.h"

namespace lx1::kit {

class CTextEdit : public CTextLabel {
 public:
  CTextEdit(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1, std::string text = "",
            CBitmap* background = nullptr, int32_t style = 0);

  void setText(const std::string& text) override;
  bool isEditingText() const { return editingText_; }

  // Byte offsets into the text, on character boundaries; the selection runs between the
  // anchor and the caret.
  size_t getCaret() const { return caret_; }
  size_t getSelectionStart() const { return std::min(anchor_, caret_); }
  size_t getSelectionEnd() const { return std::max(anchor_, caret_); }
  std::string getSelectedText() const;
  void setSelection(size_t anchor, size_t caret);
  void selectAll() { setSelection(0, text_.size()); }
  // How far the text is scrolled to the left, in units.
  double getTextScroll() const { return scroll_; }
  // The caret's x position in the parent's coordinates (where it is drawn).
  double caretX() const;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
  int32_t onKeyDown(VstKeyCode& key) override;
  void takeFocus() override;
  void looseFocus() override;
  void setViewSize(const CRect& rect, bool invalid = true) override;

  CView* newCopy() const override { return new CTextEdit(*this); }

 private:
  void commit();
  // The area the text is drawn in and the x where the text's first character starts.
  CRect textArea() const;
  double textOrigin() const;
  double widthOf(size_t bytes) const;  // of the text's first bytes
  size_t offsetAt(double x) const;     // the character boundary nearest to x
  size_t characterAt(double x) const;  // the start of the character drawn at x (the last past the end)
  void selectWordAt(double x);
  void replaceSelection(const std::string& with);
  void moveCaret(size_t to, bool select);
  void keepCaretVisible();
  void copyToClipboard() const;
  void pasteFromClipboard();

  bool editingText_ = false;
  bool dragging_ = false;
  std::string before_;
  size_t caret_ = 0;
  size_t anchor_ = 0;
  double scroll_ = 0;
  std::optional<std::chrono::steady_clock::time_point> lastDoubleClick_;
  CPoint lastDoubleClickAt_;
};

}  // namespace lx1::kit
