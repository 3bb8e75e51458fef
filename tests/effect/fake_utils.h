#pragma once
// A utility object that serves look tables from memory and counts what is asked of it.
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "effect/looks.h"
#include "lx1/utils.h"
#include "stub_utils.h"

namespace lx1::testing {

// The resource bytes of a lattice given as a function of the node colour.
inline std::vector<uint8_t> table_bytes(const std::function<float4(float, float, float)>& f, uint16_t edge = 17) {
  std::vector<uint8_t> bytes(lut_resource_size);
  std::memcpy(bytes.data(), &edge, 2);
  size_t k = 0;
  for (int r = 0; r < 17; ++r)
    for (int g = 0; g < 17; ++g)
      for (int b = 0; b < 17; ++b, ++k) {
        const float4 c = f(r / 16.0f, g / 16.0f, b / 16.0f);
        const float rgb[3] = {c.r, c.g, c.b};
        std::memcpy(bytes.data() + 2 + 12 * k, rgb, 12);
      }
  return bytes;
}

class fake_utils : public stub_utils {
 public:
  bool load_resource_data(const std::string& name, std::vector<uint8_t>& out) override {
    ++requests;
    const auto it = resources.find(name);
    if (it == resources.end()) {
      out.clear();
      return false;
    }
    out = it->second;
    return true;
  }
  const std::string& path_separator() override { return separator; }

  std::map<std::string, std::vector<uint8_t>> resources;
  std::atomic<int> requests{0};
  std::string separator = "/";
};

}  // namespace lx1::testing
