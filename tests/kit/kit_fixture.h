/*
 * Gives the kit's tests views whose effects can be observed, readers for drawn colours, and two
 * ways to put a frame into a native window. A test drives a view through its frame, then checks
 * what the view recorded or which pixels were drawn. Both window holders create the window first
 * and open the frame in it, and let go of the frame before they destroy the window.
 */
#pragma once
// Small views for the kit's tests, and reading pixels back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/control.h"
#include "kit/frame.h"
#include "native/window_layer.h"

namespace lx1::kit::testing {

// Fills its rectangle with one colour.
class solid_view : public CView {
 public:
  solid_view(const CRect& r, CColor c) : CView(r), colour(c) {}
  void draw(CDrawContext* context) override {
    context->setFillColor(colour);
    context->drawRect(getViewSize(), kDrawFilled);
    // CView::draw is not called here, so the view clears its own dirty state once it has painted.
    setDirty(false);
  }
  // Assigning this does not mark the view dirty; the new colour shows only when the view is next
  // drawn.
  CColor colour;
};

// Records what reaches it.
class recording_view : public CView {
 public:
  explicit recording_view(const CRect& r, CMouseEventResult down = kMouseEventHandled) : CView(r), answer(down) {}
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& b) override {
    log.push_back("down");
    // Kept in the coordinates it arrives in: under a zoom of 2, a press at window point (30, 30)
    // is expected here as (15, 15).
    last = where;
    // Only a press stores its buttons, so they can still be read after the release.
    buttons = b;
    return answer;
  }
  CMouseEventResult onMouseMoved(CPoint& where, const CButtonState&) override {
    log.push_back("moved");
    last = where;
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseUp(CPoint& where, const CButtonState&) override {
    log.push_back("up");
    last = where;
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseEntered(CPoint&, const CButtonState&) override {
    log.push_back("entered");
    return kMouseEventHandled;
  }
  CMouseEventResult onMouseExited(CPoint&, const CButtonState&) override {
    log.push_back("exited");
    return kMouseEventHandled;
  }
  bool onWheel(const CPoint&, const CMouseWheelAxis&, const float& distance, const CButtonState&) override {
    log.push_back("wheel");
    // Distances add up: two turns of -1 leave -2.
    wheel += distance;
    return takes_wheel;
  }
  int32_t onKeyDown(VstKeyCode& key) override {
    log.push_back("key");
    last_key = key;
    return 1;
  }
  std::vector<std::string> log;
  CPoint last;
  CButtonState buttons;
  VstKeyCode last_key;
  float wheel = 0;
  bool takes_wheel = true;
  CMouseEventResult answer;
};

inline CColor pixel(CBitmap* bitmap, uint32_t x, uint32_t y) {
  auto access = CBitmapPixelAccess::create(bitmap, false);
  if (!access || !access->setPosition(x, y)) return {0, 0, 0, 0};
  return access->getColor();
}

// Compares channel by channel with an inclusive limit: by default 45 to 49 match a wanted 47, and
// 50 fails.
inline ::testing::AssertionResult near(const CColor& got, const CColor& want, int tolerance = 2) {
  auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
  if (off(got.red, want.red) || off(got.green, want.green) || off(got.blue, want.blue) || off(got.alpha, want.alpha))
    return ::testing::AssertionFailure() << "got (" << int(got.red) << ", " << int(got.green) << ", " << int(got.blue)
                                         << ", " << int(got.alpha) << "), want (" << int(want.red) << ", "
                                         << int(want.green) << ", " << int(want.blue) << ", " << int(want.alpha) << ")";
  return ::testing::AssertionSuccess();
}

// 0xAARRGGBB of a window's pixel.
inline uint32_t window_pixel(native::handle h, int32_t x, int32_t y) {
  std::vector<uint32_t> px;
  int32_t w = 0, hgt = 0;
  if (!native::get_window_layer().read_pixels(h, px, w, hgt) || x >= w || y >= hgt) return 0;
  // Rows follow one another: in a window 200 wide, (150, 50) is element 50 * 200 + 150 = 10150.
  return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
}

// A frame open in a headless window of the given size, for tests that drive it with
// synthesised events; the window goes with the test.
class headless_frame_test : public ::testing::Test {
 protected:
  // A failed ASSERT only returns from this function, so a SetUp that calls it must check
  // HasFatalFailure() before it touches the frame.
  void open_frame(int32_t width, int32_t height) {
    ASSERT_TRUE(native::use_headless_layer());
    native::create_spec spec;
    spec.width = width;
    spec.height = height;
    handle = native::get_window_layer().create(spec);
    ASSERT_NE(handle, nullptr);
    frame = makeOwned<CFrame>(CRect(0, 0, width, height));
    ASSERT_TRUE(frame->open(handle));
  }
  void TearDown() override {
    frame = nullptr;
    if (handle) native::get_window_layer().destroy(handle);
  }
  native::handle handle = nullptr;
  SharedPointer<CFrame> frame;
};

// A frame open in a headless window of its own at a UI scale and with a dark dialog theme,
// as an editor whose dialogs follow its look; it closes with the test.
struct dark_dialog_parent {
  // A constructor cannot use ASSERT, so the outcome goes into opened for the test to check. The
  // headless layer must already have been chosen.
  explicit dark_dialog_parent(double zoom) {
    native::create_spec spec;
    spec.width = 400, spec.height = 300;
    handle = native::get_window_layer().create(spec);
    // In units, not pixels: 200 x 150 fills the 400 x 300 window at a zoom of 2.
    frame = makeOwned<CFrame>(CRect(0, 0, 200, 150));
    opened = handle && frame->open(handle);
    frame->setZoom(zoom);
    theme.background = CColor(47, 47, 47, 255);
    theme.text = CColor(200, 200, 200, 255);
    theme.fieldBackground = CColor(31, 31, 31, 255);
    theme.buttonBackground = CColor(60, 60, 60, 255);
    frame->setDialogTheme(theme);
  }
  ~dark_dialog_parent() {
    frame->close();
    if (handle) native::get_window_layer().destroy(handle);
  }
  native::handle handle = nullptr;
  SharedPointer<CFrame> frame;
  DialogTheme theme;
  bool opened = false;
};

}  // namespace lx1::kit::testing
