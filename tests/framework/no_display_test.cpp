// A process without a display and without a request for the headless layer: windows could
// never be seen or closed, so nothing may wait on one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "lx1/window.h"

TEST(NoDisplay, WindowsCannotBeShown) {
  ::unsetenv("DISPLAY");
  EXPECT_FALSE(lx1::windows_can_be_shown());
}
