// Writes the 18 look tables of the colour engine:
//   make_look_tables <folder> [<contact sheet.png>]
// (the shipped tables live in resources/looks/; the build writes the contact sheet, see
// README.md). Each file: uint16 edge length 17, then 4913 records of three little-endian
// float32 (red, green, blue) in lattice order, red slowest: 58958 bytes.
//
// Every look is one small model, stated in README.md, whose few parameters are fitted so the
// look itself meets its reference rows: a hue-selective turn for sky and greenery, a
// luminance-grey saturation change weighted by tone, a film tone curve on lightness that
// keeps greys and hues. Two looks whose rows force steep falls between neighbouring nodes are
// then held to a bound: one with the least change (hold_falls), the other settled among its
// bounds so that the change stays on its own hues (settle); nothing else is set node by node.
// Deterministic.
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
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
constexpr node sky_node{6, 9, 14}, foliage_node{6, 11, 4}, skin_node{14, 10, 8};

rgb colour_of(const node& n) { return {n.r / 16.0, n.g / 16.0, n.b / 16.0}; }

double clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }
double smoothstep(double e0, double e1, double x) {
  const double t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// ---- Hexcone hue (degrees), chroma (max - min) and lightness ((max + min) / 2), and back.

struct hcl {
  double hue, chroma, lightness;
};

double gamut_chroma(double lightness) { return std::max(0.0, 2 * std::min(lightness, 1 - lightness)); }

hcl to_hcl(const rgb& c) {
  const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  const double p = mx - mn;
  double h = 0;
  if (p > 0) {
    if (mx == c.r)
      h = 60 * (c.g - c.b) / p;
    else if (mx == c.g)
      h = 60 * (c.b - c.r) / p + 120;
    else
      h = 60 * (c.r - c.g) / p + 240;
    if (h < 0) h += 360;
  }
  return {h, p, (mx + mn) / 2};
}

rgb from_hcl(hcl x) {
  const double p = std::clamp(x.chroma, 0.0, gamut_chroma(x.lightness));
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

double hue_turn(double from, double to) {
  double t = to - from;
  if (t > 180) t -= 360;
  if (t < -180) t += 360;
  return t;
}

// Moves a value in 0..1 by the same share of its room (down to 0 or up to 1) as `from`
// moved to `to`.
double proportional(double v, double from, double to) {
  if (to <= from) return from <= 0 ? v : v * to / from;
  return from >= 1 ? v : 1 - (1 - v) * (1 - to) / (1 - from);
}

// ---- Small dense solver for the fits (Newton's method with a numeric Jacobian).

std::vector<double> solve_linear(std::vector<std::vector<double>> a, std::vector<double> b) {
  const size_t n = b.size();
  for (size_t p = 0; p < n; ++p) {
    size_t best = p;
    for (size_t q = p + 1; q < n; ++q)
      if (std::fabs(a[q][p]) > std::fabs(a[best][p])) best = q;
    std::swap(a[p], a[best]);
    std::swap(b[p], b[best]);
    for (size_t q = p + 1; q < n; ++q) {
      const double f = a[q][p] / a[p][p];
      for (size_t k = p; k < n; ++k) a[q][k] -= f * a[p][k];
      b[q] -= f * b[p];
    }
  }
  std::vector<double> x(n);
  for (size_t p = n; p-- > 0;) {
    double s = b[p];
    for (size_t k = p + 1; k < n; ++k) s -= a[p][k] * x[k];
    x[p] = s / a[p][p];
  }
  return x;
}

using residuals = std::function<std::vector<double>(const std::vector<double>&)>;

std::vector<double> newton(const residuals& f, std::vector<double> x) {
  for (int iteration = 0; iteration < 50; ++iteration) {
    const std::vector<double> r = f(x);
    double size = 0;
    for (double v : r) size = std::max(size, std::fabs(v));
    if (size < 1e-12) break;
    std::vector<std::vector<double>> jac(r.size(), std::vector<double>(x.size()));
    for (size_t k = 0; k < x.size(); ++k) {
      std::vector<double> moved = x;
      const double h = 1e-7;
      moved[k] += h;
      const std::vector<double> rk = f(moved);
      for (size_t i = 0; i < r.size(); ++i) jac[i][k] = (rk[i] - r[i]) / h;
    }
    std::vector<double> minus(r.size());
    for (size_t i = 0; i < r.size(); ++i) minus[i] = -r[i];
    const std::vector<double> step = solve_linear(jac, minus);
    for (size_t k = 0; k < x.size(); ++k) x[k] += step[k];
  }
  return x;
}

// A first-order wave around the hue circle, a + b cos h + c sin h, through three hues.
struct hue_wave {
  double a = 0, b = 0, c = 0;
  double operator()(double hue) const {
    const double h = hue * pi / 180;
    return a + b * std::cos(h) + c * std::sin(h);
  }
  static hue_wave through(const std::array<double, 3>& hues, const std::array<double, 3>& values) {
    std::vector<std::vector<double>> m(3, std::vector<double>(3));
    for (int i = 0; i < 3; ++i) {
      const double h = hues[i] * pi / 180;
      m[i] = {1, std::cos(h), std::sin(h)};
    }
    const std::vector<double> x = solve_linear(m, {values[0], values[1], values[2]});
    return {x[0], x[1], x[2]};
  }
};

using model = std::function<rgb(const rgb&)>;

// ---- Sky and greenery: a turn of the look's own hues.

// A look's hues: full strength on [full_lo, full_hi] degrees, easing to nothing at zero_lo
// and zero_hi. The long, gentle edges keep neighbouring hues in order when the look turns
// them.
struct hue_range {
  double zero_lo, full_lo, full_hi, zero_hi;
  double weight(double h) const {
    const auto after = [](double from, double to) {
      double d = std::fmod(to - from, 360.0);
      return d < 0 ? d + 360 : d;
    };
    // Linear: no ramp of that width is gentler at its steepest, and a turn of the hues
    // keeps them in order only while the weight climbs slowly.
    const auto ramp = [](double e0, double e1, double v) { return clamp01((v - e0) / (e1 - e0)); };
    const double x = after(zero_lo, h);
    if (x <= after(zero_lo, full_lo)) return ramp(0, after(zero_lo, full_lo), x);
    if (x <= after(zero_lo, full_hi)) return 1;
    if (x <= after(zero_lo, zero_hi)) return 1 - ramp(after(zero_lo, full_hi), after(zero_lo, zero_hi), x);
    return 0;
  }
};

// Faint colours, near-blacks and near-whites fade out (there the hue turns quickly from
// node to node); greys themselves are left exactly alone. A look that darkens a lot fades in
// from black more gently (an easing that starts steep and flattens): with the smoothstep, a
// colour one node lighter would come out darker.
double colour_weight(const hcl& x, double full_chroma, bool darkens) {
  const double c = clamp01(x.chroma / full_chroma), t = clamp01(x.lightness / 0.45);
  const double dark = darkens ? t * (2 - t) : smoothstep(0.0, 0.45, x.lightness);
  return 0.5 * (c + c * c * (3 - 2 * c)) * dark * (1 - smoothstep(0.7, 1.0, x.lightness));
}

using cast = std::function<rgb(const rgb&)>;
rgb no_cast(const rgb&) { return {0, 0, 0}; }

// Colours of the range turn, gain or lose chroma, and move their lightness as the
// reference colour does on its way to the target; partly in the range's soft edges. A
// faint cast (a look's whole-picture tint, at most a few codes) is added on top, and the
// fit takes it into account so the reference lands on its target.
model hue_look(hue_range range, node ref, rgb target, cast tint = no_cast) {
  const rgb from_rgb = colour_of(ref);
  const rgb t = tint(from_rgb);
  const hcl from = to_hcl(from_rgb), to = to_hcl({target.r - t.r, target.g - t.g, target.b - t.b});
  const double turn = hue_turn(from.hue, to.hue);
  const double gain = to.chroma / from.chroma;
  return [=](const rgb& c) {
    const hcl x = to_hcl(c);
    if (x.chroma <= 0) return c;
    const rgb d = tint(c);
    rgb out = c;
    const double w = range.weight(x.hue) * colour_weight(x, from.chroma, to.lightness < 0.5 * from.lightness);
    if (w > 0) {
      const double l = x.lightness + w * (proportional(x.lightness, from.lightness, to.lightness) - x.lightness);
      out = from_hcl({x.hue + w * turn, x.chroma * (1 + w * (gain - 1)), l});
    }
    return rgb{clamp01(out.r + d.r), clamp01(out.g + d.g), clamp01(out.b + d.b)};
  };
}

// The sky looks' faint split: warm colours a touch redder, greens a touch cooler, in
// proportion to the red-green difference (0.016 at most).
rgb sky_cast(const rgb& c) {
  const double warm = std::max(0.0, c.r - c.g), green = std::max(0.0, c.g - c.r);
  return {0.016 * warm, 0.0016 * green, 0.0128 * green};
}

// A faint warm cast on every colour: one code more red.
rgb warm_cast(const rgb& c) {
  const double w = smoothstep(0.0, 0.25, to_hcl(c).chroma);
  return {0.004 * w, -0.00025 * w, 0};
}

// ---- Zone saturation: towards, or away from, a luminance grey, weighted by tone.

// The luminance grey: a power-law mean of the channels, (w . c^gamma)^(1/gamma).
struct luminance {
  double wr, wg, wb, gamma;
  double operator()(const rgb& c) const {
    const double y = wr * std::pow(c.r, gamma) + wg * std::pow(c.g, gamma) + wb * std::pow(c.b, gamma);
    return std::pow(std::max(0.0, y), 1 / gamma);
  }
};

// Fitted so that the Mids -100 rows are exactly their greys; it lands close to the
// Rec. 709 weights in linear light.
luminance fit_luminance(const std::array<std::pair<node, double>, 3>& rows) {
  const std::vector<double> x = newton(
      [&](const std::vector<double>& p) {
        const luminance y{p[0], p[1], 1 - p[0] - p[1], p[2]};
        std::vector<double> r;
        for (const auto& [at, grey] : rows) r.push_back(y(colour_of(at)) - grey);
        return r;
      },
      {0.2126, 0.7152, 2.2});
  return {x[0], x[1], 1 - x[0] - x[1], x[2]};
}

using tone_weight = std::function<double(double)>;
double shadows_weight(double y) { return 1 - smoothstep(0.05, 0.85, y); }
double mids_weight(double y) { return 0.35 + 0.65 * smoothstep(0.0, 0.4, y) * (1 - smoothstep(0.8, 1.0, y)); }
double highlights_weight(double y) { return smoothstep(0.15, 0.95, y); }

model desaturation_look(luminance y, tone_weight tone) {
  return [=](const rgb& c) {
    if (c.r == c.g && c.g == c.b) return c;
    const double grey = y(c), w = tone(grey);
    return rgb{c.r + w * (grey - c.r), c.g + w * (grey - c.g), c.b + w * (grey - c.b)};
  };
}

// The saturation boost: chroma times a gain, held inside the gamut, with the lightness
// factor and hue turn that go with it; gain, factor and turn are hue waves through the
// Mids +100 rows.
struct boost {
  hue_wave gain, darken, turn;
};

boost fit_boost(luminance y, tone_weight tone, const std::array<std::pair<node, rgb>, 3>& rows) {
  std::array<double, 3> hues, gains, factors, turns;
  int clipped = -1;
  for (int i = 0; i < 3; ++i) {
    const rgb in = colour_of(rows[i].first);
    const hcl from = to_hcl(in), to = to_hcl(rows[i].second);
    const double w = tone(y(in));
    hues[i] = from.hue;
    gains[i] = 1 + (to.chroma / from.chroma - 1) / w;
    factors[i] = 1 + (to.lightness / from.lightness - 1) / w;
    turns[i] = hue_turn(from.hue, to.hue) / w;
    if (to.chroma >= gamut_chroma(to.lightness) - 1e-9) clipped = i;
  }
  // A row that sits on the gamut's edge only says the gain reaches it: take the mean of
  // the others there.
  if (clipped >= 0) {
    double sum = 0;
    for (int i = 0; i < 3; ++i)
      if (i != clipped) sum += gains[i];
    gains[clipped] = std::max(sum / 2, gains[clipped]);
  }
  return {hue_wave::through(hues, gains), hue_wave::through(hues, factors), hue_wave::through(hues, turns)};
}

// The boost without its darkening: where the tone weight itself climbs with luminance, a
// darkening that grows with it would make lighter inputs come out darker.
boost without_darkening(boost b) {
  b.darken = {1, 0, 0};
  return b;
}

model saturation_look(luminance y, tone_weight tone, boost b) {
  return [=](const rgb& c) {
    const hcl x = to_hcl(c);
    if (x.chroma <= 0) return c;
    const double w = tone(y(c));
    const double fade = smoothstep(0.0, 0.3, x.chroma);  // greys keep their lightness
    const double l = x.lightness * (1 + w * fade * (b.darken(x.hue) - 1));
    return from_hcl({x.hue + w * fade * b.turn(x.hue), x.chroma * (1 + w * (b.gain(x.hue) - 1)), l});
  };
}

// ---- Film contrast: a tone curve on the luminance grey, and the colour around it.

// A film S-curve on x held in 0..1: the contrast sigmoid x^k / (x^k + c (1 - x)^k) (steeper
// mid-tones, deeper toe and softer shoulder for k above 1; c moves the pivot), then a gamma
// that brightens (below 1) or darkens the mid-tones. All three are held positive (as
// exponentials of the fitted values), so the curve always rises.
struct film_curve {
  double log_k, log_c, log_gamma;
  double operator()(double x) const {
    x = clamp01(x);
    const double k = std::exp(log_k), a = std::pow(x, k), b = std::exp(log_c) * std::pow(1 - x, k);
    return std::pow(a / (a + b), std::exp(log_gamma));
  }
};

// A value around the hue circle through a few hues, eased between neighbouring ones with a
// half cosine: it never overshoots the values it goes through (a single wave through three
// rows far apart in value swings beyond them, into hues no row asked for).
struct hue_ease {
  std::vector<std::pair<double, double>> points;  // (hue, value), hues rising, all in 0..360
  double operator()(double hue) const {
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
      const auto& [h0, v0] = points[i];
      const auto& [h1, v1] = points[(i + 1) % n];
      const double span = i + 1 < n ? h1 - h0 : h1 + 360 - h0;
      double x = hue - h0;
      if (x < 0) x += 360;
      if (x <= span) return v0 + (v1 - v0) * (1 - std::cos(pi * x / span)) / 2;
    }
    return points.front().second;
  }
};

// The curve acts on a colour's lightness alone, so greys stay greys (up to a faint mid-tone
// tint that fades out toward black and white). A colour keeps its hue but for a small turn,
// its chroma grows or shrinks, and its lightness moves by a share of its room above or
// below that grows with its chroma: turn, gain and share per unit of chroma are eased around
// the hue circle through the colour rows.
// Chroma is held inside the gamut at the colour's own hue and lightness, never clipped
// channel by channel, which would turn the hue.
struct film {
  film_curve curve;
  rgb tint;
  hue_ease gain, turn, lift;
  static double tint_weight(double lightness) { return 4 * lightness * (1 - lightness); }
  static double lifted(double v, double share) { return share < 0 ? v * (1 + share) : 1 - (1 - v) * (1 - share); }
  rgb operator()(const rgb& c) const {
    const hcl x = to_hcl(c);
    const double w = smoothstep(0.0, 0.3, x.chroma), t = tint_weight(x.lightness);
    const rgb out = from_hcl({x.hue + w * turn(x.hue), x.chroma * gain(x.hue),
                              lifted(curve(x.lightness), clamp01(x.chroma / 0.45) * lift(x.hue))});
    return {clamp01(out.r + t * tint.r), clamp01(out.g + t * tint.g), clamp01(out.b + t * tint.b)};
  }
};

struct row {
  node at;
  rgb value;
};

// The curve goes through the grey rows (its steepness and gamma for two, its gamma alone
// for one); turn, gain and lift go through the colour rows.
film fit_film(const std::vector<std::pair<double, double>>& greys, rgb tint, std::vector<row> rows, double log_k) {
  const double tint_mean = (tint.r + tint.g + tint.b) / 3;
  const auto curve_misses = [&](const film_curve& c) {
    std::vector<double> r;
    for (const auto& [in, out] : greys) r.push_back(c(in) + film::tint_weight(in) * tint_mean - out);
    return r;
  };
  film_curve curve{log_k, 0, 0};
  if (greys.size() == 2) {
    const std::vector<double> x =
        newton([&](const std::vector<double>& p) { return curve_misses({p[0], 0, p[1]}); }, {log_k, 0});
    curve = {x[0], 0, x[1]};
  } else {
    const std::vector<double> x =
        newton([&](const std::vector<double>& p) { return curve_misses({log_k, 0, p[0]}); }, {0});
    curve = {log_k, 0, x[0]};
  }
  std::sort(rows.begin(), rows.end(),
            [](const row& a, const row& b) { return to_hcl(colour_of(a.at)).hue < to_hcl(colour_of(b.at)).hue; });
  film f{curve, tint, {}, {}, {}};
  for (const row& rw : rows) {
    const rgb in = colour_of(rw.at);
    const hcl from = to_hcl(in);
    const double t = film::tint_weight(from.lightness);
    const rgb& v = rw.value;
    const hcl to = to_hcl({v.r - t * tint.r, v.g - t * tint.g, v.b - t * tint.b});
    const double plain = curve(from.lightness);
    const double share = to.lightness < plain ? to.lightness / plain - 1 : 1 - (1 - to.lightness) / (1 - plain);
    f.gain.points.push_back({from.hue, to.chroma / from.chroma});
    f.turn.points.push_back({from.hue, hue_turn(from.hue, to.hue)});
    f.lift.points.push_back({from.hue, share / clamp01(from.chroma / 0.45)});
  }
  // Yellows do as the skin row (the first by hue) does; the change toward the foliage row's
  // begins past them, where green leads: there a rising red turns the hue toward yellow
  // without lowering the red.
  for (hue_ease* e : {&f.gain, &f.turn, &f.lift})
    e->points.insert(e->points.begin() + 1, {60.0, e->points[0].second});
  return f;
}

// Per-channel film curve with a tint for the looks that have no reference rows.
model tinted_curve(double lift, double contrast, rgb tint_mid, rgb tint_top) {
  return [=](const rgb& c) {
    rgb out;
    for (int i = 0; i < 3; ++i) {
      const double x = c.at(i);
      out.at(i) = clamp01(x + lift * std::sin(pi * x) - contrast * std::sin(2 * pi * x) +
                          tint_mid.at(i) * std::sin(pi * x) + tint_top.at(i) * x * x * (1 - x) * 4);
    }
    return out;
  };
}

// ---- The looks.

// A look whose change must stay on its own hues: colours its range leaves alone may change by
// only a small share of what it does to its target hue.
struct settling {
  hue_range range;
  double target_hue;
};

struct look {
  const char* name;
  model apply;
  // The most that an output channel may fall where its own input rises to the next node,
  // held by hold_falls, or by settle where `settle` is given (0: as the model makes it).
  double fall_bound = 0;
  std::optional<settling> settle = std::nullopt;
};

const rgb sky_100_row{0, 0.645, 0.82}, sky_minus100_row{0.062, 0.117, 0.168};
const rgb greenery_yellow_row{0.832, 0.777, 0.359};

std::vector<look> looks() {
  const hue_range sky{165, 216, 220, 270}, greenery{50, 102, 106, 170};
  const luminance y = fit_luminance({{{sky_node, 0.555}, {foliage_node, 0.613}, {skin_node, 0.691}}});
  const boost more = fit_boost(
      y, mids_weight,
      {{{sky_node, {0.016, 0.465, 0.945}}, {foliage_node, {0.199, 0.719, 0}}, {skin_node, {0.957, 0.562, 0.281}}}});
  // Besides the reference rows, more contrast keeps its deep toe: dark grey (2,2,2) at
  // 0.109.
  const film contrast_up = fit_film({{0.125, 0.109}, {0.5, 0.57}}, {0, 0, 0},
                                    {{sky_node, {0.516, 0.637, 0.887}},
                                     {foliage_node, {0.34, 0.758, 0}},
                                     {skin_node, {0.895, 0.684, 0.582}}},
                                    0.2);
  // Less contrast warms the mid-tones by two codes of blue, and nothing of white or black.
  const film contrast_down = fit_film({{0.5, 0.4503}}, {0.0027, 0.0027, -0.0053},
                                      {{sky_node, {0.367, 0.508, 0.75}},
                                       {foliage_node, {0.352, 0.613, 0.25}},
                                       {skin_node, {0.77, 0.555, 0.449}}},
                                      -0.2);
  return {
      {"filmkontrast_100.bin", contrast_up},
      {"filmkontrast_minus100.bin", contrast_down},
      {"film_contrast_highlights_north.bin", tinted_curve(0.02, 0.03, {0.01, 0, -0.015}, {0.05, 0.035, 0.01})},
      {"film_contrast_shadows_south.bin", tinted_curve(0.03, -0.035, {-0.01, 0, 0.02}, {-0.03, -0.02, 0})},
      {"sky_100.bin", hue_look(sky, sky_node, sky_100_row, sky_cast)},
      {"sky_minus100.bin", hue_look(sky, sky_node, sky_minus100_row, sky_cast), 0.028, settling{sky, 215}},
      {"sky_bright_purple.bin", hue_look(sky, sky_node, {0.5, 0.46, 0.92})},
      {"sky_dark_turquoise.bin", hue_look(sky, sky_node, {0.15, 0.45, 0.62})},
      {"greenery_bright.bin", hue_look(greenery, foliage_node, {0.42, 0.86, 0.3})},
      {"greenery_olive.bin", hue_look(greenery, foliage_node, {0.46, 0.54, 0.2})},
      // Held a little inside 0.01, which the stored float32 values must keep.
      {"greenery_yellow.bin", hue_look(greenery, foliage_node, greenery_yellow_row, warm_cast), 0.0095},
      {"greenery_irish.bin", hue_look(greenery, foliage_node, {0.22, 0.6, 0.24})},
      {"saturation100_schatten.bin", saturation_look(y, shadows_weight, without_darkening(more))},
      {"saturation_minus100_schatten.bin", desaturation_look(y, shadows_weight)},
      {"saturation100_mitten.bin", saturation_look(y, mids_weight, more)},
      {"saturation_minus100_mitten.bin", desaturation_look(y, mids_weight)},
      {"saturation100_lichter.bin", saturation_look(y, highlights_weight, without_darkening(more))},
      {"saturation_minus100_lichter.bin", desaturation_look(y, highlights_weight)},
  };
}

bool reference_node(int i) {
  for (const node& n : {node{8, 8, 8}, sky_node, foliage_node, skin_node})
    if (i == n.r * 289 + n.g * 17 + n.b) return true;
  return false;
}

// The eight lattice nodes around a colour and their trilinear weights.
struct corners {
  size_t at[8];
  double weight[8];
};
corners corners_of(const rgb& c) {
  int i0[3];
  double f[3];
  for (int k = 0; k < 3; ++k) {
    const double v = clamp01(c.at(k)) * 16;
    i0[k] = std::min(15, static_cast<int>(v));
    f[k] = v - i0[k];
  }
  corners out{};
  for (int corner = 0; corner < 8; ++corner) {
    double w = 1;
    int idx[3];
    for (int k = 0; k < 3; ++k) {
      const bool high = (corner >> k) & 1;
      idx[k] = high ? i0[k] + 1 : i0[k];
      w *= high ? f[k] : 1 - f[k];
    }
    out.at[corner] = size_t(idx[0] * 289 + idx[1] * 17 + idx[2]);
    out.weight[corner] = w;
  }
  return out;
}

// The least weighted change to v (a chain of nodes) after which v[k] + bound k never falls:
// an isotonic regression by pooling adjacent violators.
std::vector<double> hold_chain(const std::vector<double>& v, const std::vector<double>& weight, double bound) {
  struct block {
    double sum, weight;
    int count;
  };
  const auto level = [](const block& b) { return b.sum / b.weight; };
  std::vector<block> blocks;
  for (size_t k = 0; k < v.size(); ++k) {
    blocks.push_back({weight[k] * (v[k] + bound * double(k)), weight[k], 1});
    while (blocks.size() > 1 && level(blocks[blocks.size() - 2]) > level(blocks.back())) {
      const block last = blocks.back();
      blocks.pop_back();
      blocks.back() = {blocks.back().sum + last.sum, blocks.back().weight + last.weight,
                       blocks.back().count + last.count};
    }
  }
  std::vector<double> out;
  for (const block& b : blocks)
    for (int n = 0; n < b.count; ++n) out.push_back(level(b) - bound * double(out.size()));
  return out;
}

// HLS lightness.
double lightness(const rgb& c) { return (std::max({c.r, c.g, c.b}) + std::min({c.r, c.g, c.b})) / 2; }

// Each channel along its own axis held to fall by at most `bound` from node to node, with the
// least change weighted by weight(node, channel).
template <typename Weight>
void hold_channels(std::vector<rgb>& t, double bound, const Weight& weight) {
  const size_t stride[3] = {289, 17, 1};
  for (int ch = 0; ch < 3; ++ch)
    for (size_t start = 0; start < size_t(cells); ++start) {
      if ((start / stride[ch]) % N != 0) continue;
      std::vector<double> v, w;
      for (size_t k = 0; k < size_t(N); ++k) {
        const size_t i = start + k * stride[ch];
        v.push_back(t[i].at(ch));
        w.push_back(weight(i, ch));
      }
      const std::vector<double> held = hold_chain(v, w, bound);
      for (size_t k = 0; k < size_t(N); ++k) t[start + k * stride[ch]].at(ch) = held[k];
    }
}

// Holds the table's falls with the least weighted change: each channel along its own axis
// falls by at most `bound` from node to node, and the lightness ((max + min) / 2) along the
// grey direction by at most a third of it. Nodes the look changes most weigh most, and so do
// the ones it leaves alone, so the change goes to the soft edges of its hues; the reference
// nodes do not move. The two
// holds take turns; the channel hold comes last, so it always holds.
void hold_falls(std::vector<rgb>& t, double bound) {
  const std::vector<rgb> model = t;
  // How much the look moves a node's channel (3: its largest move).
  const auto change = [&](int i, int ch) {
    const rgb identity{(i / 289) / 16.0, (i / 17 % 17) / 16.0, (i % 17) / 16.0};
    double most = 0;
    for (int k = 0; k < 3; ++k)
      if (ch == 3 || ch == k) most = std::max(most, std::fabs(model[size_t(i)].at(k) - identity.at(k)));
    return most;
  };
  const auto weight = [&](int i, int ch) {
    const double c = change(i, ch);
    return reference_node(i) ? 1e9 : c < 0.01 ? 1 : c + 0.01;
  };
  for (int round = 0; round < 8; ++round) {
    if (round > 0)
      for (int start = 0; start < cells; ++start) {
        const int r = start / 289, g = start / 17 % 17, b = start % 17;
        if (r != 0 && g != 0 && b != 0) continue;  // chains start on a face of the cube
        std::vector<int> chain;
        for (int k = 0; r + k < N && g + k < N && b + k < N; ++k) chain.push_back(start + k * 307);
        std::vector<double> v, w;
        for (int i : chain) {
          v.push_back(lightness(t[size_t(i)]));
          w.push_back(weight(i, 3));
        }
        const std::vector<double> held = hold_chain(v, w, bound / 3);
        for (size_t k = 0; k < chain.size(); ++k) {
          rgb& c = t[size_t(chain[k])];
          const double shift = held[k] - v[k];
          c = {clamp01(c.r + shift), clamp01(c.g + shift), clamp01(c.b + shift)};
        }
      }
    hold_channels(t, bound, [&](size_t i, int ch) { return weight(int(i), ch); });
  }
}

// Settles a table whose rows force steep falls next to hues it must leave alone (the navy row
// of sky_minus100 lies six nodes from teals it does not touch, where the hold above would put
// its change). Four bounds take turns, each kept with the smallest move, until they hold
// together: a colour the look's range leaves alone changes by at most 2.2 % of what the look
// does to its target hue at the same lightness and saturation; the change varies gently from
// node to node; one node up the grey direction the lightness falls by at most a fifth of
// `bound`; and, last, no channel falls by more than `bound` where its own input
// rises. The reference nodes and the greys do not move.
void settle(std::vector<rgb>& t, double bound, const settling& look) {
  constexpr double off_share = 0.022, bend = 0.23;
  const double light_fall = bound / 5;
  const auto fixed = [](size_t i) { return reference_node(int(i)) || (i / 289 == i / 17 % 17 && i / 289 == i % 17); };
  const auto at = [&](const corners& k) {
    rgb out{0, 0, 0};
    for (int n = 0; n < 8; ++n) {
      const rgb& c = t[k.at[n]];
      out = {out.r + k.weight[n] * c.r, out.g + k.weight[n] * c.g, out.b + k.weight[n] * c.b};
    }
    return out;
  };
  // Off-hue colours (every 2.5 degrees, HSL lightness 0.25-0.75, saturation 0.3-0.9), each
  // with the target-hue colour of the same lightness and saturation.
  struct probe {
    rgb off, own;
  };
  std::vector<probe> probes;
  for (int li = 0; li <= 10; ++li)
    for (int si = 0; si <= 12; ++si)
      for (int hi = 0; hi < 144; ++hi) {
        const double l = 0.25 + 0.05 * li, chroma = (0.3 + 0.05 * si) * gamut_chroma(l), h = 2.5 * hi;
        if (look.range.weight(h) == 0)
          probes.push_back({from_hcl({h, chroma, l}), from_hcl({look.target_hue, chroma, l})});
      }
  // Moves the free nodes among `k` least so that channel ch there changes by `excess` less.
  const auto take = [&](const corners& k, int ch, double excess) {
    double norm = 0;
    for (int n = 0; n < 8; ++n)
      if (!fixed(k.at[n])) norm += k.weight[n] * k.weight[n];
    if (norm > 0)
      for (int n = 0; n < 8; ++n)
        if (!fixed(k.at[n])) t[k.at[n]].at(ch) -= excess * k.weight[n] / norm;
  };
  const auto beyond = [](double v, double limit) { return v > limit ? v - limit : v < -limit ? v + limit : 0; };
  const size_t stride[3] = {289, 17, 1};
  for (int round = 0; round < 200; ++round) {
    for (const probe& p : probes) {
      const corners k = corners_of(p.off);
      const rgb own = at(corners_of(p.own)), off = at(k);
      const double limit =
          off_share * std::max({std::fabs(own.r - p.own.r), std::fabs(own.g - p.own.g), std::fabs(own.b - p.own.b)});
      for (int ch = 0; ch < 3; ++ch) {
        const double excess = beyond(off.at(ch) - p.off.at(ch), limit);
        if (excess != 0) take(k, ch, excess);
      }
    }
    for (int axis = 0; axis < 3; ++axis)
      for (size_t start = 0; start < size_t(cells); ++start) {
        if ((start / stride[axis]) % N != 0) continue;
        for (int k = 1; k < N - 1; ++k) {
          const size_t i[3] = {start + (k - 1) * stride[axis], start + k * stride[axis],
                               start + (k + 1) * stride[axis]};
          const double pull[3] = {fixed(i[0]) ? 0.0 : 1.0, fixed(i[1]) ? 0.0 : -2.0, fixed(i[2]) ? 0.0 : 1.0};
          const double norm = pull[0] * pull[0] + pull[1] * pull[1] + pull[2] * pull[2];
          if (norm == 0) continue;
          for (int ch = 0; ch < 3; ++ch) {
            const double excess = beyond(t[i[0]].at(ch) - 2 * t[i[1]].at(ch) + t[i[2]].at(ch), bend);
            for (int n = 0; n < 3; ++n) t[i[n]].at(ch) -= excess * pull[n] / norm;
          }
        }
      }
    for (size_t i = 0; i < size_t(cells); ++i) {
      if (i / 289 == 16 || i / 17 % 17 == 16 || i % 17 == 16) continue;
      const size_t up = i + 307;
      const double excess = lightness(t[i]) - lightness(t[up]) - light_fall;
      if (excess <= 0 || (fixed(i) && fixed(up))) continue;
      const double down = fixed(i) ? 0 : fixed(up) ? excess : excess / 2, lift = excess - down;
      t[i] = {t[i].r - down, t[i].g - down, t[i].b - down};
      t[up] = {t[up].r + lift, t[up].g + lift, t[up].b + lift};
    }
    hold_channels(t, bound, [&](size_t i, int) { return fixed(i) ? 1e9 : 1.0; });
    for (rgb& c : t) c = {clamp01(c.r), clamp01(c.g), clamp01(c.b)};
  }
}

std::vector<rgb> build(const look& l) {
  std::vector<rgb> out(cells);
  for (int r = 0; r < N; ++r)
    for (int g = 0; g < N; ++g)
      for (int b = 0; b < N; ++b) {
        const rgb in{r / 16.0, g / 16.0, b / 16.0};
        const rgb c = l.apply(in);
        out[size_t(r * 289 + g * 17 + b)] = {clamp01(c.r), clamp01(c.g), clamp01(c.b)};
      }
  if (l.fall_bound > 0) {
    if (l.settle)
      settle(out, l.fall_bound, *l.settle);
    else
      hold_falls(out, l.fall_bound);
    for (rgb& c : out) c = {clamp01(c.r), clamp01(c.g), clamp01(c.b)};  // keeps the holds: clamping keeps order
  }
  return out;
}

bool write_table(const std::string& path, const std::vector<rgb>& cells_out) {
  std::vector<uint8_t> bytes(2 + cells * 12);
  const uint16_t edge = 17;
  bytes[0] = uint8_t(edge & 0xff);
  bytes[1] = uint8_t(edge >> 8);
  for (int k = 0; k < cells; ++k)
    for (int ch = 0; ch < 3; ++ch) {
      const float v = static_cast<float>(cells_out[size_t(k)].at(ch));
      uint32_t u;
      static_assert(sizeof u == sizeof v);
      __builtin_memcpy(&u, &v, 4);
      for (int byte = 0; byte < 4; ++byte) bytes[size_t(2 + 12 * k + 4 * ch + byte)] = uint8_t(u >> (8 * byte));
    }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// ---- Contact sheet: every look on a hue x lightness chart, before and after.

// The table as the engine applies it: trilinear between the float cells.
rgb lookup(const std::vector<rgb>& t, const rgb& c) {
  const corners k = corners_of(c);
  rgb out{0, 0, 0};
  for (int corner = 0; corner < 8; ++corner) {
    const double w = k.weight[corner];
    const rgb& cell = t[k.at[corner]];
    out.r += w * static_cast<float>(cell.r);
    out.g += w * static_cast<float>(cell.g);
    out.b += w * static_cast<float>(cell.b);
  }
  return out;
}

bool write_contact_sheet(const std::string& path, const std::vector<look>& all) {
  // Each look: a chart of hue 0..360 across (a degree a pixel), lightness 1..0 down, in two
  // bands of HSL saturation (0.85 above, 0.4 below); under it a grey ramp from black to
  // white and a hue circle (hue around, HSL saturation outward, lightness 0.5), where a cast
  // on neutrals or a turn of hues shows at a glance. Before on the left, after on the right.
  constexpr int chart_w = 360, band_h = 64, chart_h = 2 * band_h, ramp_h = 16, circle_d = 100;
  constexpr int pane_h = chart_h + 4 + ramp_h + 4 + circle_d, label_h = 20, gap = 14;
  constexpr int columns = 2, pair_w = 2 * chart_w + 6, cell_w = pair_w + gap, cell_h = label_h + pane_h + gap;
  const int rows = (static_cast<int>(all.size()) + columns - 1) / columns;
  const int width = columns * cell_w + gap, height = rows * cell_h + gap;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.16, 0.16, 0.16);
  cairo_paint(cr);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const auto put = [&](int x, int yy, const rgb& c) {
    const auto byte = [](double v) { return static_cast<uint32_t>(std::lround(clamp01(v) * 255)); };
    auto* px = reinterpret_cast<uint32_t*>(data + yy * stride) + x;
    *px = (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
  };
  for (size_t n = 0; n < all.size(); ++n) {
    const std::vector<rgb> table = build(all[n]);
    const int x0 = gap + static_cast<int>(n % columns) * cell_w;
    const int y0 = gap + static_cast<int>(n / columns) * cell_h + label_h;
    // Every pixel of a pane once before and once after.
    const auto both = [&](int xx, int yy, const rgb& before) {
      put(x0 + xx, y0 + yy, before);
      put(x0 + chart_w + 6 + xx, y0 + yy, lookup(table, before));
    };
    for (int yy = 0; yy < chart_h; ++yy)
      for (int xx = 0; xx < chart_w; ++xx) {
        const double s = yy < band_h ? 0.85 : 0.4;
        const double l = 1 - ((yy % band_h) + 0.5) / band_h;
        both(xx, yy, from_hcl({xx + 0.5, s * gamut_chroma(l), l}));
      }
    const int ramp_y = chart_h + 4, circle_y = ramp_y + ramp_h + 4;
    for (int yy = 0; yy < ramp_h; ++yy)
      for (int xx = 0; xx < chart_w; ++xx) {
        const double v = (xx + 0.5) / chart_w;
        both(xx, ramp_y + yy, {v, v, v});
      }
    const double radius = circle_d / 2.0, centre_x = chart_w / 2.0;
    for (int yy = 0; yy < circle_d; ++yy)
      for (int xx = 0; xx < chart_w; ++xx) {
        const double dx = xx + 0.5 - centre_x, dy = radius - (yy + 0.5), rho = std::hypot(dx, dy) / radius;
        if (rho > 1) continue;
        const double hue = std::atan2(dy, dx) * 180 / pi;
        both(xx, circle_y + yy, from_hcl({hue, rho * gamut_chroma(0.5), 0.5}));
      }
  }
  cairo_surface_mark_dirty(surface);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 13);
  cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
  for (size_t n = 0; n < all.size(); ++n) {
    const int x0 = gap + static_cast<int>(n % columns) * cell_w;
    const int y0 = gap + static_cast<int>(n / columns) * cell_h;
    cairo_move_to(cr, x0, y0 + 14);
    cairo_show_text(cr, (std::string(all[n].name) + "   (before | after)").c_str());
  }
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

// fontconfig keeps the fonts it matched for the sheet's labels until the process ends,
// where the leak checker of sanitizer builds cannot see it; tell the checker so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_look_tables <folder> [<contact sheet.png>]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<look> all = looks();
  for (const look& l : all) {
    if (!write_table(folder + "/" + l.name, build(l))) {
      std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), l.name);
      return 1;
    }
  }
  if (argc == 3 && !write_contact_sheet(argv[2], all)) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
