#include "effect/warp.h"

#include <gtest/gtest.h>

#include <limits>

#include "effect/hlc.h"

namespace lx1 {
namespace {

struct warp_fixture : ::testing::Test {
  warp_fixture() { fill_falloff_table(falloff); }
  falloff_table falloff;
};

control_point point(float sr, float sg, float sb, float tr, float tg, float tb, float radius) {
  return {65535, sr, sg, sb, 65535, tr, tg, tb, radius, 1};
}

TEST(warp, angle_weights) {
  struct angle_case {
    float angle;
    compass_weights w;
  } cases[] = {
      {0, {1, 0, 0, 0}},   {45, {0.5f, 0.5f, 0, 0}},
      {90, {0, 1, 0, 0}},  {135, {0, 0.5f, 0.5f, 0}},
      {180, {0, 0, 1, 0}}, {225, {0, 0, 0.5f, 0.5f}},
      {270, {0, 0, 0, 1}}, {315, {0.5f, 0, 0, 0.5f}},
      {360, {1, 0, 0, 0}}, {30, {60 / 90.0f, 30 / 90.0f, 0, 0}},
  };
  for (const angle_case& c : cases) {
    const compass_weights w = angle_weights(c.angle);
    EXPECT_FLOAT_EQ(w.w0, c.w.w0) << c.angle;
    EXPECT_FLOAT_EQ(w.w90, c.w.w90) << c.angle;
    EXPECT_FLOAT_EQ(w.w180, c.w.w180) << c.angle;
    EXPECT_FLOAT_EQ(w.w270, c.w.w270) << c.angle;
  }
}

TEST_F(warp_fixture, empty_list_and_still_points_leave_the_identity) {
  lut_grid g;
  g[17] = {1, 0.9f, 0.9f, 0.9f};
  warp_grid(g, {}, falloff);
  EXPECT_TRUE(g == make_identity_grid());
  warp_grid(g, {point(30000, 20000, 10000, 30000, 20000, 10000, 200)}, falloff);
  EXPECT_TRUE(g == make_identity_grid());
}

TEST_F(warp_fixture, master_point_example) {
  // "Master Chroma" 100 at hue 0: grey 128 toward (192, 64, 64).
  lut_grid g;
  const float grey = to_16bit(128);
  EXPECT_EQ(grey, 32896.0f);
  EXPECT_EQ(to_16bit(192), 49344.0f);
  warp_grid(g, {point(grey, grey, grey, to_16bit(192), to_16bit(64), to_16bit(64), 140)}, falloff);
  const float4& c = g[node_index(8, 8, 8)];
  EXPECT_NEAR(c.r, 0.75027f, 2e-5f);
  EXPECT_NEAR(c.g, 0.24973f, 2e-5f);
  EXPECT_NEAR(c.b, 0.24973f, 2e-5f);
}

TEST_F(warp_fixture, radius_limits_and_reach) {
  // Radius 0.5 counts as 1: a reach of 4 units moves only the source node itself.
  lut_grid g;
  const float s = 4095.9375f * 8;
  warp_grid(g, {point(s, s, s, s + 4000, s, s, 0.5f)}, falloff);
  EXPECT_NEAR(g[node_index(8, 8, 8)].r, (s + 4000) / 65535.0f, 1e-6f);
  EXPECT_EQ(g[node_index(9, 8, 8)].r, 9 / 16.0f);
  // Radius 300 counts as 256: the reach covers the whole cube, so the far corner moves.
  warp_grid(g, {point(0, 0, 0, 6000, 0, 0, 300)}, falloff);
  EXPECT_GT(g[node_index(15, 15, 15)].r, 15 / 16.0f);
  // Radius 55: nodes at 48400 units or more do not move (beyond a weight of 1/65535).
  warp_grid(g, {point(0, 0, 0, 6000, 0, 0, 55)}, falloff);
  EXPECT_NEAR(g[node_index(12, 0, 0)].r, 12 / 16.0f, 1e-5f);
  EXPECT_GT(g[node_index(1, 0, 0)].r, 1 / 16.0f + 0.05f);
}

// At and beyond the reach the falloff index is trunc(k * R). For radius 75 float rounding
// makes k * R = 65534.996, so far nodes keep a weight of 1/65535; for radius 55 it is 65535
// and they stay put. Stored gradings depend on the leak, so it stays.
TEST_F(warp_fixture, reach_leak_at_radius_75) {
  const float leak = 1.0f - 65534.0f / 65535.0f;
  struct leak_case {
    float radius;
    float far_red;  // red of the node (0, 16, 16), far beyond the reach
  } cases[] = {{75, 65535.0f * leak * 1.5259022e-05f}, {55, 0.0f}, {90, 0.0f}};
  for (const auto& c : cases) {
    lut_grid g;
    warp_grid(g, {point(0, 0, 0, 65535, 0, 0, c.radius)}, falloff);
    EXPECT_EQ(g[node_index(0, 16, 16)].r, c.far_red) << c.radius;
    EXPECT_EQ(g[node_index(0, 16, 16)].g, 1.0f) << c.radius;
  }
  EXPECT_GT(cases[0].far_red, 0.0f);
}

// Points that are no numbers move nothing, and a NaN radius counts as the smallest.
TEST_F(warp_fixture, nan_stays_out_of_the_lattice) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  const float s = 4095.9375f * 8;
  lut_grid g;
  warp_grid(g, {point(s, s, s, nan, s, s, 100), point(nan, 0, 0, 0, 0, 0, 100)}, falloff);
  EXPECT_TRUE(g == make_identity_grid());
  warp_grid(g, {point(s, s, s, s + 4000, s, s, nan)}, falloff);
  lut_grid smallest;
  warp_grid(smallest, {point(s, s, s, s + 4000, s, s, 1)}, falloff);
  EXPECT_TRUE(g == smallest);
}

TEST(warp, zone_targets) {
  const zone_values mids{0, 100, 100, 10, 10, 10, 10, 0, 100};
  const zone_pad_target t = zone_target(1, mids);
  EXPECT_DOUBLE_EQ(t.chroma, 50);
  EXPECT_DOUBLE_EQ(t.lightness, 80);
  const zone_values shadows{0, 50, 100, -10, 10, 0, 10, 0, 100};
  EXPECT_DOUBLE_EQ(zone_grey_lightness(0, shadows), 13);
  EXPECT_DOUBLE_EQ(zone_target(0, shadows).chroma, 27.5);
}

}  // namespace
}  // namespace lx1
