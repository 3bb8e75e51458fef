// The rebuild, vectorised, against the copy of the plain per-cell rebuild kept in
// bench/reference: every cell of the master lattice the same bits, with the shipped look
// tables, over a table of settings and random ones, at every level the rebuild can run at.
#include "rebuild_reference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "effect/hlc.h"
#include "effect/parameter_names.h"
#include "effect/row_kernel.h"
#include "effect_fixtures.h"
#include "fake_utils.h"
#include "worst_case_grading.h"

namespace lx1 {
namespace {

// The shipped look tables, read from the source tree.
class shipped_looks : public testing::fake_utils {
 public:
  bool load_resource_data(const std::string& name, std::vector<uint8_t>& out) override {
    std::ifstream in(std::string(LX_LOOKS_DIR) + "/" + name, std::ios::binary);
    // The iterators read the stream buffer directly and leave the stream's state alone. A file
    // that opened therefore still reports good, while one that did not open has its fail bit set
    // and gives false with an empty out.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
  }
};

// Runs check once at each CPU level this machine has, the best one last.
template <typename Check>
void at_every_level(Check&& check) {
  for (cpu_level level : {cpu_level::scalar, cpu_level::sse2, cpu_level::sse41, cpu_level::avx2}) {
    // The levels are listed in ascending order, so the first one beyond the machine ends the loop.
    if (level > detected_cpu_level()) break;
    // The cap lasts for one pass of the loop. The assertion below it proves that the cap took
    // hold; otherwise several passes could test the same kernel under different names.
    const scoped_cpu_level_cap cap(level);
    ASSERT_EQ(cpu_level_in_use(), level);
    SCOPED_TRACE(cpu_level_name(level));
    check();
  }
}

class rebuild_reference : public ::testing::Test {
 protected:
  // Runs before the first fixture is constructed, so the shipped tables can be served by the time
  // a component asks for them. The object is static and outlives the tests, so there is nothing to
  // delete.
  static void SetUpTestSuite() { replace_utils(&looks); }
  static void TearDownTestSuite() { replace_utils(nullptr); }
  static shipped_looks looks;

  // Prepares the falloff and skin tables that the plain rebuild takes as arguments. GoogleTest
  // constructs a new fixture for each test, so they are filled again each time.
  rebuild_reference() {
    fill_falloff_table(falloff);
    skin.magenta = load_builtin_lut(builtin_skin_magenta());
    skin.green = load_builtin_lut(builtin_skin_green());
    skin.darker = load_builtin_lut(builtin_skin_darker());
    skin.brighter = load_builtin_lut(builtin_skin_brighter());
  }

  // The first cell that differs, or -1.
  long compare(const std::vector<std::pair<std::string, float>>& settings) {
    testing::attached_component c;
    for (const auto& [name, v] : settings) c.set(name, v, true);
    c.render_setup();
    lut_grid want;
    // The reference takes its settings from the same component, so both rebuilds see identical
    // parameter values.
    reference::rebuild(want, *c.component, falloff, skin);
    const lut_grid& got = c.component->master_lattice();
    // Bytes are compared, not values: 0.0 and -0.0 count as different, and a NaN matches a NaN
    // with the same bits. Alpha is part of the comparison too.
    for (size_t i = 0; i < lattice_cells; ++i)
      if (std::memcmp(&want[i], &got[i], sizeof(float4)) != 0) return long(i);
    return -1;
  }

  falloff_table falloff;
  skin_tables skin;
};
shipped_looks rebuild_reference::looks;

TEST_F(rebuild_reference, every_cell_matches_for_the_settings_table) {
  // A table that fails to load becomes the identity. Both rebuilds could then agree without a look
  // ever changing a colour, so the test stops here.
  ASSERT_NE(shared_looks()->sky_100, make_identity_grid()) << "the shipped tables did not load";
  // The sky, greenery and film angles lie between the compass points 0, 90, 180 and 270, so each
  // of these looks has to mix two tables.
  const std::vector<std::pair<const char*, std::vector<std::pair<std::string, float>>>> cases = {
      {"defaults", {}},
      {"master pad", {{"Master Hue", 30}, {"Master Chroma", 60}}},
      {"zone pads wide and narrow",
       {{"Shadows Hue", 200},
        {"Shadows Chroma", 100},
        {"Shadows Smoothness", 100},
        {"Mids Hue", 40},
        {"Mids Chroma", 30},
        {"Mids Smoothness", -100},
        {"Highlights Hue", 300},
        {"Highlights Chroma", 80}}},
      {"global", {{"Global Chroma", -40}, {"Global Luminance", 25}}},
      {"sky and greenery",
       {{"Sky Angle", 45}, {"Sky Strength", 80}, {"Greenery Angle", 300}, {"Greenery Strength", 70}}},
      {"skin",
       {{"Skin Angle", 200}, {"Skin Tone Strength", 90}, {"Skin Tone Brightness", -30}, {"Protect Skin Tones", 40}}},
      {"saturations", {{"Shadows Saturation", 40}, {"Mids Saturation", -60}, {"Highlights Saturation", 100}}},
      {"film", {{"Film Contrast Angle", 225}, {"Film Contrast Strength", 60}}},
      {"worst case", {reference::worst_case_grading.begin(), reference::worst_case_grading.end()}},
  };
  at_every_level([&] {
    for (const auto& [name, settings] : cases) EXPECT_EQ(compare(settings), -1) << name;
  });
}

// Random values of every continuous parameter inside its range.
TEST_F(rebuild_reference, every_cell_matches_for_random_settings) {
  at_every_level([&] {
    // Seeded inside the lambda, so each level replays the same 40 sets of settings and a failing
    // run number means the same settings at each level.
    std::mt19937 rng(20270101);
    for (int run = 0; run < 40; ++run) {
      std::vector<std::pair<std::string, float>> settings;
      // Starts at 1: parameter 0 is not set and keeps its default.
      for (int i = 1; i < velvane_parameter_count; ++i) {
        const velvane_range r = velvane_parameter_ranges[size_t(i)];
        // Some parameters stay at 0 so that steps are also skipped.
        const float v = rng() % 3 == 0 ? 0.0f : std::uniform_real_distribution<float>(r.minimum, r.maximum)(rng);
        settings.emplace_back(std::string(velvane_parameter_names[size_t(i)]), v);
      }
      // The assertion returns from the lambda only. It ends the runs at this level, and the next
      // level is still tested.
      ASSERT_EQ(compare(settings), -1) << "run " << run;
    }
  });
}

// Lattices full of ties, zeros of both signs, greys and the cube's corners, besides random
// ones: the hue's branches and the fixed-point rounding meet their edges.
std::vector<lut_grid> edge_lattices() {
  // Five lattices in a fixed order, which the failure messages count from 0: the identity, three
  // drawn from the short list of steps, and one of uniform random colours. The fixed seeds give
  // the same lattices on every call.
  std::vector<lut_grid> list{make_identity_grid()};
  std::mt19937 rng(77);
  const float steps[] = {0.0f, -0.0f, 1.0f / 255.0f, 0.25f, 0.5f, 0.5000001f, 0.75f, 0.9999999f, 1.0f};
  for (int k = 0; k < 3; ++k) {
    lut_grid g;
    for (size_t i = 0; i < lattice_cells; ++i) {
      const auto pick = [&] { return steps[rng() % 9]; };
      // With nine steps to pick from, all three channels draw the same one in about 1 cell of 81,
      // some 60 of the 4913, and ties between two channels are far more common. Braces evaluate
      // from left to right, so the draws land in the same channels with any compiler.
      g[i] = {1.0f, pick(), pick(), pick()};
    }
    list.push_back(g);
  }
  lut_grid random;
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (size_t i = 0; i < lattice_cells; ++i) random[i] = {1.0f, u(rng), u(rng), u(rng)};
  list.push_back(random);
  return list;
}

long first_difference(const lut_grid& a, const lut_grid& b) {
  for (size_t i = 0; i < lattice_cells; ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(float4)) != 0) return long(i);
  return -1;
}

TEST_F(rebuild_reference, global_step_and_chroma_shift_match_on_edge_lattices) {
  // The pair 0, 0 is included because the rebuild runs this step at the defaults as well.
  const std::pair<float, float> globals[] = {{0, 0}, {-100, 100}, {37.5f, -12.25f}, {100, -100}, {-3, 0.5f}};
  // Despite its name the mask is not 0.5 throughout: it holds random multiples of 1/255 from 0 to
  // 1. It is filled outside the lambda, so the levels share one mask.
  mask half;
  std::mt19937 rng(5);
  for (float& m : half) m = float(rng() % 256) / 255.0f;
  at_every_level([&] {
    int k = 0;
    for (const lut_grid& start : edge_lattices()) {
      for (const auto& [gc, gl] : globals) {
        // Both functions work in place, so each comparison starts from two fresh copies; otherwise
        // one setting's result would feed the next.
        lut_grid want = start, got = start;
        reference::apply_global_chroma_luminance(want, gc, gl);
        apply_global_chroma_luminance(got, gc, gl);
        EXPECT_EQ(first_difference(want, got), -1) << "lattice " << k << " global " << gc << " " << gl;
      }
      // Shifts of both signs, small and large, each in both modes: 10 comparisons for each lattice
      // at each level.
      for (int amount : {-40, -17, 1, 23, 40})
        for (int mode : {0, 1}) {
          lut_grid want = start, got = start;
          reference::masked_chroma_shift(want, amount, half, mode);
          masked_chroma_shift(got, amount, half, mode);
          EXPECT_EQ(first_difference(want, got), -1) << "lattice " << k << " amount " << amount << " mode " << mode;
        }
      ++k;
    }
  });
}

}  // namespace
}  // namespace lx1
