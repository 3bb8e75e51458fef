// The SSE4.1 row kernel: four pixels' corners found at once, then each pixel interpolated
// on its four lanes. Built with -msse4.1; run only where the CPU has it.
#include "row_kernel_simd.h"
#include "row_kernel_vector.h"

namespace lx1::detail {
namespace {

// Pixels [0, n) of a group of at most four: read, corners, interpolate, write. Lanes past n
// hold black, which reads node 0, and are not written.
template <sample_type In, sample_type Out, bool Argb>
inline __attribute__((always_inline)) void group4(const float4* cells, const unsigned char* src, unsigned char* dst,
                                                  int n, const simd_format& f) {
  __m128 p[4];
  for (int i = 0; i < 4; ++i)
    p[i] = i < n ? read_pixel<In, Argb>(src + size_t(i) * pixel_size<In>, f) : _mm_setzero_ps();
  __m128 a = p[0], r = p[1], g = p[2], b = p[3];
  _MM_TRANSPOSE4_PS(a, r, g, b);
  corners k;
  find_corners4(r, g, b, k, 0);
  for (int i = 0; i < n; ++i) {
    const __m128 v = interpolate1(cells, k, i);
    write_pixel<Out, Argb>(dst + size_t(i) * pixel_size<Out>, _mm_blend_ps(v, p[i], 1), f);
  }
}

template <sample_type In, sample_type Out, bool Argb>
void run(const lut_grid& lattice, const unsigned char* src, unsigned char* dst, size_t count, const row_formats& rf) {
  const simd_format f(rf);
  const float4* cells = lattice.data();
  size_t i = 0;
  for (; i + 4 <= count; i += 4, src += 4 * pixel_size<In>, dst += 4 * pixel_size<Out>)
    group4<In, Out, Argb>(cells, src, dst, 4, f);
  if (i < count) group4<In, Out, Argb>(cells, src, dst, int(count - i), f);
}

}  // namespace
}  // namespace lx1::detail

#include "row_kernel_dispatch.h"

namespace lx1::detail {

void grade_row_sse41(const lut_grid& lattice, const void* in, void* out, size_t count, const row_formats& formats) {
  run_any(lattice, in, out, count, formats);
}

// Four pixels at a time: corners straight from the member rows, each pixel interpolated on its
// four lanes, the results turned back into member rows.
void grade_planes_sse41(const lut_grid& lattice, const float* const (&in)[3], float* const (&out)[3], size_t count) {
  const float4* cells = lattice.data();
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    corners k;
    find_corners4(_mm_loadu_ps(in[0] + i), _mm_loadu_ps(in[1] + i), _mm_loadu_ps(in[2] + i), k, 0);
    __m128 a = interpolate1(cells, k, 0), r = interpolate1(cells, k, 1), g = interpolate1(cells, k, 2),
           b = interpolate1(cells, k, 3);
    _MM_TRANSPOSE4_PS(a, r, g, b);  // now alpha, red, green, blue of the four pixels
    _mm_storeu_ps(out[0] + i, r);
    _mm_storeu_ps(out[1] + i, g);
    _mm_storeu_ps(out[2] + i, b);
  }
  grade_planes_scalar(lattice, in, out, i, count);
}

}  // namespace lx1::detail
