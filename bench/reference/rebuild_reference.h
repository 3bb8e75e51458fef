#pragma once
// The lattice rebuild as it was before it was vectorised, kept only as a reference for the
// benchmark and for the test that compares every cell: a plain per-cell copy of the warp,
// the look and skin steps, the global chroma and luminance step and the compose, with the
// per-pixel scalar lookup. Never linked into a deliverable.
#include "effect/lattice.h"
#include "effect/skin.h"
#include "effect/warp.h"
#include "lx1/component.h"

namespace lx1::reference {

// What velvane::rebuild_lut made of the component's current parameter values.
void rebuild(lut_grid& master, icomponent_v1& component, const falloff_table& falloff, const skin_tables& skin);

// The pieces, for benchmarks that time them one by one.
void warp_grid(lut_grid& lattice, std::vector<control_point> points, const falloff_table& falloff);
void apply_global_chroma_luminance(lut_grid& lattice, float global_chroma, float global_luminance);
void apply_skin_tones(lut_grid& master, const skin_tables& tables, const skin_shift& args);
void masked_chroma_shift(lut_grid& lattice, int amount, const mask& m, int mode);
void compose_lut(lut_grid& target, const lut_grid& other, float strength);

}  // namespace lx1::reference
