/*
 * Implements typed parameters over one shared representation, a value_record holding type, value,
 * default and range. The free functions validate, compare and clamp such records, and
 * cparameter_v1::set_value builds on them: it clamps, refuses what is still invalid, stores the
 * record, then tells the host and, on a real change, the owner's view. The typed classes build
 * their first record in the constructor. Later each setter copies the current record, changes only
 * the value and hands the whole record to apply_value. Text conversion works on a record passed in
 * and leaves the parameter itself unchanged.
 */
#include "lx1/parameter.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <string_view>

#include "lx1/component.h"
#include "lx1/host.h"

namespace lx1 {

// The arguments are stored as given: nothing here clamps v or def or checks that min is below max.
value_record value_record::make_continuous(float v, float def, float min, float max) noexcept {
  value_record r;
  r.value_type = vtype::continuous;
  write(r.value, v);
  write(r.default_value, def);
  write(r.minimum, min);
  write(r.maximum, max);
  return r;
}

value_record value_record::make_integral(int32_t v, int32_t def, int32_t min, int32_t max) noexcept {
  value_record r;
  r.value_type = vtype::integral;
  write(r.value, v);
  write(r.default_value, def);
  write(r.minimum, min);
  write(r.maximum, max);
  return r;
}

value_record value_record::make_boolean(bool v, bool def) noexcept {
  value_record r;
  r.value_type = vtype::boolean;
  r.value[0] = v ? 1 : 0;
  r.default_value[0] = def ? 1 : 0;
  return r;
}

value_record value_record::make_color(const color4& v, const color4& def) noexcept {
  value_record r;
  r.value_type = vtype::color;
  write(r.value, v);
  write(r.default_value, def);
  return r;
}

// Bounds are inclusive, and the range tested is the record's own. A record whose minimum is above
// its maximum therefore has no valid value, and a type outside the four cases is never valid.
bool is_valid_value(int32_t expected_type, const value_record& r) noexcept {
  if (r.value_type != expected_type) return false;
  switch (r.value_type) {
    case vtype::continuous: {
      const float v = r.value_f();
      return r.min_f() <= v && v <= r.max_f();  // false for NaN
    }
    case vtype::integral: {
      const int32_t v = r.value_i();
      return r.min_i() <= v && v <= r.max_i();
    }
    case vtype::boolean:
      return true;
    case vtype::color:
      // Written as a negated "inside" test so that a NaN component, which fails both comparisons,
      // is refused too.
      for (float c : r.value_c())
        if (!(c >= 0.0f && c <= 1.0f)) return false;
      return true;
    default:
      return false;
  }
}

// Compares values only; two records that differ just in default or range count as equal.
bool values_differ(const value_record& a, const value_record& b) noexcept {
  if (a.value_type != b.value_type) return true;
  switch (a.value_type) {
    case vtype::continuous:
      // NaN differs from everything here, itself included, while 0.0 and -0.0 count as the same
      // value.
      return !(a.value_f() == b.value_f());
    case vtype::integral:
      return a.value_i() != b.value_i();
    case vtype::boolean:
      return a.value[0] != b.value[0];
    case vtype::color: {
      const color4 x = a.value_c(), y = b.value_c();
      for (int i = 0; i < 4; ++i)
        if (!(x[i] == y[i])) return true;
      return false;
    }
    default:
      return std::memcmp(a.value, b.value, sizeof a.value) != 0;
  }
}

// Touches numbers only; booleans, colours and records of another type pass through unchanged. A
// NaN also passes, since both comparisons are false, so callers still need is_valid_value
// afterwards. With 0 to 10, 12 becomes 10 and -3 becomes 0.
void clamp_value(int32_t expected_type, value_record& r) noexcept {
  if (r.value_type != expected_type) return;
  if (r.value_type == vtype::continuous) {
    float v = r.value_f();
    if (v < r.min_f()) v = r.min_f();
    if (v > r.max_f()) v = r.max_f();
    r.set_value_f(v);
  } else if (r.value_type == vtype::integral) {
    int32_t v = r.value_i();
    if (v < r.min_i()) v = r.min_i();
    if (v > r.max_i()) v = r.max_i();
    r.set_value_i(v);
  }
}

bool value_is_default(const value_record& r) noexcept {
  switch (r.value_type) {
    case vtype::continuous:
      return r.value_f() == r.default_f();
    case vtype::integral:
      return r.value_i() == r.default_i();
    case vtype::boolean:
      return r.value[0] == r.default_value[0];
    case vtype::color: {
      const color4 v = r.value_c(), d = r.default_c();
      return v[0] == d[0] && v[1] == d[1] && v[2] == d[2] && v[3] == d[3];
    }
    default:
      return std::memcmp(r.value, r.default_value, sizeof r.value) == 0;
  }
}

namespace {

bool is_known_type(int32_t t) { return t >= vtype::continuous && t <= vtype::color; }

}  // namespace

// The id is hashed from the member name_, because the argument has already been moved from; name_
// must stay declared before id_. The host is looked up once, here, and held weakly, so without a
// live owner or a host at this moment host_ is left empty.
cparameter_v1::cparameter_v1(std::weak_ptr<icomponent_v1> owner, std::string name, int32_t value_type)
    : owner_(std::move(owner)), name_(std::move(name)), id_(fnv1a_id(name_)) {
  value_.value_type = value_type;
  previous_.value_type = vtype::none;
  if (auto o = owner_.lock())
    if (auto h = o->get_host()) host_ = h;
}

// Matches by the hash of the name, not the text. The pointer handed out is a cparameter_v1* turned
// into void*, so it must be cast back to that type, and no ownership goes with it. On a mismatch
// *out is nulled; a null out is refused.
bool cparameter_v1::query_interface(const std::string& name, void** out) {
  if (!out) return false;
  if (fnv1a_id(name) == id_cparameter_v1) {
    *out = this;
    return true;
  }
  *out = nullptr;
  return false;
}

void cparameter_v1::set_enabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (auto h = host_.lock()) h->notify(host_event(event_parameter_enabled_changed, id_));
}

// Refusal is silent: the caller gets no result and nobody is notified. The range and default come
// in with the record and replace the stored ones, so a caller that wants to keep them must start
// from the current record, as the typed setters do.
void cparameter_v1::set_value(value_record record, bool from_host) {
  // 1. Clamp to the record's own range; a boolean stored as any non-zero byte means true.
  if (record.value_type == value_.value_type) {
    clamp_value(value_.value_type, record);
    if (record.value_type == vtype::boolean) record.value[0] = record.value[0] != 0 ? 1 : 0;
  }
  // 2.-3. Disabled parameters and invalid values change nothing.
  if (!enabled_) return;
  // A record of the wrong type and a NaN both end here, since clamping left them as they were.
  if (!is_valid_value(value_.value_type, record)) return;
  // 4. Accept the whole record.
  previous_ = value_;
  value_ = record;
  // 5. A value other than its default marks the parameter as touched.
  if (!is_known_type(record.value_type) || !value_is_default(record)) untouched_ = false;
  // 6. The host hears of every accepted value.
  if (auto h = host_.lock())
    h->notify(host_event(from_host ? event_parameter_changed_by_host : event_parameter_changed, id_));
  // 7. The editor view hears only of real changes.
  if (values_differ(previous_, value_)) {
    if (auto o = owner_.lock()) {
      if (auto v = o->get_view()) {
        // A parameter that no shared pointer owns cannot be handed out; skip the notice.
        if (auto self = weak_from_this().lock()) v->on_parameter_changed(std::move(self), from_host);
      }
    }
  }
}

// Goes through set_value, so clamping and notices apply as for any other change. The flag is set
// last because set_value clears it when clamping moves the value off its default: a default of 12
// in a range of 0 to 10 stores 10.
void cparameter_v1::reset_to_default() {
  value_record r = value_;
  std::memcpy(r.value, r.default_value, sizeof r.value);
  set_value(r, false);
  untouched_ = true;
}

// An invalid record returns false and leaves out alone. For floats, precision counts significant
// digits, not decimals: with 3, 0.12345 gives 0.123 and 1234.5 gives 1.23e+03.
bool cparameter_v1::value_to_text(const value_record& record, std::string& out, int precision) const {
  if (!is_valid_value(value_.value_type, record)) return false;
  std::ostringstream s;
  // Keeps the decimal separator a point whatever the global locale is; text_to_value reads with
  // the same locale.
  s.imbue(std::locale::classic());
  switch (record.value_type) {
    case vtype::continuous: {
      value_record r = record;
      clamp_value(vtype::continuous, r);
      s << std::setprecision(precision) << r.value_f();
      break;
    }
    case vtype::integral:
      s << record.value_i();
      break;
    case vtype::boolean:
      s << (record.value_b() ? "true" : "false");
      break;
    case vtype::color: {
      s << '#';
      for (float c : record.value_c()) {
        char hex[4];
        // The conversion truncates: 0.5 * 255 is 127.5, written as 7f. The mask keeps the output
        // to two digits, which with the terminator fit the buffer.
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(static_cast<int>(c * 255.0f)) & 255u);
        s << hex;
      }
      break;
    }
    default:
      break;
  }
  if (!s) {
    out = "invalid";
    return false;
  }
  out = s.str();
  return true;
}

// The record must come in valid, as it supplies the type and range; only its value is replaced,
// and a false return leaves it unchanged. A number outside the range is clamped, so "15" in 0 to
// 10 reads as 10.
bool cparameter_v1::text_to_value(const std::string& text, value_record& record) const {
  if (!is_valid_value(value_.value_type, record)) return false;
  std::istringstream s(text);
  s.imbue(std::locale::classic());
  // The whole text is the value: "0,5", "12abc" or "1e-50" for an integer would otherwise
  // read as 0, 12 and 1. White space around it is allowed.
  const auto nothing_after = [&s] { return (s >> std::ws).eof(); };
  switch (record.value_type) {
    case vtype::continuous: {
      float v = 0.0f;
      if (!(s >> v) || !nothing_after()) return false;
      record.set_value_f(v);
      clamp_value(vtype::continuous, record);
      return true;
    }
    case vtype::integral: {
      int32_t v = 0;
      // A number too large for int32, such as 3000000000, fails the extraction and is refused
      // rather than clamped.
      if (!(s >> v) || !nothing_after()) return false;
      record.set_value_i(v);
      clamp_value(vtype::integral, record);
      return true;
    }
    case vtype::boolean: {
      std::string word;
      if (!(s >> word) || !nothing_after()) return false;
      if (word == "true")
        record.set_value_b(true);
      else if (word == "false")
        record.set_value_b(false);
      else
        return false;
      return true;
    }
    case vtype::color: {
      // "#" (optional) and up to eight hexadecimal digits, nothing else: a word such as
      // "red" or "none" is no colour, though some of its letters are hexadecimal digits.
      std::string_view t(text);
      // The cast matters: a negative char passed to isspace is undefined behaviour.
      const auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
      while (!t.empty() && is_space(t.front())) t.remove_prefix(1);
      while (!t.empty() && is_space(t.back())) t.remove_suffix(1);
      if (!t.empty() && t.front() == '#') t.remove_prefix(1);
      if (t.empty()) return false;
      uint64_t n = 0;
      for (char c : t) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        const unsigned d =
            std::isdigit(static_cast<unsigned char>(c)) ? unsigned(c - '0') : unsigned(std::tolower(c) - 'a' + 10);
        // n is at most 32 bits wide before each shift, so the result fits easily in 64 bits and
        // the check below sees the true number.
        n = (n << 4) | d;
        if (n > 0xFFFFFFFFu) return false;  // does not fit the 32-bit number
      }
      // The first component is the top byte, the order value_to_text writes. Short text fills from
      // the low end: "#ff" is 0, 0, 0, 1, while "#ff8000ff" is 1, 128/255, 0, 1.
      record.set_value_c({float((n >> 24) & 255u) / 255.0f, float((n >> 16) & 255u) / 255.0f,
                          float((n >> 8) & 255u) / 255.0f, float(n & 255u) / 255.0f});
      return true;
    }
    default:
      return false;
  }
}

// Typed parameters ---------------------------------------------------------------------

cparameter_continuous_v1::cparameter_continuous_v1(std::weak_ptr<icomponent_v1> owner, std::string name, float min,
                                                   float max, float def)
    : cparameter_v1(std::move(owner), std::move(name), vtype::continuous) {
  // Only the starting value is clamped; the record keeps def as given. A def of 12 in 0 to 10
  // starts at 10 with a default of 12.
  float v = def;
  if (v < min) v = min;
  if (v > max) v = max;
  init_record(value_record::make_continuous(v, def, min, max));
}

float cparameter_continuous_v1::get_typed_value() const { return get_value().value_f(); }

void cparameter_continuous_v1::set_typed_value(float v, bool from_host) {
  value_record r = get_value();
  r.set_value_f(v);
  apply_value(r, from_host);
}

// The range arithmetic runs in double: the span of two floats or two int32 values is exact
// and finite there, where float or int32 arithmetic overflows (a range of -FLT_MAX to
// FLT_MAX, or the whole int32 range).
float cparameter_continuous_v1::get_normalized() const {
  const value_record r = get_value();
  // An empty range would divide by zero below.
  if (r.max_f() == r.min_f()) return 0.0f;
  const double lo = r.min_f(), hi = r.max_f();
  return static_cast<float>((static_cast<double>(r.value_f()) - lo) / (hi - lo));
}

// Maps 0 to 1 onto the range, with anything beyond landing on an end: over -10 to 10, 0.25 gives
// -5 and 1.5 gives 10.
void cparameter_continuous_v1::set_normalized(float x, bool from_host) {
  const value_record r = get_value();
  const double lo = r.min_f(), hi = r.max_f();
  double v = (hi - lo) * static_cast<double>(x) + lo;
  // NaN: a NaN x, or an infinite one over an empty range; no value to set.
  if (std::isnan(v)) return;
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  set_typed_value(static_cast<float>(v), from_host);
}

cparameter_integral_v1::cparameter_integral_v1(std::weak_ptr<icomponent_v1> owner, std::string name, int32_t min,
                                               int32_t max, int32_t def)
    : cparameter_v1(std::move(owner), std::move(name), vtype::integral) {
  int32_t v = def;
  if (v < min) v = min;
  if (v > max) v = max;
  init_record(value_record::make_integral(v, def, min, max));
}

int32_t cparameter_integral_v1::get_typed_value() const { return get_value().value_i(); }

void cparameter_integral_v1::set_typed_value(int32_t v, bool from_host) {
  value_record r = get_value();
  r.set_value_i(v);
  apply_value(r, from_host);
}

float cparameter_integral_v1::get_normalized() const {
  const value_record r = get_value();
  if (r.max_i() == r.min_i()) return 0.0f;
  const double lo = r.min_i(), hi = r.max_i();
  return static_cast<float>((static_cast<double>(r.value_i()) - lo) / (hi - lo));
}

// Fractions are dropped, not rounded: over 0 to 10, 0.58 gives 5.8 and sets 5; over -10 to 10,
// 0.28 gives -4.4 and sets -4.
void cparameter_integral_v1::set_normalized(float x, bool from_host) {
  const value_record r = get_value();
  const double lo = r.min_i(), hi = r.max_i();
  double v = (hi - lo) * static_cast<double>(x) + lo;
  if (std::isnan(v)) return;
  // Inside the int32 range before the conversion, which truncates toward zero.
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  set_typed_value(static_cast<int32_t>(v), from_host);
}

cparameter_boolean_v1::cparameter_boolean_v1(std::weak_ptr<icomponent_v1> owner, std::string name, bool def)
    : cparameter_v1(std::move(owner), std::move(name), vtype::boolean) {
  init_record(value_record::make_boolean(def, def));
}

bool cparameter_boolean_v1::get_typed_value() const { return get_value().value_b(); }

void cparameter_boolean_v1::set_typed_value(bool v, bool from_host) {
  value_record r = get_value();
  r.set_value_b(v);
  apply_value(r, from_host);
}

float cparameter_boolean_v1::get_normalized() const { return get_typed_value() ? 1.0f : 0.0f; }

void cparameter_boolean_v1::set_normalized(float x, bool from_host) {
  // Without this, NaN would fail the comparison below and switch the parameter off.
  if (std::isnan(x)) return;
  // Exactly 0.5 counts as false.
  set_typed_value(x > 0.5f, from_host);
}

cparameter_color_v1::cparameter_color_v1(std::weak_ptr<icomponent_v1> owner, std::string name, const color4& def)
    : cparameter_v1(std::move(owner), std::move(name), vtype::color) {
  init_record(value_record::make_color(def, def));
}

color4 cparameter_color_v1::get_typed_value() const { return get_value().value_c(); }

// Components are handed on unclamped, and clamp_value skips colours as well; is_valid_value
// refuses the whole colour if one component lies outside 0 to 1.
void cparameter_color_v1::set_typed_value(const color4& v, bool from_host) {
  value_record r = get_value();
  r.set_value_c(v);
  apply_value(r, from_host);
}

}  // namespace lx1
