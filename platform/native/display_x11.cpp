// The screen as the X server reports it, in every program that links the window layers.
// Their library's link options name the symbol below as undefined, so the linker always
// takes this file out of the archive and the source is in place when the program loads.
#include "native/display.h"

#if defined(LX_HAVE_X11)
#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#endif

namespace lx1::native {
namespace {

#if defined(LX_HAVE_X11)
// One connection for the module, opened at the first question and kept: a connection per
// question costs a round trip each time, and an X server that resets when its last client
// leaves would meet the next question in the middle of its reset. It is reopened only when
// DISPLAY names another server, and closed when the module unloads (a host that unloads the
// plug-in keeps no connection of it). Questions are answered under the lock.
class shared_display {
 public:
  static shared_display& instance() {
    static shared_display one;
    return one;
  }
  ~shared_display() {
    std::lock_guard lock(mutex_);
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    closed_ = true;
  }

  template <class Answer>
  auto ask(Answer&& answer) {
    std::lock_guard lock(mutex_);
    return answer(current());
  }

 private:
  Display* current() {
    if (closed_) return nullptr;  // a question from another destructor at the very end
    const char* env = std::getenv("DISPLAY");
    const std::string wanted = env ? env : "";
    if (display_ && wanted == name_) return display_;
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    name_ = wanted;
    if (wanted.empty()) return nullptr;
    static std::once_flag threads_once;
    std::call_once(threads_once, [] { XInitThreads(); });
    display_ = XOpenDisplay(wanted.c_str());
    if (!display_) name_.clear();  // an unreachable server is tried again at the next question
    return display_;
  }

  std::mutex mutex_;
  Display* display_ = nullptr;
  std::string name_;
  bool closed_ = false;
};

screen_size x11_primary_size() {
  return shared_display::instance().ask([](Display* d) -> screen_size {
    if (!d) return {};
    const int screen = DefaultScreen(d);
    return {DisplayWidth(d, screen), DisplayHeight(d, screen)};
  });
}

bool x11_dpi(double& horizontal, double& vertical) {
  return shared_display::instance().ask([&](Display* d) {
    if (!d) return false;
    if (const char* resources = XResourceManagerString(d)) {
      const double dpi = dpi_from_x_resources(resources);
      if (dpi > 0) {
        horizontal = vertical = dpi;
        return true;
      }
    }
    const int screen = DefaultScreen(d);
    const int w_mm = DisplayWidthMM(d, screen), h_mm = DisplayHeightMM(d, screen);
    if (w_mm <= 0 || h_mm <= 0) return false;
    // The size is given in whole millimetres; densities are whole numbers, so round to one
    // (a 120 dpi screen 1280 pixels wide reports 270 mm, which would read as 120.4).
    horizontal = std::round(DisplayWidth(d, screen) * 25.4 / w_mm);
    vertical = std::round(DisplayHeight(d, screen) * 25.4 / h_mm);
    return std::isfinite(horizontal) && std::isfinite(vertical) && horizontal > 0 && vertical > 0;
  });
}

constexpr screen_source x11_screen{&x11_primary_size, &x11_dpi};

bool install() { return set_screen_source(&x11_screen), true; }
#else
bool install() { return false; }  // no Xlib in this build: the headless screen
#endif

}  // namespace
}  // namespace lx1::native

extern "C" const bool lx1_native_screen_installed;
extern "C" const bool lx1_native_screen_installed = lx1::native::install();
