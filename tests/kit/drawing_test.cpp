// Drawing on cairo, checked by pixels: shapes, bitmaps with scale factors, text and PNGs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "kit_fixture.h"

namespace lx1::kit::testing {
namespace {

// A control that shows its value: a red bar over the value's share of its width on a blue
// ground, a green circle in the middle and a white diamond in its top left corner.
class meter : public CControl {
 public:
  using CControl::CControl;
  void draw(CDrawContext* c) override {
    const CRect r = getViewSize();
    c->setDrawMode(kAliasing);
    c->setFillColor(kBlueCColor);
    c->drawRect(r, kDrawFilled);
    c->setFillColor(kRedCColor);
    c->drawRect(CRect(r.left, r.top + 30, r.left + r.getWidth() * getValueNormalized(), r.bottom), kDrawFilled);
    c->setDrawMode(kAntiAliasing);
    c->setFillColor(kGreenCColor);
    c->setFrameColor(kBlackCColor);
    c->setLineWidth(2);
    c->drawEllipse(CRect(r.left + 40, r.top + 5, r.left + 60, r.top + 25), kDrawFilledAndStroked);
    c->setFillColor(kWhiteCColor);
    c->drawPolygon(
        {{r.left + 10, r.top + 2}, {r.left + 18, r.top + 10}, {r.left + 10, r.top + 18}, {r.left + 2, r.top + 10}},
        kDrawFilled);
    setDirty(false);
  }
};

TEST(drawing, a_control_draws_the_expected_colours) {
  meter m(CRect(0, 0, 100, 40));
  m.setValue(0.5f);
  auto bitmap = renderView(&m);
  ASSERT_TRUE(bitmap);
  struct probe {
    uint32_t x, y;
    CColor want;
  } probes[] = {
      {10, 35, kRedCColor},   {49, 35, kRedCColor}, {51, 35, kBlueCColor}, {90, 35, kBlueCColor},
      {50, 15, kGreenCColor}, {41, 6, kBlueCColor}, {50, 5, kBlackCColor}, {10, 10, kWhiteCColor},
      {3, 3, kBlueCColor},    {95, 5, kBlueCColor},
  };
  for (const auto& p : probes) EXPECT_TRUE(near(pixel(bitmap, p.x, p.y), p.want, 40)) << p.x << ", " << p.y;

  // The same view drawn at twice the scale puts the same colours at twice the coordinates.
  auto big = renderView(&m, 2.0);
  EXPECT_EQ(big->getPlatformBitmap()->getSize(), CPoint(200, 80));
  EXPECT_EQ(big->getWidth(), 100);
  for (const auto& p : probes)
    EXPECT_TRUE(near(pixel(big, p.x * 2 + 1, p.y * 2 + 1), p.want, 40)) << p.x << ", " << p.y;
}

TEST(drawing, lines_rounded_rectangles_and_strokes) {
  auto ctx = COffscreenContext::create(nullptr, 40, 40);
  ctx->beginDraw();
  ctx->setDrawMode(kAliasing);
  ctx->setFrameColor(kRedCColor);
  ctx->setLineWidth(1);
  ctx->drawLine({0, 5}, {40, 5});
  ctx->setFillColor(kGreenCColor);
  ctx->drawRoundRect(CRect(10, 10, 30, 30), 8, kDrawFilled);
  ctx->setFrameColor(kBlueCColor);
  ctx->drawRect(CRect(0, 34, 40, 40), kDrawStroked);
  ctx->endDraw();
  CBitmap* b = ctx->getBitmap();
  EXPECT_TRUE(near(pixel(b, 20, 5), kRedCColor));
  EXPECT_TRUE(near(pixel(b, 20, 4), {0, 0, 0, 0}));
  EXPECT_TRUE(near(pixel(b, 20, 20), kGreenCColor));
  EXPECT_TRUE(near(pixel(b, 10, 10), {0, 0, 0, 0}));  // the corner is rounded off
  EXPECT_TRUE(near(pixel(b, 20, 10), kGreenCColor));
  EXPECT_TRUE(near(pixel(b, 20, 34), kBlueCColor));  // the outline lies inside
  EXPECT_TRUE(near(pixel(b, 20, 39), kBlueCColor));
  EXPECT_TRUE(near(pixel(b, 20, 37), {0, 0, 0, 0}));
}

// A file name of this process's own: tests run in parallel processes, and one that removes a
// shared name would pull the file from under another's reader.
std::filesystem::path own_temp_file(const std::string& stem) {
  std::random_device rd;
  return std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(rd()) + std::to_string(rd()) + ".png");
}

// An 8 x 8 bitmap of four 4 x 4 quadrants, as a PNG resource named "quad.png".
class bitmaps : public ::testing::Test {
 protected:
  void SetUp() override {
    CBitmap b(8, 8);
    auto access = CBitmapPixelAccess::create(&b, false);
    ASSERT_TRUE(access);
    for (uint32_t y = 0; y < 8; ++y)
      for (uint32_t x = 0; x < 8; ++x) {
        access->setPosition(x, y);
        access->setColor(quadrant(x / 4, y / 4));
      }
    access = nullptr;
    const auto path = own_temp_file("lx_kit_quad");
    ASSERT_TRUE(b.getPlatformBitmap()->savePNG(path.string()));
    std::ifstream in(path, std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(path);
    setResourceLoader([this](const std::string& name, std::vector<uint8_t>& out) {
      if (name != "quad.png") return false;
      out = png;
      return true;
    });
  }
  void TearDown() override { setResourceLoader(nullptr); }
  static CColor quadrant(uint32_t qx, uint32_t qy) {
    static const CColor colours[4] = {kRedCColor, kGreenCColor, kBlueCColor, CColor(255, 255, 0, 128)};
    return colours[qy * 2 + qx];
  }
  std::vector<uint8_t> png;
};

TEST_F(bitmaps, a_png_resource_loads_by_name_and_a_missing_one_is_empty) {
  CBitmap b(CResourceDescription("quad.png"));
  ASSERT_TRUE(b.isLoaded());
  EXPECT_EQ(b.getSize(), CPoint(8, 8));
  EXPECT_TRUE(near(pixel(&b, 5, 1), kGreenCColor, 0));
  EXPECT_TRUE(near(pixel(&b, 6, 6), CColor(255, 255, 0, 128), 1));  // straight alpha survives the round trip

  CBitmap missing(CResourceDescription("logo_small.png"));
  EXPECT_FALSE(missing.isLoaded());
  EXPECT_EQ(missing.getSize(), CPoint(0, 0));
  EXPECT_FALSE(CBitmapPixelAccess::create(&missing));
}

TEST_F(bitmaps, a_scale_two_bitmap_draws_at_half_its_pixel_size) {
  auto b = makeOwned<CBitmap>(CResourceDescription("quad.png"));
  b->getPlatformBitmap()->setScaleFactor(2.0);
  EXPECT_EQ(b->getSize(), CPoint(4, 4));

  auto ctx = COffscreenContext::create(nullptr, 8, 8);
  ctx->beginDraw();
  ctx->drawBitmap(b, CRect(0, 0, 4, 4));
  ctx->endDraw();
  CBitmap* out = ctx->getBitmap();
  // Each 4 x 4 quadrant became 2 x 2; nothing was drawn beyond the logical size.
  EXPECT_TRUE(near(pixel(out, 0, 0), kRedCColor, 8));
  EXPECT_TRUE(near(pixel(out, 3, 0), kGreenCColor, 8));
  EXPECT_TRUE(near(pixel(out, 0, 3), kBlueCColor, 8));
  EXPECT_TRUE(near(pixel(out, 3, 3), CColor(255, 255, 0, 128), 8));
  EXPECT_TRUE(near(pixel(out, 5, 5), {0, 0, 0, 0}, 0));

  // An offset picks a cell (as button icons do), half alpha halves the coverage.
  auto cell = COffscreenContext::create(nullptr, 2, 2);
  cell->beginDraw();
  cell->drawBitmap(b, CRect(0, 0, 2, 2), CPoint(2, 0), 0.5f);
  cell->endDraw();
  EXPECT_TRUE(near(pixel(cell->getBitmap(), 0, 0), CColor(0, 255, 0, 128), 8));
}

TEST_F(bitmaps, a_rendered_view_saves_as_png_and_reads_back) {
  solid_view v(CRect(0, 0, 6, 3), CColor(10, 200, 30, 255));
  auto rendered = renderView(&v);
  const auto path = own_temp_file("lx_kit_render");
  ASSERT_TRUE(rendered->getPlatformBitmap()->savePNG(path.string()));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(path);
  auto back = CPlatformBitmap::createFromPNG(bytes);
  ASSERT_TRUE(back);
  CBitmap b(back);
  EXPECT_EQ(b.getSize(), CPoint(6, 3));
  EXPECT_TRUE(near(pixel(&b, 5, 2), CColor(10, 200, 30, 255), 0));
  EXPECT_FALSE(CPlatformBitmap::createFromPNG({1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(pixel_access, premultiplied_access_hands_out_the_stored_bytes) {
  CBitmap b(2, 1);
  {
    auto straight = CBitmapPixelAccess::create(&b, false);
    straight->setPosition(0, 0);
    straight->setColor(CColor(200, 100, 50, 128));
    EXPECT_FALSE(straight->setPosition(2, 0));
  }
  auto raw = CBitmapPixelAccess::create(&b, true);
  EXPECT_EQ(raw->getPixelFormat(), CBitmapPixelAccess::kBGRA);
  const uint8_t* p = raw->getAddress();
  EXPECT_NEAR(p[2], 100, 1);  // red 200 at alpha 128, premultiplied
  EXPECT_EQ(p[3], 128);
  EXPECT_GE(raw->getBytesPerRow(), 8u);
}

TEST(text, arial_resolves_to_a_metric_compatible_font_and_draws) {
  CFontDesc arial("Arial", 12, kBoldFace | kItalicFace);
  EXPECT_EQ(arial.getResolvedFamily(), "Liberation Sans");

  auto ctx = COffscreenContext::create(nullptr, 120, 20);
  ctx->beginDraw();
  ctx->setFont(makeOwned<CFontDesc>("Arial", 12));
  const double wide = ctx->getStringWidth("MASTER HIGHLIGHTS");
  const double narrow = ctx->getStringWidth("MASTER");
  EXPECT_GT(narrow, 20);
  EXPECT_GT(wide, narrow);
  ctx->setFontColor(kBlackCColor);
  ctx->drawString("MASTER", CRect(0, 0, 120, 20), kLeftText);
  ctx->endDraw();
  int inked = 0, beyond = 0;
  for (uint32_t y = 0; y < 20; ++y)
    for (uint32_t x = 0; x < 120; ++x)
      if (pixel(ctx->getBitmap(), x, y).alpha > 128) (x < narrow + 1 ? inked : beyond)++;
  EXPECT_GT(inked, 30);
  EXPECT_EQ(beyond, 0);
}

// Ill-formed UTF-8 (a name from an old file or another program) is drawn with replacement
// characters; the context keeps drawing what comes after it.
TEST(text, ill_formed_utf8_never_stops_the_drawing_after_it) {
  const std::string bad = "\xff\xfe bad \xe2\x82";
  EXPECT_FALSE(isValidUtf8(bad));
  EXPECT_TRUE(isValidUtf8(toValidUtf8(bad)));
  for (const char* good : {"", "plain",
                           "Gr\xc3\xbc\xc3\x9f"
                           "e \xe2\x82\xac \xf0\x9f\x8e\xb2"}) {
    EXPECT_TRUE(isValidUtf8(good)) << good;
    EXPECT_EQ(toValidUtf8(good), good);
  }
  for (const char* ill : {"\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80", "a\xe2\x82"})
    EXPECT_FALSE(isValidUtf8(ill)) << ill;

  auto ctx = COffscreenContext::create(nullptr, 120, 40);
  ASSERT_TRUE(ctx);
  ctx->beginDraw();
  ctx->setFont(makeOwned<CFontDesc>("Arial", 12));
  ctx->setFontColor(kBlackCColor);
  EXPECT_GT(ctx->getStringWidth(bad), 0);
  ctx->drawString(bad, CRect(0, 0, 120, 20), kLeftText);
  ctx->drawString(bad, CPoint(0, 15));
  ctx->setFillColor(kRedCColor);
  ctx->drawRect(CRect(0, 25, 120, 40), kDrawFilled);
  ctx->endDraw();
  EXPECT_TRUE(near(pixel(ctx->getBitmap(), 60, 32), kRedCColor));
  EXPECT_GT(measureStringWidth(nullptr, bad), 0);
}

}  // namespace
}  // namespace lx1::kit::testing
