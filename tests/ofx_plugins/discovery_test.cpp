// Discovery, load with missing suites and the dispatch of unknown actions.
#include <cstring>

#include "fixture.h"

namespace lx1::sim {
namespace {

using ::testing::EndsWith;
using ::testing::IsEmpty;

// Drives the built plug-in from outside, through its exported functions and its actions, and
// checks the status of each reply. Every test opens the module through its own host object, and
// calls follow the host's order: open, load, describe, create, destroy, unload. Most tests end by
// asking the host for recorded violations, so a correct status alone does not pass them.
TEST(OfxDiscovery, RecordIsStableAndNamesTheEffect) {
  ofx_host host;
  ASSERT_TRUE(host.open(built_plugin_path())) << host.error();
  auto get = reinterpret_cast<OfxGetPluginFn>(host.module().symbol("OfxGetPlugin"));
  auto count = reinterpret_cast<OfxGetNumberOfPluginsFn>(host.module().symbol("OfxGetNumberOfPlugins"));
  // Both symbols must be found before either pointer is called.
  ASSERT_TRUE(get && count);
  EXPECT_EQ(count(), 1);
  OfxPlugin* first = get(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(get(0), first);
  // With a count of 1 only index 0 is valid. The index is signed, so one past the end and one
  // below zero are both tried.
  EXPECT_EQ(get(1), nullptr);
  EXPECT_EQ(get(-1), nullptr);
  EXPECT_STREQ(first->pluginApi, "OfxImageEffectPluginAPI");
  EXPECT_EQ(first->apiVersion, 1);
  EXPECT_THAT(std::string(first->pluginIdentifier), EndsWith(".velvaneofx"));
  // Accepts codes 33 to 126, so no spaces or control characters. Where char is signed, bytes from
  // 128 up are negative and fail the first comparison.
  for (const char* c = first->pluginIdentifier; *c; ++c) EXPECT_TRUE(*c > ' ' && *c < 127) << first->pluginIdentifier;
  EXPECT_EQ(first->pluginVersionMajor, 3u);
  EXPECT_EQ(first->pluginVersionMinor, 5u);
  EXPECT_EQ(offsetof(OfxPlugin, setHost), 32u);
  EXPECT_EQ(sizeof(OfxPlugin), 48u);
}

struct load_case {
  const char* name;
  host_options options;
  OfxStatus expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// load_case; otherwise failures print raw bytes.
void PrintTo(const load_case& c, std::ostream* os) { *os << c.name; }

class OfxLoad : public ::testing::TestWithParam<load_case> {};

TEST_P(OfxLoad, MissingSuitesFailCleanly) {
  ofx_host host(GetParam().options);
  ASSERT_TRUE(host.open(built_plugin_path())) << host.error();
  EXPECT_EQ(host.load(), GetParam().expected);
  if (GetParam().expected != kOfxStatOK) {
    // A host that goes on regardless gets refusals, never a crash.
    EXPECT_EQ(host.describe(), kOfxStatErrMissingHostFeature);
  } else {
    EXPECT_EQ(host.describe(), kOfxStatOK);
  }
  EXPECT_THAT(host.violations(), IsEmpty());
}

// Options are filled by position: the withheld suites, then two flags, the first set by no_host
// and the second by no_fetch. Case names become test names, so they must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Suites, OfxLoad,
    ::testing::Values(load_case{"all", {}, kOfxStatOK},
                      load_case{"no_image_effect", {{kOfxImageEffectSuite}}, kOfxStatErrMissingHostFeature},
                      load_case{"no_property", {{kOfxPropertySuite}}, kOfxStatErrMissingHostFeature},
                      load_case{"no_parameter", {{kOfxParameterSuite}}, kOfxStatErrMissingHostFeature},
                      load_case{"no_message", {{kOfxMessageSuite}}, kOfxStatOK},
                      load_case{
                          "no_optional", {{kOfxMemorySuite, kOfxMultiThreadSuite, kOfxInteractSuite}}, kOfxStatOK},
                      load_case{"no_host", {{}, true, false}, kOfxStatErrMissingHostFeature},
                      load_case{"no_fetch", {{}, false, true}, kOfxStatErrMissingHostFeature}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test, so the filter OfxLoad.* selects it but not the cases above, which run under
// Suites/OfxLoad.
TEST(OfxLoad, FetchesEachSuiteOnceWithVersionOne) {
  ofx_host host;
  ASSERT_TRUE(host.open(built_plugin_path()));
  ASSERT_EQ(host.load(), kOfxStatOK);
  for (const char* s : {kOfxImageEffectSuite, kOfxPropertySuite, kOfxParameterSuite, kOfxMemorySuite,
                        kOfxMultiThreadSuite, kOfxMessageSuite, kOfxInteractSuite})
    EXPECT_EQ(host.suite_fetches(s), 1) << s;
}

TEST(OfxActions, UnknownActionsAndUnloadReplyDefault) {
  ofx_host host;
  ASSERT_TRUE(host.open(built_plugin_path()));
  ASSERT_TRUE(host.start());
  auto e = host.new_instance();
  ASSERT_EQ(host.create(e), kOfxStatOK);
  for (const char* a : {kOfxImageEffectActionGetClipPreferences, kOfxImageEffectActionIsIdentity,
                        kOfxActionBeginInstanceChanged, kOfxActionPurgeCaches, "NoSuchAction"})
    EXPECT_EQ(host.call(a, e->handle(), nullptr, nullptr), kOfxStatReplyDefault) << a;
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
  // Unload comes after the instance is destroyed and answers with the default reply, unlike load,
  // which answers OK.
  EXPECT_EQ(host.unload(), kOfxStatReplyDefault);
  EXPECT_THAT(host.violations(), IsEmpty());
}

}  // namespace
}  // namespace lx1::sim
