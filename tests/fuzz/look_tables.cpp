// Look-table resources: exactly one table's bytes, or anything else read as the identity.
#include <span>

#include "effect/looks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const lx1::lut_grid grid = lx1::parse_lut_resource(std::span<const uint8_t>(data, size));
  (void)grid;
  return 0;
}
