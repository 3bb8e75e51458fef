// The simulated host's own strictness: what it reports when a plug-in asks wrongly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ofx_sim_host.h"

namespace lx1::sim {
namespace {

using ::testing::HasSubstr;

// A wrong question is judged twice: by the status the call returns and by the single complaint the
// host adds to violations(). The good question at the end has to add none, so a host that
// complains about everything fails as well.
TEST(SimHost, WrongQuestionsFailLoudly) {
  ofx_host host;
  OfxHost* h = host.host_struct();
  auto* props = static_cast<const OfxPropertySuiteV1*>(h->fetchSuite(h->host, kOfxPropertySuite, 1));
  ASSERT_NE(props, nullptr);
  EXPECT_EQ(h->fetchSuite(h->host, kOfxPropertySuite, 2), nullptr);
  EXPECT_EQ(h->fetchSuite(h->host, "NoSuchSuite", 1), nullptr);

  // The calls capture the locals declared below by reference, so those have to outlive the table.
  // The complaint need only be a part of the recorded text.
  struct bad_call {
    std::function<OfxStatus()> call;
    OfxStatus status;
    const char* complaint;
  };
  char* text = nullptr;
  int i = 0;
  double d = 0;
  // Room for the four values asked of kOfxPropAPIVersion, a question refused because it runs past
  // the property's end.
  int four[4] = {};
  const std::vector<bad_call> calls = {
      {[&] { return props->propGetString(h->host, "OfxNoSuchProperty", 0, &text); }, kOfxStatErrUnknown,
       "unknown property"},
      {[&] { return props->propGetDouble(h->host, kOfxPropName, 0, &d); }, kOfxStatErrValue, "not double"},
      {[&] { return props->propGetString(h->host, kOfxPropName, 1, &text); }, kOfxStatErrBadIndex, "out of range"},
      {[&] { return props->propGetIntN(h->host, kOfxPropAPIVersion, 4, four); }, kOfxStatErrBadIndex, "out of range"},
      {[&] { return props->propSetInt(h->host, kOfxImageEffectHostPropIsBackground, 0, 0); }, kOfxStatErrValue,
       "host's to set"},
      {[&] { return props->propGetInt(reinterpret_cast<OfxPropertySetHandle>(&i), kOfxPropName, 0, &i); },
       kOfxStatErrBadHandle, "stale property set handle"},
  };
  for (const auto& c : calls) {
    // Drops what earlier questions recorded, so the count of exactly one below belongs to this
    // call alone.
    host.clear_violations();
    EXPECT_EQ(c.call(), c.status) << c.complaint;
    ASSERT_EQ(host.violations().size(), 1u) << c.complaint;
    EXPECT_THAT(host.violations()[0], HasSubstr(c.complaint));
  }
  host.clear_violations();
  EXPECT_EQ(props->propGetString(h->host, kOfxPropName, 0, &text), kOfxStatOK);
  EXPECT_TRUE(host.violations().empty());
}

}  // namespace
}  // namespace lx1::sim
