// The plug-in property list (PiPL) and the scripting terminology (AETE) as data: the byte
// layout both resources have in a Windows filter, and the lookup that stands in on Linux for
// the DLL's resource section. Four-character codes are stored as little-endian 32-bit
// numbers, as the Windows format stores them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ps/ps_filter.h"

namespace ps {

inline constexpr int16_t pipl_resource_id = 16000;
inline constexpr int16_t aete_resource_id = 16000;
inline constexpr const char* plugin_resource_export = "PluginResource";

// The plug-in's resource of a type ("PIPL", "AETE") and id; none when it has no such resource.
using plugin_resource_proc = const uint8_t* (*)(const char* type, int16_t id, uint32_t* size);

// --- writing ------------------------------------------------------------------------------

class resource_bytes {
 public:
  resource_bytes& u8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  resource_bytes& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
  resource_bytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
  resource_bytes& code(four_cc v) { return u32(v); }
  // One length byte, then the characters (at most 255).
  resource_bytes& pstring(std::string_view s) {
    const size_t n = s.size() > 255 ? 255 : s.size();
    u8(uint8_t(n));
    for (size_t i = 0; i < n; ++i) u8(uint8_t(s[i]));
    return *this;
  }
  resource_bytes& cstring(std::string_view s) {
    for (char c : s) u8(uint8_t(c));
    return u8(0);
  }
  resource_bytes& bytes(const std::vector<uint8_t>& b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
  }
  resource_bytes& pad_to(size_t multiple) {
    while (bytes_.size() % multiple) u8(0);
    return *this;
  }
  const std::vector<uint8_t>& data() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

struct pipl_property {
  four_cc vendor = 0;
  four_cc key = 0;
  std::vector<uint8_t> data;  // unpadded
  // Texts carry their padding inside the data and count it in the length; a short binary
  // datum (a 2-byte bit string) has its own length and is followed by the padding.
  bool length_counts_padding = true;
};

inline constexpr uint16_t pipl_header_word = 1;
inline constexpr uint32_t pipl_list_version = 0;

// int16 header word 1, int32 list version 0, int32 count, then per property: vendor, key,
// int32 id 0, int32 length, the data, zero bytes up to the next multiple of 4.
inline std::vector<uint8_t> pipl_to_bytes(const std::vector<pipl_property>& properties) {
  resource_bytes out;
  out.u16(pipl_header_word).u32(pipl_list_version).u32(uint32_t(properties.size()));
  for (const auto& p : properties) {
    const size_t padded = (p.data.size() + 3) / 4 * 4;
    out.code(p.vendor).code(p.key).u32(0).u32(uint32_t(p.length_counts_padding ? padded : p.data.size())).bytes(p.data);
    for (size_t i = p.data.size(); i < padded; ++i) out.u8(0);
  }
  return out.data();
}

// --- reading ------------------------------------------------------------------------------

class resource_reader {
 public:
  resource_reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool ok() const { return ok_; }
  bool at_end() const { return at_ == size_; }
  size_t remaining() const { return size_ - at_; }
  uint8_t u8() {
    if (at_ >= size_) {
      ok_ = false;
      return 0;
    }
    return data_[at_++];
  }
  uint16_t u16() {
    const uint16_t lo = u8();
    return uint16_t(lo | (uint16_t(u8()) << 8));
  }
  uint32_t u32() {
    const uint32_t lo = u16();
    return lo | (uint32_t(u16()) << 16);
  }
  std::string pstring() {
    const size_t n = u8();
    std::string s;
    for (size_t i = 0; i < n && ok_; ++i) s.push_back(char(u8()));
    return s;
  }
  std::vector<uint8_t> take(size_t n) {
    if (n > remaining()) {
      ok_ = false;
      return {};
    }
    std::vector<uint8_t> v(data_ + at_, data_ + at_ + n);
    at_ += n;
    return v;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

// False for bytes that are not a well-formed property list.
inline bool pipl_from_bytes(const uint8_t* data, size_t size, std::vector<pipl_property>& out) {
  resource_reader in(data, size);
  out.clear();
  if (in.u16() != pipl_header_word || in.u32() != pipl_list_version) return false;
  const uint32_t count = in.u32();
  for (uint32_t i = 0; i < count && in.ok(); ++i) {
    pipl_property p;
    p.vendor = in.u32();
    p.key = in.u32();
    in.u32();
    const uint32_t length = in.u32();
    p.data = in.take(length);
    p.length_counts_padding = length % 4 == 0;
    for (uint32_t k = length; k % 4 && in.ok(); ++k)
      if (in.u8() != 0) return false;
    out.push_back(std::move(p));
  }
  return in.ok() && in.at_end();
}

// The terminology as the tests and the plug-in agree on it: one suite with one event.
struct aete_parameter {
  std::string name;
  four_cc key = 0;
  four_cc type = 0;
  std::string description;
  uint16_t flags = 0;
};

struct aete_event {
  std::string name;
  std::string description;
  four_cc event_class = 0;
  four_cc event_code = 0;
  four_cc reply_type = 0;
  std::string reply_description;
  uint16_t reply_flags = 0;
  four_cc direct_type = 0;
  std::string direct_description;
  uint16_t direct_flags = 0;
  std::vector<aete_parameter> parameters;
};

struct aete_suite {
  std::string name;
  std::string description;
  four_cc code = 0;
  uint16_t level = 1;
  uint16_t version = 1;
  std::vector<aete_event> events;
};

// int16 1; version major and minor bytes; int16 language, script; int16 suite count; per
// suite its texts, code, level, version and events; then per suite int16 class, comparison
// and enumeration counts (all 0 here). Texts are length-prefixed without alignment.
inline std::vector<uint8_t> aete_to_bytes(const aete_suite& suite) {
  resource_bytes out;
  out.u16(1).u8(1).u8(0).u16(0).u16(0).u16(1);
  out.pstring(suite.name).pstring(suite.description).code(suite.code).u16(suite.level).u16(suite.version);
  out.u16(uint16_t(suite.events.size()));
  for (const auto& e : suite.events) {
    out.pstring(e.name).pstring(e.description).code(e.event_class).code(e.event_code);
    out.code(e.reply_type).pstring(e.reply_description).u16(e.reply_flags);
    out.code(e.direct_type).pstring(e.direct_description).u16(e.direct_flags);
    out.u16(uint16_t(e.parameters.size()));
    for (const auto& p : e.parameters) out.pstring(p.name).code(p.key).code(p.type).pstring(p.description).u16(p.flags);
  }
  out.u16(0).u16(0).u16(0);
  return out.data();
}

inline bool aete_from_bytes(const uint8_t* data, size_t size, aete_suite& suite) {
  resource_reader in(data, size);
  if (in.u16() != 1 || in.u8() != 1 || in.u8() != 0) return false;
  in.u16();
  in.u16();
  if (in.u16() != 1) return false;
  suite = {};
  suite.name = in.pstring();
  suite.description = in.pstring();
  suite.code = in.u32();
  suite.level = in.u16();
  suite.version = in.u16();
  const uint16_t events = in.u16();
  for (uint16_t i = 0; i < events && in.ok(); ++i) {
    aete_event e;
    e.name = in.pstring();
    e.description = in.pstring();
    e.event_class = in.u32();
    e.event_code = in.u32();
    e.reply_type = in.u32();
    e.reply_description = in.pstring();
    e.reply_flags = in.u16();
    e.direct_type = in.u32();
    e.direct_description = in.pstring();
    e.direct_flags = in.u16();
    const uint16_t n = in.u16();
    for (uint16_t k = 0; k < n && in.ok(); ++k) {
      aete_parameter p;
      p.name = in.pstring();
      p.key = in.u32();
      p.type = in.u32();
      p.description = in.pstring();
      p.flags = in.u16();
      e.parameters.push_back(std::move(p));
    }
    suite.events.push_back(std::move(e));
  }
  in.u16();
  in.u16();
  in.u16();
  return in.ok() && in.at_end();
}

}  // namespace ps
