// Writes the built-in skin tables of the colour engine as C++ source:
//   make_skin_tables > effect/src/skin_tables_data.cpp
// A measured-style skin model: a weight that is 1 on skin colours (warm hues of moderate
// chroma over most of the tone range) and falls off with hue, chroma and lightness, plus a
// faint weight on near-greys. Two protection masks come from it (value n/255 = 1 - weight),
// and four lattices that shift green, or darken or brighten, most on skin. The nodes whose
// values were measured exactly are held at those values. Deterministic: same run, same bytes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int N = 17;
constexpr int cells = N * N * N;

int index_of(int r, int g, int b) { return r * 289 + g * 17 + b; }

struct hcl {
  double hue;        // degrees, [0, 360), hexcone with the engine's ties
  double chroma;     // percent
  double lightness;  // percent
};

hcl to_hcl(int r, int g, int b) {
  const double R = r, G = g, B = b;
  const double mx = std::max(R, std::max(G, B)), mn = std::min(R, std::min(G, B));
  const double p = mx - mn;
  int largest;
  if (R < B)
    largest = G > B ? 1 : 2;
  else
    largest = G > R ? 1 : 0;
  double h = 0;
  if (p > 0) {
    if (largest == 1)
      h = 60 * (B - R) / p + 120;
    else if (largest == 2)
      h = 60 * (R - G) / p + 240;
    else {
      h = 60 * (G - B) / p;
      if (B >= G) h += 360;
    }
  }
  if (h >= 360) h -= 360;
  return {h, p / 16 * 100, (mx + mn) / 32 * 100};
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Weight of the hue: full over red-orange to just below yellow, fading toward magenta and green.
double hue_weight(double h) {
  const double s = h > 180 ? h - 360 : h;  // (-180, 180]
  if (s <= -60) return 0;
  if (s < 0) return (s + 60) / 60;
  if (s <= 57) return 1;
  if (s <= 60) return lerp(1, 0.548, (s - 57) / 3);
  if (s <= 120) return lerp(0.548, 0, (s - 60) / 60);
  return 0;
}

struct mask_model {
  double red_drop;            // loss of weight at full chroma on the red hue
  double black, white, grey;  // weights of the achromatic nodes
};

double skin_weight(const mask_model& m, int r, int g, int b) {
  const hcl c = to_hcl(r, g, b);
  // Chroma: rises over the first 10 %, full up to 45 %, then falls toward vivid colours,
  // faster on red than on orange.
  double k = std::min(1.0, c.chroma / 10);
  if (c.chroma > 45) {
    const double s = c.hue > 180 ? c.hue - 360 : c.hue;
    const double drop = s <= 0 ? m.red_drop : s >= 30 ? 0.4 : lerp(m.red_drop, 0.4, s / 30);
    k = 1 - drop * (c.chroma - 45) / 55;
  }
  double l = 1;
  if (c.lightness < 8) l = 0.5 + 0.5 * c.lightness / 8;
  if (c.lightness > 90) l = 1 - 0.5 * (c.lightness - 90) / 10;
  const double warm = hue_weight(c.hue) * k * l;
  const double base = lerp(m.black, m.white, c.lightness / 100);
  const double bump = (m.grey - lerp(m.black, m.white, 0.5)) * 4 * c.lightness * (100 - c.lightness) / 10000;
  const double grey = (base + bump) * std::max(0.0, 1 - c.chroma / 30);
  return std::max(warm, grey);
}

struct pin {
  int r, g, b;
  int half, full;
};
// Measured nodes: value x 255 in the half and the full mask.
const pin pins[] = {
    {14, 10, 8, 0, 0},     {12, 8, 6, 0, 0},       {10, 6, 4, 0, 0},     {16, 12, 10, 0, 0},    {8, 5, 3, 0, 0},
    {6, 3, 2, 0, 0},       {15, 11, 9, 0, 0},      {13, 9, 7, 0, 0},     {16, 14, 12, 0, 0},    {3, 0, 0, 0, 0},
    {4, 1, 1, 0, 0},       {5, 2, 0, 0, 0},        {16, 0, 0, 132, 138}, {16, 16, 0, 171, 171}, {0, 0, 0, 227, 240},
    {8, 8, 8, 223, 200},   {16, 16, 16, 249, 251}, {0, 16, 0, 255, 255}, {0, 0, 16, 255, 255},  {0, 16, 16, 255, 255},
    {16, 0, 16, 255, 255},
};

std::array<int, cells> make_mask(const mask_model& m, bool full) {
  std::array<int, cells> n{};
  for (int r = 0; r < N; ++r)
    for (int g = 0; g < N; ++g)
      for (int b = 0; b < N; ++b) {
        const double w = std::clamp(skin_weight(m, r, g, b), 0.0, 1.0);
        n[index_of(r, g, b)] = static_cast<int>(std::lround(255 * (1 - w)));
      }
  for (const pin& p : pins) n[index_of(p.r, p.g, p.b)] = full ? p.full : p.half;
  return n;
}

// Extra strength around 40 % lightness, where skin shows its colour most.
double tone(double lightness, double peak) { return 1 + peak * std::max(0.0, 1 - std::fabs(lightness - 40) / 15); }

// Room left in a channel of value v (0..1) toward the end it moves to.
double room(double v) { return std::pow(std::min(1.0, v / 0.4), 0.55); }

using steps = std::array<std::array<int, 3>, cells>;

steps make_lattice(const std::array<int, cells>& full_mask, int kind) {
  steps out{};
  for (int r = 0; r < N; ++r)
    for (int g = 0; g < N; ++g)
      for (int b = 0; b < N; ++b) {
        const int i = index_of(r, g, b);
        const double sk = 1 - full_mask[i] / 255.0;             // skin weight, faint on greys
        const double core = std::max(0.0, (sk - 0.25) / 0.75);  // skin alone
        const hcl c = to_hcl(r, g, b);
        const int id[3] = {16 * r, 16 * g, 16 * b};
        std::array<int, 3> d{0, 0, 0};
        switch (kind) {
          case 0:  // magenta: lower green
            d[1] = -static_cast<int>(std::lround((18.9 + 5.1 * sk) * tone(c.lightness, 0.05)));
            break;
          case 1:  // green: raise green
            d[1] = static_cast<int>(std::lround((30.4 + 9.6 * sk) * tone(c.lightness, 0.05)));
            break;
          case 2: {  // darker
            const double gain[3] = {39, 40, 38};
            for (int ch = 0; ch < 3; ++ch)
              d[ch] = -static_cast<int>(
                  std::lround((3 + gain[ch] * core) * tone(c.lightness, 0.145) * room(id[ch] / 256.0)));
            break;
          }
          default: {  // brighter
            for (int ch = 0; ch < 3; ++ch)
              d[ch] =
                  static_cast<int>(std::lround((1 + 28 * core) * tone(c.lightness, 0.145) * room(1 - id[ch] / 256.0)));
            break;
          }
        }
        for (int ch = 0; ch < 3; ++ch) d[ch] = std::clamp(id[ch] + d[ch], 0, 256) - id[ch];
        out[i] = d;
      }
  return out;
}

void print_mask(const char* name, const std::array<int, cells>& n) {
  std::printf("const uint8_t %s[lattice_cells] = {", name);
  for (int i = 0; i < cells; ++i) std::printf("%s%d,", i % 24 == 0 ? "\n    " : "", n[i]);
  std::printf("\n};\n\n");
}

void print_steps(const char* name, const steps& s) {
  std::printf("const int8_t %s[lattice_cells][3] = {", name);
  for (int i = 0; i < cells; ++i) std::printf("%s{%d,%d,%d},", i % 8 == 0 ? "\n    " : "", s[i][0], s[i][1], s[i][2]);
  std::printf("\n};\n\n");
}

}  // namespace

int main(int argc, char**) {
  const mask_model half{0.518, 0.11, 0.0235, 0.125};
  const mask_model full{0.54, 0.059, 0.016, 0.216};
  const auto half_mask = make_mask(half, false);
  const auto full_mask = make_mask(full, true);
  if (argc > 1) {  // --stats: the counts the masks are held to
    for (const auto* m : {&half_mask, &full_mask}) {
      int below1 = 0, below_half = 0, below_half_outside = 0, warm_above = 0;
      for (int r = 0; r < N; ++r)
        for (int g = 0; g < N; ++g)
          for (int b = 0; b < N; ++b) {
            const int v = (*m)[index_of(r, g, b)];
            const hcl c = to_hcl(r, g, b);
            if (v < 255) ++below1;
            if (v < 128) {
              ++below_half;
              if (c.hue > 120 && c.hue < 300) ++below_half_outside;
            }
            if (c.chroma > 0 && c.hue >= 30 && c.hue < 60 && v >= 128) ++warm_above;
          }
      std::fprintf(stderr, "below 1: %d, below 0.5: %d (%d outside 300..120), hue 30..60 not below 0.5: %d\n", below1,
                   below_half, below_half_outside, warm_above);
    }
    return 0;
  }
  std::printf(
      "// Generated by tools/skin_tables/make_skin_tables; do not edit.\n"
      "#include \"skin_tables_data.h\"\n\nnamespace lx1::skin_data {\n\n");
  print_mask("mask_half_n", half_mask);
  print_mask("mask_full_n", full_mask);
  print_steps("magenta_steps", make_lattice(full_mask, 0));
  print_steps("green_steps", make_lattice(full_mask, 1));
  print_steps("darker_steps", make_lattice(full_mask, 2));
  print_steps("brighter_steps", make_lattice(full_mask, 3));
  std::printf("}  // namespace lx1::skin_data\n");
  return 0;
}
