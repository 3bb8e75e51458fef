#include "effect/lattice.h"

#include <algorithm>

#include "effect/row_kernel.h"
#include "lattice_axis.h"
#include "lattice_vector.h"

namespace lx1 {

namespace {

inline float lerp(float lo, float hi, float t) { return lo + (hi - lo) * t; }

}  // namespace

void lut_grid::set_identity() {
  size_t n = 0;
  for (int r = 0; r < lattice_edge; ++r)
    for (int g = 0; g < lattice_edge; ++g)
      for (int b = 0; b < lattice_edge; ++b)
        cells_[n++] = {1.0f, identity_coordinate(r), identity_coordinate(g), identity_coordinate(b)};
}

bool lut_grid::operator==(const lut_grid& other) const {
  for (size_t i = 0; i < lattice_cells; ++i)
    if (cells_[i] != other.cells_[i]) return false;
  return true;
}

void lookup_trilinear_scalar(const lut_grid& grid, const float4& colour, float4& result) {
  const detail::axis r = detail::split_axis(colour.r);
  const detail::axis g = detail::split_axis(colour.g);
  const detail::axis b = detail::split_axis(colour.b);
  const float4* c = grid.data();
  // Corners named by (red, green, blue) = low 0 / high 1.
  const float4& c000 = c[node_index(r.lo, g.lo, b.lo)];
  const float4& c100 = c[node_index(r.hi, g.lo, b.lo)];
  const float4& c010 = c[node_index(r.lo, g.hi, b.lo)];
  const float4& c110 = c[node_index(r.hi, g.hi, b.lo)];
  const float4& c001 = c[node_index(r.lo, g.lo, b.hi)];
  const float4& c101 = c[node_index(r.hi, g.lo, b.hi)];
  const float4& c011 = c[node_index(r.lo, g.hi, b.hi)];
  const float4& c111 = c[node_index(r.hi, g.hi, b.hi)];
  float4 out;
  out.a = colour.a;
  // Red first, then green, then blue, lane by lane.
  const auto lane = [&](float float4::*m) {
    const float x00 = lerp(c000.*m, c100.*m, r.t);
    const float x10 = lerp(c010.*m, c110.*m, r.t);
    const float x01 = lerp(c001.*m, c101.*m, r.t);
    const float x11 = lerp(c011.*m, c111.*m, r.t);
    const float y0 = lerp(x00, x10, g.t);
    const float y1 = lerp(x01, x11, g.t);
    return lerp(y0, y1, b.t);
  };
  out.r = lane(&float4::r);
  out.g = lane(&float4::g);
  out.b = lane(&float4::b);
  result = out;
}

#if !defined(LX_SIMD)
void lookup_trilinear_vector(const lut_grid& grid, const float4& colour, float4& out) {
  lookup_trilinear_scalar(grid, colour, out);
}
#endif

void lut_grid::add_lut_delta(const lut_grid& other, float weight, bool clamp) {
  // Flat lanes against a stored identity (k*0.0625 gives the same bits as set_identity),
  // so the compiler can run four or eight lanes at once; the arithmetic per lane is unchanged.
  static const lut_grid identity;
  float* cell = &cells_[0].a;
  const float* o = &other.cells_[0].a;
  const float* id = &identity.cells_[0].a;
  constexpr size_t lanes = lattice_cells * 4;
#if defined(LX_SIMD)
  if (cpu_level_in_use() == cpu_level::avx2) return detail::add_delta_avx2(cell, o, id, lanes, weight, clamp);
#endif
  if (clamp) {
    for (size_t i = 0; i < lanes; ++i) cell[i] = clamp01(cell[i] + (o[i] - id[i]) * weight);
  } else {
    for (size_t i = 0; i < lanes; ++i) cell[i] = cell[i] + (o[i] - id[i]) * weight;
  }
}

void lut_grid::compose_lut(const lut_grid& other, float strength) {
  if (strength == 0.0f) return;
  static const row_formats cells_as_colours{};
  if (&other == this) {
    // New cells come from the old ones only: the lattice looks itself up in a copy.
    const lut_grid before = *this;
    return compose_lut(before, strength);
  }
  // Every cell is a colour looked up in other (the lookup rule, the cell's alpha kept), in
  // runs that stay in the first-level cache, then moved toward by strength.
  constexpr size_t run = 256;
  alignas(32) float4 looked_up[run];
  const cpu_level level = cpu_level_in_use();
  for (size_t n = 0; n < lattice_cells; n += run) {
    const size_t count = std::min(run, lattice_cells - n);
    float4* cells = cells_.data() + n;
    if (strength == 1.0f) {
      grade_row_at(level, other, cells, cells, count, cells_as_colours);
      continue;
    }
    grade_row_at(level, other, cells, looked_up, count, cells_as_colours);
    float* v = &cells[0].a;
    const float* target = &looked_up[0].a;
#if defined(LX_SIMD)
    if (level == cpu_level::avx2) {
      detail::move_toward_avx2(v, target, count * 4, strength);
      continue;
    }
#endif
    for (size_t i = 0; i < count * 4; ++i) v[i] = v[i] + (target[i] - v[i]) * strength;
  }
}

lut_grid make_identity_grid() { return lut_grid(); }

lut_grid load_builtin_lut(const float4 (&table)[lattice_cells]) {
  lut_grid grid;
  for (size_t i = 0; i < lattice_cells; ++i) grid[i] = table[i];
  return grid;
}

mask blend_masks(const mask& a, const mask& b, float x) {
  mask out;
  for (size_t i = 0; i < lattice_cells; ++i) out[i] = x * b[i] + (1.0f - x) * a[i];
  return out;
}

}  // namespace lx1
