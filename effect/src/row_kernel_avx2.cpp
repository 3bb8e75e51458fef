// The AVX2 row kernel: eight pixels' corners found at once, then two pixels interpolated
// side by side in one register (pixel i in the low half, pixel i + 4 in the high half).
// Built with -mavx2 and without FMA: the same multiply and add as the scalar twin.
#include <immintrin.h>

#include "row_kernel_levels.h"
#include "row_kernel_simd.h"

namespace lx1::detail {
namespace {

inline __m256 pair(const float4* lo, const float4* hi) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(cell4(lo)), cell4(hi), 1);
}

inline __m256 lerp8(__m256 lo, __m256 hi, __m256 t) {
  return _mm256_add_ps(lo, _mm256_mul_ps(_mm256_sub_ps(hi, lo), t));
}

// The eight lanes' weights along one axis: pixels 0..3 in the low half, 4..7 in the high.
struct weights8 {
  __m256 r, g, b;
};

// Pixels I and I + 4 of the record, interpolated as interpolate1 does each of them; the
// weights come from their lanes of w by one in-half broadcast.
template <int I>
inline __m256 interpolate2(const float4* cells, const corners& k, const weights8& w) {
  constexpr int J = I + 4;
  const float4* a = cells + k.base[I];
  const float4* b = cells + k.base[J];
  const int ar = k.dr[I], ag = k.dg[I], ab = k.db[I];
  const int br = k.dr[J], bg = k.dg[J], bb = k.db[J];
  constexpr int lane = I * 0x55;
  const __m256 tr = _mm256_shuffle_ps(w.r, w.r, lane), tg = _mm256_shuffle_ps(w.g, w.g, lane),
               tb = _mm256_shuffle_ps(w.b, w.b, lane);
  const __m256 x00 = lerp8(pair(a, b), pair(a + ar, b + br), tr);
  const __m256 x10 = lerp8(pair(a + ag, b + bg), pair(a + ar + ag, b + br + bg), tr);
  const __m256 x01 = lerp8(pair(a + ab, b + bb), pair(a + ar + ab, b + br + bb), tr);
  const __m256 x11 = lerp8(pair(a + ag + ab, b + bg + bb), pair(a + ar + ag + ab, b + br + bg + bb), tr);
  return lerp8(lerp8(x00, x10, tg), lerp8(x01, x11, tg), tb);
}

// The index rule of split_axes on eight lanes.
inline weights8 find_corners8(__m256 r, __m256 g, __m256 b, corners& k) {
  const __m256 sixteen = _mm256_set1_ps(16.0f);
  const __m256i one = _mm256_set1_epi32(1), top = _mm256_set1_epi32(16);
  const auto axis = [&](__m256 c, __m256i& lo, __m256i& step) {
    __m256 f = _mm256_mul_ps(c, sixteen);
    f = _mm256_min_ps(_mm256_max_ps(f, _mm256_setzero_ps()), sixteen);
    lo = _mm256_cvttps_epi32(f);
    step = _mm256_sub_epi32(_mm256_min_epi32(_mm256_add_epi32(lo, one), top), lo);
    return _mm256_sub_ps(f, _mm256_cvtepi32_ps(lo));
  };
  __m256i lr, sr, lg, sg, lb, sb;
  const weights8 w{axis(r, lr, sr), axis(g, lg, sg), axis(b, lb, sb)};
  const __m256i n289 = _mm256_set1_epi32(289), n17 = _mm256_set1_epi32(17);
  const __m256i base =
      _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(lr, n289), _mm256_mullo_epi32(lg, n17)), lb);
  _mm256_store_si256(reinterpret_cast<__m256i*>(k.base), base);
  _mm256_store_si256(reinterpret_cast<__m256i*>(k.dr), _mm256_mullo_epi32(sr, n289));
  _mm256_store_si256(reinterpret_cast<__m256i*>(k.dg), _mm256_mullo_epi32(sg, n17));
  _mm256_store_si256(reinterpret_cast<__m256i*>(k.db), sb);
  return w;
}

template <sample_type In, sample_type Out, bool Argb>
inline __attribute__((always_inline)) void group8(const float4* cells, const unsigned char* src,
                                                  unsigned char* dst, const simd_format& f) {
  __m128 p[8];
  for (int i = 0; i < 8; ++i) p[i] = read_pixel<In, Argb>(src + size_t(i) * pixel_size<In>, f);
  // Pixel i in the low half and pixel i + 4 in the high half, transposed within each half.
  const __m256 q0 = _mm256_set_m128(p[4], p[0]), q1 = _mm256_set_m128(p[5], p[1]);
  const __m256 q2 = _mm256_set_m128(p[6], p[2]), q3 = _mm256_set_m128(p[7], p[3]);
  const __m256 t0 = _mm256_unpacklo_ps(q0, q1), t1 = _mm256_unpackhi_ps(q0, q1);
  const __m256 t2 = _mm256_unpacklo_ps(q2, q3), t3 = _mm256_unpackhi_ps(q2, q3);
  const __m256 r = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 g = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 b = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
  corners k;
  const weights8 w = find_corners8(r, g, b, k);
  // The inputs' alpha in lane 0 of each half; q0..q3 hold pixels i and i + 4.
  const auto put = [&](int i, __m256 v, __m256 q) {
    const __m256 out = _mm256_blend_ps(v, q, 0x11);
    write_pixel<Out, Argb>(dst + size_t(i) * pixel_size<Out>, _mm256_castps256_ps128(out), f);
    write_pixel<Out, Argb>(dst + size_t(i + 4) * pixel_size<Out>, _mm256_extractf128_ps(out, 1), f);
  };
  put(0, interpolate2<0>(cells, k, w), q0);
  put(1, interpolate2<1>(cells, k, w), q1);
  put(2, interpolate2<2>(cells, k, w), q2);
  put(3, interpolate2<3>(cells, k, w), q3);
}

// The last pixels of a row, four lanes at a time.
template <sample_type In, sample_type Out, bool Argb>
void tail(const float4* cells, const unsigned char* src, unsigned char* dst, int n, const simd_format& f) {
  __m128 p[4];
  for (int i = 0; i < 4; ++i)
    p[i] = i < n ? read_pixel<In, Argb>(src + size_t(i) * pixel_size<In>, f) : _mm_setzero_ps();
  __m128 a = p[0], r = p[1], g = p[2], b = p[3];
  _MM_TRANSPOSE4_PS(a, r, g, b);
  corners k;
  find_corners4(r, g, b, k, 0);
  for (int i = 0; i < n; ++i)
    write_pixel<Out, Argb>(dst + size_t(i) * pixel_size<Out>, _mm_blend_ps(interpolate1(cells, k, i), p[i], 1), f);
}

template <sample_type In, sample_type Out, bool Argb>
void run(const lut_grid& lattice, const unsigned char* src, unsigned char* dst, size_t count, const row_formats& rf) {
  const simd_format f(rf);
  const float4* cells = lattice.data();
  size_t i = 0;
  for (; i + 8 <= count; i += 8, src += 8 * pixel_size<In>, dst += 8 * pixel_size<Out>)
    group8<In, Out, Argb>(cells, src, dst, f);
  for (; i < count; i += 4, src += 4 * pixel_size<In>, dst += 4 * pixel_size<Out>)
    tail<In, Out, Argb>(cells, src, dst, int(count - i < 4 ? count - i : 4), f);
}

}  // namespace
}  // namespace lx1::detail

#include "row_kernel_dispatch.h"

namespace lx1::detail {

void grade_row_avx2(const lut_grid& lattice, const void* in, void* out, size_t count, const row_formats& formats) {
  run_any(lattice, in, out, count, formats);
}

}  // namespace lx1::detail
