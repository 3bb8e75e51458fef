#pragma once
// The vector levels of the row kernels, each in its own file built for its instruction set.
#include "effect/row_kernel.h"

namespace lx1::detail {

#if defined(LX_EFFECT_SIMD)
void grade_row_sse41(const lut_grid& lattice, const void* in, void* out, size_t count, const row_formats& formats);
void grade_row_avx2(const lut_grid& lattice, const void* in, void* out, size_t count, const row_formats& formats);
#endif

}  // namespace lx1::detail
