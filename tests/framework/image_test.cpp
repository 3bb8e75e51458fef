/*
 * Checks how an image is reduced, copied and moved, with small pictures whose results can be
 * worked out by hand. The helpers build an owned image, write pixels in its own format and read
 * them back as four floats. Reading back that way suits the output of downscale_from, which is
 * always alpha-first float whatever the source format. Writing and reading both go through row(),
 * so coordinates are logical and hold for bottom-up images too. The later tests follow the buffer:
 * who owns it, when it is reused and when it must be replaced.
 */
#include "lx1/image.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace lx1 {
namespace {

using pixel = std::array<float, 4>;

// A member-wise copy would leave two owners of one buffer, so duplicating pixels takes an explicit
// copy_from.
static_assert(!std::is_copy_constructible_v<image> && !std::is_copy_assignable_v<image>);
// Containers such as std::vector move elements on growth when the move cannot throw.
static_assert(std::is_nothrow_move_constructible_v<image> && std::is_nothrow_move_assignable_v<image>);

// An owned, zeroed image; padding adds bytes to every row.
image make_image(int32_t type, uint64_t w, uint64_t h, uint64_t padding = 0) {
  image im;
  im.pixel_type = type;
  im.width = w;
  im.height = h;
  // Padding widens the stride, not the width: 3 rgba8 pixels with padding 5 take 3 * 4 + 5 = 17
  // bytes per row.
  im.row_bytes = w * bytes_per_pixel(type) + padding;
  im.data = new uint8_t[im.row_bytes * h]();
  im.owns_data = true;
  return im;
}

template <typename T>
void put(image& im, uint64_t x, uint64_t y, const std::array<T, 4>& v) {
  // Channel type and pixel format must match in size. On a mismatch ASSERT returns before the
  // memcpy, which would otherwise write at the wrong offset or past the row.
  ASSERT_EQ(sizeof v, bytes_per_pixel(im.pixel_type));
  std::memcpy(im.row(y) + x * sizeof v, v.data(), sizeof v);
}

pixel at(const image& im, uint64_t x, uint64_t y) {
  pixel p;
  // Reads 16 bytes per pixel without checking the format, so use it on float images. memcpy avoids
  // any demand on the alignment of the byte buffer.
  std::memcpy(p.data(), im.row(y) + x * 16, 16);
  return p;
}

// An argb32f image whose red channel at (x, y) is value(x, y); alpha 1, green and blue 0.
template <typename F>
image ramp(uint64_t w, uint64_t h, F value) {
  // Alpha comes first in this format, so the value lands in channel 1, where the tests look for
  // red.
  image im = make_image(argb32f, w, h);
  for (uint64_t y = 0; y < h; ++y)
    for (uint64_t x = 0; x < w; ++x) put<float>(im, x, y, {1.0f, value(x, y), 0.0f, 0.0f});
  return im;
}

void expect_near(const pixel& got, const pixel& want, const char* what) {
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], 1e-5) << what << " channel " << c;
}

TEST(ImageDownscale, BoxFilterOfAHandComputedCase) {
  // 5 x 5 reduced to 2 x 2: cells of 2.5 pixels, so columns and rows {0,1} and {2,3,4}.
  const image src = ramp(5, 5, [](uint64_t x, uint64_t y) { return float(x + 10 * y) / 100; });
  image out;
  out.downscale_from(src, 2);
  ASSERT_EQ(out.width, 2u);
  ASSERT_EQ(out.height, 2u);
  EXPECT_EQ(out.pixel_type, argb32f);
  // Rows are packed: 2 pixels of 16 bytes.
  EXPECT_EQ(out.row_bytes, 32u);
  EXPECT_TRUE(out.owns_data);
  // Pixels are not split between cells: the edge at 2.5 is cut to 2, so the cells hold 4, 6, 6 and
  // 9 pixels, and each sum is divided by its own count.
  EXPECT_NEAR(at(out, 0, 0)[1], (0 + 1 + 10 + 11) / 4.0 / 100, 1e-6);
  EXPECT_NEAR(at(out, 1, 0)[1], (2 + 3 + 4 + 12 + 13 + 14) / 6.0 / 100, 1e-6);
  EXPECT_NEAR(at(out, 0, 1)[1], (20 + 21 + 30 + 31 + 40 + 41) / 6.0 / 100, 1e-6);
  EXPECT_NEAR(at(out, 1, 1)[1], (22 + 23 + 24 + 32 + 33 + 34 + 42 + 43 + 44) / 9.0 / 100, 1e-6);
  EXPECT_EQ(at(out, 1, 1)[0], 1.0f);
}

TEST(ImageDownscale, SizesFollowTheLongerSide) {
  // Worked cases: 3001 x 2999 to 1600 gives 2999 * 1600 / 3001 = 1598.9, cut to 1598. For 5000 x 3
  // the short side would be 0.96, cut to 0, and is raised to 1. A limit above the longer side
  // never enlarges.
  const struct {
    uint64_t w, h, max_side, out_w, out_h;
  } cases[] = {
      {40, 20, 16, 16, 8},             // as 4000 x 2000 to 1600: cells of 2.5
      {1000, 1500, 3840, 1000, 1500},  // no reduction: a format conversion only
      {1500, 1000, 600, 600, 400},
      {30, 30, 10, 10, 10},
      {10, 10, 0, 0, 0},
      // Sizes that need no reduction keep their size (a float aspect ratio lost a row or
      // column of some, and the whole of extreme ones).
      {500, 669, 3840, 500, 669},
      {669, 500, 3840, 669, 500},
      {1, 41, 3840, 1, 41},
      {41, 1, 3840, 41, 1},
      // Reductions: the shorter side is side * max / longer, truncated, at least one pixel.
      {1000, 1, 10, 10, 1},
      {1, 5000, 1600, 1, 1600},
      {5000, 3, 1600, 1600, 1},
      {3001, 2999, 1600, 1600, 1598},
      {2999, 3001, 1600, 1598, 1600},
  };
  for (const auto& c : cases) {
    image src = make_image(rgba8, c.w, c.h);
    image out;
    out.downscale_from(src, c.max_side);
    EXPECT_EQ(out.width, c.out_w) << c.w << "x" << c.h;
    EXPECT_EQ(out.height, c.out_h) << c.w << "x" << c.h;
    // A limit of 0 leaves no pixels, and then no buffer is allocated either.
    EXPECT_EQ(out.data == nullptr, c.out_w == 0);
  }
}

TEST(ImageDownscale, CellsOfTwoAndAHalfPixelsMoveAlphaFirst) {
  image src = make_image(rgba32f, 40, 20);
  // Red grows with x and green with y, so a cell's mean tells which columns and rows it covered;
  // alpha is last here and must come out first.
  for (uint64_t y = 0; y < 20; ++y)
    for (uint64_t x = 0; x < 40; ++x) put<float>(src, x, y, {float(x) / 40, float(y) / 20, 0.5f, 0.75f});
  image out;
  out.downscale_from(src, 16);
  ASSERT_EQ(out.width, 16u);
  // Output column 1 covers source columns 2..4 and row 1 source rows 2..4.
  expect_near(at(out, 1, 1), {0.75f, 3.0f / 40, 3.0f / 20, 0.5f}, "cell (1, 1)");
  // Cell 0 ends at 2.5, cut to 2, so it averages columns 0 and 1 to 0.5, and the rows likewise.
  expect_near(at(out, 0, 0), {0.75f, 0.5f / 40, 0.5f / 20, 0.5f}, "cell (0, 0)");
}

TEST(ImageDownscale, EachPixelTypeConverts) {
  const pixel ramp_pixel = {1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f};
  image a8 = make_image(argb8, 1, 1), r8 = make_image(rgba8, 1, 1);
  // The same colour in both byte orders, which is why the two cases expect the same pixel.
  put<uint8_t>(a8, 0, 0, {255, 128, 0, 64});
  put<uint8_t>(r8, 0, 0, {128, 0, 64, 255});
  image a15 = make_image(argb15, 1, 1), a16 = make_image(argb16, 1, 1), r16 = make_image(rgba16, 1, 1);
  put<uint16_t>(a15, 0, 0, {32768, 16384, 0, 32767});
  // Despite its 16 bits this format has 32767 as full scale, like argb15: 16384 gives about 0.5,
  // and 65535 gives about 2 and is clamped to 1.
  put<uint16_t>(a16, 0, 0, {65535, 16384, 0, 32767});
  // Here 65535 is full scale, so 32768 gives about 0.5 and 65535 exactly 1. Mixing up the two
  // scales would double or halve the values.
  put<uint16_t>(r16, 0, 0, {32768, 0, 65535, 65535});
  image a32 = make_image(argb32f, 1, 1), r32 = make_image(rgba32f, 1, 1);
  put<float>(a32, 0, 0, {0.25f, 0.5f, 0.75f, 1.0f});
  put<float>(r32, 0, 0, {0.5f, 0.75f, 1.0f, 0.25f});
  const struct {
    const image* src;
    pixel expected;
    const char* name;
  } cases[] = {
      {&a8, ramp_pixel, "argb8"},
      {&r8, ramp_pixel, "rgba8"},
      {&a15, {1.0f, 16384 / 32767.0f, 0.0f, 1.0f}, "argb15 (32768 clamps to 1)"},
      {&a16, {1.0f, 16384 / 32767.0f, 0.0f, 1.0f}, "argb16"},
      {&r16, {1.0f, 32768 / 65535.0f, 0.0f, 1.0f}, "rgba16"},
      {&a32, {0.25f, 0.5f, 0.75f, 1.0f}, "argb32f"},
      {&r32, {0.25f, 0.5f, 0.75f, 1.0f}, "rgba32f"},
  };
  for (const auto& c : cases) {
    image out;
    // The limit is far above the size of 1 x 1, so nothing is averaged and the result shows the
    // conversion alone.
    out.downscale_from(*c.src, 100);
    ASSERT_EQ(out.width, 1u) << c.name;
    expect_near(at(out, 0, 0), c.expected, c.name);
  }
}

TEST(ImageDownscale, KeepsTheSourceOrientation) {
  // Logical rows 0, 1 hold 0.25 and rows 2, 3 hold 0.75; bottom-up, so memory is reversed.
  image src = make_image(argb32f, 2, 4);
  // Set before the pixels are written, since row() uses it to find the memory of a logical row.
  src.bottom_up = 1;
  for (uint64_t y = 0; y < 4; ++y)
    for (uint64_t x = 0; x < 2; ++x) put<float>(src, x, y, {1.0f, y < 2 ? 0.25f : 0.75f, 0.0f, 0.0f});
  // Logical row 0 is the last in memory: 4 rows of 32 bytes put it at offset 96.
  ASSERT_EQ(src.row(0), src.data + 3 * src.row_bytes);
  image out;
  out.downscale_from(src, 2);
  ASSERT_EQ(out.height, 2u);
  EXPECT_EQ(out.bottom_up, 1);
  EXPECT_EQ(at(out, 0, 0)[1], 0.25f);
  EXPECT_EQ(at(out, 0, 1)[1], 0.75f);
  float first_memory_row;
  // Skips the 4 bytes of alpha to reach red. The first row in memory is the lower logical one, so
  // 0.75 is expected; 0.25 would mean that the rows were flipped although the flag was kept.
  std::memcpy(&first_memory_row, out.data + 4, 4);
  EXPECT_EQ(first_memory_row, 0.75f);
}

TEST(ImageDownscale, NonFiniteSamplesEndInRange) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  image src = make_image(argb32f, 1, 5);
  // Results by channel: NaN becomes 0, plus infinity 1, minus infinity 0, and 2 is clamped to 1.
  put<float>(src, 0, 0, {nan, inf, -inf, 2.0f});
  put<float>(src, 0, 1, {-1.0f, 0.5f, 0.25f, 0.0f});
  image one;
  one.downscale_from(src, 5);
  ASSERT_EQ(one.height, 5u);
  EXPECT_EQ(at(one, 0, 0), (pixel{0.0f, 1.0f, 0.0f, 1.0f}));
  EXPECT_EQ(at(one, 0, 1), (pixel{0.0f, 0.5f, 0.25f, 0.0f}));

  // Infinities of both signs in one cell.
  image mixed = make_image(argb32f, 2, 2);
  put<float>(mixed, 0, 0, {inf, 0.5f, 0.5f, 0.5f});
  put<float>(mixed, 1, 0, {-inf, 0.5f, 0.5f, 0.5f});
  image out;
  out.downscale_from(mixed, 1);
  ASSERT_EQ(out.width, 1u);
  // Adding infinities of opposite sign gives NaN, which would fail both comparisons. The exact
  // value is left open; it just has to lie in 0 to 1.
  for (float v : at(out, 0, 0)) EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << v;
}

TEST(ImageDownscale, IntoItselfOrAnAliasReadsBeforeFreeing) {
  const auto value = [](uint64_t x, uint64_t y) { return float(x * 7 + y * 3) / 64; };
  image expected;
  expected.downscale_from(ramp(6, 6, value), 3);

  image self = ramp(6, 6, value);
  // Source and target are one object, so the old buffer must stay until the last pixel has been
  // read.
  self.downscale_from(self, 3);
  ASSERT_EQ(self.width, 3u);
  EXPECT_EQ(std::memcmp(self.data, expected.data, 3 * 3 * 16), 0);

  image owner = ramp(6, 6, value);
  image alias;  // wraps the owner's buffer
  alias.data = owner.data;
  alias.width = alias.height = 6;
  alias.row_bytes = owner.row_bytes;
  alias.pixel_type = argb32f;
  // Two different objects share one buffer here, so comparing their addresses would not reveal the
  // overlap. The alias does not own the pixels and must not be used after this call, as its
  // pointer is stale.
  owner.downscale_from(alias, 3);
  ASSERT_EQ(owner.width, 3u);
  EXPECT_EQ(std::memcmp(owner.data, expected.data, 3 * 3 * 16), 0);
}

TEST(ImageDownscale, AnEmptyOrUnreadableSourceGivesAnEmptyImage) {
  image bad_rows = make_image(argb32f, 4, 4);
  // Four pixels of 16 bytes need 64, so trusting the width would read beyond each row.
  bad_rows.row_bytes = 8;  // shorter than a row of pixels
  image unknown = make_image(argb32f, 4, 4);
  unknown.pixel_type = 9;
  const image none;
  // The casts give all three pointers the type const image*, without which the list has no common
  // type to deduce.
  for (const image* src : {&none, static_cast<const image*>(&bad_rows), static_cast<const image*>(&unknown)}) {
    // Starts with pixels of its own, so the checks also prove that the old buffer and size are
    // dropped.
    image out = ramp(2, 2, [](uint64_t, uint64_t) { return 0.5f; });
    out.downscale_from(*src, 100);
    EXPECT_EQ(out.data, nullptr);
    EXPECT_FALSE(out.owns_data);
    EXPECT_EQ(out.width, 0u);
    EXPECT_TRUE(out.empty());
  }
}

TEST(ImageCopy, MakesAPackedDeepCopy) {
  image src = make_image(rgba8, 3, 2, 5);
  src.bottom_up = 1;
  for (uint64_t y = 0; y < 2; ++y)
    for (uint64_t x = 0; x < 3; ++x) put<uint8_t>(src, x, y, {uint8_t(x), uint8_t(y), 7, 9});
  image copy;
  copy.copy_from(src);
  ASSERT_NE(copy.data, nullptr);
  EXPECT_NE(copy.data, src.data);
  EXPECT_TRUE(copy.owns_data);
  EXPECT_EQ(copy.width, 3u);
  EXPECT_EQ(copy.height, 2u);
  EXPECT_EQ(copy.pixel_type, rgba8);
  EXPECT_EQ(copy.bottom_up, 1);
  // The source stride is 12 + 5 = 17 bytes; the copy drops the padding. Hence the rows are
  // compared one by one and not as a single block.
  EXPECT_EQ(copy.row_bytes, 12u);
  for (uint64_t y = 0; y < 2; ++y) EXPECT_EQ(std::memcmp(copy.row(y), src.row(y), 12), 0) << y;
}

TEST(ImageCopy, ReusesAnOwnedBufferOfTheSameShape) {
  image a = ramp(4, 3, [](uint64_t x, uint64_t) { return float(x) / 4; });
  image b = ramp(4, 3, [](uint64_t, uint64_t y) { return float(y) / 3; });
  image copy;
  copy.copy_from(a);
  const uint8_t* buffer = copy.data;
  copy.copy_from(b);
  // An owned buffer of matching shape is filled again, so copying frame after frame of equal size
  // does not allocate each time.
  EXPECT_EQ(copy.data, buffer);
  EXPECT_EQ(std::memcmp(copy.data, b.data, 4 * 3 * 16), 0);
}

TEST(ImageCopy, NeverReadsPastTheSourceRows) {
  // This image's rows are longer than the source's packed rows: only pixels are copied.
  image wide = make_image(argb32f, 4, 3, 32);
  image src = ramp(4, 3, [](uint64_t x, uint64_t y) { return float(x + y) / 8; });
  // The target's stride is 64 + 32 = 96 bytes and the source's is 64. Copying 3 * 96 bytes in one
  // go would run 96 bytes past the source's 192.
  wide.copy_from(src);
  for (uint64_t y = 0; y < 3; ++y) EXPECT_EQ(std::memcmp(wide.row(y), src.row(y), 64), 0) << y;
}

TEST(ImageCopy, IntoAWrapperTakesItsOwnBuffer) {
  std::vector<uint8_t> foreign(2 * 2 * 4, 0xAB);
  image wrapper;
  wrapper.data = foreign.data();
  wrapper.width = wrapper.height = 2;
  wrapper.row_bytes = 8;
  // owns_data is not set, so the vector remains the owner. The shape equals that of the source, so
  // ownership alone must rule out reuse.
  wrapper.pixel_type = argb8;
  image src = make_image(argb8, 2, 2);
  put<uint8_t>(src, 1, 1, {1, 2, 3, 4});
  wrapper.copy_from(src);
  EXPECT_NE(wrapper.data, foreign.data());
  EXPECT_TRUE(wrapper.owns_data);
  EXPECT_EQ(std::memcmp(wrapper.data, src.data, 16), 0);
  // The foreign bytes are neither overwritten nor freed.
  EXPECT_EQ(foreign, std::vector<uint8_t>(16, 0xAB));
}

TEST(ImageCopy, OfItselfKeepsThePixels) {
  image padded = make_image(argb8, 3, 2, 4);
  padded.bottom_up = 1;
  for (uint64_t y = 0; y < 2; ++y)
    for (uint64_t x = 0; x < 3; ++x) put<uint8_t>(padded, x, y, {uint8_t(10 * y + x), 1, 2, 3});
  // Packing shortens the rows from 16 to 12 bytes, so even a copy onto itself changes the layout.
  // The pixels have to survive that, and the row order as well.
  padded.copy_from(padded);
  ASSERT_NE(padded.data, nullptr);
  EXPECT_EQ(padded.row_bytes, 12u);
  EXPECT_EQ(padded.bottom_up, 1);
  for (uint64_t y = 0; y < 2; ++y)
    for (uint64_t x = 0; x < 3; ++x) EXPECT_EQ(padded.row(y)[4 * x], 10 * y + x);
}

TEST(ImageCopy, AnEmptySourceGivesAnEmptyImage) {
  image out = make_image(argb8, 2, 2);
  image none;
  none.pixel_type = rgba32f;
  out.copy_from(none);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(out.owns_data);
  // The format is taken over even when there are no pixels.
  EXPECT_EQ(out.pixel_type, rgba32f);
}

TEST(ImageOwnership, MovesHandTheBufferOver) {
  image a = make_image(argb8, 2, 2);
  const uint8_t* buffer = a.data;
  image b(std::move(a));
  EXPECT_EQ(b.data, buffer);
  EXPECT_TRUE(b.owns_data);
  // The source must let go of the pointer, or both destructors would free the same buffer.
  EXPECT_EQ(a.data, nullptr);
  EXPECT_FALSE(a.owns_data);
  image c = make_image(argb32f, 1, 1);
  // The target already owns a 1 x 1 buffer, which is replaced along with its size.
  c = std::move(b);
  EXPECT_EQ(c.data, buffer);
  EXPECT_EQ(c.width, 2u);
  image& same = c;
  // Moving an image onto itself must not free the buffer it is about to take. The reference keeps
  // compilers from warning about a plain self-move.
  c = std::move(same);
  EXPECT_EQ(c.data, buffer);
  // With a height of 2 the rows are 0 and 1; the index just past them gives null instead of an
  // address beyond the buffer.
  EXPECT_EQ(c.row(2), nullptr);
}

}  // namespace
}  // namespace lx1
