/*
 * Holds the plain value types for points, rectangles and colours, plus the codes for mouse and key
 * events. A rectangle is kept as four double edges rather than origin and size, and the changing
 * methods of CPoint and CRect edit the object in place and return it, so calls can be chained. No
 * edge order is enforced, so a rectangle may be inverted until isEmpty() or bound() deals with it.
 * Mouse state is one bit mask that CButtonState splits into buttons and modifiers.
 */
#pragma once
// Points, rectangles, colours, mouse buttons and keys.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lx1::kit {

using CCoord = double;

struct CPoint {
  CCoord x = 0;
  CCoord y = 0;
  constexpr CPoint() = default;
  constexpr CPoint(CCoord x_, CCoord y_) : x(x_), y(y_) {}
  CPoint& offset(CCoord dx, CCoord dy) {
    x += dx;
    y += dy;
    return *this;
  }
  CPoint& offset(const CPoint& p) { return offset(p.x, p.y); }
  CPoint operator+(const CPoint& o) const { return {x + o.x, y + o.y}; }
  CPoint operator-(const CPoint& o) const { return {x - o.x, y - o.y}; }
  bool operator==(const CPoint&) const = default;
  // Ordered by x, then y (a key of size-keyed caches).
  bool operator<(const CPoint& o) const { return x < o.x || (x == o.x && y < o.y); }
};

struct CRect {
  CCoord left = 0;
  CCoord top = 0;
  CCoord right = 0;
  CCoord bottom = 0;
  constexpr CRect() = default;
  constexpr CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}
  CRect(const CPoint& origin, const CPoint& size)
      : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y) {}

  CCoord getWidth() const { return right - left; }
  CCoord getHeight() const { return bottom - top; }
  CPoint getTopLeft() const { return {left, top}; }
  CPoint getBottomRight() const { return {right, bottom}; }
  CPoint getSize() const { return {getWidth(), getHeight()}; }
  CPoint getCenter() const { return {(left + right) / 2, (top + bottom) / 2}; }
  // A zero or negative width or height counts as empty, and so does the default rectangle; unite()
  // relies on this to skip such rectangles.
  bool isEmpty() const { return right <= left || bottom <= top; }

  CRect& setWidth(CCoord w) {
    right = left + w;
    return *this;
  }
  CRect& setHeight(CCoord h) {
    bottom = top + h;
    return *this;
  }
  CRect& setSize(const CPoint& s) { return setWidth(s.x).setHeight(s.y); }
  CRect& offset(CCoord dx, CCoord dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
  }
  CRect& offset(const CPoint& p) { return offset(p.x, p.y); }
  CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
  CRect& moveTo(const CPoint& p) { return moveTo(p.x, p.y); }
  // Nothing stops an inset past the middle: a width of 10 inset by 6 becomes -2, which isEmpty()
  // reports as empty. Negative amounts grow the rectangle, which is how extend() works.
  CRect& inset(CCoord dx, CCoord dy) {
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
    return *this;
  }
  CRect& extend(CCoord dx, CCoord dy) { return inset(-dx, -dy); }
  // Centres this rectangle's size on r.
  CRect& centerInside(const CRect& r) {
    // The size is read before left and top change, because getWidth() and getHeight() are computed
    // from the edges. A rectangle larger than r sticks out equally on both sides.
    const CCoord w = getWidth(), h = getHeight();
    left = r.left + (r.getWidth() - w) / 2;
    top = r.top + (r.getHeight() - h) / 2;
    right = left + w;
    bottom = top + h;
    return *this;
  }
  // Each edge becomes floor(x + 0.5).
  CRect& makeIntegral() {
    // Edges are rounded one by one, so the size can change: 0.4 to 1.6 becomes 0 to 2. Halves go
    // up, also below zero: -2.5 becomes -2.
    left = std::floor(left + 0.5);
    top = std::floor(top + 0.5);
    right = std::floor(right + 0.5);
    bottom = std::floor(bottom + 0.5);
    return *this;
  }
  // Left and top inclusive, right and bottom exclusive.
  bool pointInside(const CPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool rectOverlap(const CRect& r) const {
    return r.right > left && r.left < right && r.bottom > top && r.top < bottom;
  }
  CRect& bound(const CRect& r) {  // intersection
    left = std::max(left, r.left);
    top = std::max(top, r.top);
    // Taking the maximum with the new left keeps the width from going negative: 0..10 bound to
    // 20..30 gives left 20 and right max(20, 10) = 20, an empty rectangle. Left and top must be
    // set first.
    right = std::max(left, std::min(right, r.right));
    bottom = std::max(top, std::min(bottom, r.bottom));
    return *this;
  }
  CRect& unite(const CRect& r) {
    // An empty operand adds nothing, so a default rectangle can start a running union without
    // pulling it towards 0, 0.
    if (r.isEmpty()) return *this;
    if (isEmpty()) return *this = r;
    left = std::min(left, r.left);
    top = std::min(top, r.top);
    right = std::max(right, r.right);
    bottom = std::max(bottom, r.bottom);
    return *this;
  }
  bool operator==(const CRect&) const = default;
};

// Red, green, blue, alpha bytes.
struct CColor {
  uint8_t red = 255;
  uint8_t green = 255;
  uint8_t blue = 255;
  uint8_t alpha = 255;
  constexpr CColor() = default;
  constexpr CColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : red(r), green(g), blue(b), alpha(a) {}
  bool operator==(const CColor&) const = default;
};

inline constexpr CColor kTransparentCColor{255, 255, 255, 0};
inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kRedCColor{255, 0, 0, 255};
inline constexpr CColor kGreenCColor{0, 255, 0, 255};
inline constexpr CColor kBlueCColor{0, 0, 255, 255};
inline constexpr CColor kMagentaCColor{255, 0, 255, 255};

// Mouse buttons and modifier keys of a mouse event.
enum CButton : int32_t {
  kLButton = 1 << 1,
  kMButton = 1 << 2,
  kRButton = 1 << 3,
  kShift = 1 << 4,
  kControl = 1 << 5,
  kAlt = 1 << 6,
  kApple = 1 << 7,
  kButton4 = 1 << 8,
  kButton5 = 1 << 9,
  kDoubleClick = 1 << 10,
  kMouseWheelInverted = 1 << 11,
};

class CButtonState {
 public:
  constexpr CButtonState(int32_t state = 0) : state_(state) {}
  int32_t operator()() const { return state_; }
  // Masks off modifiers, double click and wheel bits, so isLeftButton() is still true for a Shift
  // click but false when left and right are held together.
  int32_t getButtonState() const { return state_ & (kLButton | kMButton | kRButton | kButton4 | kButton5); }
  int32_t getModifierState() const { return state_ & (kShift | kControl | kAlt | kApple); }
  bool isLeftButton() const { return getButtonState() == kLButton; }
  bool isRightButton() const { return getButtonState() == kRButton; }
  bool isDoubleClick() const { return (state_ & kDoubleClick) != 0; }
  CButtonState& operator|=(int32_t bits) {
    state_ |= bits;
    return *this;
  }
  bool operator==(const CButtonState&) const = default;

 private:
  int32_t state_;
};

enum CMouseEventResult {
  kMouseEventNotImplemented = 0,
  kMouseEventHandled,
  kMouseEventNotHandled,
  kMouseDownEventHandledButDontNeedMovedOrUpEvents,
  kMouseMoveEventHandledButDontNeedMoreEvents,
};

enum CMouseWheelAxis { kMouseWheelAxisX = 0, kMouseWheelAxisY };

// Keys: a character, or a virtual key, and the modifiers of a keyboard event.
enum VirtualKey : uint8_t {
  // Starts at 1, which leaves 0 in VstKeyCode::virt to mean that no virtual key is set.
  VKEY_BACK = 1,
  VKEY_TAB,
  VKEY_CLEAR,
  VKEY_RETURN,
  VKEY_PAUSE,
  VKEY_ESCAPE,
  VKEY_SPACE,
  VKEY_NEXT,
  VKEY_END,
  VKEY_HOME,
  VKEY_LEFT,
  VKEY_UP,
  VKEY_RIGHT,
  VKEY_DOWN,
  VKEY_PAGEUP,
  VKEY_PAGEDOWN,
  VKEY_SELECT,
  VKEY_PRINT,
  VKEY_ENTER,
  VKEY_SNAPSHOT,
  VKEY_INSERT,
  VKEY_DELETE,
  VKEY_HELP,
};

enum KeyModifier : uint8_t {
  // These bits differ from those of CButton: Shift is 1 here and 16 there, so the two masks cannot
  // be mixed.
  MODIFIER_SHIFT = 1 << 0,
  MODIFIER_ALTERNATE = 1 << 1,
  MODIFIER_COMMAND = 1 << 2,
  MODIFIER_CONTROL = 1 << 3,
};

struct VstKeyCode {
  int32_t character = 0;
  uint8_t virt = 0;
  uint8_t modifier = 0;
};

}  // namespace lx1::kit
