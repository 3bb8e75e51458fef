// The skin tables as compiled in: masks as n/255, lattices as identity plus steps of 1/256.
#include <cmath>

#include "effect/skin.h"
#include "skin_tables_data.h"

namespace lx1 {
namespace {

using table = float4[lattice_cells];

// A function cannot return a bare array by value, so the table travels inside a struct.
struct expanded {
  table cells;
};

// Six decimals, as the measured tables were written down.
float six_places(int steps) { return static_cast<float>(std::round(steps / 256.0 * 1e6) / 1e6); }

// Blue runs fastest and red slowest, the order in which the row kernels index cells, so the delta
// tables must be stored the same way. Red node 1 with a delta of 3 is 19/256 = 0.07421875, kept as
// 0.074219.
expanded expand(const int8_t (&delta)[lattice_cells][3]) {
  expanded e;
  size_t n = 0;
  for (int r = 0; r < lattice_edge; ++r)
    for (int g = 0; g < lattice_edge; ++g)
      for (int b = 0; b < lattice_edge; ++b, ++n)
        e.cells[n] = {1.0f, six_places(16 * r + delta[n][0]), six_places(16 * g + delta[n][1]),
                      six_places(16 * b + delta[n][2])};
  return e;
}

mask expand_mask(const uint8_t (&n)[lattice_cells]) {
  mask m;
  for (size_t i = 0; i < lattice_cells; ++i) m[i] = static_cast<float>(n[i]) / 255.0f;
  return m;
}

}  // namespace

// The table is expanded on the first call and lives until the program ends, so the returned
// reference stays valid. The other accessors below work the same way.
const table& builtin_skin_magenta() {
  static const expanded e = expand(skin_data::magenta_steps);
  return e.cells;
}
const table& builtin_skin_green() {
  static const expanded e = expand(skin_data::green_steps);
  return e.cells;
}
const table& builtin_skin_darker() {
  static const expanded e = expand(skin_data::darker_steps);
  return e.cells;
}
const table& builtin_skin_brighter() {
  static const expanded e = expand(skin_data::brighter_steps);
  return e.cells;
}
const mask& skin_protect_mask_half() {
  static const mask m = expand_mask(skin_data::mask_half_n);
  return m;
}
const mask& skin_protect_mask_full() {
  static const mask m = expand_mask(skin_data::mask_full_n);
  return m;
}

}  // namespace lx1
