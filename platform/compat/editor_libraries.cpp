// The editor's system libraries (Xlib, cairo, fontconfig), loaded when first used instead of
// when the host loads the plug-in: a render node has no display and often not these
// libraries, and must still load, describe and render. Each function below is defined here
// as a small jump through a pointer that is looked up in its library at the first call
// (dlopen, dlsym); without the library it answers 0 (no display, no surface). The editor asks
// lx_editor_libraries_loadable() before it opens. The libraries stay loaded once used: the
// process may hold pointers into them (a host's fontconfig, Xlib's locale tables).
#include <dlfcn.h>

#include <atomic>

#include "compat/editor_libraries.h"

// The functions the deliverable calls, with the library each lives in (index into names).
#define LX_EDITOR_FUNCTIONS \
  LX_LAZY(0, XAllocSizeHints) \
  LX_LAZY(0, XChangeProperty) \
  LX_LAZY(0, XCheckIfEvent) \
  LX_LAZY(0, XCheckTypedWindowEvent) \
  LX_LAZY(0, XCloseDisplay) \
  LX_LAZY(0, XConvertSelection) \
  LX_LAZY(0, XCreateImage) \
  LX_LAZY(0, XCreateWindow) \
  LX_LAZY(0, XDeleteProperty) \
  LX_LAZY(0, XDestroyWindow) \
  LX_LAZY(0, XESetWireToError) \
  LX_LAZY(0, XFlush) \
  LX_LAZY(0, XFree) \
  LX_LAZY(0, XGetImage) \
  LX_LAZY(0, XGetSelectionOwner) \
  LX_LAZY(0, XGetWindowAttributes) \
  LX_LAZY(0, XGetWindowProperty) \
  LX_LAZY(0, XInitThreads) \
  LX_LAZY(0, XInternAtom) \
  LX_LAZY(0, XLookupKeysym) \
  LX_LAZY(0, XLookupString) \
  LX_LAZY(0, XMapRaised) \
  LX_LAZY(0, XMoveWindow) \
  LX_LAZY(0, XOpenDisplay) \
  LX_LAZY(0, XPending) \
  LX_LAZY(0, XPutImage) \
  LX_LAZY(0, XResourceManagerString) \
  LX_LAZY(0, XSendEvent) \
  LX_LAZY(0, XSetClassHint) \
  LX_LAZY(0, XSetInputFocus) \
  LX_LAZY(0, XSetSelectionOwner) \
  LX_LAZY(0, XSetTransientForHint) \
  LX_LAZY(0, XSetWMNormalHints) \
  LX_LAZY(0, XSetWMProtocols) \
  LX_LAZY(0, XStoreName) \
  LX_LAZY(0, XSync) \
  LX_LAZY(0, XTranslateCoordinates) \
  LX_LAZY(0, XUngrabPointer) \
  LX_LAZY(1, cairo_arc) \
  LX_LAZY(1, cairo_clip) \
  LX_LAZY(1, cairo_clip_extents) \
  LX_LAZY(1, cairo_close_path) \
  LX_LAZY(1, cairo_create) \
  LX_LAZY(1, cairo_destroy) \
  LX_LAZY(1, cairo_device_to_user) \
  LX_LAZY(1, cairo_fill) \
  LX_LAZY(1, cairo_fill_preserve) \
  LX_LAZY(1, cairo_font_extents) \
  LX_LAZY(1, cairo_font_options_create) \
  LX_LAZY(1, cairo_font_options_destroy) \
  LX_LAZY(1, cairo_font_options_set_antialias) \
  LX_LAZY(1, cairo_get_source) \
  LX_LAZY(1, cairo_image_surface_create) \
  LX_LAZY(1, cairo_image_surface_create_from_png_stream) \
  LX_LAZY(1, cairo_image_surface_get_data) \
  LX_LAZY(1, cairo_image_surface_get_format) \
  LX_LAZY(1, cairo_image_surface_get_height) \
  LX_LAZY(1, cairo_image_surface_get_stride) \
  LX_LAZY(1, cairo_image_surface_get_width) \
  LX_LAZY(1, cairo_line_to) \
  LX_LAZY(1, cairo_move_to) \
  LX_LAZY(1, cairo_new_path) \
  LX_LAZY(1, cairo_new_sub_path) \
  LX_LAZY(1, cairo_paint) \
  LX_LAZY(1, cairo_paint_with_alpha) \
  LX_LAZY(1, cairo_pattern_set_filter) \
  LX_LAZY(1, cairo_rectangle) \
  LX_LAZY(1, cairo_reference) \
  LX_LAZY(1, cairo_restore) \
  LX_LAZY(1, cairo_save) \
  LX_LAZY(1, cairo_scale) \
  LX_LAZY(1, cairo_select_font_face) \
  LX_LAZY(1, cairo_set_antialias) \
  LX_LAZY(1, cairo_set_dash) \
  LX_LAZY(1, cairo_set_font_options) \
  LX_LAZY(1, cairo_set_font_size) \
  LX_LAZY(1, cairo_set_line_width) \
  LX_LAZY(1, cairo_set_operator) \
  LX_LAZY(1, cairo_set_source_rgba) \
  LX_LAZY(1, cairo_set_source_surface) \
  LX_LAZY(1, cairo_show_text) \
  LX_LAZY(1, cairo_status) \
  LX_LAZY(1, cairo_stroke) \
  LX_LAZY(1, cairo_surface_destroy) \
  LX_LAZY(1, cairo_surface_flush) \
  LX_LAZY(1, cairo_surface_mark_dirty) \
  LX_LAZY(1, cairo_surface_status) \
  LX_LAZY(1, cairo_surface_write_to_png) \
  LX_LAZY(1, cairo_text_extents) \
  LX_LAZY(1, cairo_translate) \
  LX_LAZY(1, cairo_user_to_device) \
  LX_LAZY(2, FcConfigSubstitute) \
  LX_LAZY(2, FcDefaultSubstitute) \
  LX_LAZY(2, FcFontMatch) \
  LX_LAZY(2, FcPatternAddInteger) \
  LX_LAZY(2, FcPatternAddString) \
  LX_LAZY(2, FcPatternCreate) \
  LX_LAZY(2, FcPatternDestroy) \
  LX_LAZY(2, FcPatternGetString) \

namespace {

constexpr const char* library_names[] = {"libX11.so.6", "libcairo.so.2", "libfontconfig.so.1"};
constexpr int library_count = sizeof library_names / sizeof library_names[0];

void* library(int index) {
  static std::atomic<void*> handles[library_count];
  void* h = handles[index].load(std::memory_order_acquire);
  if (!h) {
    // Two threads may both open it; dlopen counts, and the same handle comes back.
    h = ::dlopen(library_names[index], RTLD_NOW | RTLD_LOCAL);
    if (h) handles[index].store(h, std::memory_order_release);
  }
  return h;
}

}  // namespace

extern "C" {

// What a function answers when its library is missing.
__attribute__((visibility("hidden"))) long lx_lazy_missing() { return 0; }

struct lx_lazy_entry {
  void* target;  // first: the jumps read it at offset 0
  int library;
  const char* name;
};

// Called by the jumps' slow path with every argument register saved.
__attribute__((visibility("hidden"), used)) void* lx_lazy_resolve(lx_lazy_entry* entry) {
  void* h = library(entry->library);
  void* f = h ? ::dlsym(h, entry->name) : nullptr;
  if (!f) f = reinterpret_cast<void*>(&lx_lazy_missing);
  __atomic_store_n(&entry->target, f, __ATOMIC_RELEASE);
  return f;
}

#define LX_LAZY(lib, name) __attribute__((visibility("hidden"), used)) lx_lazy_entry lx_lazy_##name = {nullptr, lib, #name};
LX_EDITOR_FUNCTIONS
#undef LX_LAZY

bool lx_editor_libraries_loadable(void) {
  for (int i = 0; i < library_count; ++i)
    if (!library(i)) return false;
  return true;
}

}  // extern "C"

// The slow path: saves the argument registers (also %al, the vector count of a variadic call,
// and the vector argument registers), resolves, restores them and jumps to the function.
asm(R"(
  .text
  .p2align 4
  .type lx_lazy_common, @function
lx_lazy_common:
  pushq %rdi
  pushq %rsi
  pushq %rdx
  pushq %rcx
  pushq %r8
  pushq %r9
  pushq %rax
  subq $128, %rsp
  movdqu %xmm0, 0(%rsp)
  movdqu %xmm1, 16(%rsp)
  movdqu %xmm2, 32(%rsp)
  movdqu %xmm3, 48(%rsp)
  movdqu %xmm4, 64(%rsp)
  movdqu %xmm5, 80(%rsp)
  movdqu %xmm6, 96(%rsp)
  movdqu %xmm7, 112(%rsp)
  movq %r11, %rdi
  call lx_lazy_resolve
  movq %rax, %r11
  movdqu 0(%rsp), %xmm0
  movdqu 16(%rsp), %xmm1
  movdqu 32(%rsp), %xmm2
  movdqu 48(%rsp), %xmm3
  movdqu 64(%rsp), %xmm4
  movdqu 80(%rsp), %xmm5
  movdqu 96(%rsp), %xmm6
  movdqu 112(%rsp), %xmm7
  addq $128, %rsp
  popq %rax
  popq %r9
  popq %r8
  popq %rcx
  popq %rdx
  popq %rsi
  popq %rdi
  jmp *%r11
  .size lx_lazy_common, .-lx_lazy_common
)");

// One jump per function: straight to it once known, else through the slow path.
#define LX_LAZY(lib, name)                                                                    \
  asm("  .text\n  .p2align 4\n  .globl " #name "\n  .hidden " #name "\n  .type " #name        \
      ", @function\n" #name ":\n  movq lx_lazy_" #name "(%rip), %r11\n  testq %r11, %r11\n" \
      "  jz 1f\n  jmp *%r11\n1:\n  leaq lx_lazy_" #name "(%rip), %r11\n  jmp lx_lazy_common\n" \
      "  .size " #name ", .-" #name "\n");
LX_EDITOR_FUNCTIONS
#undef LX_LAZY
