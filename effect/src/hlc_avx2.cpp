// The global chroma and luminance step and the skin chroma shift, four cells at a time in
// double precision (AVX2, no FMA). Every double operation is the scalar one's, in the same
// order. The 64-bit integer steps of fixed_to_rgb are carried in doubles: every value is an
// integer below 2^36, so sums and products are exact, and a quotient of two such integers
// truncated is the integer quotient (the true quotient is never within 2^-52 of the next
// integer up). A group whose inputs fall outside what that argument covers (a value that is
// not finite, a negative hue) is done by the scalar code instead.
#include <immintrin.h>

#include <numbers>

#include "hlc_cell_steps.h"

namespace lx1::detail {
namespace {

using v4 = __m256d;

inline v4 set(double v) { return _mm256_set1_pd(v); }
inline v4 trunc(v4 v) { return _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
// std::max(a, b) is (a < b) ? b : a, which maxpd(b, a) is exactly; std::min likewise.
inline v4 std_max(v4 a, v4 b) { return _mm256_max_pd(b, a); }
inline v4 std_min(v4 a, v4 b) { return _mm256_min_pd(b, a); }
inline v4 select(v4 when, v4 yes, v4 no) { return _mm256_blendv_pd(no, yes, when); }
inline v4 lt(v4 a, v4 b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
inline v4 le(v4 a, v4 b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
inline v4 gt(v4 a, v4 b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
inline v4 ge(v4 a, v4 b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
inline v4 eq(v4 a, v4 b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }

// trunc(x / d) for integers 0 <= x < 2^36 and d > 0: the integer quotient (see the top).
inline v4 quotient(v4 x, double d) { return trunc(_mm256_div_pd(x, set(d))); }

struct hexcone4 {
  v4 hue, chroma, lightness;
};

// hlc_detail::to_hexcone on four lanes.
inline hexcone4 to_hexcone4(v4 red, v4 green, v4 blue) {
  const v4 mx = std_max(red, std_max(green, blue));
  const v4 mn = std_min(red, std_min(green, blue));
  const v4 p = _mm256_sub_pd(mx, mn);
  const v4 q = _mm256_add_pd(mx, mn);
  // largest: red < blue ? (green > blue ? green : blue) : (green > red ? green : red).
  const v4 rb = lt(red, blue);
  const v4 is_green = select(rb, gt(green, blue), gt(green, red));
  const v4 is_blue = _mm256_andnot_pd(is_green, rb);
  // Each lane's branch picks its numerator and offset; the one division is then the same.
  const v4 numerator = select(is_green, _mm256_sub_pd(blue, red),
                              select(is_blue, _mm256_sub_pd(red, green), _mm256_sub_pd(green, blue)));
  v4 h = _mm256_div_pd(_mm256_mul_pd(set(60000.0), numerator), p);
  const v4 offset_red = select(ge(blue, green), set(360000.0), _mm256_setzero_pd());
  h = select(is_green, _mm256_add_pd(h, set(120000.0)),
             select(is_blue, _mm256_add_pd(h, set(240000.0)), _mm256_add_pd(h, offset_red)));
  h = select(eq(p, _mm256_setzero_pd()), _mm256_setzero_pd(), h);
  h = select(ge(h, set(360000.0)), _mm256_sub_pd(h, set(360000.0)), h);
  return {h, _mm256_mul_pd(p, set(0.39215686274509803)), _mm256_mul_pd(q, set(0.19607843137254902))};
}

// Truncation toward zero held inside [0, 100000], NaN as 0: trunc_i64 and then the clamp
// that fixed_to_rgb starts with.
inline v4 fixed_clamped(v4 v) { return _mm256_min_pd(_mm256_max_pd(trunc(v), _mm256_setzero_pd()), set(100000.0)); }

// hlc_detail::fixed_to_rgb on four lanes; L and C already clamped, H in [0, 2^36).
inline void fixed_to_rgb4(v4 L, v4 C, v4 H, v4& red, v4& green, v4& blue) {
  const v4 half_way = set(50000.0), full = set(100000.0);
  const v4 d = _mm256_mul_pd(set(2.0), select(gt(L, half_way), _mm256_sub_pd(L, half_way), _mm256_sub_pd(half_way, L)));
  const v4 c = select(le(_mm256_add_pd(C, d), full), C, _mm256_sub_pd(full, d));
  const v4 half = trunc(_mm256_mul_pd(c, set(0.5)));
  H = _mm256_sub_pd(H, _mm256_mul_pd(set(360000.0), quotient(H, 360000.0)));
  const v4 mx = _mm256_add_pd(L, half);
  const v4 mn = _mm256_sub_pd(L, half);
  const v4 sector = quotient(H, 60000.0);
  const v4 A = _mm256_sub_pd(H, _mm256_mul_pd(set(60000.0), sector));
  const v4 even = eq(_mm256_mul_pd(sector, set(0.5)), trunc(_mm256_mul_pd(sector, set(0.5))));
  const v4 rest = _mm256_sub_pd(set(60000.0), A);
  const v4 mix = select(even, _mm256_add_pd(_mm256_mul_pd(rest, mn), _mm256_mul_pd(A, mx)),
                        _mm256_add_pd(_mm256_mul_pd(rest, mx), _mm256_mul_pd(A, mn)));
  const auto scale = [](v4 v) { return quotient(_mm256_mul_pd(v, set(256000.0)), 100000.0); };
  const v4 MAX = scale(mx), MIN = scale(mn), MID = scale(quotient(mix, 60000.0));
  const v4 s1 = le(H, set(60000.0)), s2 = le(H, set(120000.0)), s3 = le(H, set(180000.0)), s4 = le(H, set(240000.0)),
           s5 = le(H, set(300000.0));
  const v4 r = select(s1, MAX, select(s2, MID, select(s3, MIN, select(s4, MIN, select(s5, MID, MAX)))));
  const v4 g = select(s1, MID, select(s2, MAX, select(s3, MAX, select(s4, MID, select(s5, MIN, MIN)))));
  const v4 b = select(s1, MIN, select(s2, MIN, select(s3, MID, select(s4, MAX, select(s5, MAX, MID)))));
  const v4 top = set(255.0), milli = set(0.001);
  red = std_min(_mm256_mul_pd(r, milli), top);
  green = std_min(_mm256_mul_pd(g, milli), top);
  blue = std_min(_mm256_mul_pd(b, milli), top);
}

// All lanes finite and the hue argument of fixed_to_rgb inside [0, 2^36).
inline bool covered(v4 values, v4 hue) {
  const v4 finite = _mm256_cmp_pd(_mm256_sub_pd(values, values), _mm256_setzero_pd(), _CMP_EQ_OQ);
  const v4 in_range = _mm256_and_pd(ge(hue, _mm256_setzero_pd()), lt(hue, set(68719476736.0)));
  return _mm256_movemask_pd(_mm256_and_pd(finite, in_range)) == 0xf;
}

// Four bits of a double comparison as a float lane mask.
inline __m128 lane_mask(int bits) {
  return _mm_castsi128_ps(_mm_setr_epi32(-(bits & 1), -((bits >> 1) & 1), -((bits >> 2) & 1), -((bits >> 3) & 1)));
}

// Four cells' red, green, blue as doubles, and back as the cells' new floats / 255.
struct cells4 {
  v4 r, g, b;
};
inline cells4 gather(const float4* c) {
  const __m256 lo = _mm256_loadu_ps(&c[0].a), hi = _mm256_loadu_ps(&c[2].a);
  alignas(32) float f[16];
  _mm256_store_ps(f, lo);
  _mm256_store_ps(f + 8, hi);
  return {_mm256_cvtps_pd(_mm_setr_ps(f[1], f[5], f[9], f[13])), _mm256_cvtps_pd(_mm_setr_ps(f[2], f[6], f[10], f[14])),
          _mm256_cvtps_pd(_mm_setr_ps(f[3], f[7], f[11], f[15]))};
}
inline void scatter(float4* c, v4 red, v4 green, v4 blue) {
  const __m128 k = _mm_set1_ps(255.0f);
  alignas(16) float r[4], g[4], b[4];
  _mm_store_ps(r, _mm_div_ps(_mm256_cvtpd_ps(red), k));
  _mm_store_ps(g, _mm_div_ps(_mm256_cvtpd_ps(green), k));
  _mm_store_ps(b, _mm_div_ps(_mm256_cvtpd_ps(blue), k));
  for (int i = 0; i < 4; ++i) c[i] = {c[i].a, r[i], g[i], b[i]};
}

}  // namespace

void global_chroma_luminance_avx2(lut_grid& lattice, float global_chroma, float global_luminance) {
  const double gl = global_luminance;
  const double gc = global_chroma / 100.0f;
  float4* cell = lattice.data();
  size_t n = 0;
  for (; n + 4 <= lattice_cells; n += 4) {
    const cells4 in = gather(cell + n);
    const v4 k = set(255.0);
    const hexcone4 h = to_hexcone4(_mm256_mul_pd(in.r, k), _mm256_mul_pd(in.g, k), _mm256_mul_pd(in.b, k));
    const v4 L = _mm256_mul_pd(_mm256_add_pd(set(gl), h.lightness), set(1000.0));
    const v4 C = _mm256_mul_pd(_mm256_add_pd(h.chroma, _mm256_mul_pd(set(gc), h.chroma)), set(1000.0));
    const v4 H = trunc(_mm256_div_pd(_mm256_mul_pd(_mm256_mul_pd(h.hue, set(1.7453292519943296e-05)), set(180000.0)),
                                     set(std::numbers::pi)));
    if (!covered(_mm256_add_pd(_mm256_add_pd(L, C), H), H)) {
      for (size_t i = n; i < n + 4; ++i) global_chroma_luminance_cell(cell[i], gc, gl);
      continue;
    }
    v4 r, g, b;
    fixed_to_rgb4(fixed_clamped(L), fixed_clamped(C), H, r, g, b);
    scatter(cell + n, r, g, b);
  }
  for (; n < lattice_cells; ++n) global_chroma_luminance_cell(cell[n], gc, gl);
}

void masked_chroma_shift_avx2(lut_grid& lattice, int amount, const mask& m, int mode) {
  float4* cell = lattice.data();
  size_t n = 0;
  const __m128 amount_f = _mm_set1_ps(static_cast<float>(amount));
  for (; n + 4 <= lattice_cells; n += 4) {
    // g = amount * (1 - m) in mode 1, amount * m otherwise, in single precision.
    const __m128 mk = _mm_loadu_ps(&m[n]);
    const __m128 g = _mm_mul_ps(amount_f, mode == 1 ? _mm_sub_ps(_mm_set1_ps(1.0f), mk) : mk);
    // R = double(cell.r * 255.0f): the product in single precision first.
    const __m256 lo = _mm256_loadu_ps(&cell[n].a), hi = _mm256_loadu_ps(&cell[n + 2].a);
    alignas(32) float f[16];
    _mm256_store_ps(f, lo);
    _mm256_store_ps(f + 8, hi);
    const __m128 k = _mm_set1_ps(255.0f);
    const v4 R = _mm256_cvtps_pd(_mm_mul_ps(_mm_setr_ps(f[1], f[5], f[9], f[13]), k));
    const v4 G = _mm256_cvtps_pd(_mm_mul_ps(_mm_setr_ps(f[2], f[6], f[10], f[14]), k));
    const v4 B = _mm256_cvtps_pd(_mm_mul_ps(_mm_setr_ps(f[3], f[7], f[11], f[15]), k));
    const hexcone4 h = to_hexcone4(R, G, B);
    const v4 hue = _mm256_mul_pd(h.hue, set(1.7453292519943296e-05));
    const v4 c = h.chroma;
    // w: 0 up to chroma 1, (float(c) - 1) / 6 up to 7, then 1; in single precision.
    const __m128 cf = _mm256_cvtpd_ps(c);
    const __m128 ramp = _mm_div_ps(_mm_sub_ps(cf, _mm_set1_ps(1.0f)), _mm_set1_ps(6.0f));
    // The thresholds compare the double chroma, as the scalar code does.
    const __m128 le1 = lane_mask(_mm256_movemask_pd(le(c, set(1.0))));
    const __m128 le7 = lane_mask(_mm256_movemask_pd(le(c, set(7.0))));
    __m128 w = _mm_blendv_ps(_mm_set1_ps(1.0f), ramp, le7);
    w = _mm_blendv_ps(w, _mm_setzero_ps(), le1);
    const v4 shifted = std_min(std_max(_mm256_add_pd(_mm256_cvtps_pd(_mm_mul_ps(w, g)), c), set(0.0)), set(100.0));
    const v4 L = _mm256_mul_pd(h.lightness, set(1000.0));
    const v4 C = _mm256_mul_pd(shifted, set(1000.0));
    const v4 H = trunc(_mm256_div_pd(_mm256_mul_pd(hue, set(180000.0)), set(std::numbers::pi)));
    if (!covered(_mm256_add_pd(_mm256_add_pd(L, C), H), H)) {
      for (size_t i = n; i < n + 4; ++i) masked_chroma_shift_cell(cell[i], amount, m[i], mode);
      continue;
    }
    v4 r, gg, b;
    fixed_to_rgb4(fixed_clamped(L), fixed_clamped(C), H, r, gg, b);
    scatter(cell + n, r, gg, b);
  }
  for (; n < lattice_cells; ++n) masked_chroma_shift_cell(cell[n], amount, m[n], mode);
}

}  // namespace lx1::detail
