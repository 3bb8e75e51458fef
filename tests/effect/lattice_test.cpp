/*
 * Checks the 17-per-axis colour lattice: trilinear lookup, adding and composing lattices, mask
 * blending and loading a built-in table. Many checks compare bit patterns, because the scalar and
 * vector paths have to agree exactly. Random lattices come from fixed seeds, and scoped caps
 * select the CPU level under test.
 */
#include "effect/lattice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace lx1 {
namespace {

// Comparing bits tells -0 from +0 and lets a NaN equal itself, neither of which float equality
// does.
uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// A lattice that is far from the identity but whose cells are colours in 0..1.
lut_grid scrambled_grid(uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  lut_grid g;
  // Braces evaluate left to right, so the draws go to red, green and blue in a fixed order.
  for (size_t i = 0; i < lattice_cells; ++i) g[i] = {1.0f, u(rng), u(rng), u(rng)};
  return g;
}

TEST(lattice, identity_cells_are_exact_and_lookup_returns_the_colour) {
  const lut_grid g = make_identity_grid();
  // Sixteenths are exact in a float, which is why plain equality holds here.
  for (int k = 0; k <= 16; ++k) EXPECT_EQ(identity_coordinate(k), k / 16.0f);
  EXPECT_EQ(g[node_index(16, 0, 8)].r, 1.0f);
  EXPECT_EQ(g[node_index(16, 0, 8)].b, 0.5f);
  const float4 out = g.lookup_trilinear({0.25f, 0.3f, 0.6f, 0.9f});
  // Alpha comes from the input colour; the cells hold 1.
  EXPECT_EQ(out.a, 0.25f);
  EXPECT_FLOAT_EQ(out.r, 0.3f);
  EXPECT_FLOAT_EQ(out.g, 0.6f);
  EXPECT_FLOAT_EQ(out.b, 0.9f);
}

TEST(lattice, top_plane_covers_inputs_up_to_one_and_a_sixteenth) {
  const lut_grid g = scrambled_grid(7);
  const float4 top = g.lookup_trilinear({1, 1.0f, 0.5f, 0.25f});
  // 1.03125 * 16 is 16.5, still on plane 16. There is no plane 17 to blend with, so the result
  // must equal that of 1.0 down to the bit.
  for (float c : {1.00003f, 1.03125f, 1.0624999f}) {
    const float4 v = g.lookup_trilinear({1, c, 0.5f, 0.25f});
    EXPECT_EQ(bits(v.r), bits(top.r));
    EXPECT_EQ(bits(v.g), bits(top.g));
    EXPECT_EQ(bits(v.b), bits(top.b));
  }
  const float4& cell = g[node_index(16, 16, 16)];
  const float4 corner = g.lookup_trilinear({1, 1.0f, 1.0f, 1.0f});
  EXPECT_EQ(corner.r, cell.r);
  EXPECT_EQ(corner.b, cell.b);
}

// Inputs no caller should pass still read only the lattice: NaN as 0, the rest held in range.
TEST(lattice, lookup_never_reads_outside_for_bad_inputs) {
  const lut_grid g = scrambled_grid(11);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct bad_case {
    float in;
    float same_as;
  } cases[] = {{nan, 0.0f}, {-0.5f, 0.0f}, {-inf, 0.0f}, {1.5f, 1.0f}, {inf, 1.0f}, {1e30f, 1.0f}};
  for (const bad_case& c : cases) {
    for (cpu_level level : {cpu_level::scalar, cpu_level::sse2}) {
      const scoped_cpu_level_cap cap(level);
      const float4 v = g.lookup_trilinear({1, c.in, c.in, c.in});
      // The reference is the same lookup with a legal colour under the same cap, so 1.5 has to act
      // as 1.0 and NaN as 0.
      const float4 w = g.lookup_trilinear({1, c.same_as, c.same_as, c.same_as});
      EXPECT_EQ(bits(v.r), bits(w.r)) << c.in;
      EXPECT_EQ(bits(v.g), bits(w.g)) << c.in;
      EXPECT_EQ(bits(v.b), bits(w.b)) << c.in;
    }
  }
}

TEST(lattice, vector_lookup_matches_scalar_bit_for_bit) {
  if (detected_cpu_level() < cpu_level::sse2) GTEST_SKIP() << "built without the vector lookup";
  const lut_grid g = scrambled_grid(3);
  std::mt19937 rng(5);
  // The range runs past 1 up to 1.0625, so the top plane is exercised in both versions too.
  std::uniform_real_distribution<float> u(0.0f, 1.0625f);
  for (int i = 0; i < 200000; ++i) {
    const float4 in{u(rng), u(rng), u(rng), u(rng)};
    float4 s, v;
    lookup_trilinear_scalar(g, in, s);
    lookup_trilinear_vector(g, in, v);
    // ASSERT stops at the first mismatch instead of reporting up to 200000 of them.
    ASSERT_EQ(bits(s.a), bits(v.a));
    ASSERT_EQ(bits(s.r), bits(v.r)) << in.r << " " << in.g << " " << in.b;
    ASSERT_EQ(bits(s.g), bits(v.g));
    ASSERT_EQ(bits(s.b), bits(v.b));
  }
}

// Each cell gains weight * (other - identity). Adding the identity, or using weight 0, must
// therefore leave the lattice exactly as it was. The last argument turns on the clamp.
TEST(lattice, add_lut_delta_adds_the_change_against_the_identity) {
  lut_grid g = scrambled_grid(1);
  const lut_grid before = g;
  g.add_lut_delta(make_identity_grid(), 0.7f, false);
  EXPECT_TRUE(g == before);
  g.add_lut_delta(scrambled_grid(2), 0.0f, false);
  EXPECT_TRUE(g == before);

  // The clamp is the kernels' clamp01 at every level: NaN and -0 end at +0.
  for (cpu_level level : {cpu_level::scalar, cpu_level::avx2}) {
    const scoped_cpu_level_cap cap(level);
    lut_grid c;
    c[5] = {1, 1.2f, -0.1f, 0.5f};
    c[6] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, 0.25f, 1.0f};
    // A weight of -1 adds -0 to every lane: -0 stays -0 before the clamp.
    c.add_lut_delta(make_identity_grid(), -1.0f, true);
    // With the clamp, 1.2 becomes 1 and -0.1 becomes 0. Float equality would accept -0 for 0,
    // hence the bit checks on the next cell.
    EXPECT_TRUE((c[5] == float4{1, 1, 0, 0.5f})) << cpu_level_name(level);
    EXPECT_EQ(bits(c[6].a), bits(0.0f)) << cpu_level_name(level);
    EXPECT_EQ(bits(c[6].r), bits(0.0f)) << cpu_level_name(level);
  }

  lut_grid other;
  other[node_index(4, 4, 4)].g += 0.25f;
  lut_grid t = scrambled_grid(9);
  const float g0 = t[node_index(4, 4, 4)].g;
  // The cell differs from the identity by 0.25, and half of that is 0.125. The clamp is off, so a
  // sum above 1 would not be cut.
  t.add_lut_delta(other, 0.5f, false);
  EXPECT_FLOAT_EQ(t[node_index(4, 4, 4)].g, g0 + 0.125f);
}

// Composing looks up each cell's colour in the other lattice and blends the result in by weight.
TEST(lattice, compose_lut) {
  lut_grid outside;
  // Values outside 0..1 show that weight 0 leaves cells alone altogether, without even clamping
  // them.
  outside[3] = {1, 1.7f, -2.0f, 0.5f};
  const lut_grid before = outside;
  outside.compose_lut(scrambled_grid(4), 0.0f);
  EXPECT_TRUE(outside == before);

  lut_grid g = scrambled_grid(6);
  const lut_grid original = g;
  g.compose_lut(make_identity_grid(), 1.0f);
  for (size_t i = 0; i < lattice_cells; ++i) {
    // Interpolating in the identity may round, so the match is near rather than exact.
    EXPECT_NEAR(g[i].r, original[i].r, 1e-6f);
    EXPECT_NEAR(g[i].b, original[i].b, 1e-6f);
  }

  // Composing with itself reads only the old cells: the lattice applied twice.
  lut_grid twice = original;
  twice.compose_lut(twice, 1.0f);
  // Samples the first cell, the centre node 8 * 289 + 8 * 17 + 8 = 2456, and the last cell, 4912.
  // Overwriting cells while still reading them would show up in the later ones.
  for (size_t i : {size_t(0), size_t(100), size_t(2456), size_t(4912)}) {
    const float4 expect = original.lookup_trilinear(original[i]);
    EXPECT_EQ(twice[i].r, expect.r);
    EXPECT_EQ(twice[i].g, expect.g);
  }

  lut_grid half = original;
  half.compose_lut(make_identity_grid(), 0.5f);
  // At half weight the old and composed colours are the same here, so their blend must be too.
  EXPECT_NEAR(half[10].r, original[10].r, 1e-6f);
}

TEST(lattice, blend_masks_and_builtin_tables) {
  mask a, b;
  a.fill(0.2f);
  b.fill(0.6f);
  EXPECT_EQ(blend_masks(a, b, 0.0f)[7], 0.2f);
  EXPECT_EQ(blend_masks(a, b, 1.0f)[7], 0.6f);
  EXPECT_FLOAT_EQ(blend_masks(a, b, 0.5f)[7], 0.4f);

  // Static storage keeps this table of 4913 colours off the stack.
  static float4 table[lattice_cells];
  for (size_t i = 0; i < lattice_cells; ++i) table[i] = {1, float(i) / 4913.0f, 0, 0};
  const lut_grid g = load_builtin_lut(table);
  // Each entry carries its own index, so the value shows which entry landed in cell 289.
  EXPECT_EQ(g[289].r, 289 / 4913.0f);
}

}  // namespace
}  // namespace lx1
