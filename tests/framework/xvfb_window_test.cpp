// A real X11 window (under Xvfb in CI): a plain editor view opens in a framework window,
// the kit's frame draws in it, and the server holds the pixels that were drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "kit/frame.h"
#include "kit/message_dialog.h"
#include "kit_fixture.h"
#include "lx1/utils.h"
#include "lx1/view.h"
#include "lx1/window.h"

// Xlib last: its macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

namespace lx1::kit::testing {
namespace {

TEST(xvfb, a_plain_view_frame_shows_in_a_real_window) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  auto& layer = native::get_window_layer();
  ASSERT_STREQ(layer.name(), "x11");

  auto w = get_window_class("lx_icon").create_window({320, 200}, "Lumentra - Velvane", nullptr);
  ASSERT_TRUE(w->is_window());
  int32_t cw = 0, ch = 0;
  ASSERT_TRUE(layer.client_size(w->frame_parent, cw, ch));
  EXPECT_EQ(cw, 320);
  EXPECT_EQ(ch, 200);
  EXPECT_EQ(layer.title(w->frame_parent), "Lumentra - Velvane");
  const native::screen_rect screen = layer.primary_monitor();
  int32_t x = 0, y = 0;
  ASSERT_TRUE(layer.position(w->frame_parent, x, y));
  EXPECT_EQ(x, (screen.width - 320) / 2);  // no window manager under Xvfb: no frame around it
  EXPECT_EQ(y, (screen.height - 200) / 2);

  auto view = std::make_shared<cview_v1>(std::weak_ptr<icomponent_v1>());
  ASSERT_TRUE(view->open_editor(w));
  ASSERT_TRUE(view->is_open());

  // The frame at the UI scale 2: 160 x 100 units fill the 320 x 200 pixels.
  auto frame = makeOwned<CFrame>(CRect(0, 0, 160, 100));
  ASSERT_TRUE(frame->open(w->frame_parent));
  frame->setZoom(2.0);
  frame->setBackgroundColor(CColor(47, 47, 47, 255));
  frame->addView(makeOwned<solid_view>(CRect(10, 10, 60, 60), kRedCColor));
  frame->addView(makeOwned<solid_view>(CRect(100, 50, 150, 90), CColor(0, 128, 255, 255)));

  struct probe {
    int32_t x, y;
    uint32_t want;
  } probes[] = {{40, 40, 0xFFFF0000u},   {119, 119, 0xFFFF0000u}, {120, 120, 0xFF2F2F2Fu},
                {250, 150, 0xFF0080FFu}, {310, 190, 0xFF2F2F2Fu}, {5, 5, 0xFF2F2F2Fu}};
  auto all_match = [&] {
    for (const auto& p : probes)
      if (window_pixel(w->frame_parent, p.x, p.y) != p.want) return false;
    return true;
  };
  // The editor loop: pump, then draw what is dirty (an expose may ask for more).
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);  // generous: a loaded machine is slow
  do {
    view->idle();
    frame->idle();
  } while (!all_match() && std::chrono::steady_clock::now() < give_up);
  for (const auto& p : probes) EXPECT_EQ(window_pixel(w->frame_parent, p.x, p.y), p.want) << p.x << ", " << p.y;

  // The server's pixels are the frame's own rendering.
  auto rendered = frame->renderToBitmap();
  ASSERT_TRUE(rendered);
  const CColor c = pixel(rendered, 250, 150);
  EXPECT_EQ((0xFFu << 24) | (c.red << 16) | (c.green << 8) | c.blue, window_pixel(w->frame_parent, 250, 150));

  // The close button: the window goes at the next pump and the editor loop ends.
  layer.send_close_request(w->frame_parent);
  const auto close_by = std::chrono::steady_clock::now() + std::chrono::seconds(30);  // generous: a loaded machine is slow
  while (view->is_open() && std::chrono::steady_clock::now() < close_by) {
    view->idle();
    frame->idle();
  }
  EXPECT_FALSE(view->is_open());
  EXPECT_FALSE(w->is_window());
  frame->close();
  view->close_editor();
}

// A message box with two labels is the kit's dialog on the display; the hook plays the user.
TEST(xvfb, a_message_box_is_a_modal_dialog_with_the_callers_labels) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  auto owner = get_window_class("lx_icon").create_window({200, 100}, "Lumentra - Velvane", nullptr);
  struct box_case {
    const char* second;
    size_t click;  // index of the button, left to right
    bool want;
  } cases[] = {{"Cancel", 0, true}, {"Cancel", 1, false}, {"", 0, true}};
  for (const auto& c : cases) {
    std::string title;
    bool drawn = false;
    setMessageDialogTurnHook([&](CFrame* f) {
      auto& layer = native::get_window_layer();
      title = layer.title(f->getPlatformHandle());
      drawn = drawn || window_pixel(f->getPlatformHandle(), 2, 2) == 0xFFF0F0F0u;
      if (!drawn) return;
      std::vector<CControl*> buttons;
      for (auto& v : f->getChildren())
        if (auto* b = dynamic_cast<CControl*>(v.get())) buttons.push_back(b);
      std::sort(buttons.begin(), buttons.end(),
                [](CControl* a, CControl* b) { return a->getViewSize().left < b->getViewSize().left; });
      if (c.click >= buttons.size()) return;
      CPoint at = buttons[c.click]->getViewSize().getCenter();
      f->onMouseDown(at, kLButton);
      f->onMouseUp(at, kLButton);
    });
    const bool answer = get_utils().message_box(owner->get_handle(), "Velvane",
                                                "Preset exists already. Overwrite file?", "OK", c.second);
    EXPECT_EQ(answer, c.want) << c.second << " " << c.click;
    EXPECT_TRUE(drawn);
    EXPECT_EQ(title, "Velvane");
  }
  setMessageDialogTurnHook(nullptr);
}

// The clipboard is the display's: another program reads what a text field copied, and a
// field pastes what another program offers.
TEST(xvfb, the_clipboard_is_shared_with_other_programs) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  auto& layer = native::get_window_layer();
  auto w = get_window_class("lx_icon").create_window({100, 50}, "Lumentra - Velvane", nullptr);
  ASSERT_TRUE(w->is_window());
  const native::handle h = w->frame_parent;

  // The other program: its own connection and window.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const Window mine = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(other, "CLIPBOARD", False), utf8 = XInternAtom(other, "UTF8_STRING", False),
             into = XInternAtom(other, "OTHER_PASTE", False);

  layer.set_clipboard_text(h, "Gr\xc3\xbcn look");
  XConvertSelection(other, clipboard, utf8, into, mine, CurrentTime);
  XFlush(other);
  XEvent ev;
  bool answered = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!answered && std::chrono::steady_clock::now() < give_up) {
    layer.pump();  // the editor loop answers the request
    answered = XCheckTypedWindowEvent(other, mine, SelectionNotify, &ev);
  }
  ASSERT_TRUE(answered);
  ASSERT_EQ(ev.xselection.property, into);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(
      XGetWindowProperty(other, mine, into, 0, 1024, True, AnyPropertyType, &type, &format, &count, &after, &data),
      Success);
  EXPECT_EQ(type, utf8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "Gr\xc3\xbcn look");
  XFree(data);

  // The other program takes the clipboard and answers from its own thread.
  XSetSelectionOwner(other, clipboard, mine, CurrentTime);
  XSync(other, False);
  std::atomic<bool> stop{false};
  std::thread owner([&] {
    while (!stop) {
      XEvent req;
      if (!XCheckTypedWindowEvent(other, mine, SelectionRequest, &req)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      const XSelectionRequestEvent& r = req.xselectionrequest;
      const std::string offered = "from outside";
      XChangeProperty(other, r.requestor, r.property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered.data()), static_cast<int>(offered.size()));
      XSelectionEvent reply{};
      reply.type = SelectionNotify;
      reply.requestor = r.requestor;
      reply.selection = r.selection;
      reply.target = r.target;
      reply.property = r.property;
      reply.time = r.time;
      XSendEvent(other, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
      XFlush(other);
    }
  });
  std::string pasted;
  EXPECT_TRUE(layer.clipboard_text(h, pasted));
  EXPECT_EQ(pasted, "from outside");
  stop = true;
  owner.join();
  XDestroyWindow(other, mine);
  XCloseDisplay(other);
}

}  // namespace
}  // namespace lx1::kit::testing
