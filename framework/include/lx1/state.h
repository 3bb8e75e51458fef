#pragma once
// The state blob: magic "s1vc", an int32 count, then count records of a value_record
// followed by the uint32 parameter identifier. Little-endian; hosts store it unchanged.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "lx1/parameter.h"

namespace lx1 {

inline constexpr uint32_t state_magic = 0x63763173u;  // bytes 73 31 76 63
inline constexpr size_t state_header_size = 8;
inline constexpr size_t state_record_size = 48;

struct state_record {
  value_record record;
  uint32_t id = 0;
};

// The number of records of a whole state blob: the magic, a count above 0 and exactly that
// many records. Returns -1 for anything else (a cut or padded blob, a count of 0 or less).
int64_t state_record_count(std::span<const uint8_t> blob) noexcept;
// Reads record i (caller checks i < state_record_count).
state_record read_state_record(std::span<const uint8_t> blob, size_t i) noexcept;

}  // namespace lx1
