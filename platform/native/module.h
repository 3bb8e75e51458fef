#pragma once
// The handle of the loaded module (the shared object or program) that holds this code.

namespace lx1::native {

// The load address of the module that this function was linked into; nullptr when the
// system cannot tell.
void* own_module_handle();

}  // namespace lx1::native
