// A copy of the rebuild as it was before it was vectorised; see rebuild_reference.h.
#include "rebuild_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "effect/hlc.h"
#include "effect/looks.h"
#include "effect/parameter_names.h"

namespace lx1::reference {
namespace {

// Rebuilds the colour lattice from a component's parameters with plain scalar arithmetic. rebuild
// starts from the identity, warps it by four control points, adds the sky and greenery looks,
// applies the skin step and the global chroma and luminance, then composes the zone saturation
// tables and adds the film contrast looks. Each stage works in place on the result of the one
// before, so their order is part of the result. Colour changes go through a hue, chroma and
// lightness form in integer thousandths, whose truncation also shapes the cells.
inline float lerp(float lo, float hi, float t) { return lo + (hi - lo) * t; }
// A NaN passes through unchanged, because both comparisons with it are false and each call returns
// its first argument.
inline float clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// Position on one lattice axis: the two neighbouring nodes, 0 to 16, and the fraction of the way
// from lo to hi.
struct axis {
  int lo;
  int hi;
  float t;
};
// An input of 0.53125 gives f = 8.5, so nodes 8 and 9 with t = 0.5. An input of 1 gives lo = hi =
// 16 and t = 0, which keeps the upper index inside the lattice.
inline axis split_axis(float c) {
  float f = c * 16.0f;
  // Written as a negated test so that NaN also becomes 0 before the cast to int.
  if (!(f > 0.0f)) f = 0.0f;
  if (f > 16.0f) f = 16.0f;
  const int lo = static_cast<int>(f);
  const int hi = lo + 1 > 16 ? 16 : lo + 1;
  return {lo, hi, f - static_cast<float>(lo)};
}

// Hue runs from 0 up to but not including 360000; chroma and lightness run from 0 to 100 for
// channels between 0 and 255.
struct hexcone {
  double hue_millidegrees;
  double chroma;
  double lightness;
};

// Trilinear interpolation between the eight nodes around the colour; alpha is copied from the
// input, not read from the grid.
void lookup(const lut_grid& grid, const float4& colour, float4& result) {
  const axis r = split_axis(colour.r);
  const axis g = split_axis(colour.g);
  const axis b = split_axis(colour.b);
  const float4* c = grid.data();
  // Corners named by (red, green, blue) = low 0 / high 1.
  const float4& c000 = c[node_index(r.lo, g.lo, b.lo)];
  const float4& c100 = c[node_index(r.hi, g.lo, b.lo)];
  const float4& c010 = c[node_index(r.lo, g.hi, b.lo)];
  const float4& c110 = c[node_index(r.hi, g.hi, b.lo)];
  const float4& c001 = c[node_index(r.lo, g.lo, b.hi)];
  const float4& c101 = c[node_index(r.hi, g.lo, b.hi)];
  const float4& c011 = c[node_index(r.lo, g.hi, b.hi)];
  const float4& c111 = c[node_index(r.hi, g.hi, b.hi)];
  // Collected in a local and stored at the end, so result may be the same object as colour.
  float4 out;
  out.a = colour.a;
  // Red first, then green, then blue, lane by lane.
  const auto lane = [&](float float4::*m) {
    // Four blends along red, two along green and one along blue. Another order would be equal on
    // paper but could round differently.
    const float x00 = lerp(c000.*m, c100.*m, r.t);
    const float x10 = lerp(c010.*m, c110.*m, r.t);
    const float x01 = lerp(c001.*m, c101.*m, r.t);
    const float x11 = lerp(c011.*m, c111.*m, r.t);
    const float y0 = lerp(x00, x10, g.t);
    const float y1 = lerp(x01, x11, g.t);
    return lerp(y0, y1, b.t);
  };
  out.r = lane(&float4::r);
  out.g = lane(&float4::g);
  out.b = lane(&float4::b);
  result = out;
}

// Adds what other changes relative to the identity, times weight. A cell at 0.5 with other at 0.6,
// identity at 0.5 and weight 0.5 becomes 0.55. Without the clamp, sums may leave 0 to 1, which
// lets several looks be added before a single limit is applied.
void add_lut_delta(lut_grid& target, const lut_grid& other, float weight, bool clamp) {
  // Flat lanes against a stored identity (k*0.0625 gives the same bits as set_identity),
  // so the compiler can run four lanes at once; the arithmetic per lane is unchanged.
  static const lut_grid identity;
  // Walks the cells as one run of floats, which relies on float4 being four packed floats with
  // alpha first. Alpha therefore goes through the same arithmetic as the colours.
  float* cell = &target[0].a;
  const float* o = &other[0].a;
  const float* id = &identity[0].a;
  constexpr size_t lanes = lattice_cells * 4;
  if (clamp) {
    for (size_t i = 0; i < lanes; ++i) cell[i] = clamp01(cell[i] + (o[i] - id[i]) * weight);
  } else {
    for (size_t i = 0; i < lanes; ++i) cell[i] = cell[i] + (o[i] - id[i]) * weight;
  }
}

// x = 0 gives a and x = 1 gives b.
mask blend(const mask& a, const mask& b, float x) {
  mask out;
  for (size_t i = 0; i < lattice_cells; ++i) out[i] = x * b[i] + (1.0f - x) * a[i];
  return out;
}

// Rounds toward zero, so -2.7 becomes -2. NaN becomes 0 and huge values are held at 9.2e18, since
// casting a double that does not fit the integer is undefined.
int64_t trunc_i64(double v) {
  if (!(v == v)) return 0;
  if (v >= 9.2e18) return INT64_C(9200000000000000000);
  if (v <= -9.2e18) return -INT64_C(9200000000000000000);
  return static_cast<int64_t>(v);
}

// Takes channels on a 0 to 255 scale. The hue comes from the largest channel and the difference of
// the other two, the chroma from the spread, the lightness from the midpoint of largest and
// smallest.
hexcone to_hexcone(double red, double green, double blue) {
  const double mx = std::max(red, std::max(green, blue));
  const double mn = std::min(red, std::min(green, blue));
  const double p = mx - mn;
  const double q = mx + mn;
  // Which channel counts as the largest, with the ties as stored states expect them.
  int largest;  // 0 red, 1 green, 2 blue
  // Green must be strictly larger to win; a tie of red and blue at the top goes to red, a tie of
  // green and blue to blue.
  if (red < blue)
    largest = green > blue ? 1 : 2;
  else
    largest = green > red ? 1 : 0;
  double h = 0.0;
  // Greys have no spread, so the hue is set to 0 instead of dividing by zero.
  if (p == 0.0) {
    h = 0.0;
  } else if (largest == 1) {
    h = 60000.0 * (blue - red) / p + 120000.0;
  } else if (largest == 2) {
    h = 60000.0 * (red - green) / p + 240000.0;
  } else {
    h = 60000.0 * (green - blue) / p;
    // Also adds the full turn when blue equals green, so pure red first gets 360000; the wrap
    // below brings it back to 0.
    if (blue >= green) h += 360000.0;
  }
  if (h >= 360000.0) h -= 360000.0;
  return hexcone{h, p * 0.39215686274509803, q * 0.19607843137254902};
}

// Takes lightness and chroma in thousandths of a percent and hue in thousandths of a degree, and
// returns channels from 0 to 255. The integer divisions truncate, so regrouping them can change
// results.
void fixed_to_rgb(int64_t L, int64_t C, int64_t H, double& red, double& green, double& blue) {
  L = std::clamp<int64_t>(L, 0, 100000);
  C = std::clamp<int64_t>(C, 0, 100000);
  // Gamut limit: the chroma that fits at this lightness.
  const int64_t d = 2 * (L > 50000 ? L - 50000 : 50000 - L);
  // At L = 75000, d is 50000, so a chroma of 80000 is cut to 50000. Then mx is 100000 and mn is
  // 50000: the limit keeps both ends within 0 to 100000.
  const int64_t c = C + d <= 100000 ? C : 100000 - d;
  const int64_t half = c / 2;
  // The remainder of a negative number is not positive in C++, so a turn is added: -30000 becomes
  // 330000. An exact -360000 becomes 360000 here and 0 on the next line.
  if (H < 0) H = (H % 360000) + 360000;
  H = H % 360000;
  const int64_t mx = L + half;
  const int64_t mn = L - half;
  const int64_t sector = H / 60000;
  const int64_t A = H % 60000;
  // The middle channel rises from mn to mx in even sectors and falls back in odd ones. At H =
  // 90000, in sector 1 with A = 30000, it lies halfway.
  const int64_t mix = (sector % 2 == 0) ? (60000 - A) * mn + A * mx : (60000 - A) * mx + A * mn;
  // Full scale is 256000 here, so 50 percent gives 128.0 and 100 percent gives 256.0, which the
  // limit at the end cuts to 255.
  const int64_t MAX = mx * 256000 / 100000;
  const int64_t MIN = mn * 256000 / 100000;
  const int64_t MID = (mix / 60000) * 256000 / 100000;
  int64_t r, g, b;
  // A hue exactly on a boundary fits either neighbouring branch, because MID then equals MAX or
  // MIN.
  if (H <= 60000) {
    r = MAX, g = MID, b = MIN;
  } else if (H <= 120000) {
    r = MID, g = MAX, b = MIN;
  } else if (H <= 180000) {
    r = MIN, g = MAX, b = MID;
  } else if (H <= 240000) {
    r = MIN, g = MID, b = MAX;
  } else if (H <= 300000) {
    r = MID, g = MIN, b = MAX;
  } else {
    r = MAX, g = MIN, b = MID;
  }
  red = std::min(static_cast<double>(r) * 0.001, 255.0);
  green = std::min(static_cast<double>(g) * 0.001, 255.0);
  blue = std::min(static_cast<double>(b) * 0.001, 255.0);
}

// Hue is in radians, chroma and lightness in percent; all three are truncated to thousandths
// before the integer conversion.
void hlc_to_rgb(double hue, double chroma, double lightness, double& red, double& green, double& blue) {
  const int64_t L = trunc_i64(lightness * 1000.0);
  const int64_t C = trunc_i64(chroma * 1000.0);
  const int64_t H = trunc_i64(hue * 180000.0 / std::numbers::pi);
  fixed_to_rgb(L, C, H, red, green, blue);
}

// Returns hue in radians. Going through hlc_to_rgb again does not restore the exact input, since
// that side scales by 256 and truncates: a grey of 127.5 comes back as about 128.
void rgb_to_hlc(double red, double green, double blue, double& hue, double& chroma, double& lightness) {
  const hexcone h = to_hexcone(red, green, blue);
  hue = h.hue_millidegrees * 1.7453292519943296e-05;
  chroma = h.chroma;
  lightness = h.lightness;
}

}  // namespace

// Sends each target cell through other as a colour, so the result is target followed by other. A
// strength between 0 and 1 moves the cell only that part of the way.
void compose_lut(lut_grid& target, const lut_grid& other, float strength) {
  if (strength == 0.0f) return;
  // New cells come from the old ones only: other may be this very lattice.
  const lut_grid before = target;
  const lut_grid& source = (&other == &target) ? before : other;
  for (size_t n = 0; n < lattice_cells; ++n) {
    const float4 cell = before[n];
    float4 v;
    lookup(source, cell, v);
    // Full strength stores the looked-up value itself, since the blend formula could round
    // differently.
    target[n] = strength == 1.0f ? v : cell + (v - cell) * strength;
  }
}

// Luminance is added in percentage points, while chroma is scaled in proportion: -100 removes it
// and 100 doubles it, up to the limits in fixed_to_rgb. Zero for both is no shortcut; the cells
// still go through the conversion and its rounding, which takes a grey of 0.5 to about 0.502.
void apply_global_chroma_luminance(lut_grid& lattice, float global_chroma, float global_luminance) {
  const double gl = global_luminance;
  const double gc = global_chroma / 100.0f;
  for (size_t n = 0; n < lattice_cells; ++n) {
    float4& cell = lattice[n];
    const double R = static_cast<double>(cell.r) * 255.0;
    const double G = static_cast<double>(cell.g) * 255.0;
    const double B = static_cast<double>(cell.b) * 255.0;
    const hexcone h = to_hexcone(R, G, B);
    const int64_t Lk = trunc_i64((gl + h.lightness) * 1000.0);
    const int64_t Ck = trunc_i64((h.chroma + gc * h.chroma) * 1000.0);
    // The hue goes to radians and back before truncation, the same route as rgb_to_hlc followed by
    // hlc_to_rgb; a direct use could truncate to a different step.
    const int64_t Hk = trunc_i64(h.hue_millidegrees * 1.7453292519943296e-05 * 180000.0 / std::numbers::pi);
    double r, g, b;
    fixed_to_rgb(Lk, Ck, Hk, r, g, b);
    cell = {cell.a, static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f};
  }
}

// Moves each node by the sum of the points' shifts, each weighted by distance through the falloff
// table. Entries 1 to 3 of a point are its source and 5 to 7 its target, on a 0 to 65535 scale.
// The vector is taken by value because entries 8 and 9 are rewritten here.
void warp_grid(lut_grid& lattice, std::vector<control_point> points, const falloff_table& falloff) {
  // A point whose colours are no numbers moves nothing; kept, it would make every cell NaN.
  std::erase_if(points, [](const control_point& p) {
    for (int k = 1; k < 8; ++k)
      if (!std::isfinite(p[size_t(k)])) return true;
    return false;
  });
  for (control_point& p : points) {
    float r = p[8];
    if (!(r >= 1.0f)) r = 1.0f;  // NaN too: the table index must stay a number
    if (r > 256.0f) r = 256.0f;
    // Maps a radius of 1 to 256 onto 2 to 512, then squares it. A radius of 140 gives s = 280 and
    // a reach of 78400.
    const float s = (r - 1.0f) / 255.0f * 510.0f + 2.0f;
    const float reach = s * s;
    p[8] = reach;
    // Scales distance to a table index, so that a distance equal to the reach lands at the last
    // entry, 65535. This also replaces whatever the caller put in entry 9.
    p[9] = 65535.0f / reach;
  }
  size_t n = 0;
  // The step 4095.9375 is 65535 / 16 and its multiples are exact in float, so repeated adding
  // reaches 65535 at node 16 without drift.
  float pr = 0.0f;
  for (int i = 0; i < lattice_edge; ++i, pr += 4095.9375f) {
    float pg = 0.0f;
    for (int j = 0; j < lattice_edge; ++j, pg += 4095.9375f) {
      float pb = 0.0f;
      for (int l = 0; l < lattice_edge; ++l, pb += 4095.9375f, ++n) {
        float o_r = pr, o_g = pg, o_b = pb;
        for (const control_point& p : points) {
          // Distance is measured from the unmoved node, not from the running sum, so one point's
          // shift does not alter another's weight.
          const float dr = pr - p[1];
          const float dg = pg - p[2];
          const float db = pb - p[3];
          const float d = std::sqrt(dr * dr + dg * dg + db * db);
          // With a reach of 78400, a distance of 39200 gives an index near 32767, the middle of
          // the table.
          const float at = p[9] * std::min(d, p[8]);
          // Never past the table's end, whatever rounding does at the reach.
          const size_t index = !(at < 65535.0f) ? 65535 : static_cast<size_t>(at);  // NaN: no weight
          const float w = falloff[index];
          o_r = o_r + (p[5] - p[1]) * w;
          o_g = o_g + (p[6] - p[2]) * w;
          o_b = o_b + (p[7] - p[3]) * w;
        }
        // One over 65535, which brings the clamped sums back to 0 to 1.
        const float k = 1.5259022e-05f;
        lattice[n] = {1.0f, std::clamp(o_r, 0.0f, 65535.0f) * k, std::clamp(o_g, 0.0f, 65535.0f) * k,
                      std::clamp(o_b, 0.0f, 65535.0f) * k};
      }
    }
  }
}

// Adds to the chroma and keeps hue and lightness, apart from the rounding of the conversions. Mode
// 1 uses the inverted mask: an amount of 40 at a mask value of 0.25 asks for a shift of 30.
void masked_chroma_shift(lut_grid& lattice, int amount, const mask& m, int mode) {
  for (size_t n = 0; n < lattice_cells; ++n) {
    float4& cell = lattice[n];
    const float g = static_cast<float>(amount) * (mode == 1 ? 1.0f - m[n] : m[n]);
    const double R = static_cast<double>(cell.r * 255.0f);
    const double G = static_cast<double>(cell.g * 255.0f);
    const double B = static_cast<double>(cell.b * 255.0f);
    double hue, c, l;
    rgb_to_hlc(R, G, B, hue, c, l);
    // Greys and near-greys stay put; faint colours move partly.
    float w;
    // The ramp runs from chroma 1 to 7, so a chroma of 4 gets half the shift. It has no jump at
    // either end.
    if (c <= 1.0)
      w = 0.0f;
    else if (c <= 7.0)
      w = (static_cast<float>(c) - 1.0f) / 6.0f;
    else
      w = 1.0f;
    const double shifted = std::min(std::max(static_cast<double>(w * g) + c, 0.0), 100.0);
    double r2, g2, b2;
    hlc_to_rgb(hue, shifted, l, r2, g2, b2);
    cell = {cell.a, static_cast<float>(r2) / 255.0f, static_cast<float>(g2) / 255.0f, static_cast<float>(b2) / 255.0f};
  }
}

void apply_skin_tones(lut_grid& master, const skin_tables& tables, const skin_shift& args) {
  const mask& full = skin_protect_mask_full();
  lut_grid r;  // the skin changes alone, on the identity
  if (std::fabs(args.shift_b) >= 0.001f) {
    lut_grid q;
    // The cast drops the fraction, so the shift moves in whole steps: 0.51 gives 20.4 and is used
    // as 20.
    reference::masked_chroma_shift(q, static_cast<int>(args.shift_b * 40.0f), full, 1);
    add_lut_delta(r, q, 1.0f, true);
  }
  if (std::fabs(args.shift_c) >= 0.001f) {
    const lut_grid& t = args.shift_c < 0.0f ? tables.magenta : tables.green;
    lut_grid q;
    // Takes the table only as far as the mask lets it: a mask value of 1 leaves the identity, 0
    // takes the table's cell.
    for (size_t n = 0; n < lattice_cells; ++n) q[n] = q[n] + (t[n] - q[n]) * (1.0f - full[n]);
    add_lut_delta(r, q, std::fabs(args.shift_c), true);
  }
  if (std::fabs(args.brightness) >= 0.001f)
    add_lut_delta(r, args.brightness < 0.0f ? tables.darker : tables.brighter, std::fabs(args.brightness), true);
  add_lut_delta(master, r, 1.0f, true);
  if (args.protect >= 0.001f) {
    static const mask ones = [] {
      mask m;
      m.fill(1.0f);
      return m;
    }();
    // Fades from no protection through the half mask to the full one. A protect value of 0.25
    // mixes ones and half equally, 0.75 mixes half and full equally, and both branches meet at the
    // half mask at 0.5.
    const mask m = args.protect <= 0.5f ? blend(ones, skin_protect_mask_half(), 2.0f * args.protect)
                                        : blend(skin_protect_mask_half(), full, 2.0f * (args.protect - 0.5f));
    // A mask value of 1 keeps the graded cell; 0 replaces it with the skin-only cell, which drops
    // the warp and the sky and greenery looks there.
    for (size_t n = 0; n < lattice_cells; ++n) master[n] = master[n] + (r[n] - master[n]) * (1.0f - m[n]);
  }
}

namespace {

float value_of(icomponent_v1& c, const char* name) {
  const auto p = c.find_parameter(std::string(name));
  return p->get_value().value_f();
}
// The declared maximum: the rebuild scales by it, whatever record a host sent.
float maximum_of(icomponent_v1&, const char* name) { return velvane_declared_maximum(name); }

// Packs source, target and radius in the slots warp_grid reads. Slots 0 and 4 are not used by the
// warp, and the last 1.0 is a placeholder that it overwrites.
control_point make_point(double sr, double sg, double sb, double tr, double tg, double tb, float radius) {
  return {65535.0f,     to_16bit(sr), to_16bit(sg), to_16bit(sb), 65535.0f,
          to_16bit(tr), to_16bit(tg), to_16bit(tb), radius,       1.0f};
}

double radians(float degrees) { return static_cast<double>(degrees) * std::numbers::pi / 180.0; }

// Adds each weighted compass look in the order w0, w90, w180, w270.
void add_compass_looks(lut_grid& target, const compass_weights& w, float strength, const lut_grid& t0,
                       const lut_grid& t90, const lut_grid& t180, const lut_grid& t270, bool clamp) {
  // Weight and percent multiply: a weight of 0.5 at strength 50 adds a quarter of the look. The
  // unclamped form takes positive weights only, the clamped form any weight other than zero.
  const float weights[4] = {w.w0, w.w90, w.w180, w.w270};
  const lut_grid* tables[4] = {&t0, &t90, &t180, &t270};
  for (int k = 0; k < 4; ++k)
    if (clamp ? weights[k] != 0.0f : weights[k] > 0.0f)
      add_lut_delta(target, *tables[k], weights[k] * strength * 0.01f, clamp);
}

}  // namespace

void rebuild(lut_grid& master_, icomponent_v1& c, const falloff_table& falloff, const skin_tables& skin) {
  // Done before the bypass checks, so a bypassed or absent grading leaves the identity and not the
  // previous lattice.
  master_.set_identity();
  const auto bypass = c.find_parameter(std::string("Global Bypass"));
  if (!bypass) return;
  if (bypass->get_value().value_b()) return;
  const velvane_luts& looks = *shared_looks();
  const auto v = [&](const char* name) { return value_of(c, name); };

  std::vector<control_point> points;
  points.reserve(4);
  {
    double sr, sg, sb, tr, tg, tb;
    // The master point pulls middle grey toward the chosen hue at the same lightness. The chroma
    // is scaled so that the declared maximum gives 50; at zero, source and target agree and the
    // point moves nothing.
    hlc_to_rgb(0.0, 0.0, 50.0, sr, sg, sb);
    hlc_to_rgb(radians(v("Master Hue")),
               static_cast<double>(v("Master Chroma")) * 50.0 / static_cast<double>(maximum_of(c, "Master Chroma")),
               50.0, tr, tg, tb);
    points.push_back(make_point(sr, sg, sb, tr, tg, tb, 140.0f));
  }
  const char* zones[3] = {"Shadows", "Mids", "Highlights"};
  for (int i = 0; i < 3; ++i) {
    const std::string z = zones[i];
    const auto zv = [&](const char* what) { return value_of(c, (z + " " + what).c_str()); };
    const auto zm = [&](const char* what) { return maximum_of(c, (z + " " + what).c_str()); };
    const zone_values values{zv("Hue"),       zv("Chroma"),    zm("Chroma"),     zv("Range"),     zm("Range"),
                             zv("Lightness"), zm("Lightness"), zv("Smoothness"), zm("Smoothness")};
    double sr, sg, sb, tr, tg, tb;
    hlc_to_rgb(0.0, 0.0, zone_grey_lightness(i, values), sr, sg, sb);
    const zone_pad_target t = lx1::zone_target(i, values);
    hlc_to_rgb(radians(values.hue), t.chroma, t.lightness, tr, tg, tb);
    // Smoothness widens the zone's base radius by up to 20 at its maximum.
    const double radius = static_cast<double>(values.smoothness) * 20.0 / static_cast<double>(values.smoothness_max) +
                          zone_base_radius[size_t(i)];
    points.push_back(make_point(sr, sg, sb, tr, tg, tb, static_cast<float>(radius)));
  }
  reference::warp_grid(master_, std::move(points), falloff);

  {
    // Starts as the identity and collects sky and greenery without limits, so opposite changes can
    // cancel before the clamp applied when the sum joins the master.
    lut_grid t;
    const float sky = v("Sky Strength");
    if (sky != 0.0f)
      add_compass_looks(t, angle_weights(v("Sky Angle")), sky, looks.sky_dark_turquoise, looks.sky_100,
                        looks.sky_bright_purple, looks.sky_minus100, false);
    const float greenery = v("Greenery Strength");
    if (greenery != 0.0f)
      add_compass_looks(t, angle_weights(v("Greenery Angle")), greenery, looks.greenery_yellow, looks.greenery_bright,
                        looks.greenery_irish, looks.greenery_olive, false);
    add_lut_delta(master_, t, 1.0f, true);
  }

  reference::apply_skin_tones(
      master_, skin,
      skin_arguments(v("Skin Angle"), v("Skin Tone Strength"), v("Skin Tone Brightness"), v("Protect Skin Tones")));

  reference::apply_global_chroma_luminance(master_, v("Global Chroma"), v("Global Luminance"));

  const lut_grid* raise[3] = {&looks.saturation100_schatten, &looks.saturation100_mitten, &looks.saturation100_lichter};
  const lut_grid* lower[3] = {&looks.saturation_minus100_schatten, &looks.saturation_minus100_mitten,
                              &looks.saturation_minus100_lichter};
  // Each zone composes onto the result of the one before, so shadows, mids and highlights must
  // stay in this order. Positive and negative amounts use different tables, with the size as
  // strength; zero does nothing.
  for (size_t z = 0; z < 3; ++z) {
    const float s = value_of(c, (std::string(zones[z]) + " Saturation").c_str());
    if (s > 0.0f)
      compose_lut(master_, *raise[z], s * 0.01f);
    else if (s < 0.0f)
      compose_lut(master_, *lower[z], std::fabs(s * 0.01f));
  }

  const float film = v("Film Contrast Strength");
  // Adds straight onto the master with a clamp after each look, unlike sky and greenery, so the
  // order of the looks can matter once a value reaches 0 or 1.
  if (film != 0.0f)
    add_compass_looks(master_, angle_weights(v("Film Contrast Angle")), film, looks.film_contrast_highlights_north,
                      looks.filmkontrast_minus100, looks.film_contrast_shadows_south, looks.filmkontrast_100, true);
}

}  // namespace lx1::reference
