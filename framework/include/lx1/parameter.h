/*
 * Stores each parameter as one fixed-size tagged record and builds the parameter classes on it.
 * The base class keeps a current and a previous record, and answers questions about type, change
 * and default from them on demand instead of keeping separate flags. A change travels as a whole
 * record, with from_host telling which side made it. The typed classes put typed access, and for
 * the single-number types normalized access, on top of the same record.
 */
#pragma once
// Parameters: named, typed values with a range, a default and a previous value.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "lx1/ids.h"
#include "lx1/object.h"

namespace lx1 {

// Records are copied byte for byte with no swapping, so the integer 1 is 01 00 00 00 in memory and
// in a stored blob alike. A big-endian build would read those bytes as 16777216.
static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

class icomponent_v1;
class ihost_v1;

// Codes of value_record::value_type.
struct vtype {
  static constexpr int32_t none = -1;
  static constexpr int32_t continuous = 0;
  static constexpr int32_t integral = 1;
  static constexpr int32_t boolean = 2;
  static constexpr int32_t color = 3;
};

// Bits of get_flags.
inline constexpr uint32_t flag_hidden = 1;  // left out of the host's parameter list
// Tested with a bitwise and, so it can be combined with flag_hidden. The component uses the first
// parameter in its list that carries this bit.
inline constexpr uint32_t flag_bypass = 2;  // the component's bypass switch

using color4 = std::array<float, 4>;

// 44 bytes, the same layout in memory, in the state blob and in the adapters:
// type, 16-byte value, 16-byte default, 4-byte minimum, 4-byte maximum.
struct value_record {
  // A default-constructed record therefore counts as continuous, not as vtype::none.
  int32_t value_type = 0;
  // Sized for the largest type, a color of four floats. Floats and integers use the first 4 bytes
  // and booleans the first byte; the setters leave the remaining bytes as they were.
  uint8_t value[16] = {};
  uint8_t default_value[16] = {};
  // Room for one float or one int32_t, so a color cannot have a range per channel.
  uint8_t minimum[4] = {};
  uint8_t maximum[4] = {};

  template <typename T>
  static T read(const uint8_t* at) noexcept {
    // Copied rather than cast, because a byte array promises neither the alignment nor the
    // aliasing that T needs. No length is checked: a color4 fits value and default_value but would
    // run past minimum.
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
  }
  template <typename T>
  static void write(uint8_t* at, T v) noexcept {
    std::memcpy(at, &v, sizeof v);
  }

  float value_f() const noexcept { return read<float>(value); }
  int32_t value_i() const noexcept { return read<int32_t>(value); }
  // Only the first byte counts: the integer 256 is stored as 00 01 00 00 and would read as false
  // here.
  bool value_b() const noexcept { return value[0] != 0; }
  color4 value_c() const noexcept { return read<color4>(value); }
  float default_f() const noexcept { return read<float>(default_value); }
  int32_t default_i() const noexcept { return read<int32_t>(default_value); }
  bool default_b() const noexcept { return default_value[0] != 0; }
  color4 default_c() const noexcept { return read<color4>(default_value); }
  float min_f() const noexcept { return read<float>(minimum); }
  float max_f() const noexcept { return read<float>(maximum); }
  int32_t min_i() const noexcept { return read<int32_t>(minimum); }
  int32_t max_i() const noexcept { return read<int32_t>(maximum); }

  // The setters touch the value bytes alone. They neither set value_type nor apply minimum and
  // maximum.
  void set_value_f(float v) noexcept { write(value, v); }
  void set_value_i(int32_t v) noexcept { write(value, v); }
  void set_value_b(bool v) noexcept { value[0] = v ? 1 : 0; }
  void set_value_c(const color4& v) noexcept { write(value, v); }

  // The default comes before the range here, while the parameter constructors take the range
  // first. All four are plain numbers, so swapped arguments still compile.
  static value_record make_continuous(float v, float def, float min, float max) noexcept;
  static value_record make_integral(int32_t v, int32_t def, int32_t min, int32_t max) noexcept;
  static value_record make_boolean(bool v, bool def) noexcept;
  static value_record make_color(const color4& v, const color4& def) noexcept;
};
// 4 + 16 + 16 + 4 + 4 leaves no padding; with the 4-byte identifier it makes the 48 bytes of
// state_record_size.
static_assert(sizeof(value_record) == 44, "value_record is 44 bytes");

// Record operations shared by parameters and components.
bool is_valid_value(int32_t expected_type, const value_record& r) noexcept;
bool values_differ(const value_record& a, const value_record& b) noexcept;
void clamp_value(int32_t expected_type, value_record& r) noexcept;
// The value equals the record's own default, as is_default compares them.
bool value_is_default(const value_record& r) noexcept;

// shared_from_this works only once a shared_ptr owns the object, so it cannot be used inside a
// constructor.
class iparameter_v1 : public iobject, public std::enable_shared_from_this<iparameter_v1> {
 public:
  virtual std::string get_name() const = 0;
  virtual uint32_t get_id() const = 0;
  virtual int32_t get_type() const = 0;
  virtual void set_enabled(bool enabled) = 0;
  virtual bool is_enabled() const = 0;
  virtual value_record get_value() const = 0;
  virtual void set_value(value_record record, bool from_host) = 0;
  virtual value_record get_previous_value() const = 0;
  virtual bool has_changed() const = 0;
  virtual void reset_to_default() = 0;
  virtual bool is_untouched() const = 0;
  virtual bool is_default() const = 0;
  virtual bool value_to_text(const value_record& record, std::string& out, int precision) const = 0;
  virtual bool text_to_value(const std::string& text, value_record& record) const = 0;
  virtual uint32_t get_flags() const = 0;
};

class cparameter_v1 : public iparameter_v1 {
 public:
  cparameter_v1(std::weak_ptr<icomponent_v1> owner, std::string name, int32_t value_type);

  bool query_interface(const std::string& name, void** out) override;
  std::string get_name() const override { return name_; }
  uint32_t get_id() const override { return id_; }
  int32_t get_type() const override { return value_.value_type; }
  void set_enabled(bool enabled) override;
  bool is_enabled() const override { return enabled_; }
  value_record get_value() const override { return value_; }
  void set_value(value_record record, bool from_host) override;
  value_record get_previous_value() const override { return previous_; }
  bool has_changed() const override { return values_differ(previous_, value_); }
  void reset_to_default() override;
  bool is_untouched() const override { return untouched_; }
  bool is_default() const override { return value_is_default(value_); }
  bool value_to_text(const value_record& record, std::string& out, int precision) const override;
  bool text_to_value(const std::string& text, value_record& record) const override;
  // Neither hidden nor bypass by default; a subclass has to override this for bypass_parameter to
  // find it.
  uint32_t get_flags() const override { return 0; }

  // Points the parameter's events at another host object; a component re-attached to a
  // new host keeps its parameters and calls this instead of making them again.
  void rebind_host(std::weak_ptr<ihost_v1> host) { host_ = std::move(host); }

 protected:
  // The typed constructors set value, default and range, then make previous = value.
  void init_record(const value_record& record) {
    // Assigned directly rather than through set_value, so enabled_ and untouched_ keep their
    // initial values.
    value_ = record;
    previous_ = record;
  }
  // The base class's own set_value, not dispatched again.
  void apply_value(value_record record, bool from_host) { cparameter_v1::set_value(record, from_host); }

 private:
  // Weak because the component holds its parameters by shared_ptr; a strong pointer back would
  // keep both alive for good.
  std::weak_ptr<icomponent_v1> owner_;
  value_record value_;
  value_record previous_;
  std::string name_;
  // Lookup by name hashes the name with fnv1a_id and compares the result with this, so the two
  // must agree. The state blob also stores it beside each record, so a changed identifier no
  // longer matches saved states.
  uint32_t id_;
  std::weak_ptr<ihost_v1> host_;
  bool enabled_ = true;
  // Kept apart from is_default, which looks only at the value and its default.
  bool untouched_ = true;
};

class cparameter_continuous_v1 : public cparameter_v1 {
 public:
  cparameter_continuous_v1(std::weak_ptr<icomponent_v1> owner, std::string name, float min, float max, float def);
  virtual float get_typed_value() const;
  virtual void set_typed_value(float v, bool from_host);
  virtual float get_normalized() const;
  virtual void set_normalized(float x, bool from_host);
};

class cparameter_integral_v1 : public cparameter_v1 {
 public:
  cparameter_integral_v1(std::weak_ptr<icomponent_v1> owner, std::string name, int32_t min, int32_t max, int32_t def);
  virtual int32_t get_typed_value() const;
  virtual void set_typed_value(int32_t v, bool from_host);
  virtual float get_normalized() const;
  virtual void set_normalized(float x, bool from_host);
};

class cparameter_boolean_v1 : public cparameter_v1 {
 public:
  cparameter_boolean_v1(std::weak_ptr<icomponent_v1> owner, std::string name, bool def);
  virtual bool get_typed_value() const;
  virtual void set_typed_value(bool v, bool from_host);
  virtual float get_normalized() const;
  virtual void set_normalized(float x, bool from_host);
};

// Has no normalized access and takes no range, since its value is four floats rather than one
// number.
class cparameter_color_v1 : public cparameter_v1 {
 public:
  cparameter_color_v1(std::weak_ptr<icomponent_v1> owner, std::string name, const color4& def);
  virtual color4 get_typed_value() const;
  virtual void set_typed_value(const color4& v, bool from_host);
};

}  // namespace lx1
