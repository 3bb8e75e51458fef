#pragma once
// The colour lattice: 17 x 17 x 17 output colours over the RGB cube, looked up per pixel by
// trilinear interpolation. Node (r, g, b) lies at index r*289 + g*17 + b (red slowest).
#include <array>
#include <cstddef>

#include "effect/cpu_level.h"
#include "lx1/float4.h"

namespace lx1 {

// Plain value operations on colours; nothing is clamped.
inline float4 operator+(const float4& x, const float4& y) { return {x.a + y.a, x.r + y.r, x.g + y.g, x.b + y.b}; }
inline float4 operator-(const float4& x, const float4& y) { return {x.a - y.a, x.r - y.r, x.g - y.g, x.b - y.b}; }
inline float4 operator*(const float4& x, float s) { return {x.a * s, x.r * s, x.g * s, x.b * s}; }
inline bool operator==(const float4& x, const float4& y) {
  return x.a == y.a && x.r == y.r && x.g == y.g && x.b == y.b;
}
inline bool operator!=(const float4& x, const float4& y) { return !(x == y); }

static_assert(sizeof(float4) == 16, "a cell is four packed floats");

inline constexpr int lattice_edge = 17;
inline constexpr size_t lattice_cells = 4913;

constexpr size_t node_index(int r, int g, int b) { return size_t(r) * 289 + size_t(g) * 17 + size_t(b); }

// One float per node: 1 leaves the node unprotected, 0 protects it fully.
using mask = std::array<float, lattice_cells>;

class lut_grid {
 public:
  lut_grid() { set_identity(); }

  void set_identity();

  // The trilinear value at the colour's red, green and blue; alpha is the input's.
  // Never reads outside the lattice: NaN counts as 0, and each channel is held inside
  // [0, 1] (inputs in [1, 1.0625) already read the top plane, so they keep their result).
  inline float4 lookup_trilinear(const float4& colour) const;
  // The same, written straight into out (which may be colour itself): the per-pixel form.
  inline void lookup_trilinear(const float4& colour, float4& out) const;

  // cell += (other - identity) * weight, then optionally every lane held in [0, 1] by
  // clamp01 (row_kernel.h): NaN as 0.
  void add_lut_delta(const lut_grid& other, float weight, bool clamp);
  // Every cell moves toward other looked up at the cell's colour, by strength.
  void compose_lut(const lut_grid& other, float strength);

  float4& operator[](size_t i) { return cells_[i]; }
  const float4& operator[](size_t i) const { return cells_[i]; }
  const float4* data() const { return cells_.data(); }
  float4* data() { return cells_.data(); }

  bool operator==(const lut_grid& other) const;

 private:
  alignas(16) std::array<float4, lattice_cells> cells_;
};

lut_grid make_identity_grid();
// A lattice copied cell by cell from a table compiled into the program.
lut_grid load_builtin_lut(const float4 (&table)[lattice_cells]);
// out[i] = x*b[i] + (1 - x)*a[i].
mask blend_masks(const mask& a, const mask& b, float x);

// The identity colour of node coordinate k (0..16), exactly k/16.
inline float identity_coordinate(int k) { return (float(k) * 4095.9375f) * (1.0f / 65535.0f); }

// The plain lookup; lookup_trilinear uses the vector twin from the CPU level SSE2 on.
void lookup_trilinear_scalar(const lut_grid& grid, const float4& colour, float4& out);
// The SSE2 twin; bit-identical to the scalar lookup (the scalar one where it is not built).
void lookup_trilinear_vector(const lut_grid& grid, const float4& colour, float4& out);

inline void lut_grid::lookup_trilinear(const float4& colour, float4& out) const {
  if (cpu_level_in_use() >= cpu_level::sse2)
    lookup_trilinear_vector(*this, colour, out);
  else
    lookup_trilinear_scalar(*this, colour, out);
}

inline float4 lut_grid::lookup_trilinear(const float4& colour) const {
  float4 out;
  lookup_trilinear(colour, out);
  return out;
}

}  // namespace lx1
