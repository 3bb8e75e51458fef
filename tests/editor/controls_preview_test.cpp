// The image preview and its zooming scroll view: the first fit, the conversion of each pixel
// type into the shown bitmap, the host's colour conversion, dropped images, the wheel and the
// keys that zoom, and panning with the mouse.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "controls_fixture.h"
#include "editor/controls/image_preview.h"
#include "editor/controls/scroll_view.h"
#include "lx1/component.h"
#include "lx1/host.h"

namespace lx1::testing {
namespace {

using namespace kit;

// Stands in for the editor view class the preview is made for.
struct test_editor {};
using preview_t = CLXImagePreview<test_editor>;

// A host whose colour conversion can be switched on; it sets every pixel's red to full.
class converting_host : public chost_v1 {
 public:
  using chost_v1::chost_v1;
  bool can_convert_colors() override { return converts; }
  bool convert_image_colors(image& img) override {
    ++conversions;
    for (uint64_t y = 0; y < img.height; ++y) {
      auto* p = reinterpret_cast<float*>(img.row(y));
      for (uint64_t x = 0; x < img.width; ++x) p[x * 4 + 1] = 1.f;
    }
    return true;
  }
  bool converts = false;
  int conversions = 0;
};

// An owned image of one pixel type; fill(x, y, pixel bytes) writes each pixel.
image make_image(uint64_t w, uint64_t h, int32_t type, bool bottom_up = false) {
  image img;
  img.width = w;
  img.height = h;
  img.pixel_type = type;
  img.row_bytes = w * bytes_per_pixel(type);
  img.data = new uint8_t[img.row_bytes * h]();
  img.owns_data = true;
  img.bottom_up = bottom_up ? 1 : 0;
  return img;
}

void set_float_pixel(image& img, uint64_t x, uint64_t y, float a, float r, float g, float b) {
  float* p = reinterpret_cast<float*>(img.row(y)) + x * 4;
  p[0] = a, p[1] = r, p[2] = g, p[3] = b;
}

void set_u16_pixel(image& img, uint64_t x, uint64_t y, uint16_t a, uint16_t r, uint16_t g, uint16_t b) {
  const uint16_t v[4] = {a, r, g, b};
  std::memcpy(img.row(y) + x * 8, v, sizeof v);
}

// The editor's arrangement: a frame holding the scroll view, which holds the preview.
struct preview_fixture {
  explicit preview_fixture(CRect area = CRect(0, 0, 1000, 800)) {
    component = std::make_shared<ccomponent_v1>();
    host = std::make_shared<converting_host>(component);
    component->set_host(host);
    frame = makeOwned<CFrame>(CRect(0, 0, 1500, 900));
    auto sv = makeOwned<CLXScrollView>(area, area, 67, 16, nullptr);
    scroll = sv.get();
    auto p = makeOwned<preview_t>(area, component);
    preview = p.get();
    scroll->addView(p);
    frame->addView(sv);
  }
  std::shared_ptr<ccomponent_v1> component;
  std::shared_ptr<converting_host> host;
  SharedPointer<CFrame> frame;
  CLXScrollView* scroll = nullptr;
  preview_t* preview = nullptr;
};

TEST(FitScale, LargestScaleThatFits) {
  EXPECT_DOUBLE_EQ(fit_scale(2000, 1000, 1000, 800), 0.5);
  EXPECT_DOUBLE_EQ(fit_scale(1000, 1000, 800, 600), 0.6);
  EXPECT_DOUBLE_EQ(fit_scale(2000, 1000, 1000, 400), 0.4);  // wider, but the height limits
  EXPECT_DOUBLE_EQ(fit_scale(500, 1000, 200, 1000), 0.4);   // taller, but the width limits
  EXPECT_EQ(fit_scale(0, 100, 10, 10), 0);
}

TEST(ImagePreview, TheFirstImageFitsTheZoomLaterOnesKeepIt) {
  preview_fixture f;
  EXPECT_EQ(f.scroll->getZoom(), 0);
  f.preview->setImage(make_image(2000, 1000, argb32f));
  EXPECT_DOUBLE_EQ(f.scroll->getZoom(), 0.5 * 0.91);
  EXPECT_TRUE(f.preview->isImagePending());
  // The content is sized by the zoom, and centred where it is smaller than the view.
  EXPECT_DOUBLE_EQ(f.preview->getWidth(), 910);
  EXPECT_DOUBLE_EQ(f.preview->getHeight(), 455);
  EXPECT_DOUBLE_EQ(f.preview->getViewSize().left, 45);
  EXPECT_DOUBLE_EQ(f.preview->getViewSize().top, 173);  // centred onto a whole pixel (172.5)

  f.preview->setImage(make_image(500, 500, argb32f));
  EXPECT_DOUBLE_EQ(f.scroll->getZoom(), 0.455);

  preview_fixture square(CRect(0, 0, 800, 600));
  square.preview->setImage(make_image(1000, 1000, argb32f));
  EXPECT_NEAR(square.scroll->getZoom(), 0.546, 1e-12);
  CRect content;
  square.preview->getContentSize(content);
  EXPECT_EQ(content, CRect(0, 0, 1000, 1000));
}

TEST(ImagePreview, ShowsABottomUpImageUpright) {
  preview_fixture f(CRect(0, 0, 400, 200));
  image img = make_image(4, 2, argb32f, true);
  set_float_pixel(img, 0, 0, 1, 1, 0, 0);  // logical top row: red
  set_float_pixel(img, 0, 1, 1, 0, 0, 1);  // bottom row: blue
  f.preview->setImage(img);
  EXPECT_EQ(f.preview->getBackground(), nullptr);  // nothing until the idle step
  f.preview->updateBitmap();
  ASSERT_NE(f.preview->getBackground(), nullptr);
  CBitmap* shown = f.preview->getBackground();
  EXPECT_EQ(pixel_at(shown, 0, 0), CColor(255, 0, 0, 255));
  EXPECT_EQ(pixel_at(shown, 0, 1), CColor(0, 0, 255, 255));
  EXPECT_FALSE(f.preview->isImagePending());
}

TEST(ImagePreview, EachPixelTypeBecomesBytes) {
  struct row {
    int32_t type;
    uint16_t a, r, g, b;  // 8-bit types use the low byte
    CColor expected;
  };
  const row cases[] = {
      {argb8, 255, 10, 20, 30, CColor(10, 20, 30, 255)},
      {argb16, 65535, 65535, 256, 255, CColor(255, 1, 0, 255)},
      {argb15, 32768, 32768, 16384, 0, CColor(255, 127, 0, 255)},
  };
  for (const auto& c : cases) {
    preview_fixture f(CRect(0, 0, 100, 100));
    image img = make_image(1, 1, c.type);
    if (c.type == argb8) {
      const uint8_t v[4] = {uint8_t(c.a), uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)};
      std::memcpy(img.row(0), v, 4);
    } else {
      set_u16_pixel(img, 0, 0, c.a, c.r, c.g, c.b);
    }
    f.preview->setImage(img);
    f.preview->updateBitmap();
    ASSERT_NE(f.preview->getBackground(), nullptr);
    EXPECT_EQ(pixel_at(f.preview->getBackground(), 0, 0), c.expected) << "type " << c.type;
  }
  // Floats truncate toward zero; values outside 0..1 are held at the byte's ends.
  preview_fixture f(CRect(0, 0, 100, 100));
  image img = make_image(2, 1, argb32f);
  set_float_pixel(img, 0, 0, 1, 0.5f, 0.999f, 0.004f);
  set_float_pixel(img, 1, 0, 1, 1.5f, -0.25f, 2.f);
  f.preview->setImage(img);
  f.preview->updateBitmap();
  EXPECT_EQ(pixel_at(f.preview->getBackground(), 0, 0), CColor(127, 254, 1, 255));
  EXPECT_EQ(pixel_at(f.preview->getBackground(), 1, 0), CColor(255, 0, 255, 255));
}

TEST(ImagePreview, TheBitmapIsScaledToFitTheView) {
  preview_fixture f(CRect(0, 0, 400, 300));
  f.preview->setImage(make_image(800, 400, argb32f));
  f.preview->updateBitmap();
  CBitmap* shown = f.preview->getBackground();
  ASSERT_NE(shown, nullptr);
  // The preview is 0.5 * 0.91 of the image: the bitmap's logical size is the preview's.
  EXPECT_NEAR(shown->getWidth(), f.preview->getWidth(), 1e-9);
  EXPECT_NEAR(shown->getHeight(), f.preview->getHeight(), 1e-9);
  // Resizing the preview rescales the bitmap with it.
  f.preview->setViewSize(CRect(0, 0, 200, 200));
  EXPECT_NEAR(shown->getWidth(), 200, 1e-9);
  EXPECT_NEAR(shown->getHeight(), 100, 1e-9);
}

TEST(ImagePreview, TheHostConvertsColoursOncePerImage) {
  preview_fixture f(CRect(0, 0, 100, 100));
  image img = make_image(1, 1, argb32f);
  set_float_pixel(img, 0, 0, 1, 0, 0, 0);

  f.preview->setImage(img);
  f.preview->updateBitmap();
  EXPECT_EQ(f.host->conversions, 0);  // the host cannot convert: working colours shown
  EXPECT_EQ(pixel_at(f.preview->getBackground(), 0, 0), CColor(0, 0, 0, 255));

  f.host->converts = true;
  f.preview->setImage(img);
  f.preview->updateBitmap();
  f.preview->updateBitmap();  // nothing pending: no second conversion
  EXPECT_EQ(f.host->conversions, 1);
  EXPECT_EQ(pixel_at(f.preview->getBackground(), 0, 0), CColor(255, 0, 0, 255));
  // The source image is not touched; the stored copy is.
  EXPECT_EQ(reinterpret_cast<float*>(img.row(0))[1], 0.f);
}

TEST(ImagePreview, ImagesThatCannotBeShownAreDroppedOnce) {
  preview_fixture f(CRect(0, 0, 100, 100));
  image img = make_image(2, 2, argb32f);
  f.preview->setImage(img);
  f.preview->updateBitmap();
  CBitmap* first = f.preview->getBackground();
  ASSERT_NE(first, nullptr);

  // Hidden: dropped, the previous bitmap stays, and it is not retried once visible again.
  f.preview->setVisible(false);
  f.preview->setImage(img);
  f.preview->updateBitmap();
  EXPECT_FALSE(f.preview->isImagePending());
  f.preview->setVisible(true);
  f.preview->updateBitmap();
  EXPECT_EQ(f.preview->getBackground(), first);

  // The owner gone.
  f.preview->setImage(img);
  f.host.reset();
  f.component.reset();
  f.preview->updateBitmap();
  EXPECT_EQ(f.preview->getBackground(), first);

  // Not in a frame.
  auto component = std::make_shared<ccomponent_v1>();
  preview_t loose(CRect(0, 0, 100, 100), component);
  loose.setImage(img);
  loose.updateBitmap();
  EXPECT_EQ(loose.getBackground(), nullptr);
  EXPECT_FALSE(loose.isImagePending());
}

TEST(ImagePreview, DrawsTheBitmapCentred) {
  preview_fixture f(CRect(0, 0, 100, 100));
  image img = make_image(20, 10, argb32f);
  for (uint64_t y = 0; y < 10; ++y)
    for (uint64_t x = 0; x < 20; ++x) set_float_pixel(img, x, y, 1, 0, 1, 0);
  f.preview->setImage(img);
  f.preview->updateBitmap();
  // 20 x 10 pixels fitted into a square preview: 100 x 50, centred in it.
  f.preview->setViewSize(CRect(0, 0, 100, 100));
  auto drawn = renderView(f.preview, 1.0);
  EXPECT_TRUE(colour_near(pixel_at(drawn, 50, 50), CColor(0, 255, 0, 255), 2));
  EXPECT_TRUE(colour_near(pixel_at(drawn, 10, 30), CColor(0, 255, 0, 255), 2));
  EXPECT_EQ(pixel_at(drawn, 50, 10).alpha, 0);  // above the bitmap
  EXPECT_EQ(pixel_at(drawn, 50, 90).alpha, 0);  // below it
}

TEST(ImagePreview, ACopyHasNoImageOfItsOwn) {
  preview_fixture f(CRect(0, 0, 100, 100));
  f.preview->setImage(make_image(3, 3, argb32f));
  SharedPointer<CView> copy = owned(f.preview->newCopy());
  auto* p = dynamic_cast<preview_t*>(copy.get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getImage().data, nullptr);
  EXPECT_FALSE(p->isAttached());
}

// --- the scroll view ---

TEST(PreviewScrollView, TheWheelZoomsWithinItsLimitsAndIsAlwaysConsumed) {
  preview_fixture f;
  f.preview->setImage(make_image(100, 100, argb32f));
  const struct {
    double from;
    float distance;
    int32_t buttons;
    double to;
  } cases[] = {
      {1, 1, 0, 1.09}, {1, 1, kShift, 1.05}, {1, -1, 0, 1 / 1.09}, {1, -1, kShift, 1 / 1.05},
      {9.5, 1, 0, 10}, {0.105, -1, 0, 0.1},  {2, 0, 0, 2},
  };
  for (const auto& c : cases) {
    f.scroll->setZoomFactor(c.from);
    EXPECT_TRUE(f.scroll->onWheel(CPoint(500, 400), kMouseWheelAxisY, c.distance, CButtonState(c.buttons)));
    EXPECT_NEAR(f.scroll->getZoom(), c.to, 1e-12) << c.from << " " << c.distance;
  }
  // Through the frame: the preview takes it, not the panel behind.
  f.scroll->setZoomFactor(1);
  EXPECT_TRUE(f.frame->onWheel(CPoint(500, 400), kMouseWheelAxisY, 1.f, CButtonState()));
  EXPECT_NEAR(f.scroll->getZoom(), 1.09, 1e-12);
  EXPECT_NEAR(f.preview->getWidth(), 109, 1e-9);
}

VstKeyCode key(int32_t character, uint8_t modifier) {
  VstKeyCode k;
  k.character = character;
  k.modifier = modifier;
  return k;
}

TEST(PreviewScrollView, ControlKeysZoomThroughTheFramesHook) {
  preview_fixture f;
  f.preview->setImage(make_image(2000, 1000, argb32f));
  const struct {
    int32_t character;
    uint8_t modifier;
    int32_t answer;
    double to;
  } cases[] = {
      {'+', MODIFIER_CONTROL, 1, 1.1},
      {'+', MODIFIER_CONTROL | MODIFIER_SHIFT, 1, 1.01},
      {'-', MODIFIER_CONTROL, 1, 1 / 1.1},
      {'-', MODIFIER_CONTROL | MODIFIER_SHIFT, 1, 1 / 1.01},
      {'0', MODIFIER_CONTROL | MODIFIER_ALTERNATE, 1, 1},
      {'0', MODIFIER_CONTROL, 1, 0.455},
      {'=', MODIFIER_CONTROL, 1, 1.1},  // the keys of "+" and "-" without their Shift
      {'_', MODIFIER_CONTROL, 1, 1 / 1.1},
      {'+', 0, -1, 1},
      {'x', MODIFIER_CONTROL, -1, 1},
  };
  for (const auto& c : cases) {
    f.scroll->setZoomFactor(1);
    VstKeyCode k = key(c.character, c.modifier);
    EXPECT_EQ(f.frame->onKeyDown(k), c.answer) << char(c.character) << " " << int(c.modifier);
    EXPECT_NEAR(f.scroll->getZoom(), c.to, 1e-12) << char(c.character) << " " << int(c.modifier);
  }
  f.scroll->setZoomFactor(9.99);
  VstKeyCode plus = key('+', MODIFIER_CONTROL);
  f.frame->onKeyDown(plus);
  EXPECT_EQ(f.scroll->getZoom(), 10);
  // The size follows the zoom: 2000 x 1000 at 1.01 (the last applied before the clamp test
  // was applied through setZoom).
  EXPECT_NEAR(f.preview->getWidth(), 20000, 1e-6);

  // Removed from the frame, the hook is gone.
  SharedPointer<CView> keep(f.scroll);
  f.frame->removeView(f.scroll);
  f.scroll->setZoomFactor(1);
  EXPECT_EQ(f.frame->onKeyDown(plus), -1);
  EXPECT_EQ(f.scroll->getZoom(), 1);
}

TEST(PreviewScrollView, ZoomInputBeforeTheFirstImageLeavesItToBeFitted) {
  preview_fixture f;
  EXPECT_TRUE(f.frame->onWheel(CPoint(500, 400), kMouseWheelAxisY, -1.f, CButtonState()));
  EXPECT_TRUE(f.frame->onWheel(CPoint(500, 400), kMouseWheelAxisY, 1.f, CButtonState()));
  for (VstKeyCode k : {key('-', MODIFIER_CONTROL), key('+', MODIFIER_CONTROL), key('0', MODIFIER_CONTROL),
                       key('0', MODIFIER_CONTROL | MODIFIER_ALTERNATE)})
    EXPECT_EQ(f.frame->onKeyDown(k), 1) << char(k.character);
  EXPECT_EQ(f.scroll->getZoom(), 0);
  // The first image fits and shows, whatever came before it.
  f.preview->setImage(make_image(2000, 1000, argb32f));
  EXPECT_DOUBLE_EQ(f.scroll->getZoom(), 0.455);
  EXPECT_DOUBLE_EQ(f.preview->getWidth(), 910);
  EXPECT_DOUBLE_EQ(f.preview->getHeight(), 455);
  f.preview->updateBitmap();
  ASSERT_NE(f.preview->getBackground(), nullptr);
  EXPECT_NEAR(f.preview->getBackground()->getWidth(), 910, 1e-9);
}

// The image point under the mouse, in image pixels.
CPoint image_point_under(const preview_fixture& f, CPoint where) {
  const CRect q = f.preview->getViewSize();
  return {(where.x - q.left) / f.scroll->getZoom(), (where.y - q.top) / f.scroll->getZoom()};
}

TEST(PreviewScrollView, TheWheelZoomsAboutThePointUnderTheMouse) {
  preview_fixture f;  // 1000 x 800 at scale 1: a unit is a screen pixel
  f.preview->setImage(make_image(1000, 1000, argb32f));
  f.scroll->setZoomFactor(2);
  f.scroll->setZoom();
  f.scroll->getHorizontalScrollbar()->setValue(0.4f);
  f.scroll->getVerticalScrollbar()->setValue(0.6f);
  const struct {
    CPoint where;
    float distance;
    int32_t buttons;
  } notches[] = {
      {{300, 200}, 1, 0}, {{300, 200}, 1, 0},       {{300, 200}, 1, kShift}, {{300, 200}, -1, 0},
      {{700, 600}, 1, 0}, {{700, 600}, -1, kShift}, {{700, 600}, -1, 0},     {{123, 654}, 1, 0},
      {{123, 654}, 1, 0}, {{123, 654}, -1, 0},      {{500, 400}, -1, 0},     {{500, 400}, -1, 0},
  };
  for (const auto& n : notches) {
    const CPoint before = image_point_under(f, n.where);
    f.frame->onWheel(n.where, kMouseWheelAxisY, n.distance, CButtonState(n.buttons));
    const CPoint after = image_point_under(f, n.where);
    // In screen pixels at the new zoom: within half a pixel.
    EXPECT_LT(std::abs(after.x - before.x) * f.scroll->getZoom(), 0.5) << n.where.x << ", " << n.where.y;
    EXPECT_LT(std::abs(after.y - before.y) * f.scroll->getZoom(), 0.5) << n.where.x << ", " << n.where.y;
  }
  // Many notches at one point add up to no drift.
  const CPoint where(420, 310);
  const CPoint start = image_point_under(f, where);
  for (int i = 0; i < 12; ++i) f.frame->onWheel(where, kMouseWheelAxisY, 1.f, CButtonState());
  for (int i = 0; i < 12; ++i) f.frame->onWheel(where, kMouseWheelAxisY, -1.f, CButtonState());
  const CPoint end = image_point_under(f, where);
  EXPECT_LT(std::abs(end.x - start.x) * f.scroll->getZoom(), 0.5);
  EXPECT_LT(std::abs(end.y - start.y) * f.scroll->getZoom(), 0.5);
}

TEST(PreviewScrollView, OneToOneIsOneImagePixelPerScreenPixel) {
  preview_fixture f;
  f.frame->setZoom(1.25);
  f.preview->setImage(make_image(2000, 1000, argb32f));
  VstKeyCode k = key('0', MODIFIER_CONTROL | MODIFIER_ALTERNATE);
  EXPECT_EQ(f.frame->onKeyDown(k), 1);
  EXPECT_DOUBLE_EQ(f.scroll->getZoom(), 0.8);
  EXPECT_DOUBLE_EQ(f.preview->getWidth() * f.frame->getZoom(), 2000);
  EXPECT_DOUBLE_EQ(f.preview->getHeight() * f.frame->getZoom(), 1000);
}

// One to one: each image pixel lands on exactly one device pixel, so the screen shows the
// image's own bytes, at every UI scale and whatever the view's size (centred or scrolled).
TEST(PreviewScrollView, OneToOneShowsEveryImagePixelOnItsOwnDevicePixel) {
  const struct {
    double scale;
    CRect area;  // the preview in units; the centring would fall between device pixels
  } cases[] = {
      {1.0, CRect(0, 0, 923, 701)},      {1.25, CRect(0, 0, 923, 701)},      {2.0, CRect(0, 0, 600.75, 500.25)},
      {1.25, CRect(0, 0, 301.6, 250.4)}, {2.0, CRect(0, 0, 200.25, 150.75)},  // scrolled: larger than the view
  };
  constexpr uint64_t w = 512, h = 384;
  image img = make_image(w, h, argb8);
  for (uint64_t y = 0; y < h; ++y)
    for (uint64_t x = 0; x < w; ++x) {
      uint8_t* p = img.row(y) + x * 4;
      // Neighbours differ strongly, so any blend of two pixels shows.
      p[0] = 255, p[1] = (x + y) % 2 ? 255 : 0, p[2] = static_cast<uint8_t>(x * 7 + y * 3),
      p[3] = static_cast<uint8_t>(y % 2 ? 40 : 220);
    }
  for (const auto& c : cases) {
    preview_fixture f(c.area);
    f.frame->setZoom(c.scale);
    f.preview->setImage(img);
    VstKeyCode k = key('0', MODIFIER_CONTROL | MODIFIER_ALTERNATE);
    ASSERT_EQ(f.frame->onKeyDown(k), 1);
    f.preview->updateBitmap();
    auto shot = f.frame->renderToBitmap();
    ASSERT_TRUE(shot);
    const CRect on_frame = f.preview->translateToFrame(f.preview->getViewSize());
    const double ox = on_frame.left * c.scale, oy = on_frame.top * c.scale;
    EXPECT_NEAR(ox, std::round(ox), 0.01) << c.scale << ": " << c.area.getWidth();
    EXPECT_NEAR(oy, std::round(oy), 0.01) << c.scale << ": " << c.area.getHeight();
    // Every device pixel of the visible part against the image pixel that belongs there.
    CRect visible = f.scroll->getVisibleSize();
    visible.offset(f.scroll->getViewSize().left, f.scroll->getViewSize().top);
    visible.inset(2, 2);  // the scroll view's frame line is drawn over the edge
    visible.bound(on_frame);
    auto access = CBitmapPixelAccess::create(shot, false);
    ASSERT_TRUE(access);
    int wrong = 0;
    for (int py = static_cast<int>(std::ceil(visible.top * c.scale)); py < std::floor(visible.bottom * c.scale); ++py)
      for (int px = static_cast<int>(std::ceil(visible.left * c.scale)); px < std::floor(visible.right * c.scale);
           ++px) {
        const long ix = px - std::lround(ox), iy = py - std::lround(oy);
        if (ix < 0 || iy < 0 || ix >= static_cast<long>(w) || iy >= static_cast<long>(h)) continue;
        const uint8_t* s = img.row(static_cast<uint64_t>(iy)) + ix * 4;
        access->setPosition(static_cast<uint32_t>(px), static_cast<uint32_t>(py));
        if (!near_colour(access->getColor(), CColor(s[1], s[2], s[3], 255), 1) && wrong++ == 0)
          ADD_FAILURE() << "first at " << px << ", " << py << " image " << ix << ", " << iy;
      }
    EXPECT_EQ(wrong, 0) << "scale " << c.scale << ", view " << c.area.getWidth() << " x " << c.area.getHeight();
  }
}

// From the fitted view (the picture smaller than the view) the image point under the cursor
// stays under it from the first notch on, also while the picture grows to fill the view and
// back; nothing re-centres it meanwhile.
TEST(PreviewScrollView, ZoomingFromTheFittedViewKeepsThePointUnderTheCursor) {
  const CPoint points[] = {{500, 400}, {300, 250}, {745, 400}, {640, 520}, {230, 600}, {140, 60}};
  for (const CPoint where : points) {
    preview_fixture f;  // 1000 x 800 at scale 1
    f.preview->setImage(make_image(1000, 1000, argb32f));
    ASSERT_LT(f.preview->getHeight(), 800);  // fitted: smaller than the view both ways
    // Each notch keeps the point within half a screen pixel (content lands on whole pixels).
    for (const float distance : {1.f, 1.f, 1.f, 1.f, -1.f, -1.f, -1.f, -1.f}) {
      const CPoint before = image_point_under(f, where);
      f.frame->onWheel(where, kMouseWheelAxisY, distance, CButtonState());
      const CPoint now = image_point_under(f, where);
      EXPECT_LE(std::abs(now.x - before.x) * f.scroll->getZoom(), 0.5 + 1e-9) << where.x << ", " << where.y;
      EXPECT_LE(std::abs(now.y - before.y) * f.scroll->getZoom(), 0.5 + 1e-9) << where.x << ", " << where.y;
    }
  }
}

TEST(PreviewScrollView, ContentNarrowerThanTheViewIsCentredAfterEachZoom) {
  preview_fixture f;  // 1000 x 800
  f.preview->setImage(make_image(400, 2000, argb32f));
  for (double zoom : {0.3, 0.5, 1.0, 2.0}) {
    f.scroll->setZoomFactor(zoom);
    f.scroll->setZoom();
    const CRect& r = f.preview->getViewSize();
    EXPECT_NEAR(r.getWidth(), 400 * zoom, 1e-9);
    EXPECT_NEAR(r.left, (1000 - 400 * zoom) / 2, 1e-9) << zoom;
  }
}

TEST(PreviewScrollView, ScrollPositionsStayFractionsAcrossZooms) {
  preview_fixture f;  // 1000 x 800, scrollbars 16
  f.preview->setImage(make_image(1000, 1000, argb32f));
  f.scroll->setZoomFactor(2);
  f.scroll->setZoom();
  CScrollbar* h = f.scroll->getHorizontalScrollbar();
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->isVisible());
  h->setValue(0.25f);
  // 2000 wide in 1000 less the vertical scrollbar: the left edge is a quarter of 1016 out.
  EXPECT_NEAR(f.preview->getViewSize().left, -0.25 * (2000 - 984), 1e-3);
  f.scroll->setZoomFactor(3);
  f.scroll->setZoom();
  EXPECT_FLOAT_EQ(h->getValue(), 0.25f);
  EXPECT_NEAR(f.preview->getViewSize().left, -0.25 * (3000 - 984), 1e-3);
}

TEST(PreviewScrollView, TheLeftButtonPansButNotOverTheScrollbars) {
  preview_fixture f;
  f.preview->setImage(make_image(1000, 1000, argb32f));
  f.scroll->setZoomFactor(2);
  f.scroll->setZoom();
  CScrollbar* h = f.scroll->getHorizontalScrollbar();
  CScrollbar* v = f.scroll->getVerticalScrollbar();
  h->setValue(0.5f);
  v->setValue(0.5f);

  CPoint down(500, 400);
  EXPECT_EQ(f.frame->onMouseDown(down, CButtonState(kLButton)), kMouseEventHandled);
  CPoint move(400, 300);  // dragged 100 left and up: the image follows, the view shows further right
  f.frame->onMouseMoved(move, CButtonState(kLButton));
  const double width_range = f.preview->getWidth() - 1000, height_range = f.preview->getHeight() - 800;
  EXPECT_NEAR(h->getValue(), 0.5 + 100 / width_range, 1e-6);
  EXPECT_NEAR(v->getValue(), 0.5 + 100 / height_range, 1e-6);
  f.frame->onMouseUp(move, CButtonState(kLButton));

  // A press on the vertical scrollbar does not pan.
  const float before_h = h->getValue();
  CPoint on_bar(995, 400);
  f.frame->onMouseDown(on_bar, CButtonState(kLButton));
  CPoint drag(900, 400);
  f.frame->onMouseMoved(drag, CButtonState(kLButton));
  f.frame->onMouseUp(drag, CButtonState(kLButton));
  EXPECT_EQ(h->getValue(), before_h);

  // Other buttons do not pan either.
  const float before_v = v->getValue();
  CPoint right(500, 400);
  f.frame->onMouseDown(right, CButtonState(kRButton));
  CPoint right_move(300, 200);
  f.frame->onMouseMoved(right_move, CButtonState(kRButton));
  EXPECT_EQ(v->getValue(), before_v);
}

}  // namespace
}  // namespace lx1::testing
