#pragma once
// A pop-up menu control: a list of entries (titles and separators) with one current entry,
// whose index counting separators is the control's value. A click opens the kit-drawn menu
// over the frame in the look of the frame's GenericOptionMenuTheme; picking an entry makes
// it current and tells the listener, a click outside closes the menu unchanged.
#include <algorithm>
#include <string>
#include <vector>

#include "kit/frame.h"
#include "kit/text_label.h"

namespace lx1::kit {

class CFrame;
class CGenericOptionMenu;

class CMenuItem {
 public:
  enum Flags : int32_t { kNoFlags = 0, kDisabled = 1 << 0, kTitle = 1 << 1, kSeparator = 1 << 3 };
  explicit CMenuItem(std::string title, int32_t flags = kNoFlags) : title_(std::move(title)), flags_(flags) {}
  const std::string& getTitle() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  bool isSeparator() const { return (flags_ & kSeparator) != 0; }
  bool isEnabled() const { return (flags_ & kDisabled) == 0; }
  bool isTitle() const { return (flags_ & kTitle) != 0; }
  void setEnabled(bool state) { flags_ = state ? (flags_ & ~kDisabled) : (flags_ | kDisabled); }

 private:
  std::string title_;
  int32_t flags_;
};

class COptionMenu : public CParamDisplay {
 public:
  COptionMenu(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1, CBitmap* background = nullptr,
              CBitmap* bgWhenClick = nullptr, int32_t style = 0);
  ~COptionMenu() override;

  CMenuItem* addEntry(const std::string& title, int32_t flags = CMenuItem::kNoFlags);
  CMenuItem* addSeparator();
  bool removeAllEntry();
  int32_t getNbEntries() const { return static_cast<int32_t>(entries_.size()); }
  CMenuItem* getEntry(int32_t index);  // counting separators; nullptr outside
  CMenuItem* getCurrent();
  // The current entry's index, with or without the separators before it counted; -1 when
  // there is none.
  int32_t getCurrentIndex(bool countSeparator = false) const;
  bool setCurrent(int32_t index, bool countSeparator = true);
  void setValue(float value) override;  // the index counting separators

  void setBackgroundWhenClick(CBitmap* bitmap) { bgWhenClick_ = SharedPointer<CBitmap>(bitmap); }

  // Opens the menu over the frame; false when the menu is not in an open frame or empty.
  bool popup();
  // The open menu, or nullptr.
  CGenericOptionMenu* getOpenMenu() const { return open_.get(); }
  // Called by the open menu: the user chose index (counting separators) or, with -1,
  // nothing.
  void menuClosed(int32_t index);

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  bool removed(CView* parent) override;

  CView* newCopy() const override;

 private:
  std::vector<CMenuItem> entries_;
  SharedPointer<CBitmap> bgWhenClick_;
  SharedPointer<CGenericOptionMenu> open_;
};

// The open menu: a view over the whole frame that draws the entries of its menu in the
// frame's theme, highlights the entry under the mouse and closes on the next click. The list
// stays inside the frame; a list taller than the frame scrolls (wheel, arrow keys), keeping
// the highlighted entry in view, and shows a scroll bar. The highlight stays where it is
// while the mouse is outside the entries: the arrow keys move on from it.
class CGenericOptionMenu : public CView {
 public:
  CGenericOptionMenu(CFrame* frame, COptionMenu* menu);

  // The rectangle of entry index (counting separators) in frame units, where it is drawn at
  // the current scroll position (it may lie outside the visible list).
  CRect entryRect(int32_t index) const;
  int32_t entryAt(const CPoint& where) const;  // -1 outside any visible entry
  int32_t getHovered() const { return hovered_; }
  // The visible list in frame units (never larger than the frame).
  const CRect& getListRect() const { return list_; }
  // How far the entries are scrolled up, 0 to getMaxScroll().
  double getScroll() const { return scroll_; }
  double getMaxScroll() const { return std::max(0.0, contentHeight_ - list_.getHeight()); }
  void setScroll(double scroll);
  // The scroll bar beside the entries of a list that scrolls, and its scroller (the visible
  // share of the list, at its place); empty when everything shows.
  CRect getScrollBarRect() const;
  CRect getScrollerRect() const;
  // Scrolls as little as needed to show the whole entry.
  void scrollToShow(int32_t index);
  void close(int32_t index);

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
  bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
               const CButtonState& buttons) override;
  int32_t onKeyDown(VstKeyCode& key) override;
  // Taken out of the frame by anyone else (the frame closing): the menu closes unchanged.
  bool removed(CView* parent) override;

 private:
  double entryHeight(int32_t index) const;
  CFrame* frame_;
  COptionMenu* menu_;
  GenericOptionMenuTheme theme_;
  CRect list_;
  double contentHeight_ = 0;
  double scroll_ = 0;
  int32_t hovered_ = -1;
};

}  // namespace lx1::kit
