#pragma once
// The per-cell steps of the global chroma and luminance step and of the skin chroma shift,
// and their AVX2 twins over the whole lattice (built only where the vector kernels are).
#include "effect/lattice.h"

namespace lx1::detail {

void global_chroma_luminance_cell(float4& cell, double gc, double gl);
void masked_chroma_shift_cell(float4& cell, int amount, float m, int mode);

#if defined(LX_SIMD)
void global_chroma_luminance_avx2(lut_grid& lattice, float global_chroma, float global_luminance);
void masked_chroma_shift_avx2(lut_grid& lattice, int amount, const mask& m, int mode);
#endif

}  // namespace lx1::detail
