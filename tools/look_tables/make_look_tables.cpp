// Writes the 18 look tables of the colour engine:
//   make_look_tables <folder>      (the shipped ones live in resources/looks/)
// Each file: uint16 edge length 17, then 4913 records of three little-endian float32
// (red, green, blue) in lattice order, red slowest: 58958 bytes.
//
// Each look is a smooth model of its role (a hue-selective shift for sky and greenery, a
// tone-weighted saturation change, a film tone curve with colour), plus a smooth correction
// that makes the few reference nodes come out at their measured values. Deterministic.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int N = 17;
constexpr int cells = N * N * N;
constexpr double pi = 3.14159265358979323846;

struct rgb {
  double r, g, b;
  double& at(int i) { return i == 0 ? r : i == 1 ? g : b; }
  double at(int i) const { return i == 0 ? r : i == 1 ? g : b; }
};

struct node {
  int r, g, b;
};
constexpr node grey_node{8, 8, 8}, sky_node{6, 9, 14}, foliage_node{6, 11, 4}, skin_node{14, 10, 8};

rgb colour_of(const node& n) { return {n.r / 16.0, n.g / 16.0, n.b / 16.0}; }

double clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }
double smoothstep(double e0, double e1, double x) {
  const double t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

double chroma_of(const rgb& c) { return std::max(c.r, std::max(c.g, c.b)) - std::min(c.r, std::min(c.g, c.b)); }

// Hexcone hue in degrees, [0, 360).
double hue_of(const rgb& c) {
  const double mx = std::max(c.r, std::max(c.g, c.b));
  const double p = chroma_of(c);
  if (p <= 0) return 0;
  double h;
  if (mx == c.r)
    h = 60 * (c.g - c.b) / p;
  else if (mx == c.g)
    h = 60 * (c.b - c.r) / p + 120;
  else
    h = 60 * (c.r - c.g) / p + 240;
  return h < 0 ? h + 360 : h;
}

// 1 on [lo, hi] degrees, easing to 0 over `soft` degrees either side.
double hue_window(double h, double lo, double hi, double soft) {
  const double centre = (lo + hi) / 2;
  double d = std::fabs(h - centre);
  if (d > 180) d = 360 - d;
  const double half = (hi - lo) / 2;
  return 1 - smoothstep(half, half + soft, d);
}

double luma_free_lightness(const rgb& c) {
  return (std::max(c.r, std::max(c.g, c.b)) + std::min(c.r, std::min(c.g, c.b))) / 2;
}

// Chroma held below the gamut's limit with a soft knee, so neighbouring colours never
// flatten onto the same edge.
double soft_limit(double p, double limit) {
  if (limit <= 0) return 0;
  const double x = p / limit, knee = 0.7;
  if (x <= knee) return p;
  return limit * (knee + (1 - knee) * (1 - std::exp(-(x - knee) / (1 - knee))));
}

// Near-greys fade out: a look that acts on a hue range leaves greys exactly alone.
double colourfulness(const rgb& c) { return smoothstep(0.0, 0.4, chroma_of(c)); }

// Hexcone hue (degrees), chroma (max - min) and lightness ((max + min) / 2), and back.
struct hpl {
  double hue, chroma, lightness;
};
hpl to_hpl(const rgb& c) { return {hue_of(c), chroma_of(c), luma_free_lightness(c)}; }

rgb from_hpl(hpl x) {
  const double limit = 2 * std::min(x.lightness, 1 - x.lightness);
  const double p = std::clamp(x.chroma, 0.0, std::max(0.0, limit));
  const double mx = x.lightness + p / 2, mn = x.lightness - p / 2;
  double h = std::fmod(x.hue, 360.0);
  if (h < 0) h += 360;
  const int sector = static_cast<int>(h / 60) % 6;
  const double f = h / 60 - std::floor(h / 60);
  const double rising = mn + (mx - mn) * f, falling = mx - (mx - mn) * f;
  switch (sector) {
    case 0:
      return {mx, rising, mn};
    case 1:
      return {falling, mx, mn};
    case 2:
      return {mn, mx, rising};
    case 3:
      return {mn, falling, mx};
    case 4:
      return {rising, mn, mx};
    default:
      return {mx, mn, falling};
  }
}

// Moves a value in 0..1 by the same proportion of its room as `from` moved to `to`.
double proportional(double v, double from, double to) {
  if (to <= from) return from <= 0 ? v : v * to / from;
  return from >= 1 ? v : 1 - (1 - v) * (1 - to) / (1 - from);
}

using model = std::function<rgb(const rgb&)>;

// A hue-selective look: colours of the window turn, gain or lose chroma and lightness as
// the reference node does on its way to the target, in proportion to their weight.
model hue_look(double lo, double hi, double soft, node ref, rgb target) {
  const hpl from = to_hpl(colour_of(ref)), to = to_hpl(target);
  double turn = to.hue - from.hue;
  if (turn > 180) turn -= 360;
  if (turn < -180) turn += 360;
  const double gain = to.chroma / from.chroma;
  return [=](const rgb& c) {
    // Near-whites fade out too: there the hue turns quickly from node to node.
    const double w =
        hue_window(hue_of(c), lo, hi, soft) * colourfulness(c) * (1 - smoothstep(0.75, 1.0, luma_free_lightness(c)));
    if (w <= 0) return c;
    const hpl x = to_hpl(c);
    const double l_full = proportional(x.lightness, from.lightness, to.lightness);
    const double l = x.lightness + w * (l_full - x.lightness);
    const double p = x.chroma * (1 + w * (gain - 1));
    return from_hpl({x.hue + w * turn, soft_limit(p, 2 * std::min(l, 1 - l)), l});
  };
}

// Saturation: chroma scaled by the tone weight, softly held inside the gamut; hue and
// lightness kept.
model saturation_look(double amount, std::function<double(double)> tone_weight) {
  return [=](const rgb& c) {
    const hpl x = to_hpl(c);
    const double k = std::max(0.0, 1 + amount * tone_weight(x.lightness));
    const double limit = 2 * std::min(x.lightness, 1 - x.lightness);
    const double p = k > 1 ? soft_limit(x.chroma * k, limit) : x.chroma * k;
    return from_hpl({x.hue, p, x.lightness});
  };
}

// A film tone curve per channel: lift (mid-tone brightness) and contrast, with a tint.
model film_look(double lift, double contrast, rgb tint_mid, rgb tint_top) {
  return [=](const rgb& c) {
    rgb out;
    for (int i = 0; i < 3; ++i) {
      const double x = c.at(i);
      out.at(i) = x + lift * std::sin(pi * x) - contrast * std::sin(2 * pi * x) + tint_mid.at(i) * std::sin(pi * x) +
                  tint_top.at(i) * x * x * (1 - x) * 4;
    }
    return out;
  };
}

struct reference {
  node at;
  rgb value;
};

struct look {
  const char* name;
  model base;
  std::vector<reference> references;
  bool leaves_greys;  // corrections fade out toward grey
};

// Smooth bumps around the reference nodes, sized so each reference comes out exactly.
std::vector<rgb> build(const look& l) {
  std::vector<rgb> out(cells);
  std::vector<rgb> in(cells);
  for (int r = 0; r < N; ++r)
    for (int g = 0; g < N; ++g)
      for (int b = 0; b < N; ++b) {
        const int i = r * 289 + g * 17 + b;
        in[i] = {r / 16.0, g / 16.0, b / 16.0};
        out[i] = l.base(in[i]);
      }
  const double sigma = 2.0;  // in nodes
  const auto basis = [&](int i, const node& centre) {
    const int r = i / 289, g = (i / 17) % 17, b = i % 17;
    const double d2 =
        double((r - centre.r) * (r - centre.r) + (g - centre.g) * (g - centre.g) + (b - centre.b) * (b - centre.b));
    const double fade = l.leaves_greys ? colourfulness(in[i]) : 1.0;
    return std::exp(-d2 / (2 * sigma * sigma)) * fade;
  };
  const size_t n = l.references.size();
  if (n > 0) {
    std::vector<int> idx(n);
    for (size_t j = 0; j < n; ++j)
      idx[j] = l.references[j].at.r * 289 + l.references[j].at.g * 17 + l.references[j].at.b;
    for (int ch = 0; ch < 3; ++ch) {
      // Solve A a = residual by Gaussian elimination (n is at most 4).
      std::vector<std::vector<double>> a(n, std::vector<double>(n + 1));
      for (size_t j = 0; j < n; ++j) {
        for (size_t k = 0; k < n; ++k) a[j][k] = basis(idx[j], l.references[k].at);
        a[j][n] = l.references[j].value.at(ch) - out[idx[j]].at(ch);
      }
      for (size_t p = 0; p < n; ++p) {
        size_t best = p;
        for (size_t q = p + 1; q < n; ++q)
          if (std::fabs(a[q][p]) > std::fabs(a[best][p])) best = q;
        std::swap(a[p], a[best]);
        if (std::fabs(a[p][p]) < 1e-12) continue;  // a grey reference under a grey-safe look: its residual is 0
        for (size_t q = 0; q < n; ++q) {
          if (q == p) continue;
          const double f = a[q][p] / a[p][p];
          for (size_t k = p; k <= n; ++k) a[q][k] -= f * a[p][k];
        }
      }
      for (size_t k = 0; k < n; ++k) {
        const double amp = std::fabs(a[k][k]) < 1e-12 ? 0 : a[k][n] / a[k][k];
        for (int i = 0; i < cells; ++i) out[i].at(ch) += amp * basis(i, l.references[k].at);
      }
    }
  }
  for (rgb& c : out) c = {clamp01(c.r), clamp01(c.g), clamp01(c.b)};
  // The reference nodes exactly as measured (the bumps already put them there but for rounding).
  for (const reference& ref : l.references) out[ref.at.r * 289 + ref.at.g * 17 + ref.at.b] = ref.value;
  return out;
}

bool write_table(const std::string& path, const std::vector<rgb>& cells_out) {
  std::vector<uint8_t> bytes(2 + cells * 12);
  const uint16_t edge = 17;
  bytes[0] = uint8_t(edge & 0xff);
  bytes[1] = uint8_t(edge >> 8);
  for (int k = 0; k < cells; ++k)
    for (int ch = 0; ch < 3; ++ch) {
      const float v = static_cast<float>(cells_out[k].at(ch));
      uint32_t u;
      static_assert(sizeof u == sizeof v);
      __builtin_memcpy(&u, &v, 4);
      for (int byte = 0; byte < 4; ++byte) bytes[2 + 12 * k + 4 * ch + byte] = uint8_t(u >> (8 * byte));
    }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

double shadows_weight(double y) { return 1 - smoothstep(0.2, 0.8, y); }
double mids_weight(double y) { return 0.35 + 0.65 * smoothstep(0.0, 0.2, y) * (1 - smoothstep(0.85, 1.0, y)); }
double highlights_weight(double y) { return smoothstep(0.2, 0.8, y); }

std::vector<look> looks() {
  const rgb none{0, 0, 0};
  return {
      {"filmkontrast_100.bin",
       film_look(0.07, 0.06, {0, 0, 0}, {0, 0, 0}),
       {{grey_node, {0.57, 0.57, 0.57}},
        {sky_node, {0.516, 0.637, 0.887}},
        {foliage_node, {0.34, 0.758, 0}},
        {skin_node, {0.895, 0.684, 0.582}}},
       false},
      {"filmkontrast_minus100.bin",
       film_look(-0.047, -0.05, {0, 0, -0.008}, none),
       {{grey_node, {0.453, 0.453, 0.445}},
        {sky_node, {0.367, 0.508, 0.75}},
        {foliage_node, {0.352, 0.613, 0.25}},
        {skin_node, {0.77, 0.555, 0.449}}},
       false},
      // Brighter, warmer highlights; shadows kept.
      {"film_contrast_highlights_north.bin", film_look(0.02, 0.03, {0.01, 0, -0.015}, {0.05, 0.035, 0.01}), {}, false},
      // Lifted, cooler shadows; highlights kept.
      {"film_contrast_shadows_south.bin", film_look(0.03, -0.035, {-0.01, 0, 0.02}, {-0.03, -0.02, 0}), {}, false},
      {"sky_100.bin",
       hue_look(185, 250, 45, sky_node, {0, 0.645, 0.82}),
       {{sky_node, {0, 0.645, 0.82}}, {foliage_node, {0.375, 0.688, 0.254}}, {skin_node, {0.879, 0.625, 0.5}}},
       true},
      {"sky_minus100.bin",
       hue_look(185, 250, 45, sky_node, {0.062, 0.117, 0.168}),
       {{sky_node, {0.062, 0.117, 0.168}}, {foliage_node, {0.375, 0.688, 0.254}}, {skin_node, {0.879, 0.625, 0.5}}},
       true},
      {"sky_bright_purple.bin", hue_look(185, 250, 45, sky_node, {0.56, 0.5, 0.95}), {}, true},
      {"sky_dark_turquoise.bin", hue_look(185, 250, 45, sky_node, {0.04, 0.36, 0.45}), {}, true},
      {"greenery_bright.bin", hue_look(70, 140, 45, foliage_node, {0.42, 0.86, 0.3}), {}, true},
      {"greenery_olive.bin", hue_look(70, 140, 45, foliage_node, {0.44, 0.5, 0.16}), {}, true},
      {"greenery_yellow.bin",
       hue_look(70, 140, 45, foliage_node, {0.832, 0.777, 0.359}),
       {{sky_node, {0.379, 0.562, 0.875}}, {foliage_node, {0.832, 0.777, 0.359}}, {skin_node, {0.879, 0.625, 0.5}}},
       true},
      {"greenery_irish.bin", hue_look(70, 140, 45, foliage_node, {0.08, 0.56, 0.22}), {}, true},
      {"saturation100_schatten.bin", saturation_look(1.2, shadows_weight), {}, true},
      {"saturation_minus100_schatten.bin", saturation_look(-1, shadows_weight), {}, true},
      {"saturation100_mitten.bin",
       saturation_look(1.4, mids_weight),
       {{sky_node, {0.016, 0.465, 0.945}}, {foliage_node, {0.199, 0.719, 0}}, {skin_node, {0.957, 0.562, 0.281}}},
       true},
      {"saturation_minus100_mitten.bin",
       saturation_look(-1, mids_weight),
       {{sky_node, {0.555, 0.555, 0.555}}, {foliage_node, {0.613, 0.613, 0.613}}, {skin_node, {0.691, 0.691, 0.691}}},
       true},
      {"saturation100_lichter.bin", saturation_look(1.2, highlights_weight), {}, true},
      {"saturation_minus100_lichter.bin", saturation_look(-1, highlights_weight), {}, true},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_look_tables <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  for (const look& l : looks()) {
    if (!write_table(folder + "/" + l.name, build(l))) {
      std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), l.name);
      return 1;
    }
  }
  return 0;
}
