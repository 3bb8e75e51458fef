// The render host's PNG files: 8- and 16-bit samples survive a write and a read exactly.
#include "png_io.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace lx1::sim {
namespace {

TEST(PngIo, SamplesSurviveAtEightAndSixteenBits) {
  for (int bits : {8, 16}) {
    SCOPED_TRACE(bits);
    const float full = bits == 8 ? 255.0f : 65535.0f;
    rgba_picture p;
    p.width = 3;
    p.height = 2;
    p.bits = bits;
    for (int k = 0; k < 24; ++k) p.pixels.push_back(static_cast<float>((k * 2731) % int(full + 1)) / full);
    const std::string path = testing::TempDir() + "/png_io_" + std::to_string(bits) + ".png";
    std::string error;
    ASSERT_TRUE(write_png(path, p, error)) << error;
    rgba_picture back;
    ASSERT_TRUE(read_png(path, back, error)) << error;
    EXPECT_EQ(back.bits, bits);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, p.pixels);
    // Rows from the top in the picture are rows from the bottom in the host image.
    auto img = to_image(back);
    EXPECT_EQ(img->get(0, 1, 0), back.pixels[0]);
    EXPECT_EQ(from_image(*img, bits).pixels, back.pixels);
    std::remove(path.c_str());
  }
}

TEST(PngIo, ReadingAMissingOrBrokenFileFails) {
  rgba_picture p;
  std::string error;
  EXPECT_FALSE(read_png(testing::TempDir() + "/no_such_file.png", p, error));
  EXPECT_FALSE(error.empty());
  const std::string path = testing::TempDir() + "/broken.png";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fputs("\x89PNG\r\n\x1a\nnot really", f);
    std::fclose(f);
  }
  EXPECT_FALSE(read_png(path, p, error));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace lx1::sim
