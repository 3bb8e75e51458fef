// The rebuild, vectorised, against the copy of the plain per-cell rebuild kept in
// bench/reference: every cell of the master lattice the same bits, with the shipped look
// tables, over a table of settings and random ones.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "effect/parameter_names.h"
#include "effect_fixtures.h"
#include "fake_utils.h"
#include "rebuild_reference.h"

namespace lx1 {
namespace {

// The shipped look tables, read from the source tree.
class shipped_looks : public testing::fake_utils {
 public:
  bool load_resource_data(const std::string& name, std::vector<uint8_t>& out) override {
    std::ifstream in(std::string(LX_LOOKS_DIR) + "/" + name, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
  }
};

class rebuild_reference : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { replace_utils(&looks); }
  static void TearDownTestSuite() { replace_utils(nullptr); }
  static shipped_looks looks;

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
    reference::rebuild(want, *c.component, falloff, skin);
    const lut_grid& got = c.component->master_lattice();
    for (size_t i = 0; i < lattice_cells; ++i)
      if (std::memcmp(&want[i], &got[i], sizeof(float4)) != 0) return long(i);
    return -1;
  }

  falloff_table falloff;
  skin_tables skin;
};
shipped_looks rebuild_reference::looks;

TEST_F(rebuild_reference, every_cell_matches_for_the_settings_table) {
  ASSERT_NE(shared_looks()->sky_100, make_identity_grid()) << "the shipped tables did not load";
  const std::vector<std::pair<const char*, std::vector<std::pair<std::string, float>>>> cases = {
      {"defaults", {}},
      {"master pad", {{"Master Hue", 30}, {"Master Chroma", 60}}},
      {"zone pads wide and narrow",
       {{"Shadows Hue", 200}, {"Shadows Chroma", 100}, {"Shadows Smoothness", 100}, {"Mids Hue", 40},
        {"Mids Chroma", 30}, {"Mids Smoothness", -100}, {"Highlights Hue", 300}, {"Highlights Chroma", 80}}},
      {"global", {{"Global Chroma", -40}, {"Global Luminance", 25}}},
      {"sky and greenery", {{"Sky Angle", 45}, {"Sky Strength", 80}, {"Greenery Angle", 300}, {"Greenery Strength", 70}}},
      {"skin", {{"Skin Angle", 200}, {"Skin Tone Strength", 90}, {"Skin Tone Brightness", -30}, {"Protect Skin Tones", 40}}},
      {"saturations", {{"Shadows Saturation", 40}, {"Mids Saturation", -60}, {"Highlights Saturation", 100}}},
      {"film", {{"Film Contrast Angle", 225}, {"Film Contrast Strength", 60}}},
      {"worst case",
       {{"Master Hue", 30},          {"Master Chroma", 60},          {"Global Chroma", 20},
        {"Global Luminance", 5},     {"Shadows Hue", 200},           {"Shadows Chroma", 40},
        {"Shadows Range", 3},        {"Shadows Lightness", -2},      {"Shadows Smoothness", 50},
        {"Shadows Saturation", 40},  {"Mids Hue", 40},               {"Mids Chroma", 30},
        {"Mids Range", -2},          {"Mids Lightness", 2},          {"Mids Smoothness", -30},
        {"Mids Saturation", -60},    {"Highlights Hue", 60},         {"Highlights Chroma", 20},
        {"Highlights Range", 1},     {"Highlights Lightness", 1},    {"Highlights Smoothness", 20},
        {"Highlights Saturation", 70}, {"Sky Angle", 45},            {"Sky Strength", 80},
        {"Greenery Angle", 135},     {"Greenery Strength", 70},      {"Film Contrast Angle", 225},
        {"Film Contrast Strength", 60}, {"Skin Angle", 45},          {"Skin Tone Strength", 70},
        {"Skin Tone Brightness", 30}, {"Protect Skin Tones", 75}}},
  };
  for (const auto& [name, settings] : cases) EXPECT_EQ(compare(settings), -1) << name;
}

// Random values of every continuous parameter inside its range.
TEST_F(rebuild_reference, every_cell_matches_for_random_settings) {
  std::mt19937 rng(20270101);
  for (int run = 0; run < 40; ++run) {
    std::vector<std::pair<std::string, float>> settings;
    for (int i = 1; i < velvane_parameter_count; ++i) {
      const velvane_range r = velvane_parameter_ranges[size_t(i)];
      // Some parameters stay at 0 so that steps are also skipped.
      const float v = rng() % 3 == 0 ? 0.0f : std::uniform_real_distribution<float>(r.minimum, r.maximum)(rng);
      settings.emplace_back(std::string(velvane_parameter_names[size_t(i)]), v);
    }
    ASSERT_EQ(compare(settings), -1) << "run " << run;
  }
}

}  // namespace
}  // namespace lx1
