#include "lx1/module.h"

#include <atomic>

#include "native/module.h"

namespace lx1 {
namespace {

// Written by an adapter's first entry point, read later from any thread.
std::atomic<module_handle>& stored_handle() {
  static std::atomic<module_handle> handle{nullptr};
  return handle;
}

}  // namespace

void set_module_handle(module_handle handle) { stored_handle().store(handle); }

module_handle get_module_handle() { return stored_handle().load(); }

module_handle own_module_handle() { return native::own_module_handle(); }

}  // namespace lx1
