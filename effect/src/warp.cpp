#include "effect/warp.h"

#include <algorithm>
#include <cmath>

#include "effect/cpu_level.h"

#if defined(LX_SIMD)
#include <emmintrin.h>
#endif

namespace lx1 {

void fill_falloff_table(falloff_table& table) {
  for (size_t i = 0; i < table.size(); ++i) table[i] = 1.0f - static_cast<float>(i) / 65535.0f;
}

float to_16bit(double channel) { return static_cast<float>(channel / 255.0) * 65535.0f; }

namespace {

// Each point's radius as the reach (the distance where the falloff ends) and its scale.
void prepare_points(std::vector<control_point>& points) {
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
    const float s = (r - 1.0f) / 255.0f * 510.0f + 2.0f;
    const float reach = s * s;
    p[8] = reach;
    p[9] = 65535.0f / reach;
  }
}

// Node coordinates in 16-bit units, summed step by step as the node loops walk them.
std::array<float, lattice_edge> node_coordinates() {
  std::array<float, lattice_edge> c{};
  float v = 0.0f;
  for (int i = 0; i < lattice_edge; ++i, v += 4095.9375f) c[size_t(i)] = v;
  return c;
}

constexpr float to_unit = 1.5259022e-05f;

void warp_scalar(lut_grid& lattice, const std::vector<control_point>& points, const falloff_table& falloff) {
  const std::array<float, lattice_edge> at = node_coordinates();
  size_t n = 0;
  for (int i = 0; i < lattice_edge; ++i) {
    const float pr = at[size_t(i)];
    for (int j = 0; j < lattice_edge; ++j) {
      const float pg = at[size_t(j)];
      for (int l = 0; l < lattice_edge; ++l, ++n) {
        const float pb = at[size_t(l)];
        float o_r = pr, o_g = pg, o_b = pb;
        for (const control_point& p : points) {
          const float dr = pr - p[1];
          const float dg = pg - p[2];
          const float db = pb - p[3];
          const float d = std::sqrt(dr * dr + dg * dg + db * db);
          const float reach = p[9] * std::min(d, p[8]);
          // Never past the table's end, whatever rounding does at the reach.
          const size_t index = !(reach < 65535.0f) ? 65535 : static_cast<size_t>(reach);  // NaN: no weight
          const float w = falloff[index];
          o_r = o_r + (p[5] - p[1]) * w;
          o_g = o_g + (p[6] - p[2]) * w;
          o_b = o_b + (p[7] - p[3]) * w;
        }
        lattice[n] = {1.0f, std::clamp(o_r, 0.0f, 65535.0f) * to_unit, std::clamp(o_g, 0.0f, 65535.0f) * to_unit,
                      std::clamp(o_b, 0.0f, 65535.0f) * to_unit};
      }
    }
  }
}

#if defined(LX_SIMD)
// std::clamp(v, 0, 65535) on four lanes: v < 0 gives 0, 65535 < v gives 65535, else v.
inline __m128 clamp_16bit(__m128 v) {
  const __m128 lo = _mm_setzero_ps(), hi = _mm_set1_ps(65535.0f);
  const __m128 below = _mm_cmplt_ps(v, lo), above = _mm_cmplt_ps(hi, v);
  v = _mm_or_ps(_mm_and_ps(below, lo), _mm_andnot_ps(below, v));
  return _mm_or_ps(_mm_and_ps(above, hi), _mm_andnot_ps(above, v));
}

// The same per cell as warp_scalar, four blue neighbours at a time (SSE2): the same
// operations per lane in the same order.
void warp_vector(lut_grid& lattice, const std::vector<control_point>& points, const falloff_table& falloff) {
  const std::array<float, lattice_edge> at = node_coordinates();
  // Blue coordinates in groups of four; the lanes past the edge are computed and dropped.
  alignas(16) float blue[20] = {};
  for (int l = 0; l < lattice_edge; ++l) blue[l] = at[size_t(l)];
  for (int i = 0; i < lattice_edge; ++i) {
    const __m128 pr = _mm_set1_ps(at[size_t(i)]);
    for (int j = 0; j < lattice_edge; ++j) {
      const __m128 pg = _mm_set1_ps(at[size_t(j)]);
      float4* row = lattice.data() + node_index(i, j, 0);
      for (int l = 0; l < lattice_edge; l += 4) {
        const __m128 pb = _mm_load_ps(blue + l);
        __m128 o_r = pr, o_g = pg, o_b = pb;
        for (const control_point& p : points) {
          const __m128 dr = _mm_sub_ps(pr, _mm_set1_ps(p[1]));
          const __m128 dg = _mm_sub_ps(pg, _mm_set1_ps(p[2]));
          const __m128 db = _mm_sub_ps(pb, _mm_set1_ps(p[3]));
          const __m128 d =
              _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dr, dr), _mm_mul_ps(dg, dg)), _mm_mul_ps(db, db)));
          // std::min(d, reach) answers reach only when reach < d: minps(reach, d).
          __m128 reach = _mm_mul_ps(_mm_set1_ps(p[9]), _mm_min_ps(_mm_set1_ps(p[8]), d));
          // At or past the table's end, and NaN, read the last entry: minps answers its second
          // operand for NaN. Below 0 (never met) reads the first.
          reach = _mm_max_ps(_mm_min_ps(reach, _mm_set1_ps(65535.0f)), _mm_setzero_ps());
          alignas(16) int32_t index[4];
          _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_cvttps_epi32(reach));
          const __m128 w = _mm_setr_ps(falloff[size_t(index[0])], falloff[size_t(index[1])], falloff[size_t(index[2])],
                                       falloff[size_t(index[3])]);
          o_r = _mm_add_ps(o_r, _mm_mul_ps(_mm_set1_ps(p[5] - p[1]), w));
          o_g = _mm_add_ps(o_g, _mm_mul_ps(_mm_set1_ps(p[6] - p[2]), w));
          o_b = _mm_add_ps(o_b, _mm_mul_ps(_mm_set1_ps(p[7] - p[3]), w));
        }
        const __m128 k = _mm_set1_ps(to_unit);
        alignas(16) float r[4], g[4], b[4];
        _mm_store_ps(r, _mm_mul_ps(clamp_16bit(o_r), k));
        _mm_store_ps(g, _mm_mul_ps(clamp_16bit(o_g), k));
        _mm_store_ps(b, _mm_mul_ps(clamp_16bit(o_b), k));
        for (int m = 0; m < 4 && l + m < lattice_edge; ++m) row[l + m] = {1.0f, r[m], g[m], b[m]};
      }
    }
  }
}
#endif

}  // namespace

void warp_grid(lut_grid& lattice, std::vector<control_point> points, const falloff_table& falloff) {
  prepare_points(points);
#if defined(LX_SIMD)
  if (cpu_level_in_use() >= cpu_level::sse2) return warp_vector(lattice, points, falloff);
#endif
  warp_scalar(lattice, points, falloff);
}

compass_weights angle_weights(float a) {
  if (a < 90.0f) return {(90.0f - a) / 90.0f, a / 90.0f, 0.0f, 0.0f};
  if (a < 180.0f) return {0.0f, (180.0f - a) / 90.0f, (a - 90.0f) / 90.0f, 0.0f};
  if (a < 270.0f) return {0.0f, 0.0f, (270.0f - a) / 90.0f, (a - 180.0f) / 90.0f};
  return {(a - 270.0f) / 90.0f, 0.0f, 0.0f, (360.0f - a) / 90.0f};
}

double zone_grey_lightness(int zone, const zone_values& v) {
  return static_cast<double>(v.range) * 10.0 / static_cast<double>(v.range_max) + zone_base_lightness[zone];
}

zone_pad_target zone_target(int zone, const zone_values& v) {
  const double l0 = zone_grey_lightness(zone, v);
  const double chroma = static_cast<double>(v.chroma) * zone_chroma_scale[zone] / static_cast<double>(v.chroma_max);
  const double lightness = static_cast<double>(v.lightness) * 20.0 / static_cast<double>(v.lightness_max) + l0;
  return {chroma, lightness};
}

}  // namespace lx1
