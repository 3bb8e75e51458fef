#pragma once
// The 18 layout and depth combinations of a row kernel, chosen once per row. Included by
// each level's file after it has defined its own `run` template.
#include "effect/row_kernel.h"

namespace lx1::detail {
namespace {

template <sample_type In, sample_type Out>
inline void run_order(const lut_grid& lattice, const void* in, void* out, size_t count, const row_formats& f) {
  if (f.in.order == channel_order::argb)
    run<In, Out, true>(lattice, static_cast<const unsigned char*>(in), static_cast<unsigned char*>(out), count, f);
  else
    run<In, Out, false>(lattice, static_cast<const unsigned char*>(in), static_cast<unsigned char*>(out), count, f);
}

template <sample_type In>
inline void run_out(const lut_grid& lattice, const void* in, void* out, size_t count, const row_formats& f) {
  switch (f.out.type) {
    case sample_type::u8:
      return run_order<In, sample_type::u8>(lattice, in, out, count, f);
    case sample_type::u16:
      return run_order<In, sample_type::u16>(lattice, in, out, count, f);
    default:
      return run_order<In, sample_type::f32>(lattice, in, out, count, f);
  }
}

inline void run_any(const lut_grid& lattice, const void* in, void* out, size_t count, const row_formats& f) {
  switch (f.in.type) {
    case sample_type::u8:
      return run_out<sample_type::u8>(lattice, in, out, count, f);
    case sample_type::u16:
      return run_out<sample_type::u16>(lattice, in, out, count, f);
    default:
      return run_out<sample_type::f32>(lattice, in, out, count, f);
  }
}

}  // namespace
}  // namespace lx1::detail
