#pragma once
// The process-wide module handle: which loaded module (the plug-in's shared object, or the
// test program) the framework's window class and resources belong to. Each host adapter
// stores it before any window, resource or editor is used.

namespace lx1 {

using module_handle = void*;

// Stores the module handle; the adapters call it from their first entry point.
void set_module_handle(module_handle handle);

// The stored module handle; nullptr until an adapter stored one.
module_handle get_module_handle();

// This module's own handle (its load address), for adapters whose host hands none.
module_handle own_module_handle();

}  // namespace lx1
