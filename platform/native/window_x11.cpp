// The X11 window layer (Xlib). One display connection per layer, opened with Xlib's
// thread support and closed with the layer (at the latest when the module unloads); each
// thread takes only the events of its own windows off the queue, so windows are pumped on
// the thread that made them. Xlib is never called while the registry's mutex is held: the
// event predicate takes that mutex inside Xlib's own lock.
#include "native/window_x11.h"

#if defined(LX_HAVE_X11)

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

// For the per-connection error filter. Last: it defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace lx1::native {
namespace {

// A window destroyed by another thread can still be drawn to for a moment; such errors are
// expected and must not end the host process (Xlib's default handler exits). They are
// dropped by a filter on our own connection only: the process-wide error handler belongs to
// the host, which may outlive this module, and errors of its connections must reach it.
Bool drop_error(Display*, XErrorEvent*, xError*) { return False; }

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The largest 32-bit DIB image of an .ico as the _NET_WM_ICON cardinal list (width, height,
// ARGB rows top-down); empty when the icon holds none (PNG-compressed entries are skipped).
std::vector<unsigned long> icon_cardinals(const std::vector<uint8_t>& ico) {
  std::vector<unsigned long> out;
  if (ico.size() < 6 || le16(&ico[0]) != 0 || le16(&ico[2]) != 1) return out;
  const size_t count = le16(&ico[4]);
  size_t best_pixels = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 6 + i * 16;
    if (at + 16 > ico.size()) break;
    const uint32_t size = le32(&ico[at + 8]), offset = le32(&ico[at + 12]);
    if (offset > ico.size() || size > ico.size() - offset || size < 40) continue;
    const uint8_t* dib = &ico[offset];
    if (le32(dib) < 40 || le16(dib + 14) != 32 || le32(dib + 16) != 0) continue;
    const int32_t w = static_cast<int32_t>(le32(dib + 4));
    const int32_t h = static_cast<int32_t>(le32(dib + 8)) / 2;  // colour rows, then the mask
    if (w <= 0 || h <= 0 || w > 1024 || h > 1024) continue;
    const size_t need = le32(dib) + static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    if (need > size || static_cast<size_t>(w) * static_cast<size_t>(h) <= best_pixels) continue;
    best_pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    out.assign(2 + best_pixels, 0);
    out[0] = static_cast<unsigned long>(w);
    out[1] = static_cast<unsigned long>(h);
    const uint8_t* px = dib + le32(dib);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* p = px + (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        out[2 + static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
            (static_cast<unsigned long>(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
      }
  }
  return out;
}

class x11_layer final : public window_layer {
 public:
  explicit x11_layer(Display* display) : dpy_(display) {
    screen_ = DefaultScreen(dpy_);
    wm_protocols_ = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    wm_delete_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
    net_wm_name_ = XInternAtom(dpy_, "_NET_WM_NAME", False);
    utf8_ = XInternAtom(dpy_, "UTF8_STRING", False);
    net_wm_icon_ = XInternAtom(dpy_, "_NET_WM_ICON", False);
    clipboard_ = XInternAtom(dpy_, "CLIPBOARD", False);
    targets_ = XInternAtom(dpy_, "TARGETS", False);
    text_atom_ = XInternAtom(dpy_, "TEXT", False);
    transfer_ = XInternAtom(dpy_, "LX_CLIPBOARD", False);
    Visual* v = DefaultVisual(dpy_, screen_);
    depth_ = DefaultDepth(dpy_, screen_);
    visual_ = v;
    // Pixels go out as 32-bit words 0x00RRGGBB; that is what a 24- or 32-bit TrueColor
    // visual with the usual masks takes.
    direct_pixels_ =
        (depth_ == 24 || depth_ == 32) && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
    if (!direct_pixels_) layer_diagnostic("x11: the default visual is not 24-bit TrueColor; windows stay blank");
  }
  ~x11_layer() override {
    std::map<Window, entry> left;
    {
      std::lock_guard lock(mutex_);
      left.swap(windows_);
    }
    for (auto& [w, e] : left) XDestroyWindow(dpy_, w);
    XSync(dpy_, False);
    XCloseDisplay(dpy_);
  }

  const char* name() const override { return "x11"; }

  bool register_class(const class_registration& reg) override {
    std::lock_guard lock(mutex_);
    if (registered_) return false;
    registered_ = true;
    ++registrations_;
    class_ = reg;
    icon_ = icon_cardinals(reg.icon);
    return true;
  }
  void unregister_class() override {
    std::lock_guard lock(mutex_);
    registered_ = false;
    class_ = {};
    icon_.clear();
  }
  int32_t registration_count() const override {
    std::lock_guard lock(mutex_);
    return registrations_;
  }
  class_registration current_class() const override {
    std::lock_guard lock(mutex_);
    return class_;
  }

  handle create(const create_spec& spec) override {
    if (spec.width <= 0 || spec.height <= 0) return nullptr;
    screen_rect mon = spec.owner ? monitor_of(spec.owner) : primary_monitor();
    int32_t x = spec.x, y = spec.y;
    if (spec.centre) {
      x = mon.left + (mon.width - spec.width) / 2;
      y = mon.top + (mon.height - spec.height) / 2;
    }
    std::string class_name;
    std::vector<unsigned long> icon;
    {
      std::lock_guard lock(mutex_);
      class_name = class_.name;
      icon = icon_;
    }

    XSetWindowAttributes attrs{};
    attrs.background_pixel = BlackPixel(dpy_, screen_);
    attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask |
                       KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
    Window w = XCreateWindow(dpy_, RootWindow(dpy_, screen_), x, y, static_cast<unsigned>(spec.width),
                             static_cast<unsigned>(spec.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWEventMask, &attrs);
    if (!w) return nullptr;

    Atom protocols[] = {wm_delete_};
    XSetWMProtocols(dpy_, w, protocols, 1);
    XStoreName(dpy_, w, spec.title.c_str());
    XChangeProperty(dpy_, w, net_wm_name_, utf8_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(spec.title.data()), static_cast<int>(spec.title.size()));
    if (!class_name.empty()) {
      XClassHint hint;
      hint.res_name = class_name.data();
      hint.res_class = class_name.data();
      XSetClassHint(dpy_, w, &hint);
    }
    // A fixed client size and a chosen position, as a dialog frame without sizing border.
    if (XSizeHints* hints = XAllocSizeHints()) {
      hints->flags = PPosition | USPosition | PMinSize | PMaxSize;
      hints->x = x;
      hints->y = y;
      hints->min_width = hints->max_width = spec.width;
      hints->min_height = hints->max_height = spec.height;
      XSetWMNormalHints(dpy_, w, hints);
      XFree(hints);
    }
    if (spec.owner) XSetTransientForHint(dpy_, w, static_cast<Window>(reinterpret_cast<uintptr_t>(spec.owner)));
    if (!icon.empty())
      XChangeProperty(dpy_, w, net_wm_icon_, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));

    {
      std::lock_guard lock(mutex_);
      entry e;
      e.owner_thread = current_thread_id();
      e.width = spec.width;
      e.height = spec.height;
      e.title = spec.title;
      e.owner = spec.owner;
      windows_.emplace(w, std::move(e));
    }
    XMapRaised(dpy_, w);
    XMoveWindow(dpy_, w, x, y);
    XSync(dpy_, False);
    XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
    XUngrabPointer(dpy_, CurrentTime);
    XFlush(dpy_);
    return reinterpret_cast<handle>(static_cast<uintptr_t>(w));
  }

  bool is_live(handle h) override {
    std::lock_guard lock(mutex_);
    return h && windows_.count(window_of(h)) != 0;
  }

  void destroy(handle h) override {
    event_sink dropped;
    {
      std::lock_guard lock(mutex_);
      auto it = windows_.find(window_of(h));
      if (!h || it == windows_.end()) return;
      dropped = std::move(it->second.sink);
      for (auto& [thread, modal] : modal_)
        if (modal == h) modal = nullptr;
      windows_.erase(it);
    }
    XDestroyWindow(dpy_, window_of(h));
    XFlush(dpy_);
  }

  uint32_t owner_thread(handle h) override {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(window_of(h));
    return it == windows_.end() ? ~0u : it->second.owner_thread;
  }

  void pump() override {
    predicate_arg arg{this, current_thread_id()};
    XEvent ev;
    while (XCheckIfEvent(dpy_, &ev, &x11_layer::belongs_to_thread, reinterpret_cast<XPointer>(&arg))) {
      handle target = reinterpret_cast<handle>(static_cast<uintptr_t>(ev.xany.window));
      window_event out;
      if (!translate(ev, out)) continue;
      event_sink sink;
      {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(ev.xany.window);
        if (it == windows_.end()) continue;
        handle modal = modal_[arg.thread];
        // Under a modal window the thread's other windows only redraw.
        if (modal && modal != target && out.type != window_event::kind::expose) continue;
        sink = it->second.sink;
      }
      if (sink) sink(out);
      if (out.type == window_event::kind::close) destroy(target);
    }
  }

  // The clipboard: the process owns the CLIPBOARD selection through the window that set it
  // and answers other programs from the owner thread's pump; reading asks the owner for
  // UTF-8 text and waits a moment for the answer.
  void set_clipboard_text(handle h, const std::string& text) override {
    const Window w = window_of(h);
    bool known = false;
    {
      std::lock_guard lock(mutex_);
      known = windows_.count(w) != 0;
      clip_text_ = text;
      clip_owner_ = known ? w : 0;
    }
    if (!known) return window_layer::set_clipboard_text(h, text);
    XSetSelectionOwner(dpy_, clipboard_, w, CurrentTime);
    // A round trip, not a flush: the server must have taken the ownership before another
    // program, which may ask at once, can find us as the owner.
    XSync(dpy_, False);
  }

  bool clipboard_text(handle h, std::string& text) override {
    const Window w = window_of(h);
    const Window owner = XGetSelectionOwner(dpy_, clipboard_);
    {
      std::lock_guard lock(mutex_);
      if (owner != 0 && owner == clip_owner_) {
        text = clip_text_;
        return true;
      }
      if (!windows_.count(w)) return window_layer::clipboard_text(h, text);
    }
    if (owner == 0) return false;
    XDeleteProperty(dpy_, w, transfer_);
    XConvertSelection(dpy_, clipboard_, utf8_, transfer_, w, CurrentTime);
    XFlush(dpy_);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    XEvent ev;
    while (!XCheckTypedWindowEvent(dpy_, w, SelectionNotify, &ev)) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(std::min<int64_t>(left.count(), 20)));
    }
    if (ev.xselection.property == 0) return false;  // the owner had no text
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(dpy_, w, transfer_, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                                         &after, &data) == Success;
    if (read && data && format == 8 && (type == utf8_ || type == XA_STRING)) {
      text.assign(reinterpret_cast<const char*>(data), count);
      if (type == XA_STRING) text = latin1_to_utf8(text);
    }
    if (data) XFree(data);
    return read && format == 8 && (type == utf8_ || type == XA_STRING);
  }

  void wait(int32_t timeout_ms) override {
    if (XPending(dpy_) > 0) return;
    pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
    ::poll(&fd, 1, std::max(0, timeout_ms));
  }

  void set_sink(handle h, event_sink sink) override {
    event_sink old;
    std::lock_guard lock(mutex_);
    auto it = windows_.find(window_of(h));
    if (it == windows_.end()) return;
    old = std::exchange(it->second.sink, std::move(sink));
  }
  void send_close_request(handle h) override {
    if (!is_live(h)) return;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window_of(h);
    ev.xclient.message_type = wm_protocols_;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(wm_delete_);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, window_of(h), False, NoEventMask, &ev);
    XFlush(dpy_);
  }
  void set_modal(handle h) override {
    std::lock_guard lock(mutex_);
    modal_[current_thread_id()] = h;
  }
  void clear_modal(handle h) override {
    std::lock_guard lock(mutex_);
    auto& m = modal_[current_thread_id()];
    if (m == h) m = nullptr;
  }

  bool client_size(handle h, int32_t& width, int32_t& height) override {
    {
      std::lock_guard lock(mutex_);
      auto it = windows_.find(window_of(h));
      if (it != windows_.end()) {
        width = it->second.width;
        height = it->second.height;
        return true;
      }
    }
    // A window of the host: ask the server.
    XWindowAttributes attrs;
    if (!h || !XGetWindowAttributes(dpy_, window_of(h), &attrs)) return false;
    width = attrs.width;
    height = attrs.height;
    return true;
  }
  // Works for the host's windows too (the parent of an editor window is one).
  bool position(handle h, int32_t& x, int32_t& y) override {
    XWindowAttributes attrs;
    if (!h || !XGetWindowAttributes(dpy_, window_of(h), &attrs)) return false;
    Window child;
    int rx = 0, ry = 0;
    if (!XTranslateCoordinates(dpy_, window_of(h), attrs.root, 0, 0, &rx, &ry, &child)) return false;
    x = rx;
    y = ry;
    return true;
  }
  std::string title(handle h) override {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(window_of(h));
    return it == windows_.end() ? std::string() : it->second.title;
  }
  handle owner(handle h) override {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(window_of(h));
    return it == windows_.end() ? nullptr : it->second.owner;
  }

  void present(handle h, const uint32_t* pixels, int32_t stride, int32_t x, int32_t y, int32_t width,
               int32_t height) override {
    if (!direct_pixels_ || !pixels || width <= 0 || height <= 0 || !is_live(h)) return;
    const uint32_t* first = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x);
    XImage* img = XCreateImage(dpy_, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint32_t*>(first)), static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 32, stride * 4);
    if (!img) return;
    XPutImage(dpy_, window_of(h), DefaultGC(dpy_, screen_), img, 0, 0, x, y, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    img->data = nullptr;  // the caller's pixels
    XDestroyImage(img);
    XFlush(dpy_);
  }

  bool read_pixels(handle h, std::vector<uint32_t>& out, int32_t& width, int32_t& height) override {
    if (!client_size(h, width, height)) return false;
    XSync(dpy_, False);
    XImage* img = XGetImage(dpy_, window_of(h), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
    if (!img) return false;
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t row = 0; row < height; ++row)
      for (int32_t col = 0; col < width; ++col)
        out[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)] =
            0xFF000000u | static_cast<uint32_t>(XGetPixel(img, col, row) & 0xFFFFFF);
    XDestroyImage(img);
    return true;
  }

  std::vector<screen_rect> monitors() override {
    // Core Xlib knows one screen; without the RandR library it is the one monitor.
    return {{0, 0, DisplayWidth(dpy_, screen_), DisplayHeight(dpy_, screen_)}};
  }

 private:
  struct entry {
    uint32_t owner_thread = ~0u;
    int32_t width = 0, height = 0;
    std::string title;
    handle owner = nullptr;
    event_sink sink;
  };
  struct predicate_arg {
    x11_layer* layer;
    uint32_t thread;
  };
  struct click {
    Time time = 0;
    unsigned button = 0;
  };

  static Window window_of(handle h) { return static_cast<Window>(reinterpret_cast<uintptr_t>(h)); }

  // Runs inside Xlib's lock: takes the thread's own events, and events of windows that are
  // gone (nobody else would ever take them off the queue).
  static Bool belongs_to_thread(Display*, XEvent* ev, XPointer p) {
    auto* arg = reinterpret_cast<predicate_arg*>(p);
    std::lock_guard lock(arg->layer->mutex_);
    auto it = arg->layer->windows_.find(ev->xany.window);
    return it == arg->layer->windows_.end() || it->second.owner_thread == arg->thread;
  }

  static uint32_t modifiers(unsigned state) {
    uint32_t m = 0;
    if (state & ShiftMask) m |= modifier_shift;
    if (state & ControlMask) m |= modifier_control;
    if (state & Mod1Mask) m |= modifier_alt;
    return m;
  }
  static uint32_t held_buttons(unsigned state) {
    uint32_t b = 0;
    if (state & Button1Mask) b |= button_left;
    if (state & Button2Mask) b |= button_middle;
    if (state & Button3Mask) b |= button_right;
    return b;
  }
  static uint32_t button_bit(unsigned button) {
    switch (button) {
      case 1:
        return button_left;
      case 2:
        return button_middle;
      case 3:
        return button_right;
      case 8:
        return button_4;
      case 9:
        return button_5;
      default:
        return 0;
    }
  }

  static std::string latin1_to_utf8(const std::string& in) {
    std::string out;
    for (char c : in) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x80) {
        out += c;
      } else {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
      }
    }
    return out;
  }

  // Another program asks for the clipboard this process holds.
  void answer_selection(const XSelectionRequestEvent& req) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = req.display;
    reply.requestor = req.requestor;
    reply.selection = req.selection;
    reply.target = req.target;
    reply.time = req.time;
    reply.property = 0;  // refused unless answered below
    std::string text;
    bool ours = false;
    {
      std::lock_guard lock(mutex_);
      ours = req.selection == clipboard_ && clip_owner_ != 0 && req.owner == clip_owner_;
      text = clip_text_;
    }
    const Atom property = req.property ? req.property : req.target;  // obsolete clients send none
    if (ours && req.target == targets_) {
      const Atom offered[] = {targets_, utf8_, XA_STRING, text_atom_};
      XChangeProperty(dpy_, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 4);
      reply.property = property;
    } else if (ours && (req.target == utf8_ || req.target == XA_STRING || req.target == text_atom_)) {
      XChangeProperty(dpy_, req.requestor, property, req.target == XA_STRING ? XA_STRING : utf8_, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
      reply.property = property;
    }
    XSendEvent(dpy_, req.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(dpy_);
  }

  bool translate(XEvent& ev, window_event& out) {
    using K = window_event::kind;
    switch (ev.type) {
      case Expose:
        out.type = K::expose;
        out.x = ev.xexpose.x;
        out.y = ev.xexpose.y;
        out.width = ev.xexpose.width;
        out.height = ev.xexpose.height;
        return true;
      case ButtonPress:
      case ButtonRelease: {
        const unsigned b = ev.xbutton.button;
        out.x = ev.xbutton.x;
        out.y = ev.xbutton.y;
        out.buttons = modifiers(ev.xbutton.state);
        if (b >= 4 && b <= 7) {
          if (ev.type == ButtonRelease) return false;
          out.type = K::wheel;
          out.wheel_y = b == 4 ? 1.f : b == 5 ? -1.f : 0.f;
          out.wheel_x = b == 6 ? -1.f : b == 7 ? 1.f : 0.f;
          return true;
        }
        if (!button_bit(b)) return false;
        out.type = ev.type == ButtonPress ? K::mouse_down : K::mouse_up;
        out.buttons |= button_bit(b);
        if (ev.type == ButtonPress) {
          std::lock_guard lock(mutex_);
          click& last = clicks_[ev.xbutton.window];
          if (last.button == b && ev.xbutton.time - last.time < 400) {
            out.buttons |= double_click;
            last = {};
          } else {
            last = {ev.xbutton.time, b};
          }
        }
        return true;
      }
      case MotionNotify:
        out.type = K::mouse_move;
        out.x = ev.xmotion.x;
        out.y = ev.xmotion.y;
        out.buttons = held_buttons(ev.xmotion.state) | modifiers(ev.xmotion.state);
        return true;
      case LeaveNotify:
        out.type = K::mouse_leave;
        return true;
      case KeyPress:
      case KeyRelease: {
        out.type = ev.type == KeyPress ? K::key_down : K::key_up;
        out.buttons = modifiers(ev.xkey.state);
        char text[8] = {};
        KeySym sym = 0;
        const int n = XLookupString(&ev.xkey, text, sizeof text, &sym, nullptr);
        switch (sym) {
          case XK_BackSpace:
            out.virtual_key = key::back_space;
            break;
          case XK_Tab:
            out.virtual_key = key::tab;
            break;
          case XK_Return:
          case XK_KP_Enter:
            out.virtual_key = key::enter;
            break;
          case XK_Escape:
            out.virtual_key = key::escape;
            break;
          case XK_Left:
            out.virtual_key = key::left;
            break;
          case XK_Up:
            out.virtual_key = key::up;
            break;
          case XK_Right:
            out.virtual_key = key::right;
            break;
          case XK_Down:
            out.virtual_key = key::down;
            break;
          case XK_Page_Up:
            out.virtual_key = key::page_up;
            break;
          case XK_Page_Down:
            out.virtual_key = key::page_down;
            break;
          case XK_Home:
            out.virtual_key = key::home;
            break;
          case XK_End:
            out.virtual_key = key::end;
            break;
          case XK_Insert:
            out.virtual_key = key::insert;
            break;
          case XK_Delete:
            out.virtual_key = key::delete_key;
            break;
          default:
            if (sym >= 0x20 && sym <= 0xFF)
              out.character = static_cast<uint32_t>(sym);  // Latin-1 keysyms
            else if (n == 1)
              out.character = static_cast<unsigned char>(text[0]);
            break;
        }
        if (sym == XK_space) out.virtual_key = key::space;
        if (out.character != 0) {
          const KeySym plain = XLookupKeysym(&ev.xkey, 0);
          out.buttons = key_modifiers(out.buttons, out.character,
                                      plain >= 0x20 && plain <= 0xFF ? static_cast<uint32_t>(plain) : 0);
        }
        return out.character != 0 || out.virtual_key != key::none;
      }
      case FocusOut:
        out.type = K::focus_lost;
        return true;
      case ClientMessage:
        if (ev.xclient.message_type == wm_protocols_ && static_cast<Atom>(ev.xclient.data.l[0]) == wm_delete_) {
          out.type = K::close;
          return true;
        }
        return false;
      case SelectionRequest:
        answer_selection(ev.xselectionrequest);
        return false;
      case SelectionClear: {
        std::lock_guard lock(mutex_);
        if (ev.xselectionclear.selection == clipboard_ && ev.xselectionclear.window == clip_owner_) clip_owner_ = 0;
        return false;
      }
      case DestroyNotify: {
        // Destroyed behind our back (the owner went, the server said so): forget it.
        std::lock_guard lock(mutex_);
        windows_.erase(ev.xdestroywindow.window);
        clicks_.erase(ev.xdestroywindow.window);
        return false;
      }
      default:
        return false;
    }
  }

  Display* dpy_;
  int screen_ = 0;
  int depth_ = 24;
  void* visual_ = nullptr;
  bool direct_pixels_ = false;
  Atom wm_protocols_ = 0, wm_delete_ = 0, net_wm_name_ = 0, utf8_ = 0, net_wm_icon_ = 0;
  Atom clipboard_ = 0, targets_ = 0, text_atom_ = 0, transfer_ = 0;
  std::string clip_text_;  // what this process put on the clipboard
  Window clip_owner_ = 0;  // the window it did so through, while it still owns the clipboard

  mutable std::mutex mutex_;
  std::map<Window, entry> windows_;
  std::map<uint32_t, handle> modal_;
  std::map<Window, click> clicks_;
  bool registered_ = false;
  int32_t registrations_ = 0;
  class_registration class_;
  std::vector<unsigned long> icon_;
};

}  // namespace

std::unique_ptr<window_layer> make_x11_layer() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return nullptr;
  static std::once_flag threads_once;
  std::call_once(threads_once, [] { XInitThreads(); });
  Display* display = XOpenDisplay(name);
  if (!display) {
    layer_diagnostic("x11: the display cannot be opened; windows are headless");
    return nullptr;
  }
  for (int code = 1; code < 256; ++code) XESetWireToError(display, code, &drop_error);
  return std::make_unique<x11_layer>(display);
}

}  // namespace lx1::native

#else

namespace lx1::native {
std::unique_ptr<window_layer> make_x11_layer() { return nullptr; }
}  // namespace lx1::native

#endif

namespace lx1::native {

uint32_t key_modifiers(uint32_t modifiers, uint32_t character, uint32_t unshifted) {
  if (!(modifiers & modifier_shift) || unshifted == 0 || unshifted == character) return modifiers;
  const bool letter = (unshifted >= 'a' && unshifted <= 'z') || (unshifted >= 0xE0 && unshifted <= 0xFE);
  return letter ? modifiers : modifiers & ~static_cast<uint32_t>(modifier_shift);
}

}  // namespace lx1::native
