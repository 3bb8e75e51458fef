// Writes the preset text. Layout: tabs for indentation, "key":value with no blanks, one
// member per line, CR LF line ends, no line end after the closing brace. Numbers go
// through the locale-free formatter; texts are JSON-escaped.
#include <cmath>

#include "lx1/parameter.h"
#include "presets/lut3d.h"
#include "presets/lut_exporter.h"
#include "presets/number_format.h"
#include "presets/preset_file.h"

namespace lx1 {
namespace {

constexpr const char* eol = "\r\n";

// Bytes from 0x80 up pass through unchanged, so UTF-8 names stay as they are. The cast to unsigned
// matters: where char is signed, such a byte is negative, would count as below 0x20 and be escaped
// by mistake.
void append_json_string(std::string& out, const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20) {
          // The two hex digits of the byte: 0x1f gives hex[1] and hex[15], that is "1f".
          out += "\\u00";
          out += hex[u >> 4];
          out += hex[u & 15];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// "%f" of a float; JSON has no word for a non-finite number, so it becomes null.
void append_json_number(std::string& out, float v) {
  if (std::isfinite(v))
    append_fixed(out, v, 6);
  else
    out += "null";
}

// The key is copied without escaping, so it must be a plain literal with no quote or backslash in
// it.
void append_key(std::string& out, int tabs, const char* key) {
  out.append(static_cast<size_t>(tabs), '\t');
  out += '"';
  out += key;
  out += "\":";
}

// read_parameter compares these exact words, so a change here needs the same change there; for a
// word it does not know it skips the value check.
const char* type_word(int32_t type) {
  switch (type) {
    case vtype::continuous:
      return "continuous";
    case vtype::integral:
      return "integral";
    case vtype::boolean:
      return "boolean";
    case vtype::color:
      return "color";
    default:
      return "custom";
  }
}

// The cases must agree with type_word, since the reader checks param_value against the word in
// param_type. A type outside the four gets null, which goes with "custom".
void append_value(std::string& out, const value_record& r, int32_t type) {
  switch (type) {
    case vtype::continuous:
      append_json_number(out, r.value_f());
      break;
    case vtype::integral:
      append_int(out, r.value_i());
      break;
    case vtype::boolean:
      out += r.value_b() ? "true" : "false";
      break;
    case vtype::color: {
      const color4 c = r.value_c();
      out += '[';
      for (size_t i = 0; i < c.size(); ++i) {
        if (i) out += ", ";
        append_json_number(out, c[i]);
      }
      out += ']';
      break;
    }
    default:
      out += "null";
  }
}

}  // namespace

std::string make_preset_text(icomponent_v1& component) {
  // Indices for which get_parameter gives null are left out, and the count is written from this
  // list, not from get_parameter_count. With 10 indices and 2 nulls the text says 8 and holds 8,
  // as read_document requires.
  std::vector<std::shared_ptr<iparameter_v1>> params;
  const int32_t count = component.get_parameter_count();
  for (int32_t i = 0; i < count; ++i)
    if (auto p = component.get_parameter(i)) params.push_back(std::move(p));

  std::string out;
  out.reserve(160 * 1024);
  out += '{';
  out += eol;
  append_key(out, 1, "plugin_name");
  append_json_string(out, component.get_name());
  out += ',';
  out += eol;
  const auto version = component.get_version();
  std::string v;
  for (int i = 0; i < 3; ++i) {
    if (i) v += '.';
    append_int(v, version[static_cast<size_t>(i)]);
  }
  append_key(out, 1, "plugin_version");
  append_json_string(out, v);
  out += ',';
  out += eol;
  append_key(out, 1, "parameter_count");
  append_uint(out, params.size());
  out += ',';
  out += eol;
  append_key(out, 1, "parameters");
  out += '[';
  out += eol;
  for (size_t i = 0; i < params.size(); ++i) {
    const auto& p = params[i];
    const int32_t type = p->get_type();
    out += "\t{";
    out += eol;
    append_key(out, 2, "param_name");
    append_json_string(out, p->get_name());
    out += ',';
    out += eol;
    append_key(out, 2, "param_id");
    append_uint(out, p->get_id());
    out += ',';
    out += eol;
    append_key(out, 2, "param_type");
    append_json_string(out, type_word(type));
    out += ',';
    out += eol;
    append_key(out, 2, "param_value");
    append_value(out, p->get_value(), type);
    out += eol;
    out += "\t}";
    if (i + 1 < params.size()) out += ',';
    out += eol;
  }
  out += "\t],";
  out += eol;
  // Saved once, so that the size and the bytes below come from the same blob; read_state refuses a
  // preset in which they differ.
  const std::vector<uint8_t> state = component.save_state();
  append_key(out, 1, "plugin_state_size");
  append_uint(out, state.size());
  out += ',';
  out += eol;
  append_key(out, 1, "plugin_state");
  out += '[';
  for (size_t i = 0; i < state.size(); ++i) {
    if (i) out += ',';
    append_uint(out, state[i]);
  }
  out += ']';

  void* found = nullptr;
  if (component.query_interface("lut_exporter", &found) && found) {
    auto* exporter = static_cast<lut_exporter*>(found);
    lut3d lut(17);
    const bool filled = exporter->get_lut(&lut);
    // The edge is read after get_lut has run, not assumed to be 17. The upper limit of 1024 keeps
    // n * n * n at 2^30 or less, so the product cannot wrap.
    const uint64_t n = lut.edge_length;
    if (filled && n >= 2 && n <= 1024 && lut.points.size() == n * n * n) {
      // plugin_state was closed without a comma, so these optional members bring their own;
      // without a usable table the object simply ends there.
      out += ',';
      out += eol;
      append_key(out, 1, "lut_edge_length");
      append_uint(out, n);
      out += ',';
      out += eol;
      append_key(out, 1, "lut_points");
      out += '[';
      bool first = true;
      // Blue runs fastest and red slowest, with three numbers per point in one flat array: an edge
      // of 2 gives 24 numbers, an edge of 17 gives 14739.
      for (uint64_t r = 0; r < n; ++r)
        for (uint64_t g = 0; g < n; ++g)
          for (uint64_t b = 0; b < n; ++b) {
            const float4 c = lut.point_at(r, g, b);
            for (float x : {c.r, c.g, c.b}) {
              if (!first) out += ',';
              first = false;
              append_json_number(out, x);
            }
          }
      out += ']';
    }
  }
  out += eol;
  out += '}';
  return out;
}

}  // namespace lx1
