/*
 * Checks the skin step from its settings to the finished lattice. Angle, strength, brightness and
 * protection become a skin_shift; apply_skin_tones then uses it, with four loaded lattices, to
 * change a 17-node-per-axis master in place. The masks tie the parts together and read inversely:
 * 0 means skin, where the shift acts fully and protection restores the identity, and 1 means
 * neither happens. The early tests pin the mapping, masks and lattices by themselves, so the later
 * ones can use them as expected values.
 */
#include "effect/skin.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effect/hlc.h"

namespace lx1 {
namespace {

// The braces fill skin_tables by position with four grids of one type, so a swapped pair would
// still compile; the order must stay magenta, green, darker, brighter.
skin_tables builtin_tables() {
  return {load_builtin_lut(builtin_skin_magenta()), load_builtin_lut(builtin_skin_green()),
          load_builtin_lut(builtin_skin_darker()), load_builtin_lut(builtin_skin_brighter())};
}

// The angle runs round a square, not a circle: at 45 degrees both shifts are 1, and at 22.5 the
// second is 0.5, where a sine would give 0.38. Strength then scales both.
TEST(skin, angle_mapping) {
  struct angle_case {
    float angle, strength;
    float b, c;
  } cases[] = {
      {0, 100, 1, 0},        {90, 100, 0, 1},  {180, 100, -1, 0}, {270, 100, 0, -1}, {45, 100, 1, 1},
      {22.5f, 100, 1, 0.5f}, {0, 50, 0.5f, 0}, {135, 100, -1, 1}, {360, 100, 1, 0},  {315, 100, 1, -1},
  };
  for (const angle_case& c : cases) {
    const skin_shift s = skin_arguments(c.angle, c.strength, -40, 50);
    EXPECT_FLOAT_EQ(s.shift_b, c.b) << c.angle;
    EXPECT_FLOAT_EQ(s.shift_c, c.c) << c.angle;
    EXPECT_FLOAT_EQ(s.brightness, -0.4f);
    EXPECT_FLOAT_EQ(s.protect, 0.5f);
  }
  // The cast truncates, so a shift_b slightly under 0.5 would give 19 points instead of 20.
  EXPECT_EQ(static_cast<int>(skin_arguments(0, 50, 0, 0).shift_b * 40.0f), 20);
}

TEST(skin, masks_meet_the_measured_nodes) {
  struct node_case {
    int r, g, b, half, full;
  } cases[] = {
      {14, 10, 8, 0, 0},     {12, 8, 6, 0, 0},       {10, 6, 4, 0, 0},     {16, 12, 10, 0, 0},    {8, 5, 3, 0, 0},
      {6, 3, 2, 0, 0},       {15, 11, 9, 0, 0},      {13, 9, 7, 0, 0},     {16, 14, 12, 0, 0},    {3, 0, 0, 0, 0},
      {4, 1, 1, 0, 0},       {5, 2, 0, 0, 0},        {16, 0, 0, 132, 138}, {16, 16, 0, 171, 171}, {0, 0, 0, 227, 240},
      {8, 8, 8, 223, 200},   {16, 16, 16, 249, 251}, {0, 16, 0, 255, 255}, {0, 0, 16, 255, 255},  {0, 16, 16, 255, 255},
      {16, 0, 16, 255, 255},
  };
  for (const node_case& c : cases) {
    const size_t i = node_index(c.r, c.g, c.b);
    EXPECT_NEAR(skin_protect_mask_half()[i] * 255.0f, float(c.half), 1e-4f) << c.r << "," << c.g << "," << c.b;
    EXPECT_NEAR(skin_protect_mask_full()[i] * 255.0f, float(c.full), 1e-4f) << c.r << "," << c.g << "," << c.b;
  }
  // Counts and ranges of the measured tables.
  for (const mask* m : {&skin_protect_mask_half(), &skin_protect_mask_full()}) {
    int below_one = 0;
    for (int r = 0; r <= 16; ++r)
      for (int g = 0; g <= 16; ++g)
        for (int b = 0; b <= 16; ++b) {
          const float v = (*m)[node_index(r, g, b)];
          ASSERT_GE(v, 0.0f);
          ASSERT_LE(v, 1.0f);
          // Mask values are whole 255ths, so scaling by 255 must land on an integer.
          EXPECT_NEAR(v * 255.0f, std::round(v * 255.0f), 1e-4f);
          if (v < 1.0f) ++below_one;
          double h, c, l;
          rgb_to_hlc(r * 255.0 / 16, g * 255.0 / 16, b * 255.0 / 16, h, c, l);
          const double deg = h * 180 / 3.141592653589793;
          // Strong skin weight is confined to the arc from magenta through red to green, with half
          // a degree of slack at each end.
          if (v < 0.5f) {
            EXPECT_TRUE(deg <= 120.5 || deg >= 299.5) << r << "," << g << "," << b;
          }
          // Greys are skipped because they have no hue. The range stops short of 60 because pure
          // yellow, (16,16,0), sits there with 171/255 = 0.67, above the limit.
          if (m == &skin_protect_mask_full() && c > 0 && deg >= 30 && deg < 60) {
            EXPECT_LT(v, 0.5f);
          }
        }
    EXPECT_NEAR(below_one, 2800, 150);
  }
}

TEST(skin, lattices_meet_the_measured_nodes) {
  const skin_tables t = builtin_tables();
  struct node_case {
    const lut_grid* lattice;
    int r, g, b;
    float out_r, out_g, out_b;
  } cases[] = {
      {&t.magenta, 14, 10, 8, 0.875f, 0.531f, 0.5f},    {&t.magenta, 8, 8, 8, 0.5f, 0.422f, 0.5f},
      {&t.green, 14, 10, 8, 0.875f, 0.781f, 0.5f},      {&t.green, 8, 8, 8, 0.5f, 0.629f, 0.5f},
      {&t.darker, 14, 10, 8, 0.711f, 0.457f, 0.340f},   {&t.darker, 8, 8, 8, 0.488f, 0.488f, 0.488f},
      {&t.brighter, 14, 10, 8, 0.934f, 0.734f, 0.613f}, {&t.brighter, 8, 8, 8, 0.504f, 0.504f, 0.504f},
  };
  for (const node_case& c : cases) {
    const float4& v = (*c.lattice)[node_index(c.r, c.g, c.b)];
    EXPECT_NEAR(v.r, c.out_r, 0.0005f) << c.r << "," << c.g << "," << c.b;
    EXPECT_NEAR(v.g, c.out_g, 0.0005f) << c.r << "," << c.g << "," << c.b;
    EXPECT_NEAR(v.b, c.out_b, 0.0005f) << c.r << "," << c.g << "," << c.b;
  }
  // Ranges: which channels move, in which direction and how far at most.
  struct range_case {
    const lut_grid* lattice;
    float low[3], high[3];  // least and greatest change per channel
    float extreme;          // the largest change, to two places
  } ranges[] = {
      {&t.magenta, {0, -0.098f, 0}, {0, 0, 0}, 0.098f},
      {&t.green, {0, 0, 0}, {0, 0.164f, 0}, 0.164f},
      {&t.darker, {-0.19f, -0.19f, -0.19f}, {0, 0, 0}, 0.19f},
      {&t.brighter, {0, 0, 0}, {0.13f, 0.13f, 0.13f}, 0.13f},
  };
  const lut_grid id;
  for (const range_case& c : ranges) {
    float largest = 0;
    for (size_t i = 0; i < lattice_cells; ++i) {
      // Changes are measured from the identity: magenta takes green at (14,10,8) from 10/16 =
      // 0.625 to 0.531, a change of -0.094.
      const float4 d = (*c.lattice)[i] - id[i];
      const float ch[3] = {d.r, d.g, d.b};
      EXPECT_EQ((*c.lattice)[i].a, 1.0f);
      for (int k = 0; k < 3; ++k) {
        ASSERT_GE(ch[k], c.low[k] - 0.005f);
        ASSERT_LE(ch[k], c.high[k] + 0.005f);
        largest = std::max(largest, std::fabs(ch[k]));
      }
      // Multiples of 1/256, written to six places.
      EXPECT_NEAR((*c.lattice)[i].g * 256.0f, std::round((*c.lattice)[i].g * 256.0f), 0.0003f);
    }
    // The limits above would also pass a lattice that does nothing, so the greatest change must
    // actually be reached.
    EXPECT_NEAR(largest, c.extreme, 0.005f);
  }
}

// GoogleTest builds a new fixture object for each test, so the tables are loaded afresh and no
// test sees another's changes.
struct skin_step : ::testing::Test {
  skin_tables tables = builtin_tables();
};

TEST_F(skin_step, nothing_set_changes_nothing) {
  lut_grid m;
  apply_skin_tones(m, tables, skin_arguments(0, 0, 0, 0));
  EXPECT_TRUE(m == make_identity_grid());
}

// With strength 0 the whole lattice still equals the brighter table, greys included, so neither
// strength nor the skin mask weighs brightness.
TEST_F(skin_step, brightness_acts_at_any_strength) {
  lut_grid m;
  apply_skin_tones(m, tables, skin_arguments(0, 0, 100, 0));
  EXPECT_TRUE(m == tables.brighter);
}

// The shift pinned by value: a skin node at full weight, nodes whose mask weighs the shift
// partly, one in the faint-colour ramp, and a grey that is only lifted by 256/255.
TEST_F(skin_step, chroma_shift_by_value) {
  lut_grid r;
  // At (14,10,8) the channels are 224, 160 and 128 on a 256 scale, a spread of 96 about the
  // midpoint 176. Adding 40 points would pass the widest spread that fits, 160, so the ends become
  // 256 and 96; over 255 that is red clipped to 1.0 and blue 0.376.
  masked_chroma_shift(r, 40, skin_protect_mask_full(), 1);
  struct node_case {
    int r, g, b;
    float out_r, out_g, out_b;
  } cases[] = {
      {14, 10, 8, 1.0f, 0.585615695f, 0.376470596f},          // mask 0: all 40 points
      {5, 7, 2, 0.326945096f, 0.505352974f, 0.0593490191f},   // mask 0.67
      {2, 2, 3, 0.104827456f, 0.104827456f, 0.208894119f},    // faint: ramp 0.875, mask 0.88
      {3, 2, 2, 0.297772557f, 0.0159490202f, 0.0159490202f},  // faint, mask 0.38
      {16, 0, 0, 1.0f, 0.0f, 0.0f},                           // already at full chroma
      {8, 8, 8, 128 / 255.0f, 128 / 255.0f, 128 / 255.0f},    // grey: ramp 0
  };
  for (const node_case& c : cases) {
    const float4& v = r[node_index(c.r, c.g, c.b)];
    EXPECT_EQ(v.a, 1.0f);
    // The comparison is exact, so even reordering the float arithmetic in the shift can fail here.
    EXPECT_EQ(v.r, c.out_r) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(v.g, c.out_g) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(v.b, c.out_b) << c.r << "," << c.g << "," << c.b;
  }
  // A negative amount takes chroma away: the skin node falls to grey.
  lut_grid less;
  masked_chroma_shift(less, -40, skin_protect_mask_full(), 1);
  // The spread of 96 in 256 is 37.5 points, so removing 40 stops at zero instead of reversing the
  // hue. The midpoint remains: 176/255 = 0.690196.
  const float4& skin = less[node_index(14, 10, 8)];
  EXPECT_EQ(skin.r, 0.690196097f);
  EXPECT_EQ(skin.g, 0.690196097f);
  EXPECT_EQ(skin.b, 0.690196097f);
}

TEST_F(skin_step, green_and_magenta_act_only_where_skin_is) {
  lut_grid m;
  apply_skin_tones(m, tables, skin_arguments(90, 100, 0, 0));
  EXPECT_NEAR(m[node_index(14, 10, 8)].g, tables.green[node_index(14, 10, 8)].g, 1e-6f);
  // Pure green and pure blue have mask 1, so they keep their identity values while the skin node
  // takes the table's green in full.
  EXPECT_EQ(m[node_index(0, 16, 0)].g, 1.0f);
  EXPECT_EQ(m[node_index(0, 0, 16)].g, 0.0f);
  lut_grid n;
  apply_skin_tones(n, tables, skin_arguments(270, 100, 0, 0));
  EXPECT_NEAR(n[node_index(14, 10, 8)].g, tables.magenta[node_index(14, 10, 8)].g, 1e-6f);
}

TEST_F(skin_step, protection_takes_the_masks_exactly) {
  // A graded master whose every cell differs from the identity.
  lut_grid graded;
  for (size_t i = 0; i < lattice_cells; ++i) graded[i] = graded[i] * 0.5f + float4{0.5f, 0.25f, 0.25f, 0.25f};
  struct protect_case {
    float protect;
    mask m;
  } cases[] = {
      {50, skin_protect_mask_half()},
      {100, skin_protect_mask_full()},
      {25, blend_masks(
               [] {
                 // A mask of ones means no protection. Protection 25 is halfway to 50, hence an
                 // even blend of ones and the half mask.
                 mask o;
                 o.fill(1);
                 return o;
               }(),
               skin_protect_mask_half(), 0.5f)},
  };
  for (const protect_case& c : cases) {
    lut_grid m = graded;
    apply_skin_tones(m, tables, skin_arguments(0, 0, 0, c.protect));
    const lut_grid id;
    for (size_t i : {node_index(14, 10, 8), node_index(16, 0, 0), node_index(8, 8, 8), node_index(0, 0, 0)}) {
      // Protection pulls the grade back toward the identity by 1 - mask. Under the full mask, red
      // at (16,0,0) is graded to 0.75 and returns by 0.25 * (1 - 138/255), to about 0.865; at
      // (14,10,8) the mask is 0 and the identity returns whole.
      const float4 expect = graded[i] + (id[i] - graded[i]) * (1.0f - c.m[i]);
      EXPECT_EQ(m[i].r, expect.r) << c.protect;
      EXPECT_EQ(m[i].b, expect.b) << c.protect;
    }
  }
  lut_grid untouched = graded;
  // An amount as small as 0.05 counts as no protection: the grid must compare equal, not merely
  // close.
  apply_skin_tones(untouched, tables, skin_arguments(0, 0, 0, 0.05f));
  EXPECT_TRUE(untouched == graded);
}

}  // namespace
}  // namespace lx1
