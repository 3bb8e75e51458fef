// The last settings in the Descriptor Registry, and the parameters and state of a recorded
// action in the scripting descriptor.
#include "ps_scripting.h"

#include <cmath>
#include <cstring>

#include "lx1/component.h"
#include "lx1/log.h"
#include "lx1/parameter.h"

namespace lx1 {
namespace {

// --- constants --------------------------------------------------------------------------

constexpr char key_alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
constexpr char hex_digits[] = "0123456789abcdef";
constexpr int32_t enumerated_span = 14;  // 'PRV0' .. 'PRVE'
// A stored state larger than this is not ours.
constexpr int32_t largest_state = 16 * 1024 * 1024;

ps::four_cc enumerated_code(int32_t index) { return ps::make_four_cc("PRV0") - '0' + uint8_t(key_alphabet[index]); }

// The index of 'PRV0' .. 'PRVE'; -1 for any other code.
int32_t enumerated_index(ps::four_cc code) {
  for (int32_t i = 0; i <= enumerated_span; ++i)
    if (enumerated_code(i) == code) return i;
  return -1;
}

// A suite for the length of one operation.
template <typename Suite>
class suite_lease {
 public:
  suite_lease(const ps::sp_basic_suite* sp, const char* name, int32_t version)
      : sp_(sp), name_(name), version_(version) {
    const void* s = nullptr;
    error_ = sp && sp->acquire_suite ? sp->acquire_suite(name, version, &s) : ps::err::host_insufficient;
    if (error_ == 0 && !s) error_ = ps::err::host_insufficient;
    if (error_ == 0) suite_ = static_cast<const Suite*>(s);
  }
  ~suite_lease() {
    if (suite_) sp_->release_suite(name_, version_);
  }
  suite_lease(const suite_lease&) = delete;
  suite_lease& operator=(const suite_lease&) = delete;
  int32_t error() const { return error_; }
  const Suite* operator->() const { return suite_; }

 private:
  const ps::sp_basic_suite* sp_;
  const char* name_;
  int32_t version_;
  const Suite* suite_ = nullptr;
  int32_t error_ = 0;
};

// A descriptor that is freed on every path.
class descriptor_owner {
 public:
  explicit descriptor_owner(const ps::action_descriptor_suite* suite) : suite_(suite) {}
  ~descriptor_owner() {
    if (d_) suite_->free(d_);
  }
  descriptor_owner(const descriptor_owner&) = delete;
  descriptor_owner& operator=(const descriptor_owner&) = delete;
  ps::action_descriptor* out() { return &d_; }
  ps::action_descriptor get() const { return d_; }

 private:
  const ps::action_descriptor_suite* suite_;
  ps::action_descriptor d_ = nullptr;
};

const ps::handle_procs* handle_procs_of(plugin_globals& g) {
  const ps::handle_procs* h = g.filter ? g.filter->handles : nullptr;
  return h && h->new_handle && h->dispose_handle && h->get_size && h->lock_handle && h->unlock_handle ? h : nullptr;
}

ps::descriptor_parameters* available_descriptor(plugin_globals& g) {
  ps::descriptor_parameters* dp = g.filter ? g.filter->descriptor : nullptr;
  if (!dp || dp->version != 0) return nullptr;
  const ps::read_descriptor_procs* r = dp->read_procs;
  const ps::write_descriptor_procs* w = dp->write_procs;
  if (!r || r->version != 0 || r->count < 18 || !w || w->version != 0 || w->count <= 15) return nullptr;
  const bool all = r->open && r->close && r->get_key && r->get_integer && r->get_float && r->get_unit_float &&
                   r->get_boolean && r->get_text && r->get_alias && r->get_enumerated && r->get_class &&
                   r->get_simple_reference && r->get_object && r->get_count && r->get_string && r->get_pinned_integer &&
                   r->get_pinned_float && r->get_pinned_unit_float && w->open && w->close && w->put_integer &&
                   w->put_float && w->put_unit_float && w->put_boolean && w->put_text && w->put_alias &&
                   w->put_enumerated && w->put_class && w->put_simple_reference && w->put_object && w->put_count &&
                   w->put_string && w->put_scoped_class && w->put_scoped_object;
  return all && handle_procs_of(g) ? dp : nullptr;
}

bool is_hidden(const iparameter_v1& p) { return (p.get_flags() & flag_hidden) != 0; }

int32_t digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int32_t colour_byte(float v) { return static_cast<int32_t>(std::trunc(v * 255.0f)); }

// Reads one parameter's item; the record goes to set_value on success.
int32_t read_parameter(const ps::read_descriptor_procs& r, ps::read_descriptor token, iparameter_v1& p,
                       const ps::handle_procs& handles) {
  value_record record = p.get_value();
  int32_t e = 0;
  bool set = true;
  switch (p.get_type()) {
    case vtype::continuous: {
      double v = 0;
      e = r.get_float(token, &v);
      record.set_value_f(static_cast<float>(v));
      break;
    }
    case vtype::integral: {
      if (int64_t(record.max_i()) - record.min_i() > enumerated_span) {
        int32_t v = 0;
        e = r.get_integer(token, &v);
        record.set_value_i(v);
      } else {
        ps::four_cc code = 0;
        e = r.get_enumerated(token, &code);
        const int32_t index = enumerated_index(code);
        // An unknown code keeps the current value, which lies within the range.
        if (index < 0) set = false;
        record.set_value_i(record.min_i() + (index < 0 ? 0 : index));
      }
      break;
    }
    case vtype::boolean: {
      uint8_t v = 0;
      e = r.get_boolean(token, &v);
      record.set_value_b(v != 0);
      break;
    }
    case vtype::color: {
      ps::four_cc object_class = 0;
      ps::handle object = nullptr;
      e = r.get_object(token, &object_class, &object);
      if (e == 0 && object) {
        const ps::four_cc keys[] = {ps_key_red, ps_key_green, ps_key_blue, 0};
        int32_t rgb[3] = {0, 0, 0};
        if (ps::read_descriptor sub = r.open(object, keys)) {
          ps::four_cc key = 0, type = 0;
          int32_t flags = 0;
          while (r.get_key(sub, &key, &type, &flags)) {
            for (int i = 0; i < 3; ++i)
              if (key == keys[i]) r.get_integer(sub, &rgb[i]);
          }
          e = r.close(sub);
        }
        color4 c = record.value_c();
        c[0] = float(rgb[0]) / 255.0f;
        c[1] = float(rgb[1]) / 255.0f;
        c[2] = float(rgb[2]) / 255.0f;
        record.set_value_c(c);
      }
      if (object) handles.dispose_handle(object);
      break;
    }
    default:
      return 0;
  }
  if (e == 0 && set) p.set_value(record, true);
  return e;
}

void write_parameter(const ps::write_descriptor_procs& w, ps::write_descriptor token, const iparameter_v1& p,
                     const ps::handle_procs& handles) {
  const ps::four_cc key = scripting_code(p.get_id());
  const value_record record = p.get_value();
  switch (p.get_type()) {
    case vtype::continuous: {
      const double v = record.value_f();
      w.put_float(token, key, &v);
      break;
    }
    case vtype::integral:
      if (int64_t(record.max_i()) - record.min_i() > enumerated_span) {
        w.put_integer(token, key, record.value_i());
      } else {
        int64_t index = int64_t(record.value_i()) - record.min_i();
        if (index < 0) index = 0;
        if (index > enumerated_span) index = enumerated_span;
        w.put_enumerated(token, key, key, enumerated_code(int32_t(index)));
      }
      break;
    case vtype::boolean:
      w.put_boolean(token, key, record.value_b() ? 1 : 0);
      break;
    case vtype::color: {
      const color4 c = record.value_c();
      ps::write_descriptor sub = w.open();
      if (!sub) break;
      bool ok = w.put_integer(sub, ps_key_red, colour_byte(c[0])) == 0;
      ok = w.put_integer(sub, ps_key_green, colour_byte(c[1])) == 0 && ok;
      ok = w.put_integer(sub, ps_key_blue, colour_byte(c[2])) == 0 && ok;
      ps::handle object = nullptr;
      ok = w.close(sub, &object) == 0 && ok;
      if (ok && object) w.put_object(token, key, ps_class_rgb_color, object);
      // The host copies what it accepts; the handle stays ours either way.
      if (object) handles.dispose_handle(object);
      break;
    }
    default:
      break;
  }
}

}  // namespace

// --- keys and hexadecimal text --------------------------------------------------------------

std::string scripting_key(uint32_t id) {
  const uint32_t v = (id & 0xFFFFFu) ^ (id >> 12);
  return {key_alphabet[(v >> 15) & 31], key_alphabet[(v >> 10) & 31], key_alphabet[(v >> 5) & 31],
          key_alphabet[v & 31]};
}

ps::four_cc scripting_code(uint32_t id) {
  const std::string k = scripting_key(id);
  return (ps::four_cc(uint8_t(k[0])) << 24) | (ps::four_cc(uint8_t(k[1])) << 16) | (ps::four_cc(uint8_t(k[2])) << 8) |
         ps::four_cc(uint8_t(k[3]));
}

ps::handle hex_encode_state(plugin_globals& g, const std::vector<uint8_t>& bytes) {
  const ps::handle_procs* h = handle_procs_of(g);
  if (bytes.empty() || !h || bytes.size() > size_t(largest_state)) return nullptr;
  ps::handle text = h->new_handle(int32_t(bytes.size() * 2 + 1));
  if (!text) return nullptr;
  char* p = h->lock_handle(text, 0);
  if (!p) {
    h->dispose_handle(text);
    return nullptr;
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    p[2 * i] = hex_digits[bytes[i] >> 4];
    p[2 * i + 1] = hex_digits[bytes[i] & 15];
  }
  p[bytes.size() * 2] = 0;
  h->unlock_handle(text);
  return text;
}

bool hex_decode_state(plugin_globals& g, ps::handle text, std::vector<uint8_t>& bytes) {
  const ps::handle_procs* h = handle_procs_of(g);
  if (!h || !text) return false;
  int32_t size = h->get_size(text);
  if (size <= 0) return false;
  const char* p = h->lock_handle(text, 0);
  if (!p) return false;
  // Photoshop may hand the text back with the closing 0 byte we wrote.
  if (size % 2 == 1 && p[size - 1] == 0) --size;
  if (size == 0 || size % 2 == 1) {
    h->unlock_handle(text);
    return false;
  }
  // Any character that is no hexadecimal digit refuses the whole text: a damaged recorded
  // state loads nothing rather than values made from the damage.
  std::vector<uint8_t> decoded(size_t(size) / 2);
  for (size_t i = 0; i < decoded.size(); ++i) {
    const int32_t high = digit_value(p[2 * i]), low = digit_value(p[2 * i + 1]);
    if (high < 0 || low < 0) {
      h->unlock_handle(text);
      return false;
    }
    decoded[i] = uint8_t(high * 16 + low);
  }
  h->unlock_handle(text);
  bytes = std::move(decoded);
  return true;
}

// --- registry ---------------------------------------------------------------------------

int32_t load_state_from_registry(plugin_globals&) {
  const ps::sp_basic_suite* sp = ps_sp_basic();
  if (!sp) return ps::err::host_insufficient;
  icomponent_v1* c = ps_get_component();
  if (!c) return ps::err::bad_parameters;
  suite_lease<ps::descriptor_registry_suite> registry(sp, ps::descriptor_registry_suite_name,
                                                      ps::descriptor_registry_suite_version);
  if (registry.error()) return registry.error();
  suite_lease<ps::action_descriptor_suite> actions(sp, ps::action_descriptor_suite_name,
                                                   ps::action_descriptor_suite_version);
  if (actions.error()) return actions.error();
  descriptor_owner d(actions.operator->());
  if (int32_t e = registry->get(ps_filter_identifier, d.out())) return e;
  if (!d.get()) return 0;  // nothing stored yet
  // A damaged entry is passed over with the current settings: failing the start would fail
  // every later run too, since the entry is rewritten only by a finish that then never comes.
  int32_t length = 0;
  if (actions->get_data_length(d.get(), ps_key_state_data, &length) != 0) {
    log("Velvane: the stored settings hold no state; they are replaced when this run ends");
    return 0;
  }
  if (length < 0 || length > largest_state) {
    log("Velvane: the stored settings ({0} bytes) are not a state of this filter; they are replaced", length);
    return 0;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  if (length > 0)
    if (int32_t e = actions->get_data(d.get(), ps_key_state_data, bytes.data())) return e;
  if (!c->load_state(bytes, true))
    log("Velvane: the stored settings ({0} bytes) are not a state of this filter; they are replaced", bytes.size());
  return 0;
}

int32_t save_state_to_registry(plugin_globals&) {
  icomponent_v1* c = ps_get_component();
  if (!c) return ps::err::bad_parameters;
  const std::vector<uint8_t> bytes = c->save_state();
  const ps::sp_basic_suite* sp = ps_sp_basic();
  if (!sp) return ps::err::host_insufficient;
  suite_lease<ps::descriptor_registry_suite> registry(sp, ps::descriptor_registry_suite_name,
                                                      ps::descriptor_registry_suite_version);
  if (registry.error()) return registry.error();
  suite_lease<ps::action_descriptor_suite> actions(sp, ps::action_descriptor_suite_name,
                                                   ps::action_descriptor_suite_version);
  if (actions.error()) return actions.error();
  descriptor_owner d(actions.operator->());
  if (int32_t e = actions->make(d.out())) return e;
  if (int32_t e = actions->put_data(d.get(), ps_key_state_data, int32_t(bytes.size()), bytes.data())) return e;
  return registry->register_descriptor(ps_filter_identifier, d.get(), 1);
}

// --- scripting ----------------------------------------------------------------------------

int32_t write_script_parameters(plugin_globals& g) {
  icomponent_v1* c = ps_get_component();
  if (!c) return ps::err::bad_parameters;
  ps::descriptor_parameters* dp = available_descriptor(g);
  if (!dp) return 0;
  const ps::write_descriptor_procs& w = *dp->write_procs;
  const ps::handle_procs& handles = *handle_procs_of(g);
  ps::write_descriptor token = w.open();
  if (!token) return 0;
  for (int32_t i = 0; i < c->get_parameter_count(); ++i) {
    const auto p = c->get_parameter(i);
    if (p && !is_hidden(*p)) write_parameter(w, token, *p, handles);
  }
  if (ps::handle text = hex_encode_state(g, c->save_state())) {
    w.put_text(token, ps_key_state_text, text);
    handles.dispose_handle(text);  // the host keeps its own copy
  }
  if (dp->descriptor) handles.dispose_handle(dp->descriptor);
  dp->descriptor = nullptr;
  ps::handle written = nullptr;
  w.close(token, &written);
  dp->descriptor = written;
  dp->record_info = 0;
  return 0;
}

int32_t read_script_parameters(plugin_globals& g) {
  icomponent_v1* c = ps_get_component();
  if (!c) return ps::err::bad_parameters;
  std::vector<ps::four_cc> keys;
  for (int32_t i = 0; i < c->get_parameter_count(); ++i) {
    const auto p = c->get_parameter(i);
    if (p && !is_hidden(*p) && p->get_type() != 4) keys.push_back(scripting_code(p->get_id()));
  }
  keys.push_back(0);
  ps::descriptor_parameters* dp = available_descriptor(g);
  if (!dp) return 0;
  const ps::read_descriptor_procs& r = *dp->read_procs;
  const ps::handle_procs& handles = *handle_procs_of(g);

  int32_t error = 0;
  if (ps::read_descriptor token = r.open(dp->descriptor, keys.data())) {
    ps::four_cc key = 0, type = 0;
    int32_t flags = 0;
    while (error == 0 && r.get_key(token, &key, &type, &flags)) {
      for (int32_t i = 0; i < c->get_parameter_count() && error == 0; ++i) {
        const auto p = c->get_parameter(i);
        if (p && scripting_code(p->get_id()) == key) error = read_parameter(r, token, *p, handles);
      }
      if (error == 0 && key == ps_key_state_text) {
        ps::handle text = nullptr;
        error = r.get_text(token, &text);
        if (text) {
          std::vector<uint8_t> bytes;
          if (error == 0) {
            if (!hex_decode_state(g, text, bytes))
              log("Velvane: the recorded state text of {0} bytes is not hexadecimal state; ignored",
                  handles.get_size(text));
            else if (!c->load_state(bytes, true))
              log("Velvane: the recorded state ({0} bytes) is not a whole state of this filter; ignored",
                  bytes.size());
          }
          handles.dispose_handle(text);
        }
      }
    }
    // The reader is closed on every path so the host's token never leaks; an earlier
    // error stays the one reported.
    const int32_t closed = r.close(token);
    if (error == 0) error = closed;
    if (dp->descriptor) handles.dispose_handle(dp->descriptor);
    dp->descriptor = nullptr;
    if (error != 0 && error != ps::err::no_such_key) ps_set_result(g, error);
  }
  ps_set_show_editor_flag(g, dp->play_info == ps::play::dialog_display);
  return error;
}

}  // namespace lx1
