#pragma once
// The editor's native top-level window and the process-wide window class that makes it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "lx1/object.h"
#include "lx1/view_interface.h"

namespace lx1 {

class window {
 public:
  window() = default;
  window(const window&) = delete;
  window& operator=(const window&) = delete;
  ~window();  // like destroy

  // The handle is set and names a live window.
  bool is_window();
  // On the owner thread: dispatches every waiting message of the thread's windows; true.
  // On any other thread: false at once.
  bool pump_messages();
  // Waits up to timeout_ms for a message of the owner thread's windows; false off that thread.
  bool wait_messages(int32_t timeout_ms);
  // handle := none, then the native window goes. Safe from any thread and when already gone.
  void destroy();
  void after_open() {}
  void clear_user_data() { user_data = nullptr; }

  native_window get_handle() const { return handle.load(); }

  // Atomic: another thread may destroy the window while its owner reads it.
  std::atomic<native_window> handle{nullptr};
  native_window frame_parent = nullptr;  // where the kit's frame opens
  void* user_data = nullptr;             // not owned; nothing in the system sets it
  uint32_t owner_thread = ~0u;           // the creating thread
};

class window_class {
 public:
  // The first construction of the process registers the class (with the icon resource
  // icon_name + ".ico" when the name is not empty); the last destruction unregisters it.
  explicit window_class(const std::string& icon_name);
  ~window_class();
  window_class(const window_class&) = delete;
  window_class& operator=(const window_class&) = delete;

  // A visible window with a client area of exactly size, centred on the parent's monitor
  // (the primary screen without a parent), owned by parent. Always a record; its handles are
  // none when the system could not make the window.
  std::shared_ptr<window> create_window(view_size size, const std::string& title, native_window parent);

  // "lx_window" and the module handle in 16 upper-case hexadecimal digits.
  static const std::string& class_name();
};

// The process-wide class, made at the first call with that icon name (later names are ignored).
window_class& get_window_class(std::string icon_name);

// False when no display is there to show a window: an editor opened then could never be
// closed, so callers go on without it.
bool windows_can_be_shown();

}  // namespace lx1
