/*
 * Unpacks the look tables from named resources into lattices and hands out one shared, read-only
 * set of them. The list pairs each resource name with the member it fills; the constructor walks
 * that list, the loader fetches the bytes, and the parser checks and unpacks them. A table that
 * can't be fetched or fails a check becomes the identity grid, so one bad resource costs its own
 * look and leaves the others working.
 */
#include "effect/looks.h"

#include <cstring>
#include <vector>

#include "lx1/log.h"
#include "lx1/utils.h"

namespace lx1 {

// The count is part of the type and must match the entries: a spare slot would be a zeroed entry
// that the constructor still walks.
const std::array<look_resource, 18>& look_resources() {
  static const std::array<look_resource, 18> list{{
      {"filmkontrast_100.bin", &velvane_luts::filmkontrast_100},
      {"filmkontrast_minus100.bin", &velvane_luts::filmkontrast_minus100},
      {"film_contrast_highlights_north.bin", &velvane_luts::film_contrast_highlights_north},
      {"film_contrast_shadows_south.bin", &velvane_luts::film_contrast_shadows_south},
      {"sky_100.bin", &velvane_luts::sky_100},
      {"sky_minus100.bin", &velvane_luts::sky_minus100},
      {"sky_bright_purple.bin", &velvane_luts::sky_bright_purple},
      {"sky_dark_turquoise.bin", &velvane_luts::sky_dark_turquoise},
      {"greenery_bright.bin", &velvane_luts::greenery_bright},
      {"greenery_olive.bin", &velvane_luts::greenery_olive},
      {"greenery_yellow.bin", &velvane_luts::greenery_yellow},
      {"greenery_irish.bin", &velvane_luts::greenery_irish},
      {"saturation100_schatten.bin", &velvane_luts::saturation100_schatten},
      {"saturation_minus100_schatten.bin", &velvane_luts::saturation_minus100_schatten},
      {"saturation100_mitten.bin", &velvane_luts::saturation100_mitten},
      {"saturation_minus100_mitten.bin", &velvane_luts::saturation_minus100_mitten},
      {"saturation100_lichter.bin", &velvane_luts::saturation100_lichter},
      {"saturation_minus100_lichter.bin", &velvane_luts::saturation_minus100_lichter},
  }};
  return list;
}

// Expects a 16-bit edge, then three floats per cell in the lattice's own cell order. One value
// outside 0..1 rejects the whole table, and the negated test catches NaN too.
lut_grid parse_lut_resource(std::span<const uint8_t> bytes) {
  // Checked before any read, so the copies below stay in bounds; an empty span ends here.
  if (bytes.size() != lut_resource_size) return make_identity_grid();
  uint16_t edge;
  std::memcpy(&edge, bytes.data(), sizeof edge);
  if (edge != lattice_edge) return make_identity_grid();
  lut_grid grid;
  const uint8_t* at = bytes.data() + 2;
  // Cell k starts at byte 2 + 12k (cell 1 at 14), which need not suit a float's alignment, hence
  // the memcpy.
  for (size_t k = 0; k < lattice_cells; ++k, at += 12) {
    float rgb[3];
    std::memcpy(rgb, at, sizeof rgb);
    // Composed tables are looked up at each other's cells: only colours in 0..1 may enter.
    for (float v : rgb)
      if (!(v >= 0.0f && v <= 1.0f)) return make_identity_grid();
    grid[k] = {1.0f, rgb[0], rgb[1], rgb[2]};
  }
  return grid;
}

lut_grid load_lut_resource(const std::string& name) {
  std::vector<uint8_t> bytes;
  if (!get_utils().load_resource_data(name, bytes)) return make_identity_grid();
  // Repeats the parser's size test only because the name is known here for the log; a wrong edge
  // or colour falls back silently.
  if (bytes.size() != lut_resource_size) {
    log("look table {0}: {1} bytes instead of {2}; the look does nothing", name, bytes.size(), lut_resource_size);
    return make_identity_grid();
  }
  return parse_lut_resource(bytes);
}

velvane_luts::velvane_luts() {
  for (const look_resource& r : look_resources()) this->*r.member = load_lut_resource(r.name);
}

const std::shared_ptr<const velvane_luts>& shared_looks() {
  // A function-local static: made exactly once even when two first calls race.
  static const std::shared_ptr<const velvane_luts> looks = std::make_shared<const velvane_luts>();
  return looks;
}

}  // namespace lx1
