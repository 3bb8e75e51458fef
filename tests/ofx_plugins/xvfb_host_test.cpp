// A host with an X connection of its own, as a GUI host is, loads the built bundle under a
// virtual X server, opens and closes the editor through "Open GUI" and unloads the bundle.
// Its own connection and its own error handler must be as if the plug-in had never been
// there, and the plug-in's connections must go with the module.
#include <dirent.h>
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "ofx_sim_host.h"
// After the test framework: Xlib's macros (None, Bool) would break its templates.
#include <X11/Xlib.h>

namespace lx1::sim {
namespace {

std::atomic<int> host_errors{0};
std::atomic<Display*> last_error_display{nullptr};

int host_error_handler(Display* display, XErrorEvent*) {
  ++host_errors;
  last_error_display = display;
  return 0;
}

int open_descriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n - 1;  // the listing's own
}

bool module_mapped(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(path) != std::string::npos) return true;
  return false;
}

// Provokes one error on the connection: a window that does not exist.
void provoke_error(Display* display) {
  XDestroyWindow(display, 0x1fffffff);
  XSync(display, False);
}

// Finds the top-level window with this title among the root's children.
Window find_window(Display* display, const char* title) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      if (XFetchName(display, children[i], &name) && name) {
        if (std::strcmp(name, title) == 0) found = children[i];
        XFree(name);
      }
    }
    if (children) XFree(children);
  }
  return found;
}

// What the window manager's close button sends.
void ask_to_close(Display* display, Window w) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, w, False, NoEventMask, &ev);
  XFlush(display);
}

struct session_result {
  bool editor_seen = false;
  int errors_while_open = 0;  // the host's handler calls for the host's error while the editor was open
  int bypass_writes = -1;
  int state_writes = -1;
};

// One load of the bundle with one editor session in it: open GUI, render (the editor runs
// modally inside it), close the window from the host's side, destroy, unload.
session_result load_and_run_editor(Display* own) {
  session_result result;
  ofx_host host;
  EXPECT_TRUE(host.open(built_plugin_path())) << host.error();
  EXPECT_TRUE(host.start());
  auto e = host.new_instance();
  EXPECT_EQ(host.create(e), kOfxStatOK);
  const OfxRectI bounds{0, 0, 64, 48};
  e->find_clip("Source")->image = image_buffer::make(kOfxBitDepthFloat, bounds);
  e->find_clip("Source")->image->fill(0.4f, 0.5f, 0.6f, 1.0f);
  e->find_clip("Output")->image = image_buffer::make(kOfxBitDepthFloat, bounds);
  EXPECT_EQ(host.instance_changed(e, "Open GUI"), kOfxStatOK);

  std::atomic<bool> rendered{false};
  std::thread closer([&] {
    // The host's own connection, used only on this thread while the render runs.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!rendered.load() && std::chrono::steady_clock::now() < give_up) {
      if (Window w = find_window(own, "Lumentra - Velvane")) {
        if (!result.editor_seen) {
          result.editor_seen = true;
          const int before = host_errors.load();
          provoke_error(own);
          result.errors_while_open = host_errors.load() - before;
        }
        ask_to_close(own, w);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  EXPECT_EQ(host.render(e, 0.0, bounds), kOfxStatOK);
  rendered = true;
  closer.join();
  result.bypass_writes = e->find_param("Global Bypass")->writes;
  result.state_writes = e->find_param("binaryStateParam")->writes;
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
  EXPECT_EQ(host.unload(), kOfxStatReplyDefault);
  EXPECT_THAT(host.violations(), ::testing::IsEmpty());
  return result;
}

class XvfbHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A GUI host draws with these itself, so they stay loaded when the bundle goes; their
    // process-wide caches are theirs, not the plug-in's.
    for (const char* library : {"libfontconfig.so.1", "libcairo.so.2"}) dlopen(library, RTLD_NOW | RTLD_GLOBAL);
  }
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under with_xvfb)";
    own = XOpenDisplay(nullptr);
    ASSERT_NE(own, nullptr);
    XSetErrorHandler(&host_error_handler);
  }
  void TearDown() override {
    if (own) XCloseDisplay(own);
  }
  Display* own = nullptr;
};

// The host's error handler hears the host's errors while the editor is open, and is the
// process's handler again after the unload: an error on the host's connection then reaches
// it instead of code that is gone.
TEST_F(XvfbHost, ErrorHandlerIsTheHostsAfterUnload) {
  const session_result r = load_and_run_editor(own);
  ASSERT_TRUE(r.editor_seen) << "the editor window never appeared";
  EXPECT_EQ(r.errors_while_open, 1);
  EXPECT_FALSE(module_mapped(built_plugin_path())) << "the host's unload did not unload the bundle";
  EXPECT_EQ(XSetErrorHandler(&host_error_handler), &host_error_handler);
  const int before = host_errors.load();
  provoke_error(own);
  EXPECT_EQ(host_errors.load(), before + 1);
  EXPECT_EQ(last_error_display.load(), own);
}

// The plug-in's X connections close with the module: descriptors stay flat over repeated
// loads with an editor session each; and a session in which nothing was edited writes
// nothing to the host, the bypass included.
TEST_F(XvfbHost, LoadsWithEditorSessionsKeepNoConnections) {
  load_and_run_editor(own);  // the first load may set up what the process keeps
  const int after_first = open_descriptors();
  for (int cycle = 0; cycle < 4; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    const session_result r = load_and_run_editor(own);
    ASSERT_TRUE(r.editor_seen);
    EXPECT_EQ(r.bypass_writes, 0);
    EXPECT_EQ(r.state_writes, 0);
  }
  EXPECT_EQ(open_descriptors(), after_first);
}

}  // namespace
}  // namespace lx1::sim
