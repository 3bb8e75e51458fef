// Rebuild steps that use look tables, with small tables served by an injected utility object.
// The process-wide tables load once, so the utility object is in place before any test.
#include <gtest/gtest.h>

#include "effect/hlc.h"
#include "effect/looks.h"
#include "effect_fixtures.h"
#include "fake_utils.h"

namespace lx1 {
namespace {

using testing::attached_component;
using testing::table_bytes;

testing::fake_utils* served = nullptr;

float4 halve_blue(float r, float g, float b) { return {1, r, g, b * 0.5f}; }
float4 halve_red(float r, float g, float b) { return {1, r * 0.5f, g, b}; }
float4 swap_red_blue(float r, float g, float b) { return {1, b, g, r}; }
float4 to_grey(float r, float g, float b) { return {1, (r + g + b) / 3, (r + g + b) / 3, (r + g + b) / 3}; }
float4 darken(float r, float g, float b) { return {1, r * 0.75f, g * 0.75f, b * 0.75f}; }

class served_tables : public ::testing::Environment {
 public:
  void SetUp() override {
    served = new testing::fake_utils;
    served->resources["sky_dark_turquoise.bin"] = table_bytes(halve_blue);
    served->resources["sky_100.bin"] = table_bytes(halve_red);
    served->resources["saturation100_schatten.bin"] = table_bytes(swap_red_blue);
    served->resources["saturation_minus100_schatten.bin"] = table_bytes(to_grey);
    // The film looks at 270 and at 0 degrees get the same darkening, so a mix of the two with
    // weights that sum to 1 equals either one.
    served->resources["filmkontrast_100.bin"] = table_bytes(darken);
    served->resources["film_contrast_highlights_north.bin"] = table_bytes(darken);
    // The greenery tables are missing: their looks do nothing.
    replace_utils(served);
  }
  // The injected object is withdrawn before it is deleted, so that the process is not left with a
  // pointer to freed memory.
  void TearDown() override {
    replace_utils(nullptr);
    delete served;
  }
};
// Initialising this variable registers the environment before main runs the tests. GoogleTest
// takes ownership of the object, so nothing here deletes it.
const auto* environment = ::testing::AddGlobalTestEnvironment(new served_tables);

// Runs one full rebuild on a fresh component; parameters not listed keep their defaults. The
// lattice is returned by value because the component is gone when the function ends.
lut_grid rebuilt(std::vector<std::pair<const char*, float>> values) {
  attached_component a;
  for (const auto& [name, v] : values) a.set(name, v, true);
  a.render_setup();
  return a.component->master_lattice();
}

// The lattice a rebuild gives with nothing set. The global step runs even at 0 and 0, so tests
// compare with this grid and not with the plain identity.
lut_grid defaults() {
  lut_grid g;
  apply_global_chroma_luminance(g, 0, 0);
  return g;
}

TEST(rebuild_with_looks, tables_are_shared_and_read_once) {
  attached_component first;
  const int requests = served->requests;
  // A lower bound, because the count covers the whole process; the eighteen look tables account
  // for 18 requests, missing ones included. The second component must add none.
  EXPECT_GE(requests, 18);
  attached_component second;
  EXPECT_EQ(served->requests, requests);
  EXPECT_EQ(shared_looks().get(), shared_looks().get());
  EXPECT_FALSE(shared_looks()->sky_100 == make_identity_grid());
  EXPECT_TRUE(shared_looks()->greenery_yellow == make_identity_grid());
}

TEST(rebuild_with_looks, sky_blends_the_two_neighbouring_looks) {
  // Half of each change, added on the identity, clamped, then the global step.
  lut_grid expect;
  // 45 degrees lies midway between the tables at 0 and 90, hence 0.5 for each. The mix is gathered
  // unclamped in a grid of its own, and only the sum added to the lattice is clamped.
  lut_grid t;
  t.add_lut_delta(parse_lut_resource(table_bytes(halve_blue)), 0.5f, false);
  t.add_lut_delta(parse_lut_resource(table_bytes(halve_red)), 0.5f, false);
  expect.add_lut_delta(t, 1, true);
  apply_global_chroma_luminance(expect, 0, 0);
  const lut_grid got = rebuilt({{"Sky Angle", 45}, {"Sky Strength", 100}});
  EXPECT_TRUE(got == expect);
  // At white each table takes 0.5 off one channel, and half of that leaves red and blue near 0.75.
  // This shows that both neighbours took part, which the comparison above would miss if both sides
  // did nothing.
  const float4& white = got[node_index(16, 16, 16)];
  EXPECT_LT(white.r, 0.8f);
  EXPECT_LT(white.b, 0.8f);
  // The angle wraps: 360 must pick the same table as 0.
  EXPECT_TRUE(rebuilt({{"Sky Angle", 360}, {"Sky Strength", 70}}) == rebuilt({{"Sky Angle", 0}, {"Sky Strength", 70}}));
}

TEST(rebuild_with_looks, missing_tables_and_zero_strengths_do_nothing) {
  const lut_grid base = defaults();
  EXPECT_TRUE(rebuilt({{"Greenery Angle", 0}, {"Greenery Strength", 100}}) == base);
  // This table is present, so only the strength left at its default keeps the look from acting.
  EXPECT_TRUE(rebuilt({{"Film Contrast Angle", 270}}) == base);
  EXPECT_TRUE(rebuilt({{"Sky Angle", 45}}) == base);
}

TEST(rebuild_with_looks, zone_saturation_composes_its_table) {
  const lut_grid base = defaults();
  const lut_grid full = rebuilt({{"Shadows Saturation", 100}});
  const lut_grid half_down = rebuilt({{"Shadows Saturation", -50}});
  for (size_t i : {node_index(2, 9, 14), node_index(14, 10, 8), node_index(16, 0, 3)}) {
    EXPECT_NEAR(full[i].r, base[i].b, 1e-6f);
    EXPECT_NEAR(full[i].b, base[i].r, 1e-6f);
    const float grey = (base[i].r + base[i].g + base[i].b) / 3;
    // A negative amount picks the minus100 table, and -50 goes half the way to it. At node (2, 9,
    // 14) the channels are about 0.125, 0.5625 and 0.875, their grey is about 0.521, and red ends
    // near 0.323.
    EXPECT_NEAR(half_down[i].r, base[i].r + (grey - base[i].r) * 0.5f, 1e-6f);
  }
  // Another zone's saturation uses its own (here missing) tables.
  EXPECT_TRUE(rebuilt({{"Mids Saturation", 100}}) == base);
}

TEST(rebuild_with_looks, film_contrast_adds_with_clamp) {
  const lut_grid base = defaults();
  const lut_grid got = rebuilt({{"Film Contrast Angle", 270}, {"Film Contrast Strength", 100}});
  const size_t i = node_index(12, 12, 12);
  // Node 12 of 16 is 0.75, and darkening to three quarters takes 0.1875 off it.
  EXPECT_NEAR(got[i].r, base[i].r - 0.75f * 0.25f, 1e-6f);
  const lut_grid blended = rebuilt({{"Film Contrast Angle", 315}, {"Film Contrast Strength", 100}});
  EXPECT_NEAR(blended[i].r, base[i].r - 0.75f * 0.25f, 1e-6f);  // north and 270 are alike here
}

TEST(rebuild_with_looks, protected_skin_keeps_its_colour_through_the_pads) {
  const lut_grid base = defaults();
  const lut_grid got = rebuilt({{"Master Chroma", 100}, {"Protect Skin Tones", 100}});
  const size_t skin = node_index(14, 10, 8);
  EXPECT_EQ(got[skin].r, base[skin].r);
  EXPECT_EQ(got[skin].g, base[skin].g);
  EXPECT_EQ(got[skin].b, base[skin].b);
  // An unprotected grey node has to move, or the equalities above would also hold if the pad did
  // nothing at all.
  EXPECT_NE(got[node_index(8, 8, 8)].r, base[node_index(8, 8, 8)].r);
}

}  // namespace
}  // namespace lx1
