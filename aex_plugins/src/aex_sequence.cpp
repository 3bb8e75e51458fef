// Sequence data: a 16-byte header with the instance identifier, then the component's state.
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <string>

#include "aex_entry.h"
#include "aex_globals.h"
#include "aex_host_interface.h"
#include "lx1/log.h"
#include "lx1/utils.h"

namespace lx1 {
namespace {

// Ties the host's sequence handle to a live component: the handle's header carries an identifier,
// and the shared registry maps it to the component. Setup makes both, re-setup reads the handle
// back and loads its state into the component, flatten writes the component's present state over
// the stored one, and setdown disposes of the handle. Callers that hold only bytes or a handle
// reach the component through the two lookup functions. Handle memory is touched only while
// locked, and a registered component loads and saves under the render mutex, because render
// threads work on the same values.
constexpr const char* unknown_parameter_warning =
    "{en:Parameters from $plugin can't be converted. Your image could look wrong. Please use the version of $plugin "
    "you used to store the project or put a fresh instance to the clip. You can use the presets in the GUI to "
    "convert your settings.}{de:Die Einstellungen der alten $plugin Version konnten nicht geladen werden. Bitte "
    "nutze die alte Version oder ziehe eine neue Instanz des Plugins auf den Clip. Du kannst die Presets in der GUI "
    "verwenden um die Einstellungen zu konvertieren.}";

// Copies instead of casting the pointer, as the bytes carry no promise of alignment for the header
// type. The caller must have checked that a whole header is there.
aex_sequence_header read_header(const uint8_t* at) {
  aex_sequence_header h;
  std::memcpy(&h, at, sizeof h);
  return h;
}
void write_header(uint8_t* at, const aex_sequence_header& h) { std::memcpy(at, &h, sizeof h); }

// Makes a component with its own host object attached; empty when either cannot be made.
std::shared_ptr<icomponent_v1> make_instance_component() {
  auto component = aex_make_component();
  if (!component) return {};
  component->set_host(std::make_shared<aex_host_interface>(component));
  return component;
}

}  // namespace

// The caller keeps the handle locked during the call. Null memory, a size below the header and an
// unregistered identifier all give an empty pointer, so callers need just one test.
std::shared_ptr<icomponent_v1> aex_find_component(const uint8_t* header, uint64_t size) {
  if (!header || size < aex_header_size) return {};
  auto found = aex_instance_registry().find(uint64_t(read_header(header).instance_id));
  return found ? *found : std::shared_ptr<icomponent_v1>{};
}

std::shared_ptr<icomponent_v1> aex_component_of(aex_suite_cache& suites, PF_Handle sequence_data) {
  if (!sequence_data) return {};
  const auto& handles = suites.handles();
  aex_handle_lock lock(handles, sequence_data);
  return aex_find_component(lock.data(), handles.host_get_handle_size(sequence_data));
}

PF_Err aex_sequence_setup(PF_InData* in_data, PF_OutData* out_data) {
  aex_suite_cache suites(in_data);
  const auto& handles = suites.handles();
  // The component comes first because its saved state decides the size of the handle. It is
  // registered only after the handle exists and is locked, so the early returns leave nothing in
  // the registry and the shared pointer frees the component.
  const auto component = make_instance_component();
  if (!component) return PF_Err_OUT_OF_MEMORY;
  const std::vector<uint8_t> state = component->save_state();
  PF_Handle h = handles.host_new_handle(state.size() + aex_header_size);
  if (!h) return PF_Err_OUT_OF_MEMORY;
  aex_handle_lock lock(handles, h);
  if (!lock.data()) {
    // Unlocks by hand, since the guard's scope would otherwise last beyond the disposal of the
    // handle it refers to.
    lock.unlock();
    handles.host_dispose_handle(h);
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
  // Seeded with the calendar second: setups within one second draw the same sequence, and
  // the registry takes the next pair until the identifier is free.
  std::minstd_rand0 source(static_cast<std::minstd_rand0::result_type>(std::time(nullptr)));
  auto next15 = [&source] { return static_cast<uint64_t>(source() & 0x7FFFu); };
  const uint64_t id = aex_instance_registry().insert_unique(
      [&] {
        // Drawn in its own statement because the operands of | have no fixed order of evaluation.
        // The two draws fill bits 32 to 46 and 0 to 14: high 3 and low 5 give 3 * 4294967296 + 5 =
        // 12884901893. The result stays below 2^47, so it is positive in the header's signed
        // field.
        const uint64_t high = next15();
        return (high << 32) | next15();
      },
      component);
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
  std::shared_ptr<icomponent_v1> component;
  int32_t stored_size = 0;
  {
    aex_handle_lock lock(handles, in_data->sequence_data);
    if (!lock.data()) return aex_sequence_setup(in_data, out_data);
    const uint64_t size = handles.host_get_handle_size(in_data->sequence_data);
    if (size < aex_header_size) {
      log("Sequence data of {0} bytes are too short for their header.", size);
      return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    const aex_sequence_header header = read_header(lock.data());
    // The size check above keeps this subtraction from wrapping below zero. A handle of 20 bytes
    // has room for 4 state bytes, so an announced 5 is refused; an announced 3 passes and the last
    // byte is ignored.
    if (header.state_size < 0 || uint64_t(header.state_size) > size - aex_header_size) {
      log("Sequence data announce {0} state bytes but hold {1}.", header.state_size, size - aex_header_size);
      return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    stored_size = header.state_size;
    component = aex_find_component(lock.data(), size);
    if (!component) {
      if (header.magic != aex_sequence_magic) return PF_Err_INTERNAL_STRUCT_DAMAGED;
      auto made = make_instance_component();
      if (!made) return PF_Err_INTERNAL_STRUCT_DAMAGED;
      // Another thread may have registered the same identifier meanwhile: its component wins.
      component = aex_instance_registry().insert_or_get(uint64_t(header.instance_id), made);
    }
    const std::vector<uint8_t> state(lock.data() + aex_header_size, lock.data() + aex_header_size + stored_size);
    bool loaded = false;
    {
      // Held just for the load: the values being replaced may be in use by frame setup on a render
      // thread.
      std::lock_guard<std::mutex> render(aex_render_mutex());
      loaded = component->load_state(state, true);
    }
    if (!loaded) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
  const size_t n = component->get_state_size();
  // A loaded state may need another number of bytes than was stored. The first lock has ended by
  // now, because resizing can move the block and replace the handle; the memory is therefore
  // locked and its address read again. The copy below relies on save_state() giving no more than
  // the n bytes reserved here.
  if (n != size_t(stored_size)) {
    if (handles.host_resize_handle(n + aex_header_size, &in_data->sequence_data) != 0) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    aex_handle_lock lock(handles, in_data->sequence_data);
    if (!lock.data()) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    std::vector<uint8_t> state;
    {
      std::lock_guard<std::mutex> render(aex_render_mutex());
      state = component->save_state();
    }
    aex_sequence_header header = read_header(lock.data());
    header.state_size = int32_t(state.size());
    write_header(lock.data(), header);
    if (!state.empty()) std::memcpy(lock.data() + aex_header_size, state.data(), state.size());
  }
  const auto host = component->get_host();
  if (host && host->has_unknown_parameter()) {
    out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
    std::string named = unknown_parameter_warning;
    const std::string name = component->get_name();
    // The search goes on behind the inserted name, so a name that itself contains "$plugin" cannot
    // loop forever. The first match is at 20; with a name of 3 characters the next search starts
    // at 23. The 7 is the length of "$plugin".
    for (size_t at = named.find("$plugin"); at != std::string::npos; at = named.find("$plugin", at + name.size()))
      named.replace(at, 7, name);
    std::string text = get_utils().localize(host->get_language(), named);
    // return_msg holds PF_MAX_EFFECT_MSG_LEN characters and a terminator, so the cut leaves room
    // for the extra byte copied below.
    if (text.size() > PF_MAX_EFFECT_MSG_LEN) text.resize(PF_MAX_EFFECT_MSG_LEN);
    std::memcpy(out_data->return_msg, text.c_str(), text.size() + 1);
  }
  // Hands back the handle from in_data, which the resize may have replaced.
  out_data->sequence_data = in_data->sequence_data;
  return PF_Err_NONE;
}

PF_Err aex_sequence_flatten(PF_InData* in_data, PF_OutData* out_data) {
  if (!in_data->sequence_data) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  aex_suite_cache suites(in_data);
  const auto& handles = suites.handles();
  aex_handle_lock lock(handles, in_data->sequence_data);
  const uint64_t size = handles.host_get_handle_size(in_data->sequence_data);
  // Also empty when the lock gave no memory or the handle is shorter than a header, which makes
  // the header read and the subtraction below valid.
  const auto component = aex_find_component(lock.data(), size);
  if (!component) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  std::vector<uint8_t> state;
  {
    // Frame setup on a render thread may be setting the values being saved.
    std::lock_guard<std::mutex> render(aex_render_mutex());
    state = component->save_state();
  }
  const aex_sequence_header header = read_header(lock.data());
  // Flatten writes in place and does not resize: a state whose length differs from the header's is
  // refused before a byte is changed. With 100 announced, a state of 104 bytes fails even if the
  // handle has room for it.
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
  if (!aex_component_of(suites, in_data->sequence_data)) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  // The lookup above has released its own lock by now, so the handle is not locked here when it
  // goes. Both copies of the pointer are then cleared, so that neither names freed memory.
  handles.host_dispose_handle(in_data->sequence_data);
  in_data->sequence_data = nullptr;
  out_data->sequence_data = nullptr;
  return PF_Err_NONE;
}

}  // namespace lx1
