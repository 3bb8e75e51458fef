// The stored state in "binaryStateParam", reading host values at the render time, and the
// grading the render produces.
#include <sodium.h>

#include <cstring>

#include "fixture.h"

namespace lx1::sim {
namespace {

constexpr const char* hue = "Master Hue";

// The encoded length from libsodium counts the terminating NUL, which pop_back takes off again: 12
// bytes need 17, and 16 characters are left. A NUL kept in the string would become part of the
// stored text.
std::string base64(const std::vector<uint8_t>& bytes) {
  std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();
  return text;
}

// Compares what an instance renders with what the probe, a component driven directly by the test,
// makes of the same pixels. A test gives both sides the same values, the instance through its host
// parameters and the probe through set_probe, then renders and asks matches_probe.
class OfxGrading : public ofx_test {
 protected:
  void SetUp() override {
    ofx_test::SetUp();
    probe = make_probe(host);
    ASSERT_TRUE(probe);
    // Skipping in SetUp keeps the test body from running, so the tests may use the hue parameter
    // without checking for it.
    if (!probe->find_parameter(hue)) GTEST_SKIP() << "needs the colour engine's parameters";
  }
  // Fills the source with a fixed pattern and renders it at a time.
  std::shared_ptr<image_buffer> render(const std::shared_ptr<effect>& e, double time = 0.0) {
    auto src = image_buffer::make(kOfxBitDepthFloat, {0, 0, 6, 4});
    // The pattern wraps at 1, so it stays in 0..1: pixel (2,1) has red 0.22 + 0.23 = 0.45 and blue
    // 0.45 + 0.74 = 1.19, wrapped to 0.19. matches_probe spells out the same formula, so the two
    // have to change together.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x)
        for (int c = 0; c < 4; ++c) src->set(x, y, c, std::fmod(0.11f * x + 0.23f * y + 0.37f * c, 1.0f));
    e->find_clip("Source")->image = src;
    // A new output for each call leaves earlier results intact, so a test can hold two renders and
    // compare them.
    e->find_clip("Output")->image = image_buffer::make(kOfxBitDepthFloat, {0, 0, 6, 4});
    EXPECT_EQ(host.render(e, time, {0, 0, 6, 4}), kOfxStatOK);
    return e->find_clip("Output")->image;
  }
  // What the probe makes of the same pattern with its current values.
  bool matches_probe(const image_buffer& out) {
    // Sent before the first grade and after the test's set_probe calls, so a value set later has
    // no part in this comparison.
    probe->handle_event(host_event(event_render_setup, invalid_id));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        const auto want =
            grade(*probe, std::fmod(0.11f * x + 0.23f * y, 1.0f), std::fmod(0.11f * x + 0.23f * y + 0.37f, 1.0f),
                  std::fmod(0.11f * x + 0.23f * y + 0.74f, 1.0f), std::fmod(0.11f * x + 0.23f * y + 1.11f, 1.0f));
        // The comparison is exact, with no tolerance, and a NaN on either side counts as a
        // mismatch.
        for (int c = 0; c < 4; ++c)
          if (out.get(x, y, c) != want[size_t(c)]) return false;
      }
    return true;
  }
  // Copies the whole record, changes only its float value and writes it back. The name has to be
  // one the probe has, as the lookup is not checked.
  void set_probe(const std::string& name, float v) {
    auto p = probe->find_parameter(name);
    value_record r = p->get_value();
    r.set_value_f(v);
    p->set_value(r, true);
  }
  std::shared_ptr<icomponent_v1> probe;
};

// The state's value shows only where the host's own value cannot be read: the host's
// parameters carry every value otherwise.
struct state_case {
  const char* name;
  // Makes the text to store from a good blob, either by damaging the bytes before encoding or the
  // characters after it.
  std::function<std::string(std::vector<uint8_t>)> text;
  // True if the stored hue of 123 must show in the render, false if the default hue must.
  bool applies;
  bool refused_as_a_state = false;  // decodes, and the component says it is no whole state
};
void PrintTo(const state_case& c, std::ostream* os) { *os << c.name; }

class OfxState : public OfxGrading, public ::testing::WithParamInterface<state_case> {};

TEST_P(OfxState, StoredStateIsDecodedOrRefusedWhole) {
  const float default_hue = probe->find_parameter(hue)->get_value().default_f();
  set_probe(hue, 123.0f);
  // Saved with hue 123 but before the probe's chroma is raised, so the 60 below reaches the
  // instance through the host parameter and not through the state.
  const std::vector<uint8_t> blob = probe->save_state();
  auto e = host.new_instance();
  // A hue shows only with some chroma.
  e->find_param("Master Chroma")->value = {60.0};
  set_probe("Master Chroma", 60.0f);
  e->find_param("binaryStateParam")->text = GetParam().text(blob);
  // Both ways of reading the hue have to fail, and from before creation on; a host value read at
  // either point would hide whether the state was applied.
  host.inject(std::string("paramGetValue/") + hue, kOfxStatErrUnknown);
  host.inject(std::string("paramGetValueAtTime/") + hue, kOfxStatErrUnknown);
  ::testing::internal::CaptureStderr();
  const OfxStatus created = host.create(e);
  const std::string logged = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(created, kOfxStatOK);
  // Text that is not valid base64 must not log this message; only bytes that decode and then fail
  // as a state do. Creation succeeds in either case.
  EXPECT_EQ(logged.find("is not a whole state") != std::string::npos, GetParam().refused_as_a_state) << logged;
  auto out = render(e);
  // The probe still holds 123 here, which is the expectation for a state that applies.
  if (!GetParam().applies) set_probe(hue, default_hue);
  EXPECT_TRUE(matches_probe(*out));
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

// Adds extra to the record count, a 32-bit integer at byte 4 of the blob, and leaves the records
// alone. With 33 records, 7 promises 40 and -33 promises none. memcpy avoids any demand on
// alignment.
std::vector<uint8_t> with_count(std::vector<uint8_t> blob, int32_t extra) {
  int32_t count;
  std::memcpy(&count, blob.data() + 4, 4);
  count += extra;
  std::memcpy(blob.data() + 4, &count, 4);
  return blob;
}

INSTANTIATE_TEST_SUITE_P(Cases, OfxState,
                         ::testing::Values(state_case{"valid", [](auto b) { return base64(b); }, true},
                                           state_case{"empty", [](auto) { return std::string(); }, false},
                                           state_case{"bad_character",
                                                      [](auto b) {
                                                        auto t = base64(b);
                                                        t[10] = '*';
                                                        return t;
                                                      },
                                                      false},
                                           // libsodium alone reads 0x80-0xFF as '/'.
                                           state_case{"high_byte",
                                                      [](auto b) {
                                                        auto t = base64(b);
                                                        t[10] = '\x80';
                                                        return t;
                                                      },
                                                      false},
                                           state_case{"line_break",
                                                      [](auto b) {
                                                        auto t = base64(b);
                                                        // Position 40 lies between two groups of four
                                                        // characters, so the line break itself is all that
                                                        // is wrong.
                                                        t.insert(40, "\n");
                                                        return t;
                                                      },
                                                      false},
                                           state_case{"no_padding",
                                                      [](auto b) {
                                                        // This differs from the valid text only while the
                                                        // blob's length is no multiple of three; otherwise
                                                        // there would be no '=' to strip.
                                                        auto t = base64(b);
                                                        while (t.back() == '=') t.pop_back();
                                                        return t;
                                                      },
                                                      false},
                                           state_case{"not_a_state",
                                                      [](auto) {
                                                        return base64({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
                                                      },
                                                      false, true},
                                           // Only a whole state loads: none of these applies even the
                                           // records they hold in full.
                                           state_case{"count_beyond_records",
                                                      [](auto b) { return base64(with_count(b, 7)); }, false, true},
                                           state_case{"zero_count",
                                                      [](auto b) { return base64(with_count(b, -33)); }, false, true},
                                           state_case{"cut_inside_a_record",
                                                      [](auto b) {
                                                        // 20 bytes are less than one 48-byte record, so the
                                                        // last record is left incomplete while the count
                                                        // still includes it.
                                                        b.resize(b.size() - 20);
                                                        return base64(b);
                                                      },
                                                      false, true},
                                           state_case{"text_cut_by_four_characters",
                                                      [](auto b) {
                                                        auto t = base64(b);
                                                        // Removing a whole group of four leaves valid
                                                        // base64, so the text decodes, to a blob up to three
                                                        // bytes short.
                                                        t.resize(t.size() - 4);
                                                        return t;
                                                      },
                                                      false, true},
                                           state_case{"a_record_of_another_type",
                                                      [](auto b) {
                                                        const int32_t integral = vtype::integral;
                                                        // Records start at byte 8 and are 48 bytes apart, so
                                                        // this changes the first field of record 32, the
                                                        // last of 33. The 32 good records before it must not
                                                        // apply either.
                                                        std::memcpy(b.data() + 8 + 48 * 32, &integral, 4);
                                                        return base64(b);
                                                      },
                                                      false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfxGrading, FailedHostReadKeepsTheValue) {
  auto e = host.new_instance();
  e->find_param(hue)->value = {200.0};
  e->find_param("Master Chroma")->value = {60.0};
  set_probe("Master Chroma", 60.0f);
  ASSERT_EQ(host.create(e), kOfxStatOK);
  // Injected after creation, so the instance has already had its chance to read 200; the render
  // has to go on with that value when its own read fails.
  host.inject(std::string("paramGetValueAtTime/") + hue, kOfxStatErrBadHandle);
  auto out = render(e);
  set_probe(hue, 200.0f);
  EXPECT_TRUE(matches_probe(*out));
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

// The values are set after creation, so only a read during the render can find them. Halfway
// between the keys the hue is 20 + (220 - 20) * 5 / 10 = 120.
TEST_F(OfxGrading, KeyframedValuesAreReadAtTheRenderTime) {
  auto e = host.new_instance();
  ASSERT_EQ(host.create(e), kOfxStatOK);
  e->find_param("Master Chroma")->value = {60.0};
  auto p = e->find_param(hue);
  p->keys[0.0] = {20.0};
  p->keys[10.0] = {220.0};
  set_probe("Master Chroma", 60.0f);
  auto at0 = render(e, 0.0);
  set_probe(hue, 20.0f);
  EXPECT_TRUE(matches_probe(*at0));
  auto at5 = render(e, 5.0);
  set_probe(hue, 120.0f);
  EXPECT_TRUE(matches_probe(*at5));
  // Guards against a grading in which hue makes no difference, where both comparisons above would
  // prove nothing.
  EXPECT_NE(at0->storage, at5->storage);
  EXPECT_EQ(e->writes_during_render, 0);
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

// Defaults are not the identity: 0.5 becomes 128/255. Only the bypass gives the clamped source.
TEST_F(OfxGrading, DefaultsLiftMidGreyAndBypassPassesTheClampedSource) {
  auto e = host.new_instance();
  ASSERT_EQ(host.create(e), kOfxStatOK);
  auto src = image_buffer::make(kOfxBitDepthFloat, {0, 0, 3, 1});
  src->fill(0.5f, 0.5f, 0.5f, 1.0f);
  e->find_clip("Source")->image = src;
  e->find_clip("Output")->image = image_buffer::make(kOfxBitDepthFloat, {0, 0, 3, 1});
  ASSERT_EQ(host.render(e, 0.0, {0, 0, 3, 1}), kOfxStatOK);
  // 128/255 is about 0.50196, some 0.002 above the source, so the tolerance of 0.0001 still tells
  // the lift from an unchanged pixel.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(e->find_clip("Output")->image->get(1, 0, c), 128.0f / 255.0f, 1e-4f);

  // Values on both sides of 0..1, alpha included: -0.5 has to come out as 0, 1.5 as 1, and an
  // alpha of 2 as 1.
  const float values[3][4] = {{-0.5f, 0.25f, 1.5f, 2.0f}, {0.0f, 1.0f, 0.5f, -1.0f}, {0.3f, 0.6f, 0.9f, 0.5f}};
  for (int x = 0; x < 3; ++x)
    for (int c = 0; c < 4; ++c) src->set(x, 0, c, values[x][c]);
  e->find_param("Global Bypass")->value = {1};
  ASSERT_EQ(host.render(e, 0.0, {0, 0, 3, 1}), kOfxStatOK);
  for (int x = 0; x < 3; ++x)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(e->find_clip("Output")->image->get(x, 0, c), clamp01(values[x][c]), 1e-6f) << x << "," << c;
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

TEST_F(OfxGrading, PublishesTheThirtyThreeParameters) {
  const auto& params = host.context_descriptor().params;
  // Two other parameters come before the 33, so the first of them is at index 2. The ASSERT also
  // keeps the indexing below within the list.
  ASSERT_EQ(params.size(), 35u);
  EXPECT_EQ(params[2]->name, "Global Bypass");
  EXPECT_EQ(params[2]->type, kOfxParamTypeBoolean);
  EXPECT_EQ(params[2]->props->get_int(kOfxParamPropSecret), 1);
  EXPECT_EQ(params[3]->name, "Master Hue");
  EXPECT_EQ(params.back()->name, "Protect Skin Tones");
}

}  // namespace
}  // namespace lx1::sim
