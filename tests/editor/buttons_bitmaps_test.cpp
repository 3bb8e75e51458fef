// The editor's buttons and bitmaps: which background half and icon cell a button shows in
// each state, how mouse and keys drive it, scaled bitmaps, and the nine-part cache.
#include <gtest/gtest.h>

#include "editor/controls/bitmap.h"
#include "editor/controls/button.h"
#include "editor/controls/nine_part_bitmap.h"
#include "kit/frame.h"
#include "kit/text_edit.h"
#include "lx1/utils.h"
#include "native/window_layer.h"

namespace lx1::testing {
namespace {

using kit::CColor;
using kit::CPoint;
using kit::CRect;

const CColor red(255, 0, 0, 255), blue(0, 0, 255, 255), green(0, 255, 0, 255), white(255, 255, 255, 255),
    black(0, 0, 0, 255), yellow(255, 255, 0, 255), clear(0, 0, 0, 0);

// A bitmap of w x h pixels coloured by position.
template <typename F>
kit::SharedPointer<kit::CBitmap> painted(int w, int h, F colour_at) {
  auto b = kit::makeOwned<kit::CBitmap>(w, h);
  auto access = kit::CBitmapPixelAccess::create(b, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      access->setPosition(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      access->setColor(colour_at(x, y));
    }
  return b;
}

CColor pixel(kit::CBitmap* b, int x, int y) {
  auto access = kit::CBitmapPixelAccess::create(b, false);
  if (!access || !access->setPosition(static_cast<uint32_t>(x), static_cast<uint32_t>(y))) return {1, 2, 3, 4};
  return access->getColor();
}

struct counting_listener : kit::IControlListener {
  void valueChanged(kit::CControl* c) override { values.push_back(c->getValue()); }
  void controlBeginEdit(kit::CControl*) override { ++begins; }
  void controlEndEdit(kit::CControl*) override { ++ends; }
  std::vector<float> values;
  int begins = 0, ends = 0;
};

class buttons : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(native::use_headless_layer());
    kit::setResourceLoader(
        [](const std::string& name, std::vector<uint8_t>& out) { return get_utils().load_resource_data(name, out); });
    native::create_spec spec;
    spec.width = 100;
    spec.height = 50;
    handle = native::get_window_layer().create(spec);
    ASSERT_NE(handle, nullptr);
    frame = kit::makeOwned<kit::CFrame>(CRect(0, 0, 100, 50));
    ASSERT_TRUE(frame->open(handle));
  }
  void TearDown() override {
    frame->close();
    frame = nullptr;
    native::get_window_layer().destroy(handle);
  }
  // A 10 x 10 button at (20, 20): background red above, blue below; a 2 x 2 icon grid of
  // 4-pixel cells: off row red / green, on row white / yellow.
  kit::SharedPointer<CLXButton> button(int32_t style, bool with_background = true, bool with_icon = true) {
    auto b = kit::owned(new CLXButton(CRect(20, 20, 30, 30), &listener, 7, style, nullptr));
    if (with_background) b->setBackground(painted(10, 20, [](int, int y) { return y < 10 ? red : blue; }));
    if (with_icon)
      b->setIcon(
          painted(8, 8, [](int x, int y) { return y < 4 ? (x < 4 ? black : green) : (x < 4 ? white : yellow); }));
    frame->addView(b);
    return b;
  }
  // (corner, centre) of the button as drawn.
  std::pair<CColor, CColor> look(CLXButton* b) {
    auto picture = kit::renderView(b, 1.0);
    return {pixel(picture, 1, 1), pixel(picture, 5, 5)};
  }
  void press(CPoint at) { frame->onMouseDown(at, kit::CButtonState(kit::kLButton)); }
  void release(CPoint at) { frame->onMouseUp(at, kit::CButtonState(kit::kLButton)); }

  native::handle handle = nullptr;
  kit::SharedPointer<kit::CFrame> frame;
  counting_listener listener;
};

TEST_F(buttons, each_state_shows_its_background_half_and_icon_cell) {
  auto kick = button(0);
  EXPECT_EQ(look(kick), std::make_pair(red, black));
  CPoint p(25, 25);
  frame->onMouseMoved(p, kit::CButtonState());
  EXPECT_TRUE(kick->is_hovered());
  EXPECT_EQ(look(kick), std::make_pair(red, green));
  press({25, 25});
  EXPECT_TRUE(kick->is_pressed());
  EXPECT_EQ(look(kick).first, blue);
  release({25, 25});
  EXPECT_FALSE(kick->is_pressed());
  EXPECT_FALSE(kick->is_on());  // a kick button springs back
  EXPECT_EQ(look(kick), std::make_pair(red, green));
  CPoint away(90, 45);
  frame->onMouseMoved(away, kit::CButtonState());
  EXPECT_FALSE(kick->is_hovered());

  auto toggle = button(1);
  toggle->setValue(1.f);
  EXPECT_EQ(look(toggle).second, white);
  frame->onMouseMoved(p, kit::CButtonState());
  EXPECT_EQ(look(toggle).second, yellow);  // hovered and on: the lower right cell
}

TEST_F(buttons, a_button_draws_what_it_has) {
  auto icon_only = button(0, false, true);
  EXPECT_EQ(look(icon_only), std::make_pair(clear, black));
  frame->removeView(icon_only);
  auto background_only = button(0, true, false);
  EXPECT_EQ(look(background_only), std::make_pair(red, red));
}

TEST_F(buttons, a_kick_press_reports_one_then_zero_only_when_released_over_it) {
  auto kick = button(0);
  press({25, 25});
  release({25, 25});
  EXPECT_EQ(listener.values, (std::vector<float>{1.f, 0.f}));
  EXPECT_EQ(listener.begins, 1);
  EXPECT_EQ(listener.ends, 1);

  listener.values.clear();
  press({25, 25});
  CPoint out(60, 25);
  frame->onMouseMoved(out, kit::CButtonState(kit::kLButton));
  release({60, 25});
  EXPECT_TRUE(listener.values.empty());
  EXPECT_FALSE(kick->is_pressed());

  // A cancelled press shows the normal half again and reports nothing.
  press({25, 25});
  ASSERT_TRUE(kick->is_pressed());
  frame->onMouseCancel();
  EXPECT_FALSE(kick->is_pressed());
  EXPECT_TRUE(listener.values.empty());
  EXPECT_EQ(kick->getEditing(), 0);

  // The right button does nothing.
  CPoint at(25, 25);
  frame->onMouseDown(at, kit::CButtonState(kit::kRButton));
  EXPECT_FALSE(kick->is_pressed());
}

TEST_F(buttons, an_on_off_button_toggles_and_keys_press_a_focused_button) {
  auto toggle = button(1);
  press({25, 25});
  release({25, 25});
  EXPECT_TRUE(toggle->is_on());
  press({25, 25});
  release({25, 25});
  EXPECT_FALSE(toggle->is_on());
  EXPECT_EQ(listener.values, (std::vector<float>{1.f, 0.f}));

  listener.values.clear();
  frame->setFocusView(toggle);
  kit::VstKeyCode space;
  space.character = ' ';
  EXPECT_EQ(frame->onKeyDown(space), 1);
  EXPECT_EQ(listener.values, (std::vector<float>{1.f}));
}

TEST_F(buttons, set_value_takes_the_value_as_given_and_sets_on_above_one_half) {
  auto toggle = button(1);
  struct row {
    float value;
    bool on;
  };
  for (const row& r : {row{0.51f, true}, row{0.5f, false}, row{2.f, true}, row{-1.f, false}}) {
    toggle->setValue(r.value);
    EXPECT_FLOAT_EQ(toggle->getValue(), r.value);
    EXPECT_EQ(toggle->is_on(), r.on) << r.value;
  }
  EXPECT_TRUE(listener.values.empty());  // setting a value is no user change
}

TEST_F(buttons, bitmaps_at_scale_two_keep_half_their_pixel_size) {
  auto save = CLXBitmap::create("save.png", 2.0);
  EXPECT_EQ(save->getSize(), CPoint(28, 28));
  EXPECT_EQ(save->getNbReference(), 1);  // the reference it was born with, taken over
  EXPECT_EQ(CLXBitmap::create("SAVE.PNG", 1.0)->getSize(), CPoint(56, 56));  // names ignore case
  auto missing = CLXBitmap::create("no_such_image.png", 2.0);
  EXPECT_FALSE(missing->isLoaded());
  EXPECT_EQ(missing->getSize(), CPoint(0, 0));
  // A button's background is a plain bitmap: "button.png" shows both of its states.
  auto b = kit::owned(new CLXButton(CRect(0, 0, 23, 22), &listener, -1, 0, "button.png"));
  EXPECT_EQ(b->getBackground()->getSize(), CPoint(23, 44));
}

// Images meant at scale 1 come at double resolution too: the same logical size, twice the
// pixels, so they stay sharp at 1.25 and 2.
TEST_F(buttons, images_at_scale_one_take_their_double_resolution_twin) {
  EXPECT_EQ(CLXBitmap::doubleResolutionName("step_back.png"), "step_back@2x.png");
  EXPECT_EQ(CLXBitmap::doubleResolutionName("noextension"), "");
  for (const char* name :
       {"step_back.png", "step_forward.png", "button.png", "button_lut.png", "panel_top.png", "panel_first.png"}) {
    auto b = CLXBitmap::create(name, 1.0);
    ASSERT_TRUE(b->isLoaded()) << name;
    EXPECT_EQ(b->getPlatformBitmap()->getScaleFactor(), 2.0) << name;
    auto plain = kit::makeOwned<kit::CBitmap>(kit::CResourceDescription(name));
    EXPECT_EQ(b->getWidth(), plain->getWidth()) << name;
    EXPECT_EQ(b->getHeight(), plain->getHeight()) << name;
  }
  // Without a twin the image loads as it is.
  auto menu = CLXBitmap::create("preset_menu.png", 1.0);
  EXPECT_EQ(menu->getPlatformBitmap()->getScaleFactor(), 1.0);
  EXPECT_EQ(menu->getWidth(), 370);
  // A button's background takes the twin as well and still shows two states of 23 x 22.
  auto b = kit::owned(new CLXButton(CRect(0, 0, 23, 22), &listener, -1, 0, "button.png"));
  EXPECT_EQ(b->getBackground()->getWidth(), 23);
  EXPECT_EQ(b->getBackground()->getHeight(), 44);
}

TEST_F(buttons, nine_part_backgrounds_render_once_per_size_and_blit_the_copy) {
  // 6 x 6: a 2-pixel red border, a green centre.
  auto source = kit::owned(new kit::CNinePartTiledBitmap(
      painted(6, 6, [](int x, int y) { return (x < 2 || y < 2 || x > 3 || y > 3) ? red : green; }),
      kit::CNinePartTiledDescription(2, 2, 2, 2)));
  auto cached = CCachedNinePartTiledBitmap::create(source);
  EXPECT_FALSE(source);  // taken over
  cached->prepare(frame, 20, 10);
  kit::CBitmap* first = cached->cached(20, 10);
  ASSERT_NE(first, nullptr);
  cached->prepare(frame, 20, 10);
  EXPECT_EQ(cached->cached(20, 10), first);
  EXPECT_EQ(cached->cached_sizes(), 1u);
  // A size read back from a moved rectangle, off in its last digits, is the same size.
  const double moved_height = (10 + 0.1) - 0.1, moved_width = 20.000000000000004;
  EXPECT_EQ(cached->cached(moved_width, moved_height), first);
  cached->prepare(frame, moved_width, 10);
  EXPECT_EQ(cached->cached_sizes(), 1u);
  EXPECT_EQ(cached->cached(20.5, 10), nullptr);
  EXPECT_EQ(cached->cached(20, 9.5), nullptr);
  // Corners unscaled, the centre tiled.
  EXPECT_EQ(pixel(first, 0, 0), red);
  EXPECT_EQ(pixel(first, 19, 9), red);
  EXPECT_EQ(pixel(first, 10, 5), green);
  EXPECT_EQ(pixel(first, 10, 1), red);

  auto target = kit::COffscreenContext::create(nullptr, 20, 10, 1.0);
  target->beginDraw();
  cached->draw(target, CRect(0, 0, 20, 10), CPoint(0, 0), 1.f);
  target->endDraw();
  EXPECT_EQ(pixel(target->getBitmap(), 10, 5), green);

  // A size never prepared shows the magenta outline only.
  auto other = kit::COffscreenContext::create(nullptr, 30, 30, 1.0);
  other->beginDraw();
  cached->draw(other, CRect(0, 0, 30, 30));
  other->endDraw();
  const CColor edge = pixel(other->getBitmap(), 15, 0);
  EXPECT_EQ(edge.red, 255);
  EXPECT_EQ(edge.blue, 255);
  EXPECT_EQ(edge.green, 0);
  EXPECT_EQ(pixel(other->getBitmap(), 15, 15), clear);

  // In a zoomed frame the copy is rendered at the zoom: one of its pixels per screen pixel.
  frame->setZoom(2);
  cached->prepare(frame, 30, 10);
  kit::CBitmap* sharp = cached->cached(30, 10);
  ASSERT_NE(sharp, nullptr);
  EXPECT_EQ(sharp->getWidth(), 30);
  EXPECT_EQ(sharp->getPlatformBitmap()->getSize(), CPoint(60, 20));
  EXPECT_EQ(pixel(sharp, 1, 1), red);
  EXPECT_EQ(pixel(sharp, 30, 10), green);
}

TEST_F(buttons, a_text_field_edits_while_focused_and_commits_on_return) {
  auto field = kit::makeOwned<kit::CTextEdit>(CRect(0, 0, 80, 20), &listener, -1, "Preset:");
  frame->addView(field);
  press({78, 10});  // after the end of the text: the caret goes to its end
  release({78, 10});
  ASSERT_EQ(frame->getFocusView(), field.get());
  ASSERT_TRUE(field->isEditingText());
  auto key = [&](int32_t character, uint8_t virt = 0) {
    kit::VstKeyCode k;
    k.character = character;
    k.virt = virt;
    return frame->onKeyDown(k);
  };
  for (int i = 0; i < 7; ++i) key(0, kit::VKEY_BACK);
  key('A');
  key(0xFC);  // ü
  key('x');
  key(0, kit::VKEY_BACK);
  EXPECT_EQ(field->getText(), "A\xC3\xBC");
  key(0, kit::VKEY_RETURN);
  EXPECT_FALSE(field->isEditingText());
  EXPECT_EQ(listener.values.size(), 1u);

  // Escape puts back the text the edit began with.
  press({10, 10});
  release({10, 10});
  ASSERT_TRUE(field->isEditingText());
  key('Z');
  key(0, kit::VKEY_ESCAPE);
  EXPECT_EQ(field->getText(), "A\xC3\xBC");
  EXPECT_EQ(listener.values.size(), 1u);
}

}  // namespace
}  // namespace lx1::testing
