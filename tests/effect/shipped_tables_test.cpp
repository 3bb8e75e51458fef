// Every shipped look table: present, valid, smooth, in its role, and at its reference rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effect/hlc.h"
#include "effect/looks.h"
#include "lx1/utils.h"

namespace lx1 {
namespace {

std::vector<uint8_t> read_file(const std::string& name) {
  std::ifstream in(std::string(LX_LOOKS_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

lut_grid shipped(const std::string& name) { return parse_lut_resource(read_file(name)); }

struct rgb3 {
  float r, g, b;
};
struct reference_row {
  const char* table;
  rgb3 grey, sky, foliage, skin;  // nodes (8,8,8), (6,9,14), (6,11,4), (14,10,8)
};
const reference_row rows[] = {
    {"filmkontrast_100.bin",
     {0.57f, 0.57f, 0.57f},
     {0.516f, 0.637f, 0.887f},
     {0.34f, 0.758f, 0},
     {0.895f, 0.684f, 0.582f}},
    {"filmkontrast_minus100.bin",
     {0.453f, 0.453f, 0.445f},
     {0.367f, 0.508f, 0.75f},
     {0.352f, 0.613f, 0.25f},
     {0.77f, 0.555f, 0.449f}},
    {"sky_100.bin", {0.5f, 0.5f, 0.5f}, {0, 0.645f, 0.82f}, {0.375f, 0.688f, 0.254f}, {0.879f, 0.625f, 0.5f}},
    {"sky_minus100.bin",
     {0.5f, 0.5f, 0.5f},
     {0.062f, 0.117f, 0.168f},
     {0.375f, 0.688f, 0.254f},
     {0.879f, 0.625f, 0.5f}},
    {"greenery_yellow.bin",
     {0.5f, 0.5f, 0.5f},
     {0.379f, 0.562f, 0.875f},
     {0.832f, 0.777f, 0.359f},
     {0.879f, 0.625f, 0.5f}},
    {"saturation100_mitten.bin",
     {0.5f, 0.5f, 0.5f},
     {0.016f, 0.465f, 0.945f},
     {0.199f, 0.719f, 0},
     {0.957f, 0.562f, 0.281f}},
    {"saturation_minus100_mitten.bin",
     {0.5f, 0.5f, 0.5f},
     {0.555f, 0.555f, 0.555f},
     {0.613f, 0.613f, 0.613f},
     {0.691f, 0.691f, 0.691f}},
};

// Rounded to three places, the value reads as the row says.
void expect_row(const lut_grid& g, int r, int gg, int b, const rgb3& want, const char* table) {
  const float4& c = g[node_index(r, gg, b)];
  const float got[3] = {c.r, c.g, c.b};
  const float w[3] = {want.r, want.g, want.b};
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(got[k], w[k], 0.0005f) << table << " node " << r << "," << gg << "," << b << " channel " << k;
}

TEST(shipped_look_tables, present_valid_and_distinct) {
  std::vector<lut_grid> seen;
  for (const look_resource& r : look_resources()) {
    const std::vector<uint8_t> bytes = read_file(r.name);
    ASSERT_EQ(bytes.size(), lut_resource_size) << r.name;
    const lut_grid g = parse_lut_resource(bytes);
    EXPECT_FALSE(g == make_identity_grid()) << r.name << " is missing, malformed or does nothing";
    for (const lut_grid& other : seen) EXPECT_FALSE(g == other) << r.name;
    seen.push_back(g);
  }
}

TEST(shipped_look_tables, reference_rows) {
  for (const reference_row& row : rows) {
    const lut_grid g = shipped(row.table);
    expect_row(g, 8, 8, 8, row.grey, row.table);
    expect_row(g, 6, 9, 14, row.sky, row.table);
    expect_row(g, 6, 11, 4, row.foliage, row.table);
    expect_row(g, 14, 10, 8, row.skin, row.table);
  }
}

// No banding: the change a table makes varies gently from node to node.
TEST(shipped_look_tables, smooth_between_neighbouring_nodes) {
  const lut_grid id;
  for (const look_resource& res : look_resources()) {
    const lut_grid g = shipped(res.name);
    float worst = 0;
    for (int axis = 0; axis < 3; ++axis)
      for (int a = 0; a < 17; ++a)
        for (int b = 0; b < 17; ++b)
          for (int k = 1; k < 16; ++k) {
            const auto at = [&](int kk) {
              const int r = axis == 0 ? kk : a, gg = axis == 1 ? kk : (axis == 0 ? a : b), bb = axis == 2 ? kk : b;
              const size_t i = node_index(r, gg, bb);
              return g[i] - id[i];
            };
            const float4 d = at(k - 1) - at(k) * 2.0f + at(k + 1);
            worst = std::max({worst, std::fabs(d.r), std::fabs(d.g), std::fabs(d.b)});
          }
    // The strongest looks move a channel by 0.7 within a few nodes of hue; a step larger
    // than this would show as a band.
    EXPECT_LT(worst, 0.25f) << res.name;
  }
}

// No folds: where one input channel rises from a node to its neighbour, that output channel
// does not fall (a fold turns a smooth gradient into a reversed band). "sky_minus100.bin"
// may fall a little further: it takes the sky-blue row (6,9,14) down to blue 0.168 while
// teals six nodes below it along blue are not sky, so blue has to fall over those nodes.
TEST(shipped_look_tables, no_folds) {
  for (const look_resource& res : look_resources()) {
    const float bound = std::string(res.name) == "sky_minus100.bin" ? 0.03f : 0.01f;
    const lut_grid g = shipped(res.name);
    float worst = 0;
    std::string where;
    for (int axis = 0; axis < 3; ++axis)
      for (int a = 0; a < 17; ++a)
        for (int b = 0; b < 17; ++b)
          for (int k = 0; k < 16; ++k) {
            const auto channel = [&](int kk) {
              const int r = axis == 0 ? kk : a, gg = axis == 1 ? kk : (axis == 0 ? a : b), bb = axis == 2 ? kk : b;
              const float4& c = g[node_index(r, gg, bb)];
              return axis == 0 ? c.r : axis == 1 ? c.g : c.b;
            };
            const float fall = channel(k) - channel(k + 1);
            if (fall > worst) {
              worst = fall;
              where = "axis " + std::to_string(axis) + " lines " + std::to_string(a) + "," + std::to_string(b) +
                      " node " + std::to_string(k);
            }
          }
    EXPECT_LE(worst, bound) << res.name << " at " << where;
  }
}

// Lighter in, lighter out: one node up the lattice's lightness direction, from (r, g, b) to
// (r + 1, g + 1, b + 1), the output's HLS lightness does not fall (a fall shows as a dark
// contour ring around a light cloud on a sky). The saturation tables are left out: moving a
// colour toward its luminance grey rightly changes its HLS lightness by hue.
TEST(shipped_look_tables, lighter_inputs_stay_lighter) {
  for (const look_resource& res : look_resources()) {
    if (std::string(res.name).rfind("saturation", 0) == 0) continue;
    const lut_grid g = shipped(res.name);
    const auto lightness = [&](int r, int gg, int b) {
      const float4& c = g[node_index(r, gg, b)];
      return (std::max({c.r, c.g, c.b}) + std::min({c.r, c.g, c.b})) / 2;
    };
    float worst = 0;
    std::string where;
    for (int r = 0; r < 16; ++r)
      for (int gg = 0; gg < 16; ++gg)
        for (int b = 0; b < 16; ++b) {
          const float fall = lightness(r, gg, b) - lightness(r + 1, gg + 1, b + 1);
          if (fall > worst) {
            worst = fall;
            where = std::to_string(r) + "," + std::to_string(gg) + "," + std::to_string(b);
          }
        }
    EXPECT_LE(worst, 0.01f) << res.name << " from node " << where;
  }
}

float change_at(const lut_grid& g, size_t i) {
  const lut_grid id;
  const float4 d = g[i] - id[i];
  return std::max({std::fabs(d.r), std::fabs(d.g), std::fabs(d.b)});
}

float mean_change(const lut_grid& g, bool (*select)(int, int, int)) {
  double sum = 0;
  int n = 0;
  for (int r = 0; r < 17; ++r)
    for (int gg = 0; gg < 17; ++gg)
      for (int b = 0; b < 17; ++b)
        if (select(r, gg, b)) {
          sum += change_at(g, node_index(r, gg, b));
          ++n;
        }
  return n ? float(sum / n) : 0.0f;
}

double hue_degrees(int r, int g, int b) {
  double h, c, l;
  rgb_to_hlc(r * 255.0 / 16, g * 255.0 / 16, b * 255.0 / 16, h, c, l);
  return h * 180 / 3.141592653589793;
}
int spread(int r, int g, int b) { return std::max({r, g, b}) - std::min({r, g, b}); }

bool warm_hues(int r, int g, int b) {
  return spread(r, g, b) >= 6 && (hue_degrees(r, g, b) <= 40 || hue_degrees(r, g, b) >= 330);
}
bool dark_colours(int r, int g, int b) { return spread(r, g, b) >= 3 && r + g + b <= 14; }
bool light_colours(int r, int g, int b) { return spread(r, g, b) >= 3 && r + g + b >= 34; }

// An HSL colour (hue in degrees).
float4 hsl_colour(double h, double s, double l) {
  const double c = (1 - std::fabs(2 * l - 1)) * s, hp = std::fmod(h, 360.0) / 60;
  const double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1)), m = l - c / 2;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(hp)) {
    case 0:
      r = c, g = x;
      break;
    case 1:
      r = x, g = c;
      break;
    case 2:
      g = c, b = x;
      break;
    case 3:
      g = x, b = c;
      break;
    case 4:
      r = x, b = c;
      break;
    default:
      r = c, b = x;
      break;
  }
  return {1, float(r + m), float(g + m), float(b + m)};
}

// The largest channel change the table makes to a colour, as the engine applies it.
float applied_change(const lut_grid& g, const float4& in) {
  const float4 out = g.lookup_trilinear(in);
  return std::max({std::fabs(out.r - in.r), std::fabs(out.g - in.g), std::fabs(out.b - in.b)});
}

double hue_distance(double a, double b) {
  const double d = std::fabs(std::fmod(a - b + 720, 360.0));
  return std::min(d, 360 - d);
}

// Sky and greenery act on their own hues: all round the hue circle (every 5 degrees) and
// at several lightness and saturation levels, a hue more than 30 degrees outside the
// look's window changes by at most a share of what the look's target hue changes at the
// same level (a quarter; 3 % for "sky_minus100.bin", whose steep navy lies next to teals
// it must not darken); skin hues are left within 0.01; greys exactly alone.
TEST(shipped_look_tables, hue_looks_act_on_their_own_hues) {
  struct window {
    double lo, hi, target;
  };
  const window sky{195, 240, 215}, greenery{80, 140, 105};
  const struct {
    const char* name;
    window w;
    float share = 0.25f;
  } looks[] = {{"sky_100.bin", sky},
               {"sky_minus100.bin", sky, 0.03f},
               {"sky_bright_purple.bin", sky},
               {"sky_dark_turquoise.bin", sky},
               {"greenery_bright.bin", greenery},
               {"greenery_olive.bin", greenery},
               {"greenery_yellow.bin", greenery},
               {"greenery_irish.bin", greenery}};
  for (const auto& look : looks) {
    const lut_grid g = shipped(look.name);
    for (double l : {0.3, 0.5, 0.7})
      for (double s : {0.35, 0.6, 0.85}) {
        const float own = applied_change(g, hsl_colour(look.w.target, s, l));
        EXPECT_GT(own, 0.02f) << look.name << " does little to its own hue at L " << l << " S " << s;
        for (double h = 0; h < 360; h += 5) {
          const double outside = std::min(hue_distance(h, look.w.lo), hue_distance(h, look.w.hi));
          const bool inside = h >= look.w.lo && h <= look.w.hi;
          const float change = applied_change(g, hsl_colour(h, s, l));
          if (!inside && outside > 30) {
            EXPECT_LE(change, look.share * own) << look.name << " hue " << h << " L " << l << " S " << s;
          }
          if (h >= 10 && h <= 40 && s <= 0.6) {
            EXPECT_LE(change, 0.01f) << look.name << " skin hue " << h << " L " << l;
          }
        }
      }
    for (int k = 0; k <= 16; ++k) EXPECT_TRUE(g[node_index(k, k, k)] == lut_grid()[node_index(k, k, k)]) << look.name;
  }
}

// The signed turn, in degrees, from the hue of `in` to the hue of `out` (hexcone hues).
double hue_turn(const float4& in, const float4& out) {
  double h0, h1, c, l;
  rgb_to_hlc(in.r * 255.0, in.g * 255.0, in.b * 255.0, h0, c, l);
  rgb_to_hlc(out.r * 255.0, out.g * 255.0, out.b * 255.0, h1, c, l);
  return std::fmod((h1 - h0) * 180 / 3.141592653589793 + 540, 360.0) - 180;
}

// The spread of a colour's channels in 8-bit codes: how far it is from a grey.
float cast_codes(const float4& c) { return (std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b})) * 255; }

const char* const film_contrast_looks[] = {"filmkontrast_100.bin", "filmkontrast_minus100.bin"};

// The two contrast looks are tone curves: light greys stay grey (within 3 codes, white
// within 1) and colours keep their hue (at most 11 degrees, reds through skin at most 9).
TEST(shipped_look_tables, film_contrast_keeps_greys_and_hues) {
  for (const char* name : film_contrast_looks) {
    const lut_grid g = shipped(name);
    for (int k = 10; k <= 16; ++k)
      EXPECT_LE(cast_codes(g[node_index(k, k, k)]), k == 16 ? 1.0f : 3.0f) << name << " grey " << k;
    double worst = 0, worst_warm = 0;
    for (double h = 0; h < 360; h += 10)
      for (double s : {0.5, 0.6, 0.7, 0.8, 0.9})
        for (double l : {0.3, 0.4, 0.5, 0.6, 0.7}) {
          const float4 in = hsl_colour(h, s, l);
          const double turn = std::fabs(hue_turn(in, g.lookup_trilinear(in)));
          worst = std::max(worst, turn);
          if (h <= 40) worst_warm = std::max(worst_warm, turn);
        }
    EXPECT_LE(worst, 11.0) << name;
    EXPECT_LE(worst_warm, 9.0) << name;
  }
}

// Real colours through each contrast look: the hue each one turns by (degrees, with a
// tolerance of one degree), and how far a white cloud strays from grey.
TEST(shipped_look_tables, film_contrast_on_real_colours) {
  struct colour_case {
    const char* what;
    int r, g, b;
    double turn_up, turn_down;  // through filmkontrast_100 and filmkontrast_minus100
  } cases[] = {
      {"a saturated red", 184, 51, 43, -0.3, 0},
      {"an orange", 230, 130, 40, -0.4, -0.7},
      {"a mid skin tone", 200, 150, 120, -0.4, 0},
      {"a pale sky", 150, 190, 230, 2.6, 0.1},
  };
  const lut_grid up = shipped("filmkontrast_100.bin"), down = shipped("filmkontrast_minus100.bin");
  for (const colour_case& c : cases) {
    const float4 in{1, c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
    EXPECT_NEAR(hue_turn(in, up.lookup_trilinear(in)), c.turn_up, 1.0) << c.what;
    EXPECT_NEAR(hue_turn(in, down.lookup_trilinear(in)), c.turn_down, 1.0) << c.what;
  }
  const float4 cloud{1, 240 / 255.0f, 242 / 255.0f, 245 / 255.0f};
  for (const lut_grid* g : {&up, &down}) EXPECT_LE(cast_codes(g->lookup_trilinear(cloud)), cast_codes(cloud) + 1);
}

TEST(shipped_look_tables, each_look_keeps_to_its_role) {
  const lut_grid id;
  // Saturation tables leave greys alone too.
  for (const look_resource& res : look_resources()) {
    if (std::string(res.name).rfind("saturation", 0) != 0) continue;
    const lut_grid g = shipped(res.name);
    for (int k = 0; k <= 16; ++k) EXPECT_LT(change_at(g, node_index(k, k, k)), 1e-6f) << res.name << " grey " << k;
  }
  // Shadows act most on dark colours, highlights on light ones, mids over most of the range.
  struct tone_case {
    const char* name;
    bool darks_most;
  } tones[] = {{"saturation100_schatten.bin", true},
               {"saturation_minus100_schatten.bin", true},
               {"saturation100_lichter.bin", false},
               {"saturation_minus100_lichter.bin", false}};
  for (const tone_case& t : tones) {
    const lut_grid g = shipped(t.name);
    const float dark = mean_change(g, dark_colours), light = mean_change(g, light_colours);
    if (t.darks_most)
      EXPECT_GT(dark, 2 * light) << t.name;
    else
      EXPECT_GT(light, 2 * dark) << t.name;
  }
  for (const char* name : {"saturation100_mitten.bin", "saturation_minus100_mitten.bin"}) {
    const lut_grid g = shipped(name);
    EXPECT_GT(mean_change(g, dark_colours), 0.02f) << name;
    EXPECT_GT(mean_change(g, light_colours), 0.02f) << name;
  }
  // Raising tables saturate, lowering ones take colour away.
  for (const char* name : {"saturation100_schatten.bin", "saturation100_mitten.bin", "saturation100_lichter.bin"}) {
    const float4 c = shipped(name)[node_index(10, 6, 4)];
    EXPECT_GT(c.r - c.b, 0.375f) << name;
  }
  for (const char* name :
       {"saturation_minus100_schatten.bin", "saturation_minus100_mitten.bin", "saturation_minus100_lichter.bin"}) {
    const float4 c = shipped(name)[node_index(10, 6, 4)];
    EXPECT_LT(c.r - c.b, 0.375f) << name;
  }
  // Film contrast: tone curves (rising along the grey axis) that also colour.
  for (const char* name : {"filmkontrast_100.bin", "filmkontrast_minus100.bin", "film_contrast_highlights_north.bin",
                           "film_contrast_shadows_south.bin"}) {
    const lut_grid g = shipped(name);
    float moved = 0;
    for (int k = 1; k <= 16; ++k) {
      const float4& lo = g[node_index(k - 1, k - 1, k - 1)];
      const float4& hi = g[node_index(k, k, k)];
      EXPECT_GT(hi.r, lo.r) << name;
      EXPECT_GT(hi.g, lo.g) << name;
      EXPECT_GT(hi.b, lo.b) << name;
      moved = std::max(moved, change_at(g, node_index(k, k, k)));
    }
    EXPECT_GT(moved, 0.02f) << name;
    EXPECT_GT(mean_change(g, warm_hues), 0.005f) << name;
  }
  // The contrast pair: more contrast darkens shadows, less contrast lifts them.
  EXPECT_LT(shipped("filmkontrast_100.bin")[node_index(2, 2, 2)].g, 2 / 16.0f);
  EXPECT_GT(shipped("filmkontrast_minus100.bin")[node_index(2, 2, 2)].g, 2 / 16.0f);
}

}  // namespace
}  // namespace lx1

namespace lx1 {
namespace {

// The tables travel inside the binary and load through the platform's utility object.
TEST(shipped_look_tables, load_from_the_embedded_resources) {
  for (const look_resource& r : look_resources()) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(get_utils().load_resource_data(r.name, bytes)) << r.name;
    EXPECT_EQ(bytes, read_file(r.name)) << r.name;
    std::string upper = r.name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(load_lut_resource(upper) == shipped(r.name)) << upper;
  }
  const velvane_luts& looks = *shared_looks();
  for (const look_resource& r : look_resources()) EXPECT_TRUE(looks.*r.member == shipped(r.name)) << r.name;
  EXPECT_NEAR(looks.sky_100[node_index(6, 9, 14)].g, 0.645f, 0.0005f);
}

}  // namespace
}  // namespace lx1
