// The AVX2 row kernel: eight pixels' corners found at once, then two pixels interpolated
// side by side in one register (lanes k and k + 4 of the group; for float rows those are
// pixels 2k and 2k + 1, for integer rows as their reads lay the lanes out).
// Built with -mavx2 and without FMA: the same multiply and add as the scalar twin.
#include <immintrin.h>

#include "row_kernel_simd.h"
#include "row_kernel_vector.h"

namespace lx1::detail {
namespace {

inline __m256 lerp8(__m256 lo, __m256 hi, __m256 t) {
  return _mm256_add_ps(lo, _mm256_mul_ps(_mm256_sub_ps(hi, lo), t));
}

// The eight lanes' weights along each axis.
struct weights8 {
  __m256 r, g, b;
};

// Each pixel's corner cells as byte offsets into the lattice: the low corner and the step
// along red and green (0 where that axis stays on its top node). Blue's two corners are
// neighbouring cells and are read as one pair; on blue's top node (top all ones) the pair
// read is the cell below and the top cell. Worked out on eight lanes at once and read back
// one number per use, so the addresses cost no scalar unpacking.
struct corners8 {
  alignas(32) int32_t base[8];
  alignas(32) int32_t dr[8];
  alignas(32) int32_t dg[8];
  alignas(32) int32_t top[8];
};

// Lane I of v in every lane: one load, no shuffle.
template <int I>
inline __m256 lane_of(const __m256& v) {
  return _mm256_broadcast_ss(reinterpret_cast<const float*>(&v) + I);
}

// The pixels of lanes I and I + 4, interpolated as interpolate1 does each of them. Each
// pixel's register holds its low blue corner in the low half and its high one in the high
// half, interpolated along red and then green; the two pixels' halves are then brought
// together for blue. A pixel on blue's top node takes its top cell's result (the high half)
// for both corners, as the scalar rule's hi = lo does. Half the loads of reading each cell
// on its own, and no inserts.
template <int I>
inline __attribute__((always_inline)) __m256 interpolate2(const char* cells, const corners8& k, const weights8& w) {
  constexpr int J = I + 4;
  const char* a = cells + k.base[I];
  const char* b = cells + k.base[J];
  const ptrdiff_t ar = k.dr[I], ag = k.dg[I], br = k.dr[J], bg = k.dg[J];
  const auto blue_pair = [](const char* p) { return _mm256_loadu_ps(reinterpret_cast<const float*>(p)); };
  // {y0 | y1} of one pixel: x00, x10 then y0 in the low half, x01, x11 then y1 in the high.
  const auto red_green = [&](const char* p, ptrdiff_t dr, ptrdiff_t dg, __m256 tr, __m256 tg) {
    const __m256 x0 = lerp8(blue_pair(p), blue_pair(p + dr), tr);
    const __m256 x1 = lerp8(blue_pair(p + dg), blue_pair(p + dr + dg), tr);
    return lerp8(x0, x1, tg);
  };
  const __m256 ya = red_green(a, ar, ag, lane_of<I>(w.r), lane_of<I>(w.g));
  const __m256 yb = red_green(b, br, bg, lane_of<J>(w.r), lane_of<J>(w.g));
  constexpr int lane = I * 0x55;
  const __m256 y1 = _mm256_permute2f128_ps(ya, yb, 0x31);
  const __m256 top = _mm256_permute_ps(_mm256_load_ps(reinterpret_cast<const float*>(k.top)), lane);
  const __m256 y0 = _mm256_blendv_ps(_mm256_permute2f128_ps(ya, yb, 0x20), y1, top);
  return lerp8(y0, y1, _mm256_shuffle_ps(w.b, w.b, lane));
}

// The index rule of split_axes on eight lanes; lo * 289 + ... as bytes (16 per cell), and
// the step to the next node (lo < 16) as that axis's stride or 0; blue's top node marked.
inline weights8 find_corners8(__m256 r, __m256 g, __m256 b, corners8& k) {
  const __m256 sixteen = _mm256_set1_ps(16.0f);
  const __m256i top = _mm256_set1_epi32(16);
  const auto axis = [&](__m256 c, __m256i& lo) {
    __m256 f = _mm256_mul_ps(c, sixteen);
    f = _mm256_min_ps(_mm256_max_ps(f, _mm256_setzero_ps()), sixteen);
    lo = _mm256_cvttps_epi32(f);
    return _mm256_sub_ps(f, _mm256_cvtepi32_ps(lo));
  };
  __m256i lr, lg, lb;
  weights8 w;
  w.r = axis(r, lr);
  w.g = axis(g, lg);
  w.b = axis(b, lb);
  const __m256i on_top = _mm256_cmpeq_epi32(lb, top);
  // On the top node the pair read starts one cell lower (on_top is -1 there).
  const __m256i base = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(lr, _mm256_set1_epi32(289 * 16)),
                                                         _mm256_mullo_epi32(lg, _mm256_set1_epi32(17 * 16))),
                                        _mm256_slli_epi32(_mm256_add_epi32(lb, on_top), 4));
  const auto stride = [&](__m256i lo, int bytes) {
    return _mm256_andnot_si256(_mm256_cmpeq_epi32(lo, top), _mm256_set1_epi32(bytes));
  };
  _mm256_store_si256(reinterpret_cast<__m256i*>(k.base), base);
  _mm256_store_si256(reinterpret_cast<__m256i*>(k.dr), stride(lr, 289 * 16));
  _mm256_store_si256(reinterpret_cast<__m256i*>(k.dg), stride(lg, 17 * 16));
  _mm256_store_si256(reinterpret_cast<__m256i*>(k.top), on_top);
  return w;
}

// Pixels p and p + 1 (low and high half) read in their own sample order, as values, clamped
// when asked: read_pixel's operations on two pixels at once, without its reordering.
template <sample_type In>
inline __m256 read_two(const unsigned char* p, const simd_format& f) {
  __m256 v;
  if constexpr (In == sample_type::f32) {
    v = _mm256_loadu_ps(reinterpret_cast<const float*>(p));
  } else {
    __m256i codes;
    if constexpr (In == sample_type::u8)
      codes = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    else
      codes = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    const __m256 c = _mm256_cvtepi32_ps(codes);
    v = f.divide ? _mm256_div_ps(c, _mm256_set1_ps(f.read_divisor_s))
                 : _mm256_mul_ps(c, _mm256_set1_ps(f.read_scale_s));
  }
  if (f.clamp) v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
  return v;
}

// Two neighbouring pixels written in the output's layout and depth.
template <sample_type Out>
inline void write_two(unsigned char* p, __m256 v, const simd_format& f) {
  if constexpr (Out == sample_type::f32) {
    _mm256_storeu_ps(reinterpret_cast<float*>(p), v);
  } else {
    __m256 s = _mm256_add_ps(_mm256_mul_ps(v, _mm256_set1_ps(f.write_scale_s)), _mm256_set1_ps(f.write_bias_s));
    s = _mm256_min_ps(_mm256_max_ps(s, _mm256_setzero_ps()), _mm256_set1_ps(f.write_max_s));
    // In-half packing: the low 64 bits of each half hold that pixel's four 16-bit codes;
    // gathered into the low 128 bits, pixel p first.
    const __m256i codes = _mm256_packus_epi32(_mm256_cvttps_epi32(s), _mm256_setzero_si256());
    const __m128i both = _mm256_castsi256_si128(_mm256_permute4x64_epi64(codes, _MM_SHUFFLE(3, 1, 2, 0)));
    if constexpr (Out == sample_type::u8)
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(both, both));
    else
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), both);
  }
}

// A group of eight pixels as read, with its weights and corners, held in memory between
// the two halves of its work.
struct group8_state {
  corners8 k;
  __m256 q[4];
  weights8 w;
};

template <sample_type In, bool Argb>
inline __attribute__((always_inline)) void prepare8(const unsigned char* src, group8_state& g, const simd_format& f) {
  const auto in = [&](int i) { return src + size_t(i) * pixel_size<In>; };
  // Pixels 2k and 2k + 1 in the halves of qk, in the host's sample order.
  const __m256 q0 = read_two<In>(in(0), f), q1 = read_two<In>(in(2), f);
  const __m256 q2 = read_two<In>(in(4), f), q3 = read_two<In>(in(6), f);
  g.q[0] = q0;
  g.q[1] = q1;
  g.q[2] = q2;
  g.q[3] = q3;
  // Transposed within each half: c0..c3 hold sample 0..3 (lane k: pixel 2k, low half, and
  // 2k + 1, high half).
  const __m256 t0 = _mm256_unpacklo_ps(q0, q1), t1 = _mm256_unpackhi_ps(q0, q1);
  const __m256 t2 = _mm256_unpacklo_ps(q2, q3), t3 = _mm256_unpackhi_ps(q2, q3);
  const __m256 c0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 c1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
  const __m256 c2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
  const __m256 c3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
  g.w = Argb ? find_corners8(c1, c2, c3, g.k) : find_corners8(c0, c1, c2, g.k);
}

// A group read back through a pointer the compiler cannot trace: plain loads, not
// registers carried (and spilled) from one iteration to the next.
template <typename State>
inline const State& stored(const State* ring, int slot) {
  const State* g = ring + slot;
  asm("" : "+r"(g) : "m"(ring[0]), "m"(ring[1]));
  return *g;
}

template <sample_type Out, bool Argb>
inline __attribute__((always_inline)) void finish8(const char* cells, const group8_state& g, unsigned char* dst,
                                                   const simd_format& f) {
  const auto out = [&](int i) { return dst + size_t(i) * pixel_size<Out>; };
  // The result in the host's order with the input's alpha.
  const auto put = [&](int i, __m256 v, __m256 q) {
    if constexpr (Argb) {
      write_two<Out>(out(i), _mm256_blend_ps(v, q, 0x11), f);
    } else {
      const __m256 rgba = _mm256_permute_ps(v, _MM_SHUFFLE(0, 3, 2, 1));
      write_two<Out>(out(i), _mm256_blend_ps(rgba, q, 0x88), f);
    }
  };
  put(0, interpolate2<0>(cells, g.k, g.w), g.q[0]);
  put(2, interpolate2<1>(cells, g.k, g.w), g.q[1]);
  put(4, interpolate2<2>(cells, g.k, g.w), g.q[2]);
  put(6, interpolate2<3>(cells, g.k, g.w), g.q[3]);
}

// Groups of eight, one ahead: the next group is read and its corners found before this one
// is interpolated, so the corner loads of one group overlap the arithmetic of the other. A
// group is read before the one before it is written, and each pixel is read before it is
// written, so rows in place stay right.
template <sample_type In, sample_type Out, bool Argb>
size_t groups8(const char* cells, const unsigned char* src, unsigned char* dst, size_t count, const simd_format& f) {
  if (count < 8) return 0;
  group8_state ring[2];
  int slot = 0;
  prepare8<In, Argb>(src, ring[0], f);
  size_t i = 8;
  for (; i + 8 <= count; i += 8, src += 8 * pixel_size<In>, dst += 8 * pixel_size<Out>) {
    prepare8<In, Argb>(src + 8 * pixel_size<In>, ring[slot ^ 1], f);
    finish8<Out, Argb>(cells, stored(ring, slot), dst, f);
    slot ^= 1;
  }
  finish8<Out, Argb>(cells, stored(ring, slot), dst, f);
  return i;
}

// Integer rows of one depth in and out, eight pixels read with one or two loads and written
// with one or two stores. The lanes of a group are not the float path's: 8-bit codes sit
// in lane order, pixel k in lane k, split by shifts and masks; 16-bit codes are split with
// one shuffle per pair of samples, which leaves pixels 0, 1, 4, 5 in the low half and 2, 3,
// 6, 7 in the high. Either way the pairs that interpolate2 makes (lanes I and I + 4) pack
// straight back into the host's order. Alpha is written from the input's codes worked out
// on all eight lanes at once and laid into its sample afterwards, which is what the float
// path's blend gives: the same read, clamp, scale and clamp, on the same value.
struct codes8_state {
  corners8 k;
  weights8 w;
  __m256i alpha;  // the output's alpha codes, one 32-bit lane per pixel in the group's lane order
};

inline __m256 code_values(__m256i codes, const simd_format& f) {
  const __m256 c = _mm256_cvtepi32_ps(codes);
  __m256 v = f.divide ? _mm256_div_ps(c, _mm256_set1_ps(f.read_divisor_s))
                      : _mm256_mul_ps(c, _mm256_set1_ps(f.read_scale_s));
  if (f.clamp) v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
  return v;
}

// write_two's scale, bias and clamp, then truncation, on eight lanes. A bias of 0 (either
// sign) is not added: x + 0 differs from x only for x = -0, which writes 0 either way, and
// NaN stays NaN and writes 0.
template <bool Bias>
inline __m256i value_codes(__m256 v, const simd_format& f) {
  __m256 s = _mm256_mul_ps(v, _mm256_set1_ps(f.write_scale_s));
  if constexpr (Bias) s = _mm256_add_ps(s, _mm256_set1_ps(f.write_bias_s));
  s = _mm256_min_ps(_mm256_max_ps(s, _mm256_setzero_ps()), _mm256_set1_ps(f.write_max_s));
  return _mm256_cvttps_epi32(s);
}

// The same codes for lanes that are packed afterwards, without the max: the pack's
// saturation does its work. Below 0 truncation gives 0 or a negative number, and NaN (kept
// by minps, which answers its second operand) the integer indefinite, a negative number too;
// each packs to 0, as max's 0 does. Above, min holds the code at write_max as before.
template <bool Bias>
inline __m256i packed_codes(__m256 v, const simd_format& f) {
  __m256 s = _mm256_mul_ps(v, _mm256_set1_ps(f.write_scale_s));
  if constexpr (Bias) s = _mm256_add_ps(s, _mm256_set1_ps(f.write_bias_s));
  return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_set1_ps(f.write_max_s), s));
}

template <sample_type T, bool Argb, bool Bias>
inline __attribute__((always_inline)) void prepare_codes8(const unsigned char* src, codes8_state& g,
                                                          const simd_format& f) {
  __m256i s0, s1, s2, s3;  // samples 0..3 of the eight pixels, as codes
  if constexpr (T == sample_type::u8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i byte = _mm256_set1_epi32(0xff);
    s0 = _mm256_and_si256(v, byte);
    s1 = _mm256_and_si256(_mm256_srli_epi32(v, 8), byte);
    s2 = _mm256_and_si256(_mm256_srli_epi32(v, 16), byte);
    s3 = _mm256_srli_epi32(v, 24);
  } else {
    const __m256 p0 = _mm256_loadu_ps(reinterpret_cast<const float*>(src));
    const __m256 p1 = _mm256_loadu_ps(reinterpret_cast<const float*>(src + 32));
    // Samples 0 and 1 of each pixel in one 32-bit lane, and samples 2 and 3 in another.
    const __m256i lo = _mm256_castps_si256(_mm256_shuffle_ps(p0, p1, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256i hi = _mm256_castps_si256(_mm256_shuffle_ps(p0, p1, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m256i word = _mm256_set1_epi32(0xffff);
    s0 = _mm256_and_si256(lo, word);
    s1 = _mm256_srli_epi32(lo, 16);
    s2 = _mm256_and_si256(hi, word);
    s3 = _mm256_srli_epi32(hi, 16);
  }
  const __m256 c0 = code_values(s0, f), c1 = code_values(s1, f), c2 = code_values(s2, f), c3 = code_values(s3, f);
  if constexpr (Argb) {
    g.w = find_corners8(c1, c2, c3, g.k);
    g.alpha = value_codes<Bias>(c0, f);
  } else {
    g.w = find_corners8(c0, c1, c2, g.k);
    g.alpha = value_codes<Bias>(c3, f);
  }
}

template <sample_type T, bool Argb, bool Bias>
inline __attribute__((always_inline)) void finish_codes8(const char* cells, const codes8_state& g,
                                                         unsigned char* dst, const simd_format& f) {
  // Pair I holds the pixels of lanes I and I + 4, its samples in the lattice's order
  // (alpha, red, green, blue); alpha is replaced below.
  const __m256i i0 = packed_codes<Bias>(interpolate2<0>(cells, g.k, g.w), f);
  const __m256i i1 = packed_codes<Bias>(interpolate2<1>(cells, g.k, g.w), f);
  const __m256i i2 = packed_codes<Bias>(interpolate2<2>(cells, g.k, g.w), f);
  const __m256i i3 = packed_codes<Bias>(interpolate2<3>(cells, g.k, g.w), f);
  // The packs saturate each lane into its own sample: 16-bit pixels 0, 1 | 2, 3 and 4, 5 | 6,
  // 7; packed once more, 8-bit pixels 0..3 | 4..7.
  const __m256i w01 = _mm256_packus_epi32(i0, i1), w23 = _mm256_packus_epi32(i2, i3);
  if constexpr (T == sample_type::u8) {
    const __m256i px = _mm256_packus_epi16(w01, w23);
    const __m256i out = Argb ? _mm256_or_si256(_mm256_andnot_si256(_mm256_set1_epi32(0xff), px), g.alpha)
                             : _mm256_or_si256(_mm256_srli_epi32(px, 8), _mm256_slli_epi32(g.alpha, 24));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), out);
  } else {
    // Alpha codes of pixels 0..3 and 4..7, each in the low 16 bits of its pixel's 64 bits.
    const __m256i a01 = _mm256_unpacklo_epi32(g.alpha, _mm256_setzero_si256());
    const __m256i a23 = _mm256_unpackhi_epi32(g.alpha, _mm256_setzero_si256());
    const auto merge = [](__m256i px, __m256i a) {
      return Argb ? _mm256_or_si256(_mm256_andnot_si256(_mm256_set1_epi64x(0xffff), px), a)
                  : _mm256_or_si256(_mm256_srli_epi64(px, 16), _mm256_slli_epi64(a, 48));
    };
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), merge(w01, a01));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32), merge(w23, a23));
  }
}

// groups8's order of reads and writes, so rows in place stay right.
template <sample_type T, bool Argb, bool Bias>
size_t codes_groups8(const char* cells, const unsigned char* src, unsigned char* dst, size_t count,
                     const simd_format& f) {
  if (count < 8) return 0;
  codes8_state ring[2];
  int slot = 0;
  prepare_codes8<T, Argb, Bias>(src, ring[0], f);
  size_t i = 8;
  for (; i + 8 <= count; i += 8, src += 8 * pixel_size<T>, dst += 8 * pixel_size<T>) {
    prepare_codes8<T, Argb, Bias>(src + 8 * pixel_size<T>, ring[slot ^ 1], f);
    finish_codes8<T, Argb, Bias>(cells, stored(ring, slot), dst, f);
    slot ^= 1;
  }
  finish_codes8<T, Argb, Bias>(cells, stored(ring, slot), dst, f);
  return i;
}

// Whether alpha's codes can be laid into the packed pixels as they are: when no code can
// pass the sample's top, the packs' saturation leaves every code unchanged.
template <sample_type T>
bool codes_fit(const simd_format& f) {
  return f.write_max_s <= (T == sample_type::u8 ? 255.0f : 65535.0f);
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
  const char* cell_bytes = reinterpret_cast<const char*>(cells);
  size_t i;
  if constexpr (In == Out && In != sample_type::f32) {
    // Integer rows take the code path, unless a write_max beyond the sample's range would
    // let alpha's code spill into its neighbours there.
    if (!codes_fit<In>(f))
      i = groups8<In, Out, Argb>(cell_bytes, src, dst, count, f);
    else if (f.write_bias_s == 0.0f)
      i = codes_groups8<In, Argb, false>(cell_bytes, src, dst, count, f);
    else
      i = codes_groups8<In, Argb, true>(cell_bytes, src, dst, count, f);
  } else {
    i = groups8<In, Out, Argb>(cell_bytes, src, dst, count, f);
  }
  src += i * pixel_size<In>;
  dst += i * pixel_size<Out>;
  for (; i < count; i += 4, src += 4 * pixel_size<In>, dst += 4 * pixel_size<Out>)
    tail<In, Out, Argb>(cells, src, dst, int(count - i < 4 ? count - i : 4), f);
}

// Member rows: eight pixels' corners from one load of each row, no reordering on the way
// in; lane I of each half (pixels I and I + 4) interpolated as interpolate2 does, then the
// four results turned back into member rows.
struct planes8_state {
  corners8 k;
  weights8 w;
};

inline __attribute__((always_inline)) void prepare_planes8(const float* const (&in)[3], size_t i, planes8_state& s) {
  s.w = find_corners8(_mm256_loadu_ps(in[0] + i), _mm256_loadu_ps(in[1] + i), _mm256_loadu_ps(in[2] + i), s.k);
}

inline __attribute__((always_inline)) void finish_planes8(const char* cells, const planes8_state& s,
                                                          float* const (&out)[3], size_t i) {
  const __m256 v0 = interpolate2<0>(cells, s.k, s.w), v1 = interpolate2<1>(cells, s.k, s.w);
  const __m256 v2 = interpolate2<2>(cells, s.k, s.w), v3 = interpolate2<3>(cells, s.k, s.w);
  // Halves {a, r, g, b}: pixels 0..3 in the low halves of v0..v3, 4..7 in the high ones.
  const __m256 ar01 = _mm256_unpacklo_ps(v0, v1), gb01 = _mm256_unpackhi_ps(v0, v1);
  const __m256 ar23 = _mm256_unpacklo_ps(v2, v3), gb23 = _mm256_unpackhi_ps(v2, v3);
  _mm256_storeu_ps(out[0] + i, _mm256_shuffle_ps(ar01, ar23, _MM_SHUFFLE(3, 2, 3, 2)));
  _mm256_storeu_ps(out[1] + i, _mm256_shuffle_ps(gb01, gb23, _MM_SHUFFLE(1, 0, 1, 0)));
  _mm256_storeu_ps(out[2] + i, _mm256_shuffle_ps(gb01, gb23, _MM_SHUFFLE(3, 2, 3, 2)));
}

}  // namespace
}  // namespace lx1::detail

#include "row_kernel_dispatch.h"

namespace lx1::detail {

void grade_row_avx2(const lut_grid& lattice, const void* in, void* out, size_t count, const row_formats& formats) {
  run_any(lattice, in, out, count, formats);
}

// Member rows in groups of eight, one ahead as in groups8; a group is read before the one before it is
// written, so member rows in place stay right.
void grade_planes_avx2(const lut_grid& lattice, const float* const (&in)[3], float* const (&out)[3], size_t count) {
  const char* cells = reinterpret_cast<const char*>(lattice.data());
  size_t i = 0;
  if (count >= 8) {
    planes8_state ring[2];
    int slot = 0;
    prepare_planes8(in, 0, ring[0]);
    for (i = 8; i + 8 <= count; i += 8) {
      prepare_planes8(in, i, ring[slot ^ 1]);
      finish_planes8(cells, stored(ring, slot), out, i - 8);
      slot ^= 1;
    }
    finish_planes8(cells, stored(ring, slot), out, i - 8);
  }
  if (i < count) {
    const float* const rest_in[3] = {in[0] + i, in[1] + i, in[2] + i};
    float* const rest_out[3] = {out[0] + i, out[1] + i, out[2] + i};
    grade_planes_sse41(lattice, rest_in, rest_out, count - i);
  }
}

}  // namespace lx1::detail
