// The whole editor drawn offscreen with the sample photograph graded in its preview; the
// picture goes to the build folder for a look by eye.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "controls_fixture.h"
#include "lx1/image.h"
#include "view_fixture.h"

namespace lx1::testing {
namespace {

// The sample as an argb32f image, graded through the component like a preview pass.
bool graded_sample(icomponent_v1& component, image& out) {
  std::ifstream in(LX_SAMPLE_PHOTO, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto platform = kit::CPlatformBitmap::createFromPNG(bytes);
  if (!platform) return false;
  auto bitmap = kit::makeOwned<kit::CBitmap>(platform);
  auto access = kit::CBitmapPixelAccess::create(bitmap, false);
  if (!access) return false;
  image src;
  src.width = access->getBitmapWidth(), src.height = access->getBitmapHeight();
  src.pixel_type = argb32f, src.row_bytes = src.width * 16;
  src.data = new uint8_t[src.row_bytes * src.height];
  src.owns_data = true;
  component.handle_event(host_event(event_render_setup, invalid_id));
  for (uint32_t y = 0; y < src.height; ++y)
    for (uint32_t x = 0; x < src.width; ++x) {
      access->setPosition(x, y);
      const kit::CColor c = access->getColor();
      const float4 in_colour{1.f, c.red / 255.f, c.green / 255.f, c.blue / 255.f};
      float4 graded;
      component.transform_color(int32_t(x), int32_t(y), in_colour, graded);
      std::memcpy(src.row(y) + 16 * x, &graded, 16);
    }
  out.copy_from(src);
  return true;
}

TEST_F(view_test, whole_editor_renders_with_its_preview) {
  screen->width = 1440, screen->height = 900;  // a 1296 x 692 editor
  open();
  param("Shadows Hue")->set_typed_value(200, false);
  param("Shadows Chroma")->set_typed_value(35, false);
  param("Highlights Hue")->set_typed_value(40, false);
  param("Highlights Chroma")->set_typed_value(25, false);
  param("Shadows Smoothness")->set_typed_value(60, false);
  param("Global Chroma")->set_typed_value(20, false);

  auto result = std::make_shared<image>();
  ASSERT_TRUE(graded_sample(*component, *result));
  component->handle_event(host_event(event_render, invalid_id, nullptr, result));
  ASSERT_TRUE(view->idle());

  auto shot = frame->renderToBitmap();
  ASSERT_TRUE(shot);
  ASSERT_TRUE(shot->getPlatformBitmap()->savePNG(LX_SCREENSHOT_PATH));

  const double W = 1296, H = 692;
  // The preview's centre shows the photograph, not the black of its scroll view.
  const kit::CColor middle = pixel_at(shot, int((W - 494) / 2), int(H / 2));
  EXPECT_GT(int(middle.red) + middle.green + middle.blue, 30);
  // The panels' own background at the column's lower left, its scrollbar black at the right.
  EXPECT_TRUE(colour_near(pixel_at(shot, int(W - 494 + 5), int(H - 5)), kit::CColor(47, 47, 47, 255), 24));
  EXPECT_TRUE(colour_near(pixel_at(shot, int(W - 2), int(H - 5)), kit::CColor(0, 0, 0, 255), 4));
}

}  // namespace
}  // namespace lx1::testing
