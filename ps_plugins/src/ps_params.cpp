// The parameters of a recorded action in the scripting descriptor.
#include "ps_params.h"

#include <cmath>
#include <cstring>

#include "lx1/component.h"
#include "lx1/log.h"
#include "lx1/parameter.h"
#include "ps_state.h"

namespace lx1 {
namespace {

// --- constants --------------------------------------------------------------------------

constexpr char key_alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
// The highest index, not a count: ranges of up to 15 values are stored as enumerated codes, wider
// ones as integers.
constexpr int32_t enumerated_span = 14;  // 'PRV0' .. 'PRVE'

// Taking '0' off the base code empties its last character, and the alphabet character fills it:
// index 10 gives 'PRVA'. The index must lie within the alphabet.
ps::four_cc enumerated_code(int32_t index) { return ps::make_four_cc("PRV0") - '0' + uint8_t(key_alphabet[index]); }

// The index of 'PRV0' .. 'PRVE'; -1 for any other code.
int32_t enumerated_index(ps::four_cc code) {
  for (int32_t i = 0; i <= enumerated_span; ++i)
    if (enumerated_code(i) == code) return i;
  return -1;
}

// Returns the descriptor only when both procedure tables have version 0, enough entries and no
// missing callback, and handle procedures exist. Callers can then use the callbacks and
// *handle_procs_of(g) without further checks; on null they return success without doing anything.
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

// Truncates and does not round: 0.5 becomes 127, not 128.
int32_t colour_byte(float v) { return static_cast<int32_t>(std::trunc(v * 255.0f)); }

// Reads one parameter's item; the record goes to set_value on success.
int32_t read_parameter(const ps::read_descriptor_procs& r, ps::read_descriptor token, iparameter_v1& p,
                       const ps::handle_procs& handles) {
  // Starting from the current value carries over what the item does not supply, such as the
  // integer range and a colour's alpha.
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
      // Must be the same test as in write_parameter, or an item would be read with the wrong
      // getter. Range 0..14 is enumerated, 0..15 is an integer. The 64-bit difference cannot
      // overflow, even for the full 32-bit range.
      if (int64_t(record.max_i()) - record.min_i() > enumerated_span) {
        int32_t v = 0;
        e = r.get_integer(token, &v);
        record.set_value_i(v);
      } else {
        ps::four_cc code = 0;
        e = r.get_enumerated(token, &code);
        // The code stores an offset from the minimum: with a minimum of 1, 'PRV2' has index 2 and
        // gives the value 3.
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
        // The trailing zero ends the list for the host; the loop below looks at the first three
        // keys only.
        const ps::four_cc keys[] = {ps_key_red, ps_key_green, ps_key_blue, 0};
        int32_t rgb[3] = {0, 0, 0};
        if (ps::read_descriptor sub = r.open(object, keys)) {
          ps::four_cc key = 0, type = 0;
          int32_t flags = 0;
          while (r.get_key(sub, &key, &type, &flags)) {
            for (int i = 0; i < 3; ++i)
              if (key == keys[i]) r.get_integer(sub, &rgb[i]);
          }
          // A failed close becomes the parameter's error, which keeps set_value from being called.
          e = r.close(sub);
        }
        color4 c = record.value_c();
        c[0] = float(rgb[0]) / 255.0f;
        c[1] = float(rgb[1]) / 255.0f;
        c[2] = float(rgb[2]) / 255.0f;
        record.set_value_c(c);
      }
      // The object handle belongs to this function once get_object has filled it, so it is
      // disposed of even when that call reported an error.
      if (object) handles.dispose_handle(object);
      break;
    }
    default:
      // Types without a scripted form are skipped as a success, so reading goes on with the next
      // item.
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
        // With a minimum of 1, the value 3 gives index 2 and is written as 'PRV2'. The clamp keeps
        // the index within 0..14, the codes enumerated_index can find again.
        int64_t index = int64_t(record.value_i()) - record.min_i();
        if (index < 0) index = 0;
        if (index > enumerated_span) index = enumerated_span;
        // The parameter's key serves as the enumeration type as well.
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
      // The call stands before "&& ok" so that it is made even after an earlier failure. The
      // sub-descriptor is closed in every case, but the object is attached only when all the steps
      // succeeded.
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

// --- keys ---------------------------------------------------------------------------------

std::string scripting_key(uint32_t id) {
  // Folds the 32 bits into 20 by combining the low 20 with the high 20, then spells them as four
  // 5-bit characters. Id 0x12345678 gives 0x45678 ^ 0x12345 = 0x5753D, groups 10, 29, 9, 29, so
  // "AT9T". Different ids can share a key. Recorded actions hold these keys, so changing the
  // formula would stop them from matching.
  const uint32_t v = (id & 0xFFFFFu) ^ (id >> 12);
  return {key_alphabet[(v >> 15) & 31], key_alphabet[(v >> 10) & 31], key_alphabet[(v >> 5) & 31],
          key_alphabet[v & 31]};
}

ps::four_cc scripting_code(uint32_t id) {
  const std::string k = scripting_key(id);
  // Each character passes through uint8_t so that no sign bits can spread into the higher bytes.
  // "0001" becomes 0x30303031.
  return (ps::four_cc(uint8_t(k[0])) << 24) | (ps::four_cc(uint8_t(k[1])) << 16) | (ps::four_cc(uint8_t(k[2])) << 8) |
         ps::four_cc(uint8_t(k[3]));
}

// --- scripting ----------------------------------------------------------------------------

int32_t write_script_parameters(plugin_globals& g) {
  // Builds a new descriptor from the visible parameters and the whole state, then puts it in place
  // of the record's old one. Only a missing component is an error; without a usable descriptor, or
  // when the writer cannot be opened, the record is left as it was.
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
  // The complete state travels as hexadecimal text beside the single parameters, so a null handle
  // here only leaves out that item.
  if (ps::handle text = hex_encode_state(g, c->save_state())) {
    w.put_text(token, ps_key_state_text, text);
    handles.dispose_handle(text);  // the host keeps its own copy
  }
  // The old handle is disposed of and cleared before the new one arrives. As written starts null,
  // a close that returns nothing leaves the record without a descriptor, not with a stale handle.
  if (dp->descriptor) handles.dispose_handle(dp->descriptor);
  dp->descriptor = nullptr;
  ps::handle written = nullptr;
  w.close(token, &written);
  dp->descriptor = written;
  dp->record_info = 0;
  return 0;
}

// Opens the recorded descriptor and applies each item the host returns to the parameters with that
// key, or to the whole state for the state text. The first error stops the loop, but values
// already set stay set.
int32_t read_script_parameters(plugin_globals& g) {
  icomponent_v1* c = ps_get_component();
  if (!c) return ps::err::bad_parameters;
  std::vector<ps::four_cc> keys;
  for (int32_t i = 0; i < c->get_parameter_count(); ++i) {
    const auto p = c->get_parameter(i);
    if (p && !is_hidden(*p) && p->get_type() != 4) keys.push_back(scripting_code(p->get_id()));
  }
  // The host reads the key list up to this zero, so it must come last, even when no parameter
  // qualifies.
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
        // The parameter's own type chooses the getter; the type reported by the host is not
        // consulted.
        if (p && scripting_code(p->get_id()) == key) error = read_parameter(r, token, *p, handles);
      }
      if (error == 0 && key == ps_key_state_text) {
        ps::handle text = nullptr;
        error = r.get_text(token, &text);
        if (text) {
          std::vector<uint8_t> bytes;
          if (error == 0) {
            // Text that cannot be decoded or loaded is logged only: error stays 0, and the
            // parameters read from other items are kept.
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
    // Reading uses up the descriptor: it is disposed of and cleared even after an error, but stays
    // in the record when the reader could not be opened.
    if (dp->descriptor) handles.dispose_handle(dp->descriptor);
    dp->descriptor = nullptr;
    // no_such_key is still returned to the caller but does not become the filter's result code.
    if (error != 0 && error != ps::err::no_such_key) ps_set_result(g, error);
  }
  // Runs after failed reads too, so the flag follows the play information whenever a descriptor is
  // available.
  ps_set_show_editor_flag(g, dp->play_info == ps::play::dialog_display);
  return error;
}

}  // namespace lx1
