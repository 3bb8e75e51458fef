#pragma once

namespace lx1 {

// A colour or a lookup-table cell: alpha, red, green, blue, nominally in 0..1.
struct float4 {
  float a = 0.0f;
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
};

}  // namespace lx1
