// Sequence data: a 16-byte header with the instance identifier, then the component's state.
#include <cstring>
#include <mutex>
#include <string>

#include <sodium.h>

#include "aex_entry.h"
#include "aex_globals.h"
#include "aex_host_interface.h"
#include "lx1/log.h"
#include "lx1/utils.h"

namespace lx1 {
namespace {

constexpr const char* unknown_parameter_warning =
    "{en:Parameters from $plugin can't be converted. Your image could look wrong. Please use the version of $plugin "
    "you used to store the project or put a fresh instance to the clip. You can use the presets in the GUI to "
    "convert your settings.}{de:Die Einstellungen der alten $plugin Version konnten nicht geladen werden. Bitte "
    "nutze die alte Version oder ziehe eine neue Instanz des Plugins auf den Clip. Du kannst die Presets in der GUI "
    "verwenden um die Einstellungen zu konvertieren.}";

aex_sequence_header read_header(const uint8_t* at) {
  aex_sequence_header h;
  std::memcpy(&h, at, sizeof h);
  return h;
}
void write_header(uint8_t* at, const aex_sequence_header& h) { std::memcpy(at, &h, sizeof h); }

// A fresh identifier: 63 random bits from the system's source, never 0. Ids drawn from the
// clock collided between module loads in one second, and an imported project could then
// reach another instance's component.
uint64_t draw_instance_id() {
  static const bool ready = sodium_init() >= 0;
  (void)ready;
  uint64_t id = 0;
  while (id == 0) {
    randombytes_buf(&id, sizeof id);
    id &= 0x7FFFFFFFFFFFFFFFull;
  }
  return id;
}

// Registers a new instance under a fresh identifier and returns the identifier.
uint64_t register_new(std::shared_ptr<icomponent_v1> component, PF_Handle handle) {
  return aex_instance_registry().insert_unique(draw_instance_id,
                                               std::make_shared<aex_instance>(std::move(component), handle));
}

}  // namespace

std::shared_ptr<aex_instance> aex_find_instance(const uint8_t* header, uint64_t size) {
  if (!header || size < aex_header_size) return {};
  auto found = aex_instance_registry().find(uint64_t(read_header(header).instance_id));
  return found ? *found : std::shared_ptr<aex_instance>{};
}

std::shared_ptr<icomponent_v1> aex_find_component(const uint8_t* header, uint64_t size) {
  const auto instance = aex_find_instance(header, size);
  return instance ? instance->component : std::shared_ptr<icomponent_v1>{};
}

std::shared_ptr<aex_instance> aex_instance_of(aex_suite_cache& suites, PF_Handle sequence_data) {
  if (!sequence_data) return {};
  const auto& handles = suites.handles();
  aex_handle_lock lock(handles, sequence_data);
  return aex_find_instance(lock.data(), handles.host_get_handle_size(sequence_data));
}

std::shared_ptr<icomponent_v1> aex_component_of(aex_suite_cache& suites, PF_Handle sequence_data) {
  const auto instance = aex_instance_of(suites, sequence_data);
  return instance ? instance->component : std::shared_ptr<icomponent_v1>{};
}

PF_Err aex_sequence_setup(PF_InData* in_data, PF_OutData* out_data) {
  aex_suite_cache suites(in_data);
  const auto& handles = suites.handles();
  const auto component = aex_make_instance_component();
  if (!component) return PF_Err_OUT_OF_MEMORY;
  const std::vector<uint8_t> state = component->save_state();
  PF_Handle h = handles.host_new_handle(state.size() + aex_header_size);
  if (!h) return PF_Err_OUT_OF_MEMORY;
  aex_handle_lock lock(handles, h);
  if (!lock.data()) {
    lock.unlock();
    handles.host_dispose_handle(h);
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
  const uint64_t id = register_new(component, h);
  write_header(lock.data(), aex_sequence_header{aex_sequence_magic, int32_t(state.size()), int64_t(id)});
  // The state goes in at once, so data the host keeps before the first flatten still load.
  if (!state.empty()) std::memcpy(lock.data() + aex_header_size, state.data(), state.size());
  out_data->sequence_data = h;
  return PF_Err_NONE;
}

PF_Err aex_sequence_resetup(PF_InData* in_data, PF_OutData* out_data) {
  if (!in_data->sequence_data) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  aex_suite_cache suites(in_data);
  const auto& handles = suites.handles();
  std::shared_ptr<aex_instance> instance;  // the registered owner of the stored identifier
  std::shared_ptr<icomponent_v1> made;     // a component of its own, registered only on success
  int32_t stored_size = 0;
  {
    aex_handle_lock lock(handles, in_data->sequence_data);
    if (!lock.data()) {
      // Data without memory: a fresh instance in a new handle, and the old one goes.
      const PF_Handle old = in_data->sequence_data;
      lock.unlock();
      const PF_Err err = aex_sequence_setup(in_data, out_data);
      if (err == PF_Err_NONE && out_data->sequence_data != old) handles.host_dispose_handle(old);
      return err;
    }
    const uint64_t size = handles.host_get_handle_size(in_data->sequence_data);
    if (size < aex_header_size) {
      log("Sequence data of {0} bytes are too short for their header.", size);
      return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    const aex_sequence_header header = read_header(lock.data());
    if (header.state_size < 0 || uint64_t(header.state_size) > size - aex_header_size) {
      log("Sequence data announce {0} state bytes but hold {1}.", header.state_size, size - aex_header_size);
      return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    stored_size = header.state_size;
    const std::vector<uint8_t> state(lock.data() + aex_header_size, lock.data() + aex_header_size + stored_size);
    instance = aex_find_instance(lock.data(), size);
    if (instance && instance->handle == in_data->sequence_data) {
      // The same sequence once more (after a flatten): its component takes the stored state.
      if (!instance->component->load_state(state, true)) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    } else {
      // Data the host restored, or a copy of a live instance (a duplicated effect): a component
      // of their own, registered only once the whole re-setup has succeeded.
      if (header.magic != aex_sequence_magic) return PF_Err_INTERNAL_STRUCT_DAMAGED;
      made = aex_make_instance_component();
      if (!made) return PF_Err_INTERNAL_STRUCT_DAMAGED;
      if (!made->load_state(state, true)) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
  }
  const std::shared_ptr<icomponent_v1> component = made ? made : instance->component;
  const size_t n = component->get_state_size();
  if (n != size_t(stored_size)) {
    if (handles.host_resize_handle(n + aex_header_size, &in_data->sequence_data) != 0) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    if (!made) instance->handle = in_data->sequence_data;
    aex_handle_lock lock(handles, in_data->sequence_data);
    if (!lock.data()) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    const std::vector<uint8_t> state = component->save_state();
    aex_sequence_header header = read_header(lock.data());
    header.state_size = int32_t(state.size());
    write_header(lock.data(), header);
    if (!state.empty()) std::memcpy(lock.data() + aex_header_size, state.data(), state.size());
  }
  if (made) {
    aex_handle_lock lock(handles, in_data->sequence_data);
    if (!lock.data()) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    aex_sequence_header header = read_header(lock.data());
    if (instance) {
      // The identifier belongs to another live sequence: the copy gets one of its own.
      header.instance_id = int64_t(register_new(made, in_data->sequence_data));
      write_header(lock.data(), header);
    } else {
      instance = aex_instance_registry().insert_or_get(
          uint64_t(header.instance_id), std::make_shared<aex_instance>(made, in_data->sequence_data));
    }
  }
  const auto host = component->get_host();
  if (host && host->has_unknown_parameter()) {
    out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
    std::string named = unknown_parameter_warning;
    const std::string name = component->get_name();
    for (size_t at = named.find("$plugin"); at != std::string::npos; at = named.find("$plugin", at + name.size()))
      named.replace(at, 7, name);
    std::string text = get_utils().localize(host->get_language(), named);
    if (text.size() > PF_MAX_EFFECT_MSG_LEN) text.resize(PF_MAX_EFFECT_MSG_LEN);
    std::memcpy(out_data->return_msg, text.c_str(), text.size() + 1);
  }
  out_data->sequence_data = in_data->sequence_data;
  return PF_Err_NONE;
}

PF_Err aex_sequence_flatten(PF_InData* in_data, PF_OutData* out_data) {
  if (!in_data->sequence_data) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  aex_suite_cache suites(in_data);
  const auto& handles = suites.handles();
  aex_handle_lock lock(handles, in_data->sequence_data);
  const uint64_t size = handles.host_get_handle_size(in_data->sequence_data);
  const auto component = aex_find_component(lock.data(), size);
  if (!component) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  const std::vector<uint8_t> state = component->save_state();
  const aex_sequence_header header = read_header(lock.data());
  if (header.state_size < 0 || state.size() != size_t(header.state_size) || size - aex_header_size < state.size())
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  if (!state.empty()) std::memcpy(lock.data() + aex_header_size, state.data(), state.size());
  out_data->sequence_data = in_data->sequence_data;
  return PF_Err_NONE;
}

PF_Err aex_sequence_setdown(PF_InData* in_data, PF_OutData* out_data) {
  if (!in_data->sequence_data) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  aex_suite_cache suites(in_data);
  const auto& handles = suites.handles();
  std::shared_ptr<aex_instance> instance;
  uint64_t id = 0;
  {
    aex_handle_lock lock(handles, in_data->sequence_data);
    instance = aex_find_instance(lock.data(), handles.host_get_handle_size(in_data->sequence_data));
    if (instance) id = uint64_t(read_header(lock.data()).instance_id);
  }
  if (!instance) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  // The instance ends with its sequence data: its component, graders and lattices are freed
  // (a render still running keeps its own reference until it returns). A stray copy that was
  // never set up leaves the live owner of the identifier alone. The entry is found by its
  // identifier: render threads wait for the registry while it is searched.
  if (instance->handle == in_data->sequence_data) aex_instance_registry().erase(id, instance);
  handles.host_dispose_handle(in_data->sequence_data);
  in_data->sequence_data = nullptr;
  out_data->sequence_data = nullptr;
  return PF_Err_NONE;
}

}  // namespace lx1
