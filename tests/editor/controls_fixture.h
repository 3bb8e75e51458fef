#pragma once
// Helpers for the controls' tests: a container that records invalidations, drawing a view
// and reading its pixels back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/bitmap.h"
#include "kit/control.h"
#include "kit/frame.h"
#include "kit/view_container.h"
#include "recording_listener.h"

namespace lx1::testing {

// A container that counts the invalidations reaching it from its children.
class invalidation_counter : public kit::CViewContainer {
 public:
  explicit invalidation_counter(const kit::CRect& r) : kit::CViewContainer(r) {}
  void invalidRect(const kit::CRect& rect) override {
    ++count;
    kit::CViewContainer::invalidRect(rect);
  }
  int count = 0;
};

// The colour of one pixel (straight alpha) of a bitmap, at pixel coordinates.
inline kit::CColor pixel_at(kit::CBitmap* bitmap, int x, int y) {
  auto access = kit::CBitmapPixelAccess::create(bitmap, false);
  if (!access || !access->setPosition(static_cast<uint32_t>(x), static_cast<uint32_t>(y))) return {0, 0, 0, 0};
  return access->getColor();
}

inline bool near_colour(kit::CColor a, kit::CColor b, int tolerance) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(a.red, b.red) <= tolerance && d(a.green, b.green) <= tolerance && d(a.blue, b.blue) <= tolerance &&
         d(a.alpha, b.alpha) <= tolerance;
}

inline ::testing::AssertionResult colour_near(kit::CColor actual, kit::CColor expected, int tolerance) {
  if (near_colour(actual, expected, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colour (" << int(actual.red) << ", " << int(actual.green) << ", "
                                       << int(actual.blue) << ", " << int(actual.alpha) << ") is not near ("
                                       << int(expected.red) << ", " << int(expected.green) << ", " << int(expected.blue)
                                       << ", " << int(expected.alpha) << ")";
}

// The default-value modifier as the editor sets it (Alt), put back after each test.
class default_modifier_alt {
 public:
  default_modifier_alt() : saved_(kit::CControl::kDefaultValueModifier) {
    kit::CControl::kDefaultValueModifier = kit::kAlt;
  }
  ~default_modifier_alt() { kit::CControl::kDefaultValueModifier = saved_; }

 private:
  int32_t saved_;
};

}  // namespace lx1::testing
