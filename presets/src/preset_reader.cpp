// Reads and checks a preset text. This is the only place that includes RapidJSON, and it
// is configured here so that hostile input can neither assert nor recurse: assertions
// throw (caught below), parsing is iterative, nesting is limited, and the callers limit
// the text's size. Every member the loader needs is checked before anything is applied.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lx1/state.h"
#include "presets/preset_file.h"

namespace lx1::json_detail {
struct assertion_failed : std::logic_error {
  using std::logic_error::logic_error;
};
[[noreturn]] inline void fail(const char* what) { throw assertion_failed(what); }
}  // namespace lx1::json_detail

#define RAPIDJSON_ASSERT(x) ((x) ? static_cast<void>(0) : ::lx1::json_detail::fail("RapidJSON: " #x))
// A namespace of our own, so no other user of RapidJSON in a host process shares these
// template instances with their different assertion rule.
#define RAPIDJSON_NAMESPACE lx1_rapidjson
#define RAPIDJSON_NAMESPACE_BEGIN namespace lx1_rapidjson {
#define RAPIDJSON_NAMESPACE_END }
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace lx1 {
// The allocator of the parse stacks; a type of our own, so that the constructor below
// belongs to these stacks alone.
struct parse_stack_allocator : lx1_rapidjson::CrtAllocator {};
}  // namespace lx1

// RapidJSON 1.1.0 allocates a stack on its first push, and that push first adds the size
// to the stack's null pointer, which is undefined (clang's sanitizer stops there on every
// non-empty text). These stacks take their first block when they are made, so no pointer
// arithmetic ever starts from null.
template <>
inline lx1_rapidjson::internal::Stack<lx1::parse_stack_allocator>::Stack(lx1::parse_stack_allocator* allocator,
                                                                         size_t capacity)
    : allocator_(allocator),
      ownAllocator_(0),
      stack_(0),
      stackTop_(0),
      stackEnd_(0),
      initialCapacity_(capacity > 0 ? capacity : 256) {
  Expand<char>(0);
}

namespace lx1 {
namespace {

namespace rj = lx1_rapidjson;
using json = rj::Value;
using document = rj::GenericDocument<rj::UTF8<>, rj::MemoryPoolAllocator<>, parse_stack_allocator>;
using reader = rj::GenericReader<rj::UTF8<>, rj::UTF8<>, parse_stack_allocator>;

constexpr unsigned parse_flags = rj::kParseIterativeFlag | rj::kParseCommentsFlag;

// Forwards the reader's events to the document and stops at too deep a nesting and at a
// member given twice in one object (readers disagree on which of the two counts).
struct depth_limited {
  document& doc;
  unsigned depth = 0;
  bool too_deep = false;
  bool any_repeated = false;
  std::string repeated = {};                            // the member given twice
  std::vector<std::set<std::string>> object_keys = {};  // of each open object

  bool open() {
    if (++depth <= preset_max_depth) return true;
    too_deep = true;
    return false;
  }
  bool Null() { return doc.Null(); }
  bool Bool(bool b) { return doc.Bool(b); }
  bool Int(int i) { return doc.Int(i); }
  bool Uint(unsigned u) { return doc.Uint(u); }
  bool Int64(int64_t i) { return doc.Int64(i); }
  bool Uint64(uint64_t u) { return doc.Uint64(u); }
  bool Double(double d) { return doc.Double(d); }
  bool RawNumber(const char* s, rj::SizeType n, bool copy) { return doc.RawNumber(s, n, copy); }
  bool String(const char* s, rj::SizeType n, bool copy) { return doc.String(s, n, copy); }
  bool StartObject() {
    if (!open()) return false;
    object_keys.emplace_back();
    return doc.StartObject();
  }
  bool Key(const char* s, rj::SizeType n, bool copy) {
    if (!object_keys.back().emplace(s, n).second) {
      any_repeated = true;
      repeated.assign(s, n);
      return false;
    }
    return doc.Key(s, n, copy);
  }
  bool EndObject(rj::SizeType n) {
    --depth;
    object_keys.pop_back();
    return doc.EndObject(n);
  }
  bool StartArray() { return open() && doc.StartArray(); }
  bool EndArray(rj::SizeType n) {
    --depth;
    return doc.EndArray(n);
  }
};

// Error messages are made here only: "line L: what".
std::string at_line(std::string_view text, size_t offset, const std::string& what) {
  size_t line = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return "line " + std::to_string(line) + ": " + what;
}

const json* member(const json& object, const char* name) {
  const auto it = object.FindMember(name);
  return it == object.MemberEnd() ? nullptr : &it->value;
}

bool fits_float(const json& v) { return v.IsNumber() && std::fabs(v.GetDouble()) <= FLT_MAX; }

bool read_parameter(const json& e, size_t index, preset_parameter& out, std::string& error) {
  const std::string where = "parameter " + std::to_string(index) + ": ";
  if (!e.IsObject()) {
    error = where + "not an object";
    return false;
  }
  const json* name = member(e, "param_name");
  const json* id = member(e, "param_id");
  const json* type = member(e, "param_type");
  const json* value = member(e, "param_value");
  if (!name || !name->IsString()) {
    error = where + "\"param_name\" is missing or not a text";
    return false;
  }
  if (!id || !id->IsUint()) {
    error = where + "\"param_id\" is missing or not an unsigned 32-bit integer";
    return false;
  }
  if (!type || !type->IsString()) {
    error = where + "\"param_type\" is missing or not a text";
    return false;
  }
  out.name.assign(name->GetString(), name->GetStringLength());
  out.id = id->GetUint();
  out.type.assign(type->GetString(), type->GetStringLength());
  const auto bad_value = [&](const char* expected) {
    error = where + "\"param_value\" of \"" + out.type + "\" must be " + expected;
    return false;
  };
  if (out.type == "continuous") {
    if (!value || !fits_float(*value)) return bad_value("a number");
    out.continuous = static_cast<float>(value->GetDouble());
  } else if (out.type == "integral") {
    if (!value || !value->IsInt()) return bad_value("a 32-bit integer");
    out.integral = value->GetInt();
  } else if (out.type == "boolean") {
    if (!value || !value->IsBool()) return bad_value("true or false");
    out.boolean = value->GetBool();
  } else if (out.type == "color") {
    if (!value || !value->IsArray() || value->Size() != 4) return bad_value("an array of 4 numbers");
    for (rj::SizeType i = 0; i < 4; ++i) {
      if (!fits_float((*value)[i])) return bad_value("an array of 4 numbers");
      out.color[i] = static_cast<float>((*value)[i].GetDouble());
    }
  }
  // Any other type word ("custom") carries no value the loader uses.
  return true;
}

bool read_state(const json& root, std::vector<uint8_t>& out, std::string& error) {
  const json* size = member(root, "plugin_state_size");
  const json* bytes = member(root, "plugin_state");
  if (!size || !size->IsUint64() || size->GetUint64() == 0) {
    error = "\"plugin_state_size\" is missing or not a count above 0";
    return false;
  }
  if (!bytes || !bytes->IsArray() || bytes->Size() != size->GetUint64()) {
    error = "\"plugin_state\" is missing or does not hold \"plugin_state_size\" bytes";
    return false;
  }
  out.clear();
  out.reserve(bytes->Size());
  for (const json& b : bytes->GetArray()) {
    if (!b.IsUint() || b.GetUint() > 255) {
      error = "\"plugin_state\" element " + std::to_string(out.size()) + " is not a byte (0...255)";
      return false;
    }
    out.push_back(static_cast<uint8_t>(b.GetUint()));
  }
  // The blob itself: the magic, a count above 0 and exactly that many records.
  const int64_t records = state_record_count(out);
  int32_t stored = 0;
  if (out.size() > state_header_size) std::memcpy(&stored, out.data() + 4, 4);
  if (records <= 0 || records != stored ||
      out.size() != state_header_size + state_record_size * static_cast<size_t>(records)) {
    error = "\"plugin_state\" is not a whole state blob";
    return false;
  }
  return true;
}

bool read_document(const json& root, preset_contents& out, std::string& error) {
  if (!root.IsObject()) {
    error = "the file is not a JSON object";
    return false;
  }
  out = preset_contents{};
  if (const json* name = member(root, "plugin_name")) {
    if (!name->IsString()) {
      error = "\"plugin_name\" is not a text";
      return false;
    }
    out.plugin_name.emplace(name->GetString(), name->GetStringLength());
  }
  const json* count = member(root, "parameter_count");
  const json* params = member(root, "parameters");
  if (!count || !count->IsUint64() || count->GetUint64() == 0) {
    error = "\"parameter_count\" is missing or not a count above 0";
    return false;
  }
  if (!params || !params->IsArray() || params->Size() != count->GetUint64()) {
    error = "\"parameters\" is missing or does not hold \"parameter_count\" elements";
    return false;
  }
  out.parameters.resize(params->Size());
  for (rj::SizeType i = 0; i < params->Size(); ++i)
    if (!read_parameter((*params)[i], i, out.parameters[i], error)) return false;
  return read_state(root, out.state, error);
}

}  // namespace

bool parse_preset_text(std::string_view text, preset_contents& out, std::string& error) {
  error.clear();
  try {
    if (text.size() > preset_max_file_size) {
      error = "the file is larger than " + std::to_string(preset_max_file_size) + " bytes";
      return false;
    }
    // A byte-order mark, as some editors write one, is no part of the document.
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());
    document doc;
    rj::ParseResult result;
    bool too_deep = false;
    bool any_repeated = false;
    std::string repeated;
    size_t parsed_to = 0;
    auto generate = [&](document& d) {
      depth_limited handler{d};
      rj::MemoryStream stream(text.data(), text.size());
      reader r;
      result = r.Parse<parse_flags>(stream, handler);
      too_deep = handler.too_deep;
      any_repeated = handler.any_repeated;
      repeated = handler.repeated;
      parsed_to = stream.Tell();
      return !result.IsError();
    };
    doc.Populate(generate);
    if (too_deep) {
      error = at_line(text, result.Offset(), "nested deeper than " + std::to_string(preset_max_depth) + " levels");
      return false;
    }
    if (any_repeated) {
      error = at_line(text, result.Offset(), "the member \"" + repeated + "\" is given twice");
      return false;
    }
    if (result.IsError()) {
      error = at_line(text, result.Offset(), std::string("not valid JSON: ") + rj::GetParseError_En(result.Code()));
      return false;
    }
    // The reader takes a zero byte for the end of the text; whatever follows it is no JSON.
    if (parsed_to != text.size()) {
      error = at_line(text, parsed_to, "bytes after the end of the document");
      return false;
    }
    return read_document(doc, out, error);
  } catch (const std::exception& e) {
    error = std::string("unreadable: ") + e.what();
    return false;
  }
}

}  // namespace lx1
