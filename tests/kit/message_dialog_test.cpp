// The kit's modal message box, driven headless through its loop hook.
#include "kit/message_dialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "kit_fixture.h"

namespace lx1::kit::testing {
namespace {

using native::window_event;

struct dialog : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(native::use_headless_layer()); }
  // The hook refers to locals of run, so it must not stay installed after the test.
  void TearDown() override { setMessageDialogTurnHook(nullptr); }

  // Runs the box; on its first turn `act` does what the user would.
  DialogAnswer run(const std::string& second, std::function<void(CFrame*)> act, void* parent = nullptr) {
    int turns = 0;
    // Called with the box's frame on each turn of its loop. The title is copied here because the
    // box is over by the time run returns.
    setMessageDialogTurnHook([&, act](CFrame* f) {
      frame_title = native::get_window_layer().title(f->getPlatformHandle());
      // The count goes up on every turn, but act runs only when it was still 0. The guard below
      // first applies on the 101st turn, when the count reaches 101.
      if (turns++ == 0) act(f);
      if (turns > 100) native::get_window_layer().destroy(f->getPlatformHandle());  // never hang a test
    });
    return runMessageDialog(parent, "Velvane", "Preset exists already. Overwrite file?", "OK", second);
  }
  // Clicks the button whose centre is nth from the left among the frame's controls.
  static void click(CFrame* f, int nth) {
    std::vector<CControl*> buttons;
    for (auto& v : f->getChildren())
      if (auto* c = dynamic_cast<CControl*>(v.get())) buttons.push_back(c);
    // The order of the children need not be the order on screen, so the controls are sorted by
    // left edge before nth is used as an index.
    std::sort(buttons.begin(), buttons.end(),
              [](CControl* a, CControl* b) { return a->getViewSize().left < b->getViewSize().left; });
    CPoint at = buttons.at(static_cast<size_t>(nth))->getViewSize().getCenter();
    // Views are laid out in units while window events carry pixels: a centre at (50, 20) under a
    // zoom of 2 is posted as (100, 40).
    const double zoom = f->getZoom();
    for (auto type : {window_event::kind::mouse_down, window_event::kind::mouse_up}) {
      window_event e;
      e.type = type;
      e.x = at.x * zoom;
      e.y = at.y * zoom;
      e.buttons = native::button_left;
      native::headless::post_event(f->getPlatformHandle(), e);
    }
  }
  static void key(CFrame* f, native::key k) {
    window_event e;
    e.type = window_event::kind::key_down;
    e.virtual_key = k;
    native::headless::post_event(f->getPlatformHandle(), e);
  }
  std::string frame_title;
};

// Over a frame's window the box takes that frame's UI scale and dialog theme: the same
// layout in units, so its window is that many times larger, and the theme's colours.
TEST_F(dialog, follows_the_scale_and_theme_of_the_window_it_opens_over) {
  dark_dialog_parent editor(2);
  ASSERT_TRUE(editor.opened);
  const DialogTheme& dark = editor.theme;
  struct seen {
    double zoom = 0;
    int32_t width = 0, height = 0;
    CRect logical;
    CColor background, button;
  };
  // Builds an action that notes how the box looks and then ends it. It writes through a reference,
  // so the seen object must outlive the run.
  const auto look = [](seen& out) {
    return [&out](CFrame* f) {
      out.zoom = f->getZoom();
      native::get_window_layer().client_size(f->getPlatformHandle(), out.width, out.height);
      out.logical = f->getViewSize();
      out.background = f->getBackgroundColor();
      auto shot = f->renderToBitmap();
      CControl* button = nullptr;
      // There is no break, so the last control among the children is the one sampled.
      for (auto& v : f->getChildren())
        if (auto* c = dynamic_cast<CControl*>(v.get())) button = c;
      if (shot && button) {
        // Six units in from the corner, to read the button's fill rather than its edge. The bitmap
        // is indexed in pixels, so a left edge at 100 is sampled at 106 * 2 = 212 under a zoom of
        // 2.
        const CPoint at(button->getViewSize().left + 6, button->getViewSize().top + 6);
        out.button = pixel(shot, static_cast<uint32_t>(at.x * out.zoom), static_cast<uint32_t>(at.y * out.zoom));
      }
      // Without this key the box would stay open until the turn guard destroys its window.
      key(f, native::key::escape);
    };
  };
  seen plain, over;
  // The run without a parent is the reference that the run over the editor is measured against.
  run("Cancel", look(plain));
  run("Cancel", look(over), editor.handle);
  EXPECT_EQ(plain.zoom, 1);
  EXPECT_EQ(over.zoom, 2);
  // The size in units must not change with the zoom; only the window's pixel size doubles.
  EXPECT_EQ(over.logical, plain.logical);
  EXPECT_EQ(over.width, plain.width * 2);
  EXPECT_EQ(over.height, plain.height * 2);
  EXPECT_EQ(over.background, dark.background);
  EXPECT_TRUE(near(over.button, dark.buttonBackground, 3));
  EXPECT_EQ(plain.background, DialogTheme().background);
}

TEST_F(dialog, the_two_buttons_answer_first_and_second) {
  EXPECT_EQ(run("Cancel", [](CFrame* f) { click(f, 0); }), DialogAnswer::kFirst);
  EXPECT_EQ(frame_title, "Velvane");
  EXPECT_EQ(run("Cancel", [](CFrame* f) { click(f, 1); }), DialogAnswer::kSecond);
}

TEST_F(dialog, keys_and_a_close_answer_as_expected) {
  struct key_case {
    const char* second;
    std::function<void(CFrame*)> act;
    DialogAnswer want;
  } cases[] = {
      {"Cancel", [](CFrame* f) { key(f, native::key::enter); }, DialogAnswer::kFirst},
      {"Cancel", [](CFrame* f) { key(f, native::key::escape); }, DialogAnswer::kSecond},
      {"", [](CFrame* f) { key(f, native::key::escape); }, DialogAnswer::kFirst},
      {"Cancel", [](CFrame* f) { native::headless::post_close(f->getPlatformHandle()); }, DialogAnswer::kSecond},
      {"", [](CFrame* f) { native::headless::post_close(f->getPlatformHandle()); }, DialogAnswer::kFirst},
  };
  for (auto& c : cases) EXPECT_EQ(run(c.second, c.act), c.want) << c.second;
}

// The parent window has a live frame and a recording view, so a press that got through while the
// box was open would show up in the log.
TEST_F(dialog, is_modal_over_the_threads_other_windows) {
  native::create_spec spec;
  spec.width = 100;
  spec.height = 100;
  native::handle parent = native::get_window_layer().create(spec);
  auto frame = makeOwned<CFrame>(CRect(0, 0, 100, 100));
  ASSERT_TRUE(frame->open(parent));
  auto v = makeOwned<recording_view>(CRect(0, 0, 100, 100));
  frame->addView(v);
  const auto answer = run(
      "Cancel",
      [&](CFrame* f) {
        // This press is posted before the Escape that ends the box, so it is already waiting while
        // the box still runs. The point (10, 10) lies inside the view, so an empty log cannot come
        // from a miss.
        window_event e;
        e.type = window_event::kind::mouse_down;
        e.x = e.y = 10;
        e.buttons = native::button_left;
        native::headless::post_event(parent, e);
        key(f, native::key::escape);
      },
      parent);
  // The Escape must still reach the box although the parent's press was posted first.
  EXPECT_EQ(answer, DialogAnswer::kSecond);
  EXPECT_TRUE(v->log.empty());
  // The frame is closed while its window still exists, and only then is the window destroyed.
  frame->close();
  native::get_window_layer().destroy(parent);
}

}  // namespace
}  // namespace lx1::kit::testing
