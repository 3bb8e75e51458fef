#include "native/module.h"

#include <dlfcn.h>

namespace lx1::native {

void* own_module_handle() {
  Dl_info info{};
  // Any address inside this module names it; the function's own does.
  if (::dladdr(reinterpret_cast<void*>(&own_module_handle), &info) == 0) return nullptr;
  return info.dli_fbase;
}

}  // namespace lx1::native
