// The last settings in the Descriptor Registry, and the state as the hexadecimal text that a
// recorded action keeps in its scripting descriptor.
#include "ps_state.h"

#include <cstring>

#include "lx1/component.h"
#include "lx1/log.h"

namespace lx1 {
namespace {

// --- constants --------------------------------------------------------------------------

constexpr char hex_digits[] = "0123456789abcdef";
// A stored state larger than this is not ours.
constexpr int32_t largest_state = 16 * 1024 * 1024;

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

int32_t digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const ps::handle_procs* handle_procs_of(plugin_globals& g) {
  const ps::handle_procs* h = g.filter ? g.filter->handles : nullptr;
  return h && h->new_handle && h->dispose_handle && h->get_size && h->lock_handle && h->unlock_handle ? h : nullptr;
}

// --- hexadecimal text ---------------------------------------------------------------------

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

}  // namespace lx1
