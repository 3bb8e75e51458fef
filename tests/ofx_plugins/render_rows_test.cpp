// Windows large enough for the host's threads: every depth pair and premultiplied footage,
// graded bit for bit as the per-pixel pass grades them (transform_color of the engine on the
// clamped, and for premultiplied footage unpremultiplied, source, written as the pass
// writes each depth), split through the host's multi-thread suite where the host has one.
#include <cstring>
#include <limits>

#include "fixture.h"

namespace lx1::sim {
namespace {

constexpr OfxRectI bounds{-3, 2, 509, 162};  // 512 x 160: past the size worth splitting

// Every sample value a depth can hold comes by, floats also out of range and NaN.
float pattern(int x, int y, int c) {
  if ((x * 31 + y * 17 + c) % 997 == 0) return std::numeric_limits<float>::quiet_NaN();
  const int v = (x * 7 + y * 13 + c * 101) % 1031;
  return static_cast<float>(v) / 1000.0f - 0.015f;
}

// The source sample as the pass reads it, and a value as the pass writes it at a depth.
float read_sample(const image_buffer& img, int x, int y, int c) {
  const unsigned char* p = img.at(x, y);
  switch (img.bytes_per_sample()) {
    case 1:
      return static_cast<float>(p[c]) * (1.0f / 255.0f);
    case 2: {
      uint16_t v;
      std::memcpy(&v, p + 2 * c, 2);
      return static_cast<float>(v) * (1.0f / 65535.0f);
    }
    default: {
      float v;
      std::memcpy(&v, p + 4 * c, 4);
      return v;
    }
  }
}
void write_sample(unsigned char* p, int bytes, int c, float v) {
  switch (bytes) {
    case 1:
      p[c] = static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f);
      break;
    case 2: {
      const auto s = static_cast<uint16_t>(clamp01(v) * 65535.0f + 0.5f);
      std::memcpy(p + 2 * c, &s, 2);
      break;
    }
    default:
      std::memcpy(p + 4 * c, &v, 4);
      break;
  }
}

// True when the output pixel holds what the per-pixel pass makes of the source pixel.
bool pixel_as_graded(const image_buffer& src, const image_buffer& out, icomponent_v1& probe, int x, int y,
                     bool premultiplied) {
  const float a = clamp01(read_sample(src, x, y, 3));
  const float r = clamp01(read_sample(src, x, y, 0)), g = clamp01(read_sample(src, x, y, 1)),
              b = clamp01(read_sample(src, x, y, 2));
  float v[4] = {r, g, b, a};
  if (!premultiplied || a > 0.0f) {
    const float4 c = premultiplied ? float4{a, clamp01(r / a), clamp01(g / a), clamp01(b / a)} : float4{a, r, g, b};
    float4 graded;
    probe.transform_color(x, y, c, graded);
    const float m = premultiplied ? a : 1.0f;
    v[0] = premultiplied ? graded.r * m : graded.r;
    v[1] = premultiplied ? graded.g * m : graded.g;
    v[2] = premultiplied ? graded.b * m : graded.b;
    v[3] = graded.a;
  }
  const int bytes = out.bytes_per_sample();
  unsigned char want[16];
  for (int c = 0; c < 4; ++c) write_sample(want, bytes, c, v[c]);
  return std::memcmp(want, out.at(x, y), size_t(4 * bytes)) == 0;
}

// The pixels of the rectangle that fail the check; first names the first of them.
template <class Check>
long count_wrong(const OfxRectI& r, Check ok, std::string& first) {
  long wrong = 0;
  for (int y = r.y1; y < r.y2; ++y)
    for (int x = r.x1; x < r.x2; ++x)
      if (!ok(x, y) && wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
  return wrong;
}

struct rows_case {
  const char* name;
  const char* source_depth;
  const char* output_depth;
  bool premultiplied;
  unsigned cpus;        // what the host reports
  bool refuse_threads;  // multiThread fails
  int expected_splits;  // multiThread calls that ran
};
void PrintTo(const rows_case& c, std::ostream* os) { *os << c.name; }

class OfxRenderRows : public ofx_test, public ::testing::WithParamInterface<rows_case> {};

TEST_P(OfxRenderRows, LargeWindowsAreGradedBitForBitAsPixelByPixel) {
  const rows_case& k = GetParam();
  host.cpus = k.cpus;
  if (k.refuse_threads) host.inject("multiThread", kOfxStatFailed);
  auto e = host.new_instance();
  ASSERT_EQ(host.create(e), kOfxStatOK);
  for (const auto& [name, v] : std::vector<std::pair<const char*, double>>{{"Master Hue", 30},
                                                                           {"Master Chroma", 60},
                                                                           {"Global Luminance", 12},
                                                                           {"Mids Saturation", -40},
                                                                           {"Film Contrast Strength", 50}})
    set_host_value(e, name, {v});
  auto src = image_buffer::make(k.source_depth, bounds, 12, true);
  auto out = image_buffer::make(k.output_depth, bounds, 20);
  if (k.premultiplied) src->premultiplication = kOfxImagePreMultiplied;
  for (int y = bounds.y1; y < bounds.y2; ++y)
    for (int x = bounds.x1; x < bounds.x2; ++x)
      for (int c = 0; c < 4; ++c) src->set(x, y, c, pattern(x, y, c));
  e->find_clip("Source")->image = src;
  e->find_clip("Output")->image = out;
  ASSERT_EQ(host.render(e, 0.0, bounds), kOfxStatOK);
  EXPECT_EQ(host.multi_thread_calls.load(), k.expected_splits);

  auto probe = make_probe(host);
  ASSERT_TRUE(probe);
  copy_values(*e, *probe);
  std::string first;
  const long differing =
      count_wrong(bounds, [&](int x, int y) { return pixel_as_graded(*src, *out, *probe, x, y, k.premultiplied); }, first);
  EXPECT_EQ(differing, 0) << "first at " << first;
  EXPECT_TRUE(src->canaries_intact());
  EXPECT_TRUE(out->canaries_intact());
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OfxRenderRows,
    ::testing::Values(rows_case{"float", kOfxBitDepthFloat, kOfxBitDepthFloat, false, 6, false, 1},
                      rows_case{"byte", kOfxBitDepthByte, kOfxBitDepthByte, false, 6, false, 1},
                      rows_case{"short", kOfxBitDepthShort, kOfxBitDepthShort, false, 6, false, 1},
                      rows_case{"float_to_byte", kOfxBitDepthFloat, kOfxBitDepthByte, false, 6, false, 1},
                      rows_case{"byte_to_float", kOfxBitDepthByte, kOfxBitDepthFloat, false, 6, false, 1},
                      rows_case{"short_to_float", kOfxBitDepthShort, kOfxBitDepthFloat, false, 6, false, 1},
                      rows_case{"premultiplied_float", kOfxBitDepthFloat, kOfxBitDepthFloat, true, 6, false, 1},
                      rows_case{"premultiplied_short", kOfxBitDepthShort, kOfxBitDepthShort, true, 6, false, 1},
                      rows_case{"one_cpu", kOfxBitDepthFloat, kOfxBitDepthFloat, false, 1, false, 0},
                      rows_case{"threads_refused", kOfxBitDepthFloat, kOfxBitDepthFloat, false, 6, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The host's threads share a window whose height is no multiple of the band height, in an
// output taller than the window, from a source that ends inside the window at both ends:
// the last band stops at the window's last row (the rows beyond it keep what they held),
// rows without source are black, and no source row outside the image is read.
class OfxRenderBands : public ofx_test {};

TEST_F(OfxRenderBands, ThreadedWindowEndsAtItsLastRowAndReadsOnlyTheSource) {
  host.cpus = 6;
  auto e = host.new_instance();
  ASSERT_EQ(host.create(e), kOfxStatOK);
  set_host_value(e, "Master Hue", {30});
  const OfxRectI out_bounds{-3, 2, 509, 170}, window{-3, 2, 509, 165}, src_bounds{-3, 10, 509, 150};
  ASSERT_NE((window.y2 - window.y1) % 8, 0);
  auto src = image_buffer::make(kOfxBitDepthFloat, src_bounds, 12);
  auto out = image_buffer::make(kOfxBitDepthFloat, out_bounds, 20);
  for (int y = src_bounds.y1; y < src_bounds.y2; ++y)
    for (int x = src_bounds.x1; x < src_bounds.x2; ++x)
      for (int c = 0; c < 4; ++c) src->set(x, y, c, pattern(x, y, c));
  constexpr float marker = 7.0f;  // a value no grading writes
  out->fill(marker, marker, marker, marker);
  e->find_clip("Source")->image = src;
  e->find_clip("Output")->image = out;
  ASSERT_EQ(host.render(e, 0.0, window), kOfxStatOK);
  EXPECT_EQ(host.multi_thread_calls.load(), 1);

  auto probe = make_probe(host);
  ASSERT_TRUE(probe);
  copy_values(*e, *probe);
  const auto all_are = [&](int x, int y, float v) {
    for (int c = 0; c < 4; ++c)
      if (out->get(x, y, c) != v) return false;
    return true;
  };
  std::string first;
  const long differing = count_wrong(
      out_bounds,
      [&](int x, int y) {
        if (y >= window.y2) return all_are(x, y, marker);
        if (y < src_bounds.y1 || y >= src_bounds.y2) return all_are(x, y, 0.0f);
        return pixel_as_graded(*src, *out, *probe, x, y, false);
      },
      first);
  EXPECT_EQ(differing, 0) << "first at " << first;
  EXPECT_TRUE(src->canaries_intact());
  EXPECT_TRUE(out->canaries_intact());
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

}  // namespace
}  // namespace lx1::sim
