#pragma once
// Whether the editor's system libraries (Xlib, cairo, fontconfig) can be loaded. Defined only
// in a deliverable that loads them at their first use; elsewhere (weak) its address is null
// and the libraries are linked as usual.
extern "C" __attribute__((weak)) bool lx_editor_libraries_loadable(void);
