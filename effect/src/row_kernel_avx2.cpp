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

// The eight lanes' weights along each axis (pixels 0..3 in the low half, 4..7 in the high),
// and each pixel's corner cells in one number: the low corner's node index (below 4913, 13
// bits) and, in bits 13, 14 and 15, whether red, green and blue step up to the next node
// (not on the top plane). One extraction per pixel instead of four.
struct weights8 {
  __m256 r, g, b;
  __m256i corner;
};

// The low corner and the steps of a pixel's packed corner number, in nodes.
struct corner_steps {
  const float4* c;
  int dr, dg, db;
};
inline corner_steps unpack(const float4* cells, int packed) {
  return {cells + (packed & 0x1fff), -((packed >> 13) & 1) & 289, -((packed >> 14) & 1) & 17, (packed >> 15) & 1};
}

// Pixels I and I + 4 of the record, interpolated as interpolate1 does each of them; the
// weights come from their lanes of w by one in-half broadcast.
template <int I>
inline __attribute__((always_inline)) __m256 interpolate2(const float4* cells, const weights8& w) {
  constexpr int J = I + 4;
  const corner_steps p = unpack(cells, _mm256_extract_epi32(w.corner, I));
  const corner_steps q = unpack(cells, _mm256_extract_epi32(w.corner, J));
  const float4 *a = p.c, *b = q.c;
  const int ar = p.dr, ag = p.dg, ab = p.db, br = q.dr, bg = q.dg, bb = q.db;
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
inline weights8 find_corners8(__m256 r, __m256 g, __m256 b) {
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
  weights8 w;
  w.r = axis(r, lr, sr);
  w.g = axis(g, lg, sg);
  w.b = axis(b, lb, sb);
  const __m256i base = _mm256_add_epi32(
      _mm256_add_epi32(_mm256_mullo_epi32(lr, _mm256_set1_epi32(289)), _mm256_mullo_epi32(lg, _mm256_set1_epi32(17))),
      lb);
  const __m256i steps =
      _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(sr, 13), _mm256_slli_epi32(sg, 14)), _mm256_slli_epi32(sb, 15));
  w.corner = _mm256_or_si256(base, steps);
  return w;
}

// Pixels i (low half) and j (high half) read in their own sample order, as values, clamped
// when asked: read_pixel's operations on two pixels at once, without its reordering.
template <sample_type In>
inline __m256 read_pair(const unsigned char* pi, const unsigned char* pj, const simd_format& f) {
  __m256 v;
  if constexpr (In == sample_type::f32) {
    v = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(reinterpret_cast<const float*>(pi))),
                             _mm_loadu_ps(reinterpret_cast<const float*>(pj)), 1);
  } else {
    __m256i codes;
    if constexpr (In == sample_type::u8) {
      int32_t a, b;
      std::memcpy(&a, pi, 4);
      std::memcpy(&b, pj, 4);
      codes = _mm256_cvtepu8_epi32(_mm_setr_epi32(a, b, 0, 0));
    } else {
      int64_t a, b;
      std::memcpy(&a, pi, 8);
      std::memcpy(&b, pj, 8);
      codes = _mm256_cvtepu16_epi32(_mm_set_epi64x(b, a));
    }
    const __m256 c = _mm256_cvtepi32_ps(codes);
    v = f.divide ? _mm256_div_ps(c, _mm256_set1_ps(f.read_divisor_s))
                 : _mm256_mul_ps(c, _mm256_set1_ps(f.read_scale_s));
  }
  if (f.clamp) v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
  return v;
}

// Two pixels {alpha, red, green, blue} written in the output's layout and depth.
template <sample_type Out>
inline void write_pair(unsigned char* pi, unsigned char* pj, __m256 v, const simd_format& f) {
  if constexpr (Out == sample_type::f32) {
    _mm_storeu_ps(reinterpret_cast<float*>(pi), _mm256_castps256_ps128(v));
    _mm_storeu_ps(reinterpret_cast<float*>(pj), _mm256_extractf128_ps(v, 1));
  } else {
    __m256 s = _mm256_add_ps(_mm256_mul_ps(v, _mm256_set1_ps(f.write_scale_s)), _mm256_set1_ps(f.write_bias_s));
    s = _mm256_min_ps(_mm256_max_ps(s, _mm256_setzero_ps()), _mm256_set1_ps(f.write_max_s));
    // In-half packing: the low 64 bits of each half hold that pixel's four 16-bit codes.
    const __m256i codes = _mm256_packus_epi32(_mm256_cvttps_epi32(s), _mm256_setzero_si256());
    const __m128i lo = _mm256_castsi256_si128(codes), hi = _mm256_extracti128_si256(codes, 1);
    if constexpr (Out == sample_type::u8) {
      const int32_t a = _mm_cvtsi128_si32(_mm_packus_epi16(lo, lo)), b = _mm_cvtsi128_si32(_mm_packus_epi16(hi, hi));
      std::memcpy(pi, &a, 4);
      std::memcpy(pj, &b, 4);
    } else {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(pi), lo);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(pj), hi);
    }
  }
}

template <sample_type In, sample_type Out, bool Argb>
inline __attribute__((always_inline)) void group8(const float4* cells, const unsigned char* src, unsigned char* dst,
                                                  const simd_format& f) {
  const auto in = [&](int i) { return src + size_t(i) * pixel_size<In>; };
  const auto out = [&](int i) { return dst + size_t(i) * pixel_size<Out>; };
  // Pixel i in the low half and pixel i + 4 in the high half, in the host's sample order.
  const __m256 q0 = read_pair<In>(in(0), in(4), f), q1 = read_pair<In>(in(1), in(5), f);
  const __m256 q2 = read_pair<In>(in(2), in(6), f), q3 = read_pair<In>(in(3), in(7), f);
  // Transposed within each half: c0..c3 hold sample 0..3 of pixels 0..7.
  const __m256 t0 = _mm256_unpacklo_ps(q0, q1), t1 = _mm256_unpackhi_ps(q0, q1);
  const __m256 t2 = _mm256_unpacklo_ps(q2, q3), t3 = _mm256_unpackhi_ps(q2, q3);
  const __m256 c0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 c1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 c2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 c3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
  const weights8 w = Argb ? find_corners8(c1, c2, c3) : find_corners8(c0, c1, c2);
  // The result in the host's order with the input's alpha.
  const auto put = [&](int i, __m256 v, __m256 q) {
    if constexpr (Argb) {
      write_pair<Out>(out(i), out(i + 4), _mm256_blend_ps(v, q, 0x11), f);
    } else {
      const __m256 rgba = _mm256_permute_ps(v, _MM_SHUFFLE(0, 3, 2, 1));
      write_pair<Out>(out(i), out(i + 4), _mm256_blend_ps(rgba, q, 0x88), f);
    }
  };
  put(0, interpolate2<0>(cells, w), q0);
  put(1, interpolate2<1>(cells, w), q1);
  put(2, interpolate2<2>(cells, w), q2);
  put(3, interpolate2<3>(cells, w), q3);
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
