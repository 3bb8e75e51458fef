/*
 * Converts between RGB on 0..255 and hue, chroma and lightness, and applies the global chroma and
 * luminance change to the lattice. The way in uses doubles, while the way back runs on integers in
 * thousandths of a degree or percent. The public conversions carry hue in radians. The lattice
 * step uses the AVX2 version when that level is in use and otherwise goes cell by cell.
 */
#include "effect/hlc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effect/cpu_level.h"
#include "hlc_cell_steps.h"

namespace lx1 {
namespace hlc_detail {

// Casting NaN or a value beyond int64_t is undefined, so NaN becomes 0 and the extremes are held
// just inside the range.
int64_t trunc_i64(double v) {
  if (!(v == v)) return 0;
  if (v >= 9.2e18) return INT64_C(9200000000000000000);
  if (v <= -9.2e18) return -INT64_C(9200000000000000000);
  return static_cast<int64_t>(v);
}

hexcone to_hexcone(double red, double green, double blue) {
  const double mx = std::max(red, std::max(green, blue));
  const double mn = std::min(red, std::min(green, blue));
  const double p = mx - mn;
  const double q = mx + mn;
  // Which channel counts as the largest, with the ties as stored states expect them.
  int largest;  // 0 red, 1 green, 2 blue
  if (red < blue)
    largest = green > blue ? 1 : 2;
  else
    largest = green > red ? 1 : 0;
  double h = 0.0;
  if (p == 0.0) {
    h = 0.0;
  } else if (largest == 1) {
    h = 60000.0 * (blue - red) / p + 120000.0;
  } else if (largest == 2) {
    h = 60000.0 * (red - green) / p + 240000.0;
  } else {
    h = 60000.0 * (green - blue) / p;
    // Equal green and blue also land here: pure red gets 0 + 360000, which the check below folds
    // back to 0.
    if (blue >= green) h += 360000.0;
  }
  if (h >= 360000.0) h -= 360000.0;
  // The factors are 100/255 and 50/255, so pure red gives chroma 100 and lightness 50.
  return {h, p * 0.39215686274509803, q * 0.19607843137254902};
}

void fixed_to_rgb(int64_t L, int64_t C, int64_t H, double& red, double& green, double& blue) {
  L = std::clamp<int64_t>(L, 0, 100000);
  C = std::clamp<int64_t>(C, 0, 100000);
  // Gamut limit: the chroma that fits at this lightness.
  const int64_t d = 2 * (L > 50000 ? L - 50000 : 50000 - L);
  // Keeps mx and mn within 0..100000: at L 80000, d is 60000, so a C of 60000 drops to 40000 and
  // mx is exactly 100000.
  const int64_t c = C + d <= 100000 ? C : 100000 - d;
  const int64_t half = c / 2;
  if (H < 0) H = (H % 360000) + 360000;
  H = H % 360000;
  const int64_t mx = L + half;
  const int64_t mn = L - half;
  const int64_t sector = H / 60000;
  const int64_t A = H % 60000;
  // The middle channel rises in even sectors and falls in odd ones, so it meets its neighbour at
  // each boundary and the inclusive comparisons below agree from both sides.
  const int64_t mix = (sector % 2 == 0) ? (60000 - A) * mn + A * mx : (60000 - A) * mx + A * mn;
  // Full scale is 256000: 50000 becomes 128, and 100000 becomes 256, which the final min holds to
  // 255.
  const int64_t MAX = mx * 256000 / 100000;
  const int64_t MIN = mn * 256000 / 100000;
  const int64_t MID = (mix / 60000) * 256000 / 100000;
  int64_t r, g, b;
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

}  // namespace hlc_detail

using namespace hlc_detail;

void hlc_to_rgb(double hue, double chroma, double lightness, double& red, double& green, double& blue) {
  const int64_t L = trunc_i64(lightness * 1000.0);
  const int64_t C = trunc_i64(chroma * 1000.0);
  const int64_t H = trunc_i64(hue * 180000.0 / std::numbers::pi);
  fixed_to_rgb(L, C, H, red, green, blue);
}

void rgb_to_hlc(double red, double green, double blue, double& hue, double& chroma, double& lightness) {
  const hexcone h = to_hexcone(red, green, blue);
  hue = h.hue_millidegrees * 1.7453292519943296e-05;
  chroma = h.chroma;
  lightness = h.lightness;
}

void detail::global_chroma_luminance_cell(float4& cell, double gc, double gl) {
  const double R = static_cast<double>(cell.r) * 255.0;
  const double G = static_cast<double>(cell.g) * 255.0;
  const double B = static_cast<double>(cell.b) * 255.0;
  const hexcone h = to_hexcone(R, G, B);
  // Luminance adds lightness points while chroma scales: gc 0.5 turns 40 into 60, and a grey stays
  // grey.
  const int64_t Lk = trunc_i64((gl + h.lightness) * 1000.0);
  const int64_t Ck = trunc_i64((h.chroma + gc * h.chroma) * 1000.0);
  // The detour through radians repeats the rounding of the public conversions; shortening it could
  // change the truncated hue.
  const int64_t Hk = trunc_i64(h.hue_millidegrees * 1.7453292519943296e-05 * 180000.0 / std::numbers::pi);
  double r, g, b;
  fixed_to_rgb(Lk, Ck, Hk, r, g, b);
  cell = {cell.a, static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f};
}

void apply_global_chroma_luminance(lut_grid& lattice, float global_chroma, float global_luminance) {
#if defined(LX_SIMD)
  if (cpu_level_in_use() == cpu_level::avx2)
    return detail::global_chroma_luminance_avx2(lattice, global_chroma, global_luminance);
#endif
  const double gl = global_luminance;
  const double gc = global_chroma / 100.0f;
  for (size_t n = 0; n < lattice_cells; ++n) detail::global_chroma_luminance_cell(lattice[n], gc, gl);
}

}  // namespace lx1
