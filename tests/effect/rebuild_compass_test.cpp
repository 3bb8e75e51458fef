// The sky, greenery and film-contrast looks each blend four tables by angle. Every one of
// the twelve tables is served with a mark of its own at a node of its own, so a look that
// reads the wrong strength or a compass point wired to the wrong table shows the wrong mark.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "effect/looks.h"
#include "effect_fixtures.h"
#include "fake_utils.h"

namespace lx1 {
namespace {

using testing::attached_component;

struct compass_table {
  const char* look;  // the strength and angle parameters start with this
  float angle;
  const char* resource;
};
const compass_table tables[] = {
    {"Sky", 0, "sky_dark_turquoise.bin"},
    {"Sky", 90, "sky_100.bin"},
    {"Sky", 180, "sky_bright_purple.bin"},
    {"Sky", 270, "sky_minus100.bin"},
    {"Greenery", 0, "greenery_yellow.bin"},
    {"Greenery", 90, "greenery_bright.bin"},
    {"Greenery", 180, "greenery_irish.bin"},
    {"Greenery", 270, "greenery_olive.bin"},
    {"Film Contrast", 0, "film_contrast_highlights_north.bin"},
    {"Film Contrast", 90, "filmkontrast_minus100.bin"},
    {"Film Contrast", 180, "film_contrast_shadows_south.bin"},
    {"Film Contrast", 270, "filmkontrast_100.bin"},
};

// Table k is the identity except at the node (3 + k, 8, 5), where green is raised by 0.25.
size_t marked_node(size_t k) { return node_index(int(3 + k), 8, 5); }

testing::fake_utils* served = nullptr;

class served_tables : public ::testing::Environment {
 public:
  void SetUp() override {
    served = new testing::fake_utils;
    for (size_t k = 0; k < std::size(tables); ++k)
      served->resources[tables[k].resource] = testing::table_bytes([k](float r, float g, float b) {
        const bool marked = r == float(3 + k) / 16 && g == 8 / 16.0f && b == 5 / 16.0f;
        return float4{1, r, marked ? g + 0.25f : g, b};
      });
    replace_utils(served);
  }
  void TearDown() override {
    replace_utils(nullptr);
    delete served;
  }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new served_tables);

lut_grid rebuilt(const std::string& look, float angle, float strength) {
  attached_component a;
  a.set(look + " Angle", angle, true);
  a.set(look + " Strength", strength, true);
  a.render_setup();
  return a.component->master_lattice();
}

TEST(rebuild_compass, each_compass_point_adds_its_own_table) {
  const lut_grid base = rebuilt("Sky", 0, 0);
  for (size_t k = 0; k < std::size(tables); ++k) {
    const compass_table& t = tables[k];
    SCOPED_TRACE(::testing::Message() << t.look << " at " << t.angle << " (" << t.resource << ")");
    const lut_grid got = rebuilt(t.look, t.angle, 100);
    std::set<size_t> changed;
    for (size_t i = 0; i < lattice_cells; ++i)
      if (!(got[i].r == base[i].r && got[i].g == base[i].g && got[i].b == base[i].b)) changed.insert(i);
    EXPECT_EQ(changed, std::set<size_t>{marked_node(k)});
    const size_t n = marked_node(k);
    EXPECT_GT(got[n].g - base[n].g, 0.2f);
    EXPECT_EQ(got[n].r, base[n].r);
  }
}

}  // namespace
}  // namespace lx1
