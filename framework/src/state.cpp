// State blob and undo ring of ccomponent_v1.
#include "lx1/state.h"

#include <algorithm>
#include <cstring>

#include "lx1/component.h"

namespace lx1 {

int64_t state_record_count(std::span<const uint8_t> blob) noexcept {
  if (blob.size() <= state_header_size) return -1;
  uint32_t magic;
  std::memcpy(&magic, blob.data(), 4);
  if (magic != state_magic) return -1;
  int32_t count;
  std::memcpy(&count, blob.data() + 4, 4);
  // A blob cut short or padded would load some parameters and leave the rest as they were,
  // and the next save would store that mixture as a whole state.
  if (count <= 0 || blob.size() != state_header_size + state_record_size * static_cast<uint64_t>(count)) return -1;
  return count;
}

state_record read_state_record(std::span<const uint8_t> blob, size_t i) noexcept {
  state_record r;
  const uint8_t* at = blob.data() + state_header_size + i * state_record_size;
  std::memcpy(&r.record, at, sizeof r.record);
  std::memcpy(&r.id, at + sizeof r.record, 4);
  return r;
}

namespace {

// The value of a stored record written into r as the framework writes a fresh one: only
// the bytes its type uses, the rest zero, so stray bytes in a blob never survive a load.
void set_typed_bytes(value_record& r, const value_record& stored) noexcept {
  std::memset(r.value, 0, sizeof r.value);
  switch (stored.value_type) {
    case vtype::continuous:
      r.set_value_f(stored.value_f());
      break;
    case vtype::integral:
      r.set_value_i(stored.value_i());
      break;
    case vtype::boolean:
      r.value[0] = stored.value[0];  // set_value turns any non-zero byte into 1
      break;
    case vtype::color:
      r.set_value_c(stored.value_c());
      break;
    default:
      std::memcpy(r.value, stored.value, sizeof r.value);
      break;
  }
}

// The record as a parameter of the stored type takes it: its own range and default, the
// stored type and value, clamped.
value_record as_parameter_takes(const iparameter_v1& p, const value_record& stored) noexcept {
  value_record r = p.get_value();
  r.value_type = stored.value_type;
  set_typed_bytes(r, stored);
  clamp_value(p.get_type(), r);
  return r;
}

bool is_known_type(int32_t t) noexcept { return t >= vtype::continuous && t <= vtype::color; }

}  // namespace

std::vector<uint8_t> ccomponent_v1::save_state() {
  const int32_t n = get_parameter_count();
  if (n <= 0) return {};
  std::vector<uint8_t> blob(static_cast<size_t>(n) * state_record_size + state_header_size);
  std::memcpy(blob.data(), &state_magic, 4);
  std::memcpy(blob.data() + 4, &n, 4);
  uint8_t* at = blob.data() + state_header_size;
  for (int32_t i = 0; i < n; ++i, at += state_record_size) {
    const auto p = get_parameter(i);
    const value_record r = p ? p->get_value() : value_record{};
    const uint32_t id = p ? p->get_id() : invalid_id;
    std::memcpy(at, &r, sizeof r);
    std::memcpy(at + sizeof r, &id, 4);
  }
  return blob;
}

size_t ccomponent_v1::get_state_size() {
  return static_cast<size_t>(std::max(0, get_parameter_count())) * state_record_size + state_header_size;
}

bool ccomponent_v1::refuses_state(const std::vector<uint8_t>&, bool, std::string& reason) {
  reason.clear();
  return false;
}

bool ccomponent_v1::load_state(const std::vector<uint8_t>& state, bool from_host) {
  if (get_parameter_count() <= 0) return false;
  const int64_t count = state_record_count(state);
  if (count < 0) return false;
  // Parameters may react to each record (coupling, events); work on a copy so a state
  // handed in by reference to one of our own members cannot change underneath.
  const std::vector<uint8_t> blob = state;
  // All or nothing: a record of another type, or a value no clamping makes valid (NaN),
  // refuses the whole blob before any parameter changes. Records of parameters this
  // version does not have are the older-version converter's to judge.
  for (int64_t i = 0; i < count; ++i) {
    const state_record stored = read_state_record(blob, static_cast<size_t>(i));
    const auto p = find_parameter(stored.id);
    if (!p) continue;
    const int32_t type = p->get_type();
    if (stored.record.value_type != type) return false;
    if (is_known_type(type) && !is_valid_value(type, as_parameter_takes(*p, stored.record))) return false;
  }
  for (int64_t i = 0; i < count; ++i) {
    const state_record stored = read_state_record(blob, static_cast<size_t>(i));
    if (auto p = find_parameter(stored.id)) {
      p->set_value(as_parameter_takes(*p, stored.record), from_host);
    } else {
      on_unknown_parameter(stored.id, stored.record, from_host);
    }
  }
  return true;
}

void ccomponent_v1::save_snapshot() { snapshot_ = save_state(); }

bool ccomponent_v1::view_is_open() {
  const auto v = get_view();
  return v && v->is_open();
}

int32_t ccomponent_v1::push_undo_step(bool commit) {
  if (!view_is_open() || undoing_ || redoing_) return position_;
  const int32_t before = position_;
  ring_[static_cast<size_t>(position_ & (undo_ring_size - 1))] = save_state();
  if (commit) {
    position_ += 1;
    top_ = position_;
    floor_ = std::max(floor_, top_ - (undo_ring_size - 1));
    step_open_ = true;
  } else {
    step_open_ = false;
  }
  return before;
}

// A gesture that began and never ended has no state stored at its position yet; store the
// current one, so moving through the history never loads a stale entry.
void ccomponent_v1::close_pending_step() {
  if (!step_open_) return;
  step_open_ = false;
  ring_[static_cast<size_t>(position_ & (undo_ring_size - 1))] = save_state();
}

void ccomponent_v1::undo() {
  close_pending_step();
  undoing_ = true;
  if (position_ > floor_) {
    position_ -= 1;
    load_state(ring_[static_cast<size_t>(position_ & (undo_ring_size - 1))], false);
  }
  undoing_ = false;
}

void ccomponent_v1::redo() {
  close_pending_step();
  redoing_ = true;
  if (position_ < top_) {
    position_ += 1;
    load_state(ring_[static_cast<size_t>(position_ & (undo_ring_size - 1))], false);
  }
  redoing_ = false;
}

void ccomponent_v1::go_to_undo_step(int32_t n) {
  if (n == position_) return;
  close_pending_step();
  undoing_ = n < position_;
  redoing_ = n > position_;
  if (floor_ <= n && n <= top_) {
    load_state(ring_[static_cast<size_t>(n & (undo_ring_size - 1))], false);
    position_ = n;
  }
  undoing_ = false;
  redoing_ = false;
}

void ccomponent_v1::clear_undo_history() {
  top_ = 0;
  position_ = 0;
  floor_ = 0;
  step_open_ = false;
  for (auto& entry : ring_) entry.clear();
}

}  // namespace lx1
