#pragma once
// The native window layer: top-level windows, their events and their pixels. Two layers
// implement it: X11 (Xlib) when a display can be opened, and a headless one without a
// display, which behaves alike so that every test runs without a screen. Nothing here
// names X11 types; the framework's window and the kit's frame talk only to this.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lx1::native {

using handle = void*;  // an X11 window id or a headless window number; nullptr is none

struct screen_rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const screen_rect&) const = default;
};

// Mouse buttons and modifier keys as the layers report them (not the kit's bits).
enum : uint32_t {
  button_left = 1u << 0,
  button_middle = 1u << 1,
  button_right = 1u << 2,
  button_4 = 1u << 3,
  button_5 = 1u << 4,
  modifier_shift = 1u << 8,
  modifier_control = 1u << 9,
  modifier_alt = 1u << 10,
  double_click = 1u << 11,
};

// Keys without a character, reported in window_event::key.
enum class key : int32_t {
  none = 0,
  back_space,
  tab,
  enter,
  escape,
  space,
  left,
  up,
  right,
  down,
  page_up,
  page_down,
  home,
  end,
  insert,
  delete_key,
  f1,
};

struct window_event {
  enum class kind {
    expose,       // x, y, width, height: an area to draw again
    mouse_down,   // x, y, buttons (the pressed button and modifiers)
    mouse_up,     // x, y, buttons (the released button and modifiers)
    mouse_move,   // x, y, buttons (held buttons and modifiers)
    mouse_leave,  // the pointer left the window
    wheel,        // x, y, wheel_x / wheel_y (+1 one notch up or right), buttons (modifiers)
    key_down,     // character (Unicode) or key, buttons (modifiers)
    key_up,
    focus_lost,
    close,      // the user asked to close; the layer destroys the window after the sink returns
    destroyed,  // the window is gone; the last event a sink hears for it
  };
  kind type = kind::expose;
  double x = 0;
  double y = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint32_t buttons = 0;
  float wheel_x = 0;
  float wheel_y = 0;
  uint32_t character = 0;
  key virtual_key = key::none;
};

using event_sink = std::function<void(const window_event&)>;

struct create_spec {
  int32_t width = 0;  // client size in pixels
  int32_t height = 0;
  std::string title;       // UTF-8
  handle owner = nullptr;  // the window stays above its owner
  bool centre = true;      // centre on the owner's monitor (primary screen without an owner)
  int32_t x = 0;           // position when centre is false
  int32_t y = 0;
};

struct class_registration {
  std::string name;
  std::vector<uint8_t> icon;  // the ".ico" resource bytes, empty for none
};

class window_layer {
 public:
  virtual ~window_layer() = default;
  virtual const char* name() const = 0;  // "x11" or "headless"

  // One registration per process; true when it was made. The layer applies the name and the
  // icon to every window it makes afterwards.
  virtual bool register_class(const class_registration& reg) = 0;
  virtual void unregister_class() = 0;
  virtual int32_t registration_count() const = 0;  // registrations made in this process
  virtual class_registration current_class() const = 0;

  // Makes a visible top-level window owned by the calling thread; nullptr on failure.
  virtual handle create(const create_spec& spec) = 0;
  // True while the window exists (destroyed by `destroy`, a user close, or its owner's end).
  virtual bool is_live(handle h) = 0;
  // Destroys the window; safe from any thread and for a handle that is gone.
  virtual void destroy(handle h) = 0;
  virtual uint32_t owner_thread(handle h) = 0;

  // Dispatches every waiting event of the calling thread's windows to their sinks.
  virtual void pump() = 0;
  // Waits up to timeout_ms for an event of the calling thread's windows (no dispatch).
  virtual void wait(int32_t timeout_ms) = 0;

  virtual void set_sink(handle h, event_sink sink) = 0;
  // Asks the window to close as the window manager's close button does; the owner's next
  // pump hears the close and the window goes.
  virtual void send_close_request(handle h) = 0;
  // While a modal window is set for the thread, input to its other windows is dropped.
  virtual void set_modal(handle h) = 0;
  virtual void clear_modal(handle h) = 0;

  virtual bool client_size(handle h, int32_t& width, int32_t& height) = 0;
  virtual bool position(handle h, int32_t& x, int32_t& y) = 0;  // outer top-left on screen
  virtual std::string title(handle h) = 0;
  virtual handle owner(handle h) = 0;

  // Copies an area of premultiplied 32-bit ARGB pixels (native byte order) to the window.
  virtual void present(handle h, const uint32_t* pixels, int32_t stride_pixels, int32_t x, int32_t y, int32_t width,
                       int32_t height) = 0;
  // Reads the window's client pixels back as 0xAARRGGBB; false when it cannot.
  virtual bool read_pixels(handle h, std::vector<uint32_t>& out, int32_t& width, int32_t& height) = 0;

  // The system clipboard's text (UTF-8), set and read through one of the process's windows.
  // This default keeps it within the process; a layer with a system clipboard shares it.
  virtual void set_clipboard_text(handle h, const std::string& text);
  virtual bool clipboard_text(handle h, std::string& text);

  // Monitors: the full rectangle of each; the primary one first.
  virtual std::vector<screen_rect> monitors() = 0;
  // Of the monitor that shows most of the window, the primary one when it is on none.
  screen_rect monitor_of(handle h);
  screen_rect primary_monitor();
};

// The process's layer: X11 when a display opens, headless otherwise (or when asked for).
window_layer& get_window_layer();
// Makes the headless layer the process's one; only before the first get_window_layer.
// Returns false when another layer is already in use.
bool use_headless_layer();
// True when windows made now can be seen and closed by someone: an X display is in use, or
// the headless layer was asked for (tests drive it). False when the headless layer stands in
// only because no display could be opened.
bool shows_windows();

// Where the layers send their few diagnostics (the framework routes them to its log);
// nullptr drops them.
void set_layer_diagnostics(void (*sink)(std::string_view line));
// A layer reports one diagnostic line.
void layer_diagnostic(std::string_view line);

// A number for the calling thread, all bits set never being one.
uint32_t current_thread_id();

// Picks the monitor that shows most of the rectangle; the first (primary) when none does.
screen_rect pick_monitor(const std::vector<screen_rect>& monitors, const screen_rect& area);

// The headless layer's test controls; they do nothing when the X11 layer is in use.
namespace headless {
// Replaces the monitor list (primary first); the default is one 1920 x 1080 monitor.
void set_monitors(std::vector<screen_rect> monitors);
// Queues an event for the window, as a user's action would; it reaches the sink at the next
// pump on the owner thread. A close then destroys the window, as the user's close does.
void post_event(handle h, const window_event& event);
void post_close(handle h);
}  // namespace headless

}  // namespace lx1::native
