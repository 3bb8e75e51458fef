/*
 * Checks the conversions between RGB in 0..255 and hue in radians with chroma and lightness in
 * 0..100, then the global chroma and luminance step that works on lattice cells. One direction
 * scales by 256 and the other by 255, so a round trip brightens slightly.
 */
#include "effect/hlc.h"

#include <gtest/gtest.h>

#include <numbers>

namespace lx1 {
namespace {

constexpr double pi = std::numbers::pi;

// Lightness limits chroma. At lightness 90 the spread can be 20 at most, so chroma 50 yields 100
// and 80 percent: 0.8 * 256 = 204.8, and 256 is held at 255. At lightness 50 the full spread fits,
// giving 192 and 64.
TEST(hlc, hlc_to_rgb_examples) {
  struct hlc_case {
    double hue, chroma, lightness;
    double r, g, b;
  } cases[] = {
      {0, 0, 50, 128, 128, 128},
      {0, 0, 100, 255, 255, 255},
      {0, 100, 50, 255, 0, 0},
      {pi / 3, 100, 50, 255, 255, 0},
      {-pi / 2, 100, 50, 128, 0, 255},       // wraps to 270 degrees
      {2 * pi / 3, 100, 50, 0.002, 255, 0},  // 119999 millidegrees
      {0, 50, 90, 255, 204.8, 204.8},
      {0, 50, 50, 192, 64, 64},
  };
  for (const hlc_case& c : cases) {
    double r, g, b;
    hlc_to_rgb(c.hue, c.chroma, c.lightness, r, g, b);
    EXPECT_NEAR(r, c.r, 1e-9) << c.hue << " " << c.chroma << " " << c.lightness;
    EXPECT_NEAR(g, c.g, 1e-9) << c.hue << " " << c.chroma << " " << c.lightness;
    EXPECT_NEAR(b, c.b, 1e-9) << c.hue << " " << c.chroma << " " << c.lightness;
  }
}

// Lightness is the mean of the largest and smallest channel over 255: grey 40 gives 100 * 80 /
// 510, about 15.7. Greys report hue 0.
TEST(hlc, rgb_to_hlc_examples) {
  struct rgb_case {
    double r, g, b;
    double hue, chroma, lightness;
  } cases[] = {
      {255, 0, 0, 0, 100, 50},         {0, 0, 255, 4 * pi / 3, 100, 50}, {40, 40, 40, 0, 0, 100.0 * 80 / 510},
      {127.5, 127.5, 127.5, 0, 0, 50}, {255, 255, 0, pi / 3, 100, 50},
  };
  for (const rgb_case& c : cases) {
    double h, ch, l;
    rgb_to_hlc(c.r, c.g, c.b, h, ch, l);
    EXPECT_NEAR(h, c.hue, 1e-9);
    EXPECT_NEAR(ch, c.chroma, 1e-9);
    EXPECT_NEAR(l, c.lightness, 1e-9);
  }
}

TEST(hlc, global_step_lifts_by_256_over_255) {
  // A default lut_grid is the identity. Neutral settings still change it: node 8 holds 0.5 and
  // becomes 128/255, while node 16 stays held at 1.
  lut_grid g;
  apply_global_chroma_luminance(g, 0, 0);
  EXPECT_EQ(g[node_index(0, 0, 0)].r, 0.0f);
  EXPECT_EQ(g[node_index(16, 16, 16)].b, 1.0f);
  EXPECT_EQ(g[node_index(8, 8, 8)].g, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(g[node_index(8, 8, 8)].g, 0.501960814f);
  EXPECT_EQ(g[node_index(15, 15, 15)].r, 240.0f / 255.0f);
  EXPECT_EQ(g[node_index(1, 1, 1)].r, 16.0f / 255.0f);
  EXPECT_EQ(g[node_index(8, 8, 8)].a, 1.0f);
}

TEST(hlc, global_luminance_and_chroma) {
  struct global_case {
    float chroma, luminance;
    float4 in, out;
  } cases[] = {
      {0, 100, {1, 0.25f, 0.5f, 0.75f}, {1, 1, 1, 1}},
      {0, -100, {1, 0.25f, 0.5f, 0.75f}, {1, 0, 0, 0}},
      {-100, 0, {1, 0.75f, 0.5f, 0.25f}, {1, 128 / 255.0f, 128 / 255.0f, 128 / 255.0f}},
      {100, 0, {1, 0.75f, 0.5f, 0.25f}, {1, 1, 128 / 255.0f, 0}},
  };
  for (const global_case& c : cases) {
    lut_grid g;
    // Only cell 0 is replaced and checked. Its extremes 0.75 and 0.25 average to 0.5, so removing
    // all chroma gives grey 128/255.
    g[0] = c.in;
    apply_global_chroma_luminance(g, c.chroma, c.luminance);
    EXPECT_FLOAT_EQ(g[0].r, c.out.r) << c.chroma << " " << c.luminance;
    EXPECT_FLOAT_EQ(g[0].g, c.out.g) << c.chroma << " " << c.luminance;
    EXPECT_FLOAT_EQ(g[0].b, c.out.b) << c.chroma << " " << c.luminance;
  }
}

}  // namespace
}  // namespace lx1
