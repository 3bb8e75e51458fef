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

  // Both writers create or replace the file at the UTF-8 path and take its title from the
  // file name (lut_title_from_path). They return false when the file cannot be opened or
  // a write or the close fails; name and author may be empty.

  // ".3dl" mesh text with 10-bit integer output, always 17 points per axis.
  bool save_3dl(const std::string& path, const std::string& name, const std::string& author) const;
  // ".cube" text with `edge` points per axis; throws std::logic_error before touching any
  // file when edge is not 17 or 32.
  bool save_cube(const std::string& path, uint32_t edge, const std::string& name, const std::string& author) const;

  // The record resampled to m points per axis at output indices (r, g, b): the cell
  // itself when m equals the edge, otherwise the trilinear blend of its eight neighbours.
  float4 resampled_at(uint32_t m, uint64_t r, uint64_t g, uint64_t b) const;

  // The files' text, as the writers put it on disk (CR LF line ends); empty when the
  // cells do not match the edge.
  std::string text_3dl(const std::string& title, const std::string& name, const std::string& author) const;
  std::string text_cube(uint32_t edge, const std::string& title, const std::string& name,
                        const std::string& author) const;

  uint64_t edge_length;
  std::vector<float4> points;  // N^3 cells {alpha, red, green, blue}
  std::string title;
};

// The title the writers derive from a path: the file name without its last extension.
// Only `separator` splits folders (on Windows "/" is no separator for this purpose).
std::string lut_title_from_path(const std::string& path, char separator);
// The same with the first character of the utility object's path separator.
std::string lut_title_from_path(const std::string& path);

}  // namespace lx1
