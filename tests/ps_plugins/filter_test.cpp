// The filter as Photoshop loads and runs it: its resources, the selectors, and the grading
// of 8- and 16-bit documents with and without a selection.
#include <string>

#include "fixture.h"

namespace lx1::sim {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

std::string text_of(const std::vector<uint8_t>& data) { return std::string(data.begin(), data.end()); }

TEST_F(ps_test, PropertyListDescribesAnRgbFilterWithItsEntryPoint) {
  std::vector<std::string> keys;
  for (const auto& p : host.pipl()) {
    EXPECT_EQ(p.vendor, code("8BIM"));
    EXPECT_EQ(p.data.size() % 4, 0u);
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
  const ps_document want = expected_grading(*probe, original);
  EXPECT_EQ(host.document.channels, want.channels);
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
  const ps_document want = expected_grading(*probe, original);
  EXPECT_EQ(host.document.channels, want.channels);
  if (GetParam() == 8) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(host.document.at(c, 5, 0), original.channels[size_t(c)][5]);
  }
}

INSTANTIATE_TEST_SUITE_P(depths, grading, ::testing::Values(8, 16));

TEST_F(ps_test, ProgressIsReportedEveryEighthRow) {
  host.document = make_document(5, 20, 8);
  ASSERT_EQ(host.run().result, 0);
  EXPECT_THAT(host.progress_calls, ElementsAre(Pair(0, 2), Pair(1, 2), Pair(2, 2)));
}

}  // namespace
}  // namespace lx1::sim
