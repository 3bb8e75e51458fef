#pragma once
// The vector builds of the row kernels, each in its own file built for its instruction set,
// and the scalar twin that finishes their rows.
#include "effect/row_kernel.h"

namespace lx1::detail {

// The scalar twin of grade_planes, also for the last pixels of a vector level's rows.
void grade_planes_scalar(const lut_grid& lattice, const float* const (&in)[3], float* const (&out)[3], size_t begin,
                         size_t end);

#if defined(LX_SIMD)
void grade_row_sse41(const lut_grid& lattice, const void* in, void* out, size_t count, const row_formats& formats);
void grade_row_avx2(const lut_grid& lattice, const void* in, void* out, size_t count, const row_formats& formats);
void grade_planes_sse41(const lut_grid& lattice, const float* const (&in)[3], float* const (&out)[3], size_t count);
void grade_planes_avx2(const lut_grid& lattice, const float* const (&in)[3], float* const (&out)[3], size_t count);
// The one-pixel member at SSE2 (lattice_sse.cpp).
pixel_grader pixel_grader_sse2(const row_formats& formats);
#endif

}  // namespace lx1::detail
