#include "ofx_globals.h"

#include <ctime>
#include <random>

#include "lx1/module.h"
#include "ofx/module.h"

namespace lx1 {
namespace {

// Start-up work done when the module is loaded, before the host calls anything: the
// framework's window class, resource loader and UI kit read the module handle.
struct module_identity {
  void* handle = own_module_handle();
  int64_t pid = current_process_id();
  module_identity() { set_module_handle(handle); }
};
const module_identity& identity() {
  static const module_identity id;
  return id;
}
[[maybe_unused]] const module_identity& loaded_identity = identity();

}  // namespace

void* ofx_module_handle() { return identity().handle; }
int64_t ofx_process_id() { return identity().pid; }

ofx_suites& ofx_host_suites() {
  static ofx_suites suites;
  return suites;
}

std::shared_ptr<icomponent_v1>& ofx_describing_component() {
  static std::shared_ptr<icomponent_v1> component;
  return component;
}

ofx_instance_registry& ofx_registry() {
  static ofx_instance_registry registry;
  return registry;
}

uint64_t ofx_instance_registry::insert(const std::shared_ptr<ofx_instance_data>& data,
                                       const std::shared_ptr<icomponent_v1>& component) {
  // Seeded with the calendar second: two instances made in one second draw the same
  // sequence, so the uniqueness check takes the next pair.
  std::minstd_rand0 source(static_cast<std::minstd_rand0::result_type>(std::time(nullptr)));
  auto next15 = [&source] { return static_cast<uint64_t>(source() & 0x7FFFu); };
  // The token is stored in the data before the entry becomes visible to other threads.
  return entries_.insert_unique(
      [&] {
        const uint64_t high = next15();
        data->token = (high << 32) | next15();
        return data->token;
      },
      ofx_instance{data, component});
}

ofx_instance ofx_instance_registry::find(const void* instance_data) const {
  if (!instance_data) return {};
  auto found = entries_.find_if([instance_data](uint64_t, const ofx_instance& e) { return e.data.get() == instance_data; });
  return found ? *found : ofx_instance{};
}

bool ofx_instance_registry::erase(const void* instance_data) {
  return entries_.erase_if([instance_data](uint64_t, const ofx_instance& e) { return e.data.get() == instance_data; });
}

bool ofx_instance_registry::erase_token(uint64_t token) { return entries_.erase(token); }

}  // namespace lx1
