/*
 * Turns the skin controls into changes of the master lattice. skin_arguments scales the control
 * values into a skin_shift, and apply_skin_tones uses it to build the skin change on its own
 * lattice, r, before touching the master. r is needed twice: it is added to the master, and
 * protection then pulls the master back towards it.
 */
#include "effect/skin.h"

#include <algorithm>
#include <cmath>

#include "effect/cpu_level.h"
#include "effect/hlc.h"
#include "hlc_cell_steps.h"

namespace lx1 {

skin_shift skin_arguments(float a, float strength, float brightness, float protect) {
  // The direction runs around the square of side 200 in eight 45-degree pieces.
  const float k = 2.2222223f;
  float b, c;
  if (a <= 45.0f) {
    b = 100.0f, c = -a * k;
  } else if (a <= 90.0f) {
    b = 100.0f - (a - 45.0f) * k, c = -100.0f;
  } else if (a <= 135.0f) {
    b = -(a - 90.0f) * k, c = -100.0f;
  } else if (a <= 180.0f) {
    b = -100.0f, c = (a - 135.0f) * k - 100.0f;
  } else if (a <= 225.0f) {
    b = -100.0f, c = (a - 180.0f) * k;
  } else if (a <= 270.0f) {
    b = (a - 225.0f) * k - 100.0f, c = 100.0f;
  } else if (a <= 315.0f) {
    b = (a - 270.0f) * k, c = 100.0f;
  } else {
    b = 100.0f, c = 100.0f - (a - 315.0f) * k;
  }
  // One decimal of b and c survives, and c changes sign. With a = 30 and strength = 50, b = 100
  // and c = -66.67 give b1 = 1.0 and c1 = 0.667, so the shifts are 0.5 and 0.3335.
  const float b1 = std::roundf(b * 10.0f) * 0.001f;
  const float c1 = -std::roundf(c * 10.0f) * 0.001f;
  return {b1 * 0.01f * strength, c1 * 0.01f * strength, brightness * 0.01f, protect * 0.01f};
}

void detail::masked_chroma_shift_cell(float4& cell, int amount, float m, int mode) {
  const float g = static_cast<float>(amount) * (mode == 1 ? 1.0f - m : m);
  const double R = static_cast<double>(cell.r * 255.0f);
  const double G = static_cast<double>(cell.g * 255.0f);
  const double B = static_cast<double>(cell.b * 255.0f);
  double hue, c, l;
  rgb_to_hlc(R, G, B, hue, c, l);
  // Greys and near-greys stay put; faint colours move partly.
  float w;
  if (c <= 1.0)
    w = 0.0f;
  else if (c <= 7.0)
    w = (static_cast<float>(c) - 1.0f) / 6.0f;
  else
    w = 1.0f;
  // With amount 20, m 0.25 and mode 1, g is 15; a cell of chroma 4 has w = 0.5 and moves to 11.5.
  const double shifted = std::min(std::max(static_cast<double>(w * g) + c, 0.0), 100.0);
  double r2, g2, b2;
  hlc_to_rgb(hue, shifted, l, r2, g2, b2);
  cell = {cell.a, static_cast<float>(r2) / 255.0f, static_cast<float>(g2) / 255.0f, static_cast<float>(b2) / 255.0f};
}

void masked_chroma_shift(lut_grid& lattice, int amount, const mask& m, int mode) {
#if defined(LX_SIMD)
  if (cpu_level_in_use() == cpu_level::avx2) return detail::masked_chroma_shift_avx2(lattice, amount, m, mode);
#endif
  for (size_t n = 0; n < lattice_cells; ++n) detail::masked_chroma_shift_cell(lattice[n], amount, m[n], mode);
}

void apply_skin_tones(lut_grid& master, const skin_tables& tables, const skin_shift& args) {
  const mask& full = skin_protect_mask_full();
  lut_grid r;  // the skin changes alone, on the identity
  if (std::fabs(args.shift_b) >= 0.001f) {
    lut_grid q;
    // The cast drops the fraction: a shift_b of 0.51 gives 20.4, hence 20.
    masked_chroma_shift(q, static_cast<int>(args.shift_b * 40.0f), full, 1);
    r.add_lut_delta(q, 1.0f, true);
  }
  if (std::fabs(args.shift_c) >= 0.001f) {
    const lut_grid& t = args.shift_c < 0.0f ? tables.magenta : tables.green;
    lut_grid q;
    // Where the full mask is 1 the cell keeps its own value; where it is 0 it takes the table's.
    for (size_t n = 0; n < lattice_cells; ++n) q[n] = q[n] + (t[n] - q[n]) * (1.0f - full[n]);
    r.add_lut_delta(q, std::fabs(args.shift_c), true);
  }
  if (std::fabs(args.brightness) >= 0.001f)
    r.add_lut_delta(args.brightness < 0.0f ? tables.darker : tables.brighter, std::fabs(args.brightness), true);
  master.add_lut_delta(r, 1.0f, true);
  if (args.protect >= 0.001f) {
    static const mask ones = [] {
      mask m;
      m.fill(1.0f);
      return m;
    }();
    // The two halves meet at the half mask: protect 0.25 blends ones and half by 0.5, 0.75 blends
    // half and full by 0.5.
    const mask m = args.protect <= 0.5f ? blend_masks(ones, skin_protect_mask_half(), 2.0f * args.protect)
                                        : blend_masks(skin_protect_mask_half(), full, 2.0f * (args.protect - 0.5f));
    // A mask of 1 keeps the whole grade, 0 leaves the skin change alone.
    for (size_t n = 0; n < lattice_cells; ++n) master[n] = master[n] + (r[n] - master[n]) * (1.0f - m[n]);
  }
}

}  // namespace lx1
