#pragma once
// A 3D lookup table of N x N x N colours: the record in which a grading leaves the engine.
#include <cstdint>
#include <string>
#include <vector>

#include "lx1/float4.h"

namespace lx1 {

class lut3d {
 public:
  // Throws std::logic_error("Edge length must be at least 2") for 0 or 1.
  explicit lut3d(uint64_t edge_length);

  // The cell at (r, g, b); red varies slowest, blue fastest. Each index must be below N.
  float4 point_at(uint64_t r, uint64_t g, uint64_t b) const { return points[(r * edge_length + g) * edge_length + b]; }

  bool save_3dl(const std::string& path, const std::string& name, const std::string& author) const;
  bool save_cube(const std::string& path, uint32_t edge, const std::string& name, const std::string& author) const;

  uint64_t edge_length;
  std::vector<float4> points;  // N^3 cells {alpha, red, green, blue}
  std::string title;
};

}  // namespace lx1
