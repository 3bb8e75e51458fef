// The render action: geometry, depths, missing images, failures and exceptions.
#include <climits>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>

#include "fixture.h"

namespace lx1::sim {
namespace {

using ::testing::HasSubstr;

constexpr float marker = 7.0f;  // a value no grading writes

// A source pattern with values outside 0..1 and a NaN, so clamping shows.
float pattern(int x, int y, int c) {
  if (x == 1 && y == 1 && c == 0) return std::numeric_limits<float>::quiet_NaN();
  const int v = (x * 7 + y * 13 + c * 5) % 23;
  return static_cast<float>(v) / 18.0f - 0.1f;
}

struct geometry_case {
  const char* name;
  OfxRectI source;
  OfxRectI output;
  OfxRectI window;
  const char* source_depth = kOfxBitDepthFloat;
  const char* output_depth = kOfxBitDepthFloat;
  ptrdiff_t padding = 0;
  bool top_down = false;
};
void PrintTo(const geometry_case& c, std::ostream* os) { *os << c.name; }

class OfxRenderGeometry : public ofx_test, public ::testing::WithParamInterface<geometry_case> {};

TEST_P(OfxRenderGeometry, EveryWindowPixelIsGradedOrBlackAndNothingElseIsTouched) {
  const geometry_case& g = GetParam();
  auto e = host.new_instance();
  ASSERT_EQ(host.create(e), kOfxStatOK);
  auto src = image_buffer::make(g.source_depth, g.source, g.padding, g.top_down);
  auto out = image_buffer::make(g.output_depth, g.output, g.padding, g.top_down);
  for (int y = g.source.y1; y < g.source.y2; ++y)
    for (int x = g.source.x1; x < g.source.x2; ++x)
      for (int c = 0; c < 4; ++c) src->set(x, y, c, pattern(x, y, c));
  out->fill(marker, marker, marker, marker);
  const bool float_out = out->bytes_per_sample() == 4;
  e->find_clip("Source")->image = src;
  e->find_clip("Output")->image = out;
  ASSERT_EQ(host.render(e, 0.0, g.window), kOfxStatOK);

  auto probe = make_probe(host);
  ASSERT_TRUE(probe);
  copy_values(*e, *probe);
  for (int y = g.output.y1; y < g.output.y2; ++y) {
    for (int x = g.output.x1; x < g.output.x2; ++x) {
      SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
      const bool in_window = x >= g.window.x1 && x < g.window.x2 && y >= g.window.y1 && y < g.window.y2;
      const bool has_source = x >= g.source.x1 && x < g.source.x2 && y >= g.source.y1 && y < g.source.y2;
      std::array<float, 4> want{marker, marker, marker, marker};
      if (!float_out && !in_window) want = {1, 1, 1, 1};  // the marker clamped on fill
      if (in_window && !has_source) want = {0, 0, 0, 0};
      if (in_window && has_source) {
        want = grade(*probe, src->get(x, y, 0), src->get(x, y, 1), src->get(x, y, 2), src->get(x, y, 3));
        if (!float_out) {
          // What the output depth can hold: clamped, rounded to the nearest step.
          const float full = out->bytes_per_sample() == 1 ? 255.0f : 65535.0f;
          for (float& v : want) v = std::floor(clamp01(v) * full + 0.5f) / full;
        }
      }
      for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(out->get(x, y, c), want[static_cast<size_t>(c)]) << "channel " << c;
    }
  }
  EXPECT_TRUE(src->canaries_intact());
  EXPECT_TRUE(out->canaries_intact());
  EXPECT_EQ(e->writes_during_render, 0);
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OfxRenderGeometry,
    ::testing::Values(
        geometry_case{"same", {0, 0, 5, 4}, {0, 0, 5, 4}, {0, 0, 5, 4}},
        geometry_case{"window_inside", {0, 0, 6, 5}, {0, 0, 6, 5}, {1, 2, 4, 4}},
        geometry_case{"window_larger", {0, 0, 4, 3}, {0, 0, 4, 3}, {-3, -2, 9, 7}},
        geometry_case{"source_smaller", {1, 1, 3, 3}, {0, 0, 5, 4}, {0, 0, 5, 4}},
        geometry_case{"offset_origin", {-6, 10, -1, 14}, {-7, 9, -2, 13}, {-7, 9, -2, 13}},
        geometry_case{
            "padded_rows", {0, 0, 5, 3}, {0, 0, 5, 3}, {0, 0, 5, 3}, kOfxBitDepthFloat, kOfxBitDepthFloat, 24},
        geometry_case{
            "top_down_rows", {0, 0, 5, 3}, {0, 0, 5, 3}, {0, 1, 4, 3}, kOfxBitDepthFloat, kOfxBitDepthFloat, 8, true},
        geometry_case{"byte_to_byte", {0, 0, 5, 3}, {0, 0, 5, 3}, {0, 0, 5, 3}, kOfxBitDepthByte, kOfxBitDepthByte},
        geometry_case{
            "short_to_short", {0, 0, 5, 3}, {0, 0, 5, 3}, {0, 0, 5, 3}, kOfxBitDepthShort, kOfxBitDepthShort, 6, true},
        geometry_case{"float_to_byte", {0, 0, 5, 3}, {0, 0, 5, 3}, {0, 0, 5, 3}, kOfxBitDepthFloat, kOfxBitDepthByte},
        // Wider and taller than an int can count: sizes are worked out in 64 bits.
        geometry_case{"window_of_every_int", {0, 0, 4, 3}, {-1, -1, 3, 2}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}}),
    [](const auto& info) { return std::string(info.param.name); });

class OfxRender : public ofx_test {
 protected:
  void SetUp() override {
    ofx_test::SetUp();
    e = make_instance({0, 0, 4, 3});
    e->find_clip("Source")->image->fill(0.5f, 0.25f, 0.75f, 1.0f);
    e->find_clip("Output")->image->fill(marker, marker, marker, marker);
  }
  void TearDown() override {
    host.clear_injections();
    EXPECT_EQ(host.destroy(e), kOfxStatOK);
    ofx_test::TearDown();
  }
  OfxStatus render(OfxRectI window = {0, 0, 4, 3}) { return host.render(e, 0.0, window); }
  bool output_untouched() const {
    const auto& out = *e->find_clip("Output")->image;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 4; ++c)
          if (out.get(x, y, c) != marker) return false;
    return true;
  }
  bool output_black() const {
    const auto& out = *e->find_clip("Output")->image;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 4; ++c)
          if (out.get(x, y, c) != 0.0f) return false;
    return true;
  }
  std::shared_ptr<effect> e;
};

TEST_F(OfxRender, EmptyWindowFailsUnlessTheHostAborts) {
  EXPECT_EQ(render({2, 0, 2, 3}), kOfxStatFailed);
  EXPECT_EQ(render({0, 3, 4, 1}), kOfxStatFailed);
  host.set_aborting(true);
  EXPECT_EQ(render({2, 0, 2, 3}), kOfxStatOK);
  EXPECT_TRUE(output_untouched());
}

// A missing source is transparent black, as the standard asks; a missing output fails.
TEST_F(OfxRender, MissingImages) {
  auto source = e->find_clip("Source")->image;
  e->find_clip("Source")->image = nullptr;
  EXPECT_EQ(render(), kOfxStatOK);
  EXPECT_TRUE(output_black());

  e->find_clip("Output")->image->fill(marker, marker, marker, marker);
  e->find_clip("Source")->image = source;
  auto saved = source->data;
  source->data = nullptr;  // a null data pointer is no image
  EXPECT_EQ(render(), kOfxStatOK);
  EXPECT_TRUE(output_black());
  source->data = saved;

  e->find_clip("Output")->image->fill(marker, marker, marker, marker);
  auto output = e->find_clip("Output")->image;
  auto output_data = output->data;
  output->data = nullptr;
  EXPECT_EQ(render(), kOfxStatFailed);
  output->data = output_data;
  EXPECT_TRUE(output_untouched());
}

struct failure_case {
  const char* name;
  const char* key;
  OfxStatus injected;
  OfxStatus expected;
};
void PrintTo(const failure_case& c, std::ostream* os) { *os << c.name; }

class OfxRenderFailure : public OfxRender, public ::testing::WithParamInterface<failure_case> {};

TEST_P(OfxRenderFailure, HostFailuresBecomeStatuses) {
  host.inject(GetParam().key, GetParam().injected, 1);
  EXPECT_EQ(render(), GetParam().expected);
  EXPECT_TRUE(output_untouched());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OfxRenderFailure,
    ::testing::Values(
        failure_case{"output_fetch", "clipGetImage/Output", kOfxStatFailed, kOfxStatFailed},
        failure_case{"output_memory", "clipGetImage/Output", kOfxStatErrMemory, kOfxStatErrMemory},
        failure_case{"source_memory", "clipGetImage/Source", kOfxStatErrMemory, kOfxStatErrMemory},
        failure_case{"source_bad_handle", "clipGetImage/Source", kOfxStatErrBadHandle, kOfxStatFailed},
        failure_case{"clip_handle", "clipGetHandle/Output", kOfxStatErrUnknown, kOfxStatFailed},
        failure_case{"window_read", "propGetIntN/" kOfxImageEffectPropRenderWindow, kOfxStatErrUnknown, kOfxStatFailed},
        failure_case{"instance_data", "propGetPointer/" kOfxPropInstanceData, kOfxStatErrUnknown, kOfxStatFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfxRender, UnusableImagesFail) {
  for (const char* depth : {kOfxBitDepthHalf, kOfxBitDepthNone, "OfxBitDepthSomething"}) {
    e->find_clip("Source")->image->depth = depth;
    EXPECT_EQ(render(), kOfxStatFailed) << depth;
    EXPECT_TRUE(output_untouched());
  }
  e->find_clip("Source")->image->depth = kOfxBitDepthFloat;
  e->find_clip("Output")->image->components = kOfxImageComponentRGB;
  EXPECT_EQ(render(), kOfxStatFailed);
  e->find_clip("Output")->image->components = kOfxImageComponentRGBA;
  // Row bytes shorter than a row would make rows overlap, and a source's last row would end
  // past the image: from a quarter of a row up to one sample less than a row.
  for (const char* clip : {"Output", "Source"})
    for (const ptrdiff_t row_bytes : {16, 36, 48, 60}) {
      auto& image = *e->find_clip(clip)->image;
      const ptrdiff_t full = image.row_bytes;
      image.row_bytes = row_bytes;
      EXPECT_EQ(render(), kOfxStatFailed) << clip << " " << row_bytes;
      image.row_bytes = full;
      EXPECT_TRUE(output_untouched());
    }
  // Row bytes that are not a whole number of samples would misalign every float after the
  // first row.
  e->find_clip("Output")->image->row_bytes = 4 * 16;
  for (const ptrdiff_t skew : {1, 2, 6}) {
    auto& out = *e->find_clip("Output")->image;
    out.row_bytes = 4 * 16 + skew;
    EXPECT_EQ(render(), kOfxStatFailed) << skew;
    out.row_bytes = 4 * 16;
    EXPECT_TRUE(output_untouched());
  }
  EXPECT_EQ(render(), kOfxStatOK);
}

// A refused render tells the user why through the host's message suite, once per instance
// and reason however often the host asks again; another instance is told too.
TEST_F(OfxRender, RefusedRendersTellTheUserWhyOnce) {
  struct refusal {
    const char* name;
    std::function<void(effect&)> spoil;
    const char* words;
    bool new_reason = true;  // false: a reason the instance was told of already
  };
  const refusal refusals[] = {
      {"half float", [](effect& x) { x.find_clip("Source")->image->depth = kOfxBitDepthHalf; }, "half float"},
      {"RGB", [](effect& x) { x.find_clip("Output")->image->components = kOfxImageComponentRGB; }, "RGBA"},
      {"Alpha", [](effect& x) { x.find_clip("Source")->image->components = kOfxImageComponentAlpha; }, "RGBA",
       false},
      {"overlapping rows", [](effect& x) { x.find_clip("Source")->image->row_bytes = 48; }, "overlap"},
      {"misaligned rows", [](effect& x) { x.find_clip("Output")->image->row_bytes = 4 * 16 + 2; }, "aligned"},
  };
  const auto errors = [&] {
    std::vector<std::string> out;
    for (const std::string& m : host.messages())
      if (m.rfind(kOfxMessageError, 0) == 0) out.push_back(m);
    return out;
  };
  for (const auto& instance : {e, make_instance({0, 0, 4, 3})}) {
    size_t told = errors().size();
    for (const refusal& r : refusals) {
      SCOPED_TRACE(r.name);
      auto fresh = make_instance({0, 0, 4, 3});
      instance->find_clip("Source")->image = fresh->find_clip("Source")->image;
      instance->find_clip("Output")->image = fresh->find_clip("Output")->image;
      EXPECT_EQ(host.destroy(fresh), kOfxStatOK);
      r.spoil(*instance);
      EXPECT_EQ(host.render(instance, 0.0, {0, 0, 4, 3}), kOfxStatFailed);
      EXPECT_EQ(host.render(instance, 0.0, {0, 0, 4, 3}), kOfxStatFailed);
      const auto now = errors();
      ASSERT_EQ(now.size(), told + (r.new_reason ? 1 : 0));
      EXPECT_THAT(now.back(), HasSubstr(r.words));
      told = now.size();
    }
    if (instance != e) {
      EXPECT_EQ(host.destroy(instance), kOfxStatOK);
    }
  }
}

// Premultiplied footage is divided by alpha before grading and multiplied again after, so a
// half-transparent pixel gets the same colour as an opaque one. Opaque pixels come out as
// from unpremultiplied footage; where alpha is 0 the source is kept.
TEST_F(OfxRender, PremultipliedSourceIsGradedWithoutItsAlpha) {
  // A grading far from a plain scale, under which premultiplying would not commute.
  set_host_value(e, "Global Luminance", {40.0});
  set_host_value(e, "Master Hue", {40.0});
  set_host_value(e, "Master Chroma", {30.0});
  auto& src = *e->find_clip("Source")->image;
  src.premultiplication = kOfxImagePreMultiplied;
  const float alphas[4] = {1.0f, 0.5f, 0.25f, 0.0f};
  const float colour[3] = {0.8f, 0.3f, 0.55f};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const float a = alphas[x];
      for (int c = 0; c < 3; ++c) src.set(x, y, c, colour[c] * a * (y == 2 ? 0.0f : 1.0f));
      src.set(x, y, 3, a);
    }
  ASSERT_EQ(render(), kOfxStatOK);
  auto probe = make_probe(host);
  ASSERT_TRUE(probe);
  copy_values(*e, *probe);
  const auto opaque = grade(*probe, colour[0], colour[1], colour[2], 1.0f);
  const auto& out = *e->find_clip("Output")->image;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
      const float a = alphas[x];
      if (a == 0.0f) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(out.get(x, y, c), src.get(x, y, c));
        continue;
      }
      const auto want = grade(*probe, src.get(x, y, 0) / a, src.get(x, y, 1) / a, src.get(x, y, 2) / a, a);
      for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(out.get(x, y, c), want[size_t(c)] * a) << "channel " << c;
      EXPECT_EQ(out.get(x, y, 3), a);
      // The colour, with the alpha taken out again, is the opaque pixel's.
      if (y == 2) continue;
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.get(x, y, c) / a, opaque[size_t(c)], 1e-5f) << "channel " << c;
    }
  // Opaque premultiplied pixels equal the same pixels marked unpremultiplied, bit for bit.
  const float first = out.get(0, 0, 0);
  src.premultiplication = kOfxImageUnPreMultiplied;
  ASSERT_EQ(render(), kOfxStatOK);
  EXPECT_EQ(out.get(0, 0, 0), first);
}

// Whatever a host callback throws, the action ends with an error status and the images
// fetched so far are released (the fixture checks the balance).
struct throw_case {
  const char* name;
  const char* key;
  std::function<void()> thrower;
  OfxStatus expected;
};
void PrintTo(const throw_case& c, std::ostream* os) { *os << c.name; }

class OfxRenderThrow : public OfxRender, public ::testing::WithParamInterface<throw_case> {};

TEST_P(OfxRenderThrow, ExceptionsBecomeErrorStatuses) {
  host.inject_throw(GetParam().key, GetParam().thrower);
  EXPECT_EQ(render(), GetParam().expected);
  EXPECT_TRUE(output_untouched());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OfxRenderThrow,
    ::testing::Values(
        throw_case{"source_runtime", "clipGetImage/Source", [] { throw std::runtime_error("host broke"); },
                   kOfxStatFailed},
        throw_case{"source_memory", "clipGetImage/Source", [] { throw std::bad_alloc(); }, kOfxStatErrMemory},
        throw_case{"source_int", "clipGetImage/Source", [] { throw 42; }, 42},
        throw_case{"params_runtime", "getParamSet", [] { throw std::runtime_error("host broke"); }, kOfxStatErrUnknown},
        throw_case{"params_memory", "getParamSet", [] { throw std::bad_alloc(); }, kOfxStatErrMemory},
        throw_case{"params_other", "getParamSet", [] { throw 'x'; }, kOfxStatErrUnknown}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lx1::sim
