// Makes velvane_ui the engine's editor view in every binary that links the editor library.
// The library's link options name this symbol as undefined, so the linker always takes this
// file out of the archive and its initialiser runs when the binary loads.
#include "editor/velvane_ui.h"
#include "lx1/product_view.h"

extern "C" const bool lx1_velvane_view_installed;
extern "C" const bool lx1_velvane_view_installed = (lx1::install_view_maker(&lx1::velvane_ui::make), true);
