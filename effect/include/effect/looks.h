#pragma once
// The 18 look tables of the sky, greenery, zone-saturation and film-contrast looks, carried
// as resources and loaded once per process.
//
// Resource format, little-endian, exactly 58958 bytes: uint16 edge length (17), then 4913
// records of three float32 (red, green, blue) in lattice index order (red slowest). The
// records start at offset 2, unaligned. No magic, no alpha, no trailer.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "effect/lattice.h"

namespace lx1 {

inline constexpr size_t lut_resource_size = 2 + lattice_cells * 12;

struct velvane_luts {
  velvane_luts();  // loads every member from its resource

  lut_grid filmkontrast_100;
  lut_grid filmkontrast_minus100;
  lut_grid film_contrast_highlights_north;
  lut_grid film_contrast_shadows_south;
  lut_grid sky_100;
  lut_grid sky_minus100;
  lut_grid sky_bright_purple;
  lut_grid sky_dark_turquoise;
  lut_grid greenery_bright;
  lut_grid greenery_olive;
  lut_grid greenery_yellow;
  lut_grid greenery_irish;
  lut_grid saturation100_schatten;
  lut_grid saturation_minus100_schatten;
  lut_grid saturation100_mitten;
  lut_grid saturation_minus100_mitten;
  lut_grid saturation100_lichter;
  lut_grid saturation_minus100_lichter;
};

// The resource names in loading order, each with its member.
struct look_resource {
  const char* name;
  lut_grid velvane_luts::*member;
};
const std::array<look_resource, 18>& look_resources();

// The lattice a resource's bytes describe, or the identity when they are not exactly a
// valid table (size, edge length, or a value that is not a colour in 0..1).
lut_grid parse_lut_resource(std::span<const uint8_t> bytes);
// The named resource through the host utility object; the identity when it is missing.
lut_grid load_lut_resource(const std::string& name);

// The process-wide tables: made on the first call (also when two threads race to it),
// kept until the process ends. Never empty.
const std::shared_ptr<const velvane_luts>& shared_looks();

}  // namespace lx1
