#pragma once
// The screen: its size and its pixel density. Without a display (no DISPLAY, or it cannot
// be opened) the screen is a headless one of 1920 x 1080 pixels with an unknown density. The
// display itself is read by the window layers' part of the platform (display_x11.cpp), so a
// program without windows, such as the engine's tests, sees the headless screen and needs
// no X11.
#include <cstdint>
#include <string_view>

namespace lx1::native {

struct screen_size {
  int32_t width = 0;
  int32_t height = 0;
};

inline constexpr screen_size headless_screen{1920, 1080};

// A lookup of the monitor that shows most of a window (the UI kit installs one that knows
// its windows): true with that monitor's full size, false when it cannot tell.
using monitor_lookup = bool (*)(void* window, int32_t& width, int32_t& height);

// Installs the lookup (nullptr removes it); returns the previous one.
monitor_lookup set_monitor_lookup(monitor_lookup lookup);

// Where the primary screen is read. Every program that links the window layers has the
// X11 one in place before main; without one the screen is the headless one.
struct screen_source {
  screen_size (*primary_size)();  // {0, 0} when it cannot tell
  bool (*dpi)(double& horizontal, double& vertical);
};

// Puts source in place (nullptr removes it); returns the previous one.
const screen_source* set_screen_source(const screen_source* source);

// The size of the monitor that shows most of window when the lookup can tell, otherwise
// the size of the primary screen (the headless one without a display).
screen_size screen_size_for(void* window);

// Pixels per inch of the primary screen, horizontally and vertically: the desktop's
// Xft.dpi setting when there is one, else the screen's physical size. False when unknown.
bool screen_dpi(double& horizontal, double& vertical);

// The Xft.dpi value of an X resource text ("Xft.dpi:\t120\n..."); 0 when it has none or
// the value is not a positive number.
double dpi_from_x_resources(std::string_view resources);

}  // namespace lx1::native
