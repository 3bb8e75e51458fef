#pragma once
// Identifiers: every name of the framework becomes a 32-bit FNV-1a hash of its UTF-8 bytes.
#include <cstdint>
#include <string_view>

namespace lx1 {

constexpr uint32_t fnv1a_id(std::string_view text) noexcept {
  uint32_t hash = 0x811C9DC5u;
  for (char c : text) {
    hash ^= static_cast<uint32_t>(static_cast<unsigned char>(c));
    hash *= 0x01000193u;
  }
  return hash;
}

inline constexpr uint32_t id_ccomponent_v1 = fnv1a_id("ccomponent_v1");
inline constexpr uint32_t id_chost_v1 = fnv1a_id("chost_v1");
inline constexpr uint32_t id_cparameter_v1 = fnv1a_id("cparameter_v1");
inline constexpr uint32_t id_cview_v1 = fnv1a_id("cview_v1");
// The identifier carried by events that concern no parameter.
inline constexpr uint32_t invalid_id = fnv1a_id("invalid_id");

}  // namespace lx1
