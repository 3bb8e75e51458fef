// The last settings in the Descriptor Registry and the parameters of recorded actions.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fixture.h"
#include "lx1/state.h"

namespace lx1::sim {
namespace {

std::string hex_of(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) s += {digits[b >> 4], digits[b & 15]};
  return s;
}

// A master tint of the given hue: a grading visibly apart from the defaults.
void tint(icomponent_v1& probe, float hue) {
  set_value(probe, "Master Hue", hue);
  set_value(probe, "Master Chroma", 50.0f);
}

std::vector<uint8_t> tinted_state(ps_host& host, float hue) {
  auto probe = make_probe(host);
  tint(*probe, hue);
  return probe->save_state();
}

const ps_run record{.descriptor = true, .play_info = ps::play::dialog_dont_display};

TEST_F(ps_test, LastSettingsAreKeptInTheRegistryAndSurviveARestart) {
  host.document = make_document(6, 5, 8);
  ASSERT_EQ(host.run().result, 0);
  const std::vector<uint8_t> stored = registry_state();
  ASSERT_EQ(stored.size(), 1592u);
  EXPECT_EQ(hex_of({stored.begin(), stored.begin() + 8}), "7331766321000000");
  EXPECT_TRUE(host.registry.begin()->second.persistent);

  // Settings changed elsewhere (an earlier session) come back at the next start.
  set_registry_state(tinted_state(host, 40.0f));
  ASSERT_TRUE(host.restart());
  const ps_document original = make_document(6, 5, 8, 3);
  host.document = original;
  ASSERT_EQ(host.run().result, 0);
  auto probe = make_probe(host);
  const ps_document untinted = expected_grading(*probe, original);
  tint(*probe, 40.0f);
  expect_grading(host.document, *probe, original);
  EXPECT_NE(host.document.channels, untinted.channels);
  EXPECT_EQ(registry_state(), probe->save_state());
}

TEST_F(ps_test, RecordedActionCarriesEveryVisibleParameterAndTheStateAsHex) {
  set_registry_state(tinted_state(host, 40.0f));
  host.document = make_document(4, 4, 8);
  const ps_outcome out = host.run(record);
  ASSERT_EQ(out.result, 0);
  ASSERT_EQ(out.recorded.size(), 33u);
  EXPECT_EQ(out.recorded[0].key, code("3HCD"));
  EXPECT_EQ(out.recorded[0].type, ps::desc_type::float_);
  EXPECT_DOUBLE_EQ(out.recorded[0].f, 40.0);
  EXPECT_DOUBLE_EQ(out.recorded[1].f, 50.0);
  EXPECT_EQ(out.recorded[31].key, code("E62K"));
  for (size_t i = 0; i < 32; ++i) EXPECT_EQ(out.recorded[i].key, host.aete().events[0].parameters[i].key) << i;
  const ps_item& text = out.recorded[32];
  EXPECT_EQ(text.key, code("LxSt"));
  ASSERT_EQ(text.text.size(), 3185u);
  EXPECT_EQ(text.text.back(), 0);
  EXPECT_EQ(std::string(text.text.begin(), text.text.end() - 1), hex_of(registry_state()));
}

TEST_F(ps_test, ReplayWithoutDialogGradesWithTheRecordedSettings) {
  set_registry_state(tinted_state(host, 40.0f));
  host.document = make_document(4, 4, 8);
  const ps_descriptor action = host.run(record).recorded;

  // Later settings in the registry do not change what the action does.
  set_registry_state(tinted_state(host, 250.0f));
  const ps_document original = make_document(8, 6, 16, 5);
  host.document = original;
  const ps_outcome replay =
      host.run({.descriptor = true, .play_info = ps::play::dialog_dont_display, .replay = &action});
  ASSERT_EQ(replay.result, 0);
  auto probe = make_probe(host);
  tint(*probe, 40.0f);
  expect_grading(host.document, *probe, original);
}

TEST_F(ps_test, ReplayedParameterItemsApplyWithoutTheStateText) {
  host.document = make_document(4, 4, 8);
  ps_descriptor action = host.run(record).recorded;
  action.pop_back();   // no LxSt
  action[1].f = 55.0;  // "Master Chroma"
  const ps_document original = make_document(5, 5, 8, 9);
  host.document = original;
  const ps_outcome out = host.run({.descriptor = true, .replay = &action});
  ASSERT_EQ(out.result, 0);
  auto probe = make_probe(host);
  set_value(*probe, "Master Chroma", 55.0f);
  expect_grading(host.document, *probe, original);
}

struct bad_text_case {
  const char* name;
  std::string text;
};

class malformed_text : public ps_test, public ::testing::WithParamInterface<bad_text_case> {};

// A text that is not a state leaves the parameter items read before it applied.
TEST_P(malformed_text, IsRefusedWithoutHarm) {
  host.document = make_document(4, 4, 8);
  ps_descriptor action = host.run(record).recorded;
  action[1].f = 45.0;  // "Master Chroma"
  action.back().text.assign(GetParam().text.begin(), GetParam().text.end());
  const ps_document original = make_document(5, 5, 8, 4);
  host.document = original;
  const ps_outcome out = host.run({.descriptor = true, .replay = &action});
  ASSERT_EQ(out.result, 0);
  auto probe = make_probe(host);
  set_value(*probe, "Master Chroma", 45.0f);
  expect_grading(host.document, *probe, original);
}

INSTANTIATE_TEST_SUITE_P(texts, malformed_text,
                         ::testing::Values(bad_text_case{"empty", ""}, bad_text_case{"odd", "7331766"},
                                           bad_text_case{"not_hex", std::string(3184, 'z')},
                                           bad_text_case{"short_state", "73317663210000000000"},
                                           bad_text_case{"foreign_magic", "00112233445566778899aabbccddeeff"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A recorded state whose text was damaged in one place loads nothing of it: the parameter
// items of the action still apply, and no value made from the damage reaches the grading.
TEST_F(ps_test, DamagedStateTextIsRefusedWhole) {
  set_registry_state(tinted_state(host, 40.0f));
  host.document = make_document(4, 4, 8);
  const ps_descriptor recorded = host.run(record).recorded;
  ASSERT_EQ(recorded.back().key, code("LxSt"));
  // Digits 126 and 127 are the last byte of "Master Hue" (40.0f, 0x42200000): 'g' there once
  // read as 0 and loaded 1.2e-37.
  for (const std::string& damage : {std::string("g"), std::string("zz"), std::string("G2"), std::string("4\x01")}) {
    SCOPED_TRACE(damage);
    ps_descriptor action = recorded;
    std::vector<uint8_t>& text = action.back().text;
    ASSERT_EQ(text[126], '4');
    for (size_t i = 0; i < damage.size(); ++i) text[126 + i] = uint8_t(damage[i]);
    set_registry_state(tinted_state(host, 250.0f));
    const ps_document original = make_document(6, 4, 8, 2);
    host.document = original;
    ASSERT_EQ(host.run({.descriptor = true, .replay = &action}).result, 0);
    auto probe = make_probe(host);
    tint(*probe, 40.0f);  // what the action's items say
    expect_grading(host.document, *probe, original);
    EXPECT_EQ(registry_state(), probe->save_state());
  }
}

struct bad_registry_case {
  const char* name;
  std::vector<uint8_t> bytes;
  bool without_key;
};

class malformed_registry : public ps_test, public ::testing::WithParamInterface<bad_registry_case> {};

// A damaged entry must not fail this run and every later one: it is passed over, the run
// grades with the settings in force, and its finish writes a sound entry back.
TEST_P(malformed_registry, IsPassedOverAndReplaced) {
  const auto& c = GetParam();
  if (c.without_key)
    host.registry["5B1E3A90-C27D-4E8F-A351-D9E04B6C1F23"] = {{{code("abcd"), {1, 2, 3}}}, true};
  else
    set_registry_state(c.bytes);
  const ps_document original = make_document(4, 4, 8);
  host.document = original;
  const ps_outcome out = host.run();
  EXPECT_EQ(out.result, 0);
  auto probe = make_probe(host);  // the defaults: the settings in force in a fresh process
  expect_grading(host.document, *probe, original);
  EXPECT_EQ(registry_state(), probe->save_state());
  EXPECT_EQ(host.run().result, 0);
}

INSTANTIATE_TEST_SUITE_P(entries, malformed_registry,
                         ::testing::Values(bad_registry_case{"empty", {}, false},
                                           bad_registry_case{
                                               "header_only", {0x73, 0x31, 0x76, 0x63, 1, 0, 0, 0}, false},
                                           bad_registry_case{"foreign_magic", std::vector<uint8_t>(100, 0xAB), false},
                                           bad_registry_case{"no_psc1", {}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stored settings that are not a whole state (cut, a count of 0, a record of another type)
// load nothing of it: the run grades with the settings in force, says so in the log, and
// its finish stores a whole state again.
TEST_F(ps_test, RegistryStatesThatAreNotWholeArePassedOverWhole) {
  const std::vector<uint8_t> tinted = tinted_state(host, 40.0f);
  const auto with_int = [](std::vector<uint8_t> b, size_t at, int32_t v) {
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"cut to three records", {tinted.begin(), tinted.begin() + 3 * 48 + 8}},
      {"cut inside the last record", {tinted.begin(), tinted.end() - 1}},
      {"count 0", with_int(tinted, 4, 0)},
      {"count -5", with_int(tinted, 4, -5)},
      {"magic and one byte", {tinted.begin(), tinted.begin() + 9}},
      {"a record of another type", with_int(tinted, 8 + 48 * 32, vtype::integral)},
  };
  ::setenv("VELVANE_LOG", "1", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(host.restart());  // a fresh process: the defaults are the settings in force
    set_registry_state(c.bytes);
    const ps_document original = make_document(4, 4, 8);
    host.document = original;
    ::testing::internal::CaptureStderr();
    const int32_t result = host.run().result;
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    EXPECT_NE(logged.find("the stored settings"), std::string::npos) << logged;
    auto probe = make_probe(host);
    expect_grading(host.document, *probe, original);
    EXPECT_EQ(registry_state(), probe->save_state());
  }
  ::unsetenv("VELVANE_LOG");
}

// The same for the state text of a recorded action: it loads nothing, the action's
// parameter items stay applied, and the log says why.
TEST_F(ps_test, RecordedStatesThatAreNotWholeLoadNothing) {
  set_registry_state(tinted_state(host, 40.0f));
  host.document = make_document(4, 4, 8);
  const ps_descriptor recorded = host.run(record).recorded;
  ASSERT_EQ(recorded.back().key, code("LxSt"));
  const std::string full(recorded.back().text.begin(), recorded.back().text.end() - 1);
  const struct {
    const char* what;
    std::string hex;
  } cases[] = {
      {"cut by 96 digits", full.substr(0, full.size() - 96)},
      {"count 0", full.substr(0, 8) + "00000000" + full.substr(16)},
      {"a record of another type", full.substr(0, 16 + 96 * 32) + "01000000" + full.substr(16 + 96 * 32 + 8)},
  };
  ::setenv("VELVANE_LOG", "1", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(host.restart());
    ps_descriptor action = recorded;
    action[0].f = 100.0;  // "Master Hue"; the whole state text would set it back to 40
    action.back().text.assign(c.hex.begin(), c.hex.end());
    action.back().text.push_back(0);
    const ps_document original = make_document(6, 4, 8, 2);
    host.document = original;
    ::testing::internal::CaptureStderr();
    const int32_t result = host.run({.descriptor = true, .replay = &action}).result;
    const std::string logged = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(result, 0);
    EXPECT_NE(logged.find("is not a whole state"), std::string::npos) << logged;
    auto probe = make_probe(host);
    tint(*probe, 100.0f);
    expect_grading(host.document, *probe, original);
  }
  ::unsetenv("VELVANE_LOG");
}

}  // namespace
}  // namespace lx1::sim
