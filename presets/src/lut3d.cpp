/*
 * Sizes the cell list when a table is made, so point_at has a cell for each valid index: edge 17
 * gives 4913.
 */
#include "presets/lut3d.h"

#include <stdexcept>

namespace lx1 {

lut3d::lut3d(uint64_t n) : edge_length(n) {
  if (n < 2) throw std::logic_error("Edge length must be at least 2");
  points.resize(n * n * n);
}

bool lut3d::save_3dl(const std::string&, const std::string&, const std::string&) const { return false; }

bool lut3d::save_cube(const std::string&, uint32_t, const std::string&, const std::string&) const { return false; }

}  // namespace lx1
