// The filter as Photoshop loads and runs it: its resources, the selectors, and the grading
// of 8- and 16-bit documents with and without a selection.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "fixture.h"

namespace lx1::sim {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

std::string text_of(const std::vector<uint8_t>& data) { return std::string(data.begin(), data.end()); }

// The list written out by hand: the header, then per property "8BIM" and the key as
// little-endian numbers, id 0, the length, the data, zero bytes up to a multiple of 4.
class written_list {
 public:
  written_list& raw(std::initializer_list<int> b) {
    for (int v : b) bytes_.push_back(uint8_t(v));
    return *this;
  }
  written_list& text(const std::string& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  written_list& property(const char (&key)[5], int length) {
    pad();
    return raw({'M', 'I', 'B', '8', key[3], key[2], key[1], key[0], 0, 0, 0, 0, length, 0, 0, 0});
  }
  const std::vector<uint8_t>& bytes() {
    pad();
    return bytes_;
  }

 private:
  void pad() {
    while (bytes_.size() > 10 && (bytes_.size() - 10) % 4) bytes_.push_back(0);
  }
  std::vector<uint8_t> bytes_;
};

TEST_F(ps_test, PropertyListHasTheWindowsLayoutByteForByte) {
  written_list want;
  want.raw({0x01, 0x00, 0, 0, 0, 0, 0x0c, 0, 0, 0});  // header word 1, list version 0, 12 properties
  want.property("kind", 4).raw({'M', 'F', 'B', '8'});
  want.property("name", 12).raw({10}).text("Velvane...");
  want.property("catg", 12).raw({8}).text("Lumentra");
  want.property("vers", 4).raw({0x00, 0x00, 0x04, 0x00});
  want.property("cmpt", 12).raw({0x02, 0x00, 0x16, 0x00}).text("Velvane").raw({0});
  want.property("8664", 12).text("PluginMain").raw({0});
  want.property("hstm", 52).raw({0, 0, 0, 0, 's', 'p', 'x', 'l', 's', 'p', 'x', 'l', 0x80, 0x3e});
  want.text("5B1E3A90-C27D-4E8F-A351-D9E04B6C1F23").raw({0});
  want.property("mode", 2).raw({0x10, 0x00});
  want.property("enbl", 44).raw({40}).text("in (PSHOP_ImageMode, RGBMode, RGB48Mode)");
  want.property("flly", 4).raw({0x80, 0, 0, 0});
  want.property("wnsc", 4).raw({1, 0, 0, 0});
  want.property("fici", 28);
  for (int flags : {0x07, 0x0F, 0x0F, 0x07, 0x0F, 0x07, 0x0F}) want.raw({4, 4, flags, 0});
  auto resource = reinterpret_cast<ps::plugin_resource_proc>(host.symbol(ps::plugin_resource_export));
  ASSERT_TRUE(resource);
  uint32_t size = 0;
  const uint8_t* data = resource("PIPL", ps::pipl_resource_id, &size);
  ASSERT_TRUE(data);
  EXPECT_EQ(std::vector<uint8_t>(data, data + size), want.bytes());
}

TEST_F(ps_test, PropertyListDescribesAnRgbFilterWithItsEntryPoint) {
  std::vector<std::string> keys;
  for (const auto& p : host.pipl()) {
    EXPECT_EQ(p.vendor, code("8BIM"));
    std::string k;
    for (int i = 3; i >= 0; --i) k.push_back(char((p.key >> (8 * i)) & 0xFF));
    keys.push_back(k);
  }
  EXPECT_THAT(keys, ElementsAre("kind", "name", "catg", "vers", "cmpt", "8664", "hstm", "mode", "enbl", "flly", "wnsc",
                                "fici"));
  const auto& p = host.pipl();
  EXPECT_EQ(p[0].data, (std::vector<uint8_t>{'M', 'F', 'B', '8'}));  // '8BFM' little-endian
  EXPECT_EQ(p[1].data[0], 10);
  EXPECT_EQ(text_of(p[1].data).substr(1, 10), "Velvane...");
  EXPECT_EQ(text_of(p[5].data).substr(0, 11), std::string("PluginMain") + '\0');
  EXPECT_NE(text_of(p[6].data).find("5B1E3A90-C27D-4E8F-A351-D9E04B6C1F23"), std::string::npos);
  EXPECT_EQ(p[7].data[0], 0x10);
  EXPECT_EQ(p[11].data.size(), 28u);
}

TEST_F(ps_test, TerminologyDeclaresEveryVisibleParameterUnderItsKey) {
  const auto& suite = host.aete();
  EXPECT_EQ(suite.name, "Lumentra");
  ASSERT_EQ(suite.events.size(), 1u);
  const auto& e = suite.events[0];
  EXPECT_EQ(e.name, "Velvane");
  EXPECT_EQ(e.event_class, code("lxps"));
  EXPECT_EQ(e.direct_type, code("#ImR"));
  EXPECT_EQ(e.direct_flags, 0xB000);
  ASSERT_EQ(e.parameters.size(), 32u);
  EXPECT_EQ(e.parameters.front().name, "Master Hue");
  EXPECT_EQ(e.parameters.front().key, code("3HCD"));
  EXPECT_EQ(e.parameters.back().name, "Protect Skin Tones");
  EXPECT_EQ(e.parameters.back().key, code("E62K"));
  for (const auto& p : e.parameters) EXPECT_EQ(p.type, code("doub")) << p.name;
}

TEST_F(ps_test, AboutBeforeAnyRunAndUnknownSelectorsSucceed) {
  EXPECT_EQ(host.about(), 0);
  host.document = make_document(4, 3, 8);
  EXPECT_EQ(host.call(ps::selector::continue_), 0);
  EXPECT_EQ(host.call(7), 0);
  EXPECT_EQ(host.reads_of(0), 0);
}

class grading : public ps_test, public ::testing::WithParamInterface<int32_t> {};

TEST_P(grading, RunWritesTransformedColours) {
  auto probe = make_probe(host);
  ASSERT_TRUE(probe);
  set_value(*probe, "Master Hue", 200.0f);
  set_value(*probe, "Master Chroma", 60.0f);
  set_registry_state(probe->save_state());
  const ps_document original = make_document(37, 23, GetParam());
  host.document = original;
  const ps_outcome out = host.run();
  ASSERT_EQ(out.result, 0);
  EXPECT_TRUE(out.finished);
  expect_grading(host.document, *probe, original);
  EXPECT_NE(host.document.channels, original.channels);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(host.writes_of(c), 1);
}

TEST_P(grading, SelectionBlendsAndLeavesUnselectedPixelsUnchanged) {
  ps_document original = make_document(20, 10, GetParam(), 7);
  original.has_selection = true;
  original.selection.assign(200, 0);
  for (int32_t x = 0; x < 20; ++x) {
    original.selection[size_t(3 * 20 + x)] = 255;
    original.selection[size_t(6 * 20 + x)] = 128;
  }
  host.document = original;
  ASSERT_EQ(host.run().result, 0);
  EXPECT_EQ(host.scaled_selection_reads(), 1);
  auto probe = make_probe(host);
  expect_grading(host.document, *probe, original);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(host.document.at(c, 5, 0), original.channels[size_t(c)][5]);
}

// Every 16-bit sample 0 ... 32768 (and every 8-bit one) in each channel comes back as it was
// when "Global Bypass" is on, or where the selection leaves the pixel out, selections of
// either depth.
struct identity_case {
  const char* name;
  int32_t depth;
  bool bypass;
  int32_t selection_depth;  // 0: no selection
};

class identity : public ps_test, public ::testing::WithParamInterface<identity_case> {};

TEST_P(identity, UntouchedSamplesComeBackExactly) {
  const identity_case& c = GetParam();
  const int32_t white = c.depth == 16 ? 32768 : 255;
  ps_document original = ps_document::make(256, (white + 256) / 256, c.depth);
  const size_t n = size_t(original.width) * size_t(original.height);
  for (size_t i = 0; i < n; ++i) {
    const auto v = uint16_t(std::min<size_t>(i, size_t(white)));
    original.channels[0][i] = v;
    original.channels[1][i] = uint16_t(white - v);
    original.channels[2][i] = uint16_t((i * 7) % size_t(white + 1));
  }
  if (c.selection_depth) {
    original.has_selection = true;
    original.selection_depth = c.selection_depth;
    // Bypassed, half the pixels are selected; graded, none but the first, which must change.
    const uint16_t full = c.selection_depth == 16 ? 32768 : 255;
    original.selection.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
      if (c.bypass ? i % 2 == 1 : i == 0) original.selection[i] = i % 4 == 1 ? full / 2 : full;
  }
  auto probe = make_probe(host);
  if (c.bypass) {
    const auto p = probe->find_parameter(std::string("Global Bypass"));
    ASSERT_TRUE(p);
    value_record r = p->get_value();
    r.set_value_b(true);
    p->set_value(r, true);
  }
  set_value(*probe, "Global Luminance", 50.0f);  // a visible grading when not bypassed
  set_registry_state(probe->save_state());
  host.document = original;
  ASSERT_EQ(host.run().result, 0);
  size_t changed = 0;
  for (int ch = 0; ch < 3; ++ch)
    for (size_t i = 0; i < n; ++i) changed += host.document.channels[size_t(ch)][i] != original.channels[size_t(ch)][i];
  if (c.bypass) {
    EXPECT_EQ(changed, 0u);
  } else {
    // Only the one selected pixel moved; the others are the exhaustive set.
    EXPECT_GT(changed, 0u);
    EXPECT_LE(changed, 3u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    documents, identity,
    ::testing::Values(identity_case{"bypass16", 16, true, 0}, identity_case{"bypass16_selection16", 16, true, 16},
                      identity_case{"bypass16_selection8", 16, true, 8}, identity_case{"bypass8", 8, true, 0},
                      identity_case{"bypass8_selection16", 8, true, 16},
                      identity_case{"unselected16_selection16", 16, false, 16},
                      identity_case{"unselected16_selection8", 16, false, 8},
                      identity_case{"unselected8_selection16", 8, false, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// A 16-bit selection weighs its pixels by sample over 32768.
TEST_F(ps_test, SixteenBitSelectionBlendsByItsWeights) {
  ps_document original = make_document(12, 6, 16, 11);
  original.has_selection = true;
  original.selection_depth = 16;
  original.selection.assign(72, 0);
  for (size_t i = 0; i < 72; ++i) original.selection[i] = uint16_t((i * 5461) % 32769);
  auto probe = make_probe(host);
  set_value(*probe, "Master Hue", 120.0f);
  set_value(*probe, "Master Chroma", 70.0f);
  set_registry_state(probe->save_state());
  host.document = original;
  ASSERT_EQ(host.run().result, 0);
  expect_grading(host.document, *probe, original);
}

INSTANTIATE_TEST_SUITE_P(depths, grading, ::testing::Values(8, 16));

TEST_F(ps_test, ProgressIsReportedEveryEighthRow) {
  host.document = make_document(5, 20, 8);
  ASSERT_EQ(host.run().result, 0);
  EXPECT_THAT(host.progress_calls, ElementsAre(Pair(0, 2), Pair(1, 2), Pair(2, 2)));
}

// The pass grades whole rows through the engine: every 8-bit level and every 16-bit level up
// to white in each channel, selected or not, comes out bit for bit as the pixel-by-pixel pass
// gave it (its sample reading, transform_color, the blend by the selection weight, and its
// sample writing, taken over here as that pass wrote them).
struct rows_case {
  const char* name;
  int32_t depth;
  int32_t selection_depth;  // 0: no selection
  int32_t width = 256;      // a width that is no multiple of 8 or 4 leaves every row a tail
  int32_t height = 0;       // 0: 64 rows at 8 bits, 129 at 16 (every level in the first channel)
  bool alpha = false;       // a transparency channel too, which comes back as it was
};
void PrintTo(const rows_case& c, std::ostream* os) { *os << c.name; }

class rows : public ps_test, public ::testing::WithParamInterface<rows_case> {};

TEST_P(rows, EveryLevelComesOutAsThePixelByPixelPassGaveIt) {
  const rows_case& k = GetParam();
  auto probe = make_probe(host);
  ASSERT_TRUE(probe);
  for (const auto& [name, v] : {std::pair{"Master Hue", 120.0f}, {"Master Chroma", 70.0f}, {"Global Luminance", 15.0f},
                                {"Global Chroma", -20.0f}, {"Skin Tone Strength", 60.0f}, {"Mids Hue", 300.0f},
                                {"Mids Chroma", 40.0f}})
    set_value(*probe, name, v);
  set_registry_state(probe->save_state());
  const int32_t white = k.depth == 16 ? 32768 : 255, w = k.width, h = k.height ? k.height : k.depth == 16 ? 129 : 64;
  ASSERT_GT(w * h, white);
  ps_document original = ps_document::make(w, h, k.depth);
  if (k.alpha) {
    original.channels.emplace_back(size_t(w * h));
    original.channel_types = {1, 2, 3, 4};
  }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const auto i = uint32_t(y * w + x);
      original.at(0, x, y) = uint16_t(i % uint32_t(white + 1));
      original.at(1, x, y) = uint16_t((i * 40503u + 11u) % uint32_t(white + 1));
      original.at(2, x, y) = uint16_t((i * 9973u + 5u) % uint32_t(white + 1));
      if (k.alpha) original.at(3, x, y) = uint16_t((i * 52711u + 3u) % uint32_t(white + 1));
    }
  const int32_t selection_white = k.selection_depth == 16 ? 32768 : 255;
  if (k.selection_depth) {
    original.has_selection = true;
    original.selection_depth = k.selection_depth;
    original.selection.resize(size_t(w * h));
    for (size_t i = 0; i < original.selection.size(); ++i)
      original.selection[i] = uint16_t((i * 7919u) % uint32_t(selection_white + 1));
  }
  host.document = original;
  ASSERT_EQ(host.run().result, 0);

  EXPECT_EQ(samples_unlike_the_pixel_pass(*probe, original, host.document), 0u);
  if (k.alpha) {
    EXPECT_TRUE(host.document.channels[3] == original.channels[3]);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, rows,
                         ::testing::Values(rows_case{"eight_bit", 8, 0}, rows_case{"sixteen_bit", 16, 0},
                                           rows_case{"eight_bit_selected", 8, 8},
                                           rows_case{"sixteen_bit_selected", 16, 16},
                                           rows_case{"eight_bit_odd_width_selected", 8, 8, 61, 9},
                                           rows_case{"sixteen_bit_odd_width", 16, 0, 251, 131},
                                           rows_case{"sixteen_bit_odd_width_selected", 16, 8, 251, 131},
                                           // Rows longer than one run of the pass, the last run short.
                                           rows_case{"sixteen_bit_wide_alpha_selected", 16, 16, 1001, 33, true},
                                           rows_case{"eight_bit_wide_alpha", 8, 0, 700, 3, true},
                                           // Passes large enough for the rows to go to every core, the last band short.
                                           rows_case{"eight_bit_all_cores_selected", 8, 8, 640, 203},
                                           rows_case{"sixteen_bit_all_cores_alpha", 16, 0, 517, 205, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lx1::sim
