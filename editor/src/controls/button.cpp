/*
 * Draws a button from image cells chosen by three flags: pressed picks the background half,
 * hovered and on pick the icon cell. The mouse handlers and setValue() update the flags and mark
 * the view dirty, so the next draw() shows them. Clicking itself is left to CTextButton.
 */
#include "editor/controls/button.h"

#include <cmath>

#include "editor/controls/bitmap.h"
#include "kit/draw_context.h"

namespace lx1 {

CLXButton::CLXButton(const kit::CRect& size, kit::IControlListener* listener, int32_t tag, int32_t style,
                     const char* background)
    : kit::CTextButton(size, listener, tag, "", style == kOnOffStyle ? kOnOffStyle : kKickStyle) {
  // Through CLXBitmap, so that a double-resolution variant of the background is taken.
  if (background) setBackground(CLXBitmap::create(background, 1.0));
}

void CLXButton::draw(kit::CDrawContext* context) {
  bounceValue();
  if (kit::CBitmap* bg = getBackground()) {
    // The background holds two states stacked: the upper half at rest, the lower half while
    // pressed.
    const kit::CPoint offset(0, pressed ? bg->getHeight() / 2 : 0);
    bg->draw(context, viewSize_, offset, 1.f);
  }
  if (kit::CBitmap* icon = getIcon()) {
    // The icon is a two by two sheet: the right column is for hover, the lower row for on.
    const double cell_w = icon->getWidth() / 2;
    const double cell_h = icon->getHeight() / 2;
    const kit::CPoint offset(hovered ? cell_w : 0, on ? cell_h : 0);
    kit::CRect cell(0, 0, cell_w, cell_h);
    cell.centerInside(viewSize_);
    // Edges are rounded to whole units: a cell 20 wide in a view 45 wide starting at 0 would span
    // 12.5 to 32.5 and is drawn from 13 to 33.
    cell = kit::CRect(std::floor(cell.left + 0.5), std::floor(cell.top + 0.5), std::floor(cell.right + 0.5),
                      std::floor(cell.bottom + 0.5));
    icon->draw(context, cell, offset, 1.f);
  }
  setDirty(false);
}

kit::CMouseEventResult CLXButton::onMouseDown(kit::CPoint& where, const kit::CButtonState& buttons) {
  const kit::CMouseEventResult result = kit::CTextButton::onMouseDown(where, buttons);
  if (result == kit::kMouseEventHandled) {
    pressed = true;
    setDirty(true);
  }
  return result;
}

kit::CMouseEventResult CLXButton::onMouseUp(kit::CPoint& where, const kit::CButtonState& buttons) {
  const kit::CMouseEventResult result = kit::CTextButton::onMouseUp(where, buttons);
  pressed = false;
  // Read after the base class has handled the release, so that a value it changed there is the one
  // shown.
  on = getValue() > 0.5f;
  setDirty(true);
  return result;
}

kit::CMouseEventResult CLXButton::onMouseCancel() {
  pressed = false;
  on = getValue() > 0.5f;
  setDirty(true);
  return kit::CTextButton::onMouseCancel();
}

kit::CMouseEventResult CLXButton::onMouseEntered(kit::CPoint&, const kit::CButtonState&) {
  hovered = true;
  setDirty(true);
  return kit::kMouseEventHandled;
}

kit::CMouseEventResult CLXButton::onMouseExited(kit::CPoint&, const kit::CButtonState&) {
  hovered = false;
  setDirty(true);
  return kit::kMouseEventHandled;
}

void CLXButton::setValue(float value) {
  if (value == value_) return;
  value_ = value;
  // Exactly 0.5 counts as off, the same threshold the mouse handlers use.
  on = value > 0.5f;
  setDirty(true);
}

}  // namespace lx1
