// Write-back of the values a component changed by itself, with the adapter linked in so the
// test can make such a change (a host alone never causes one before the editor session).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "lx1/log.h"
#include "ofx_globals.h"
#include "ofx_host_interface.h"
#include "ofx_params.h"
#include "ofx_state.h"
#include "ofx_sim_host.h"

extern "C" OfxPlugin* OfxGetPlugin(int nth);

namespace lx1::sim {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class OfxWriteBack : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.attach(OfxGetPlugin(0))) << host.error();
    ASSERT_TRUE(host.start());
    e = host.new_instance();
    ASSERT_EQ(host.create(e), kOfxStatOK);
    e->find_clip("Source")->image = image_buffer::make(kOfxBitDepthFloat, {0, 0, 2, 2});
    e->find_clip("Output")->image = image_buffer::make(kOfxBitDepthFloat, {0, 0, 2, 2});
    component = ofx_registry().find(e->props->get_pointer(kOfxPropInstanceData)).component;
    ASSERT_TRUE(component);
    if (!component->find_parameter("Master Hue")) GTEST_SKIP() << "needs the colour engine's parameters";
  }
  void TearDown() override {
    host.clear_injections();
    if (e) {
      EXPECT_EQ(host.destroy(e), kOfxStatOK);
    }
    EXPECT_THAT(host.violations(), IsEmpty());
    EXPECT_THAT(host.unbalanced(), IsEmpty());
  }
  // A change the component makes itself (as the editor or its coupling would).
  void change_in_component(const std::string& name, float v) {
    auto p = component->find_parameter(name);
    value_record r = p->get_value();
    r.set_value_f(v);
    p->set_value(r, false);
  }
  ofx_host host;
  std::shared_ptr<effect> e;
  std::shared_ptr<icomponent_v1> component;
};

TEST_F(OfxWriteBack, OwnChangesReachTheHostOnce) {
  change_in_component("Master Hue", 77.0f);
  ASSERT_EQ(host.render(e, 3.0, {0, 0, 2, 2}), kOfxStatOK);
  auto p = e->find_param("Master Hue");
  EXPECT_EQ(p->value, std::vector<double>{77.0});
  EXPECT_EQ(p->writes, 1);
  ASSERT_EQ(host.render(e, 3.0, {0, 0, 2, 2}), kOfxStatOK);
  EXPECT_EQ(p->writes, 1);
}

// A host render neither reads nor lowers the host object's change flag: a change made
// before it is still there for the editor session's next preview pass.
TEST_F(OfxWriteBack, HostRenderLeavesTheChangeFlagToTheEditor) {
  const auto host_object = component->get_host();
  change_in_component("Master Hue", 77.0f);
  ASSERT_TRUE(host_object->is_dirty());
  ASSERT_EQ(host.render(e, 3.0, {0, 0, 2, 2}), kOfxStatOK);
  EXPECT_TRUE(host_object->is_dirty());
}

// A parameter with keyframes is written as a key at the time, when there is one.
TEST_F(OfxWriteBack, KeyframedParametersGetAKey) {
  auto p = e->find_param("Master Hue");
  p->keys[0.0] = {10.0};
  change_in_component("Master Hue", 77.0f);
  ASSERT_EQ(write_changed_params(e->handle(), component, 4.0), kOfxStatOK);
  EXPECT_EQ(p->writes_at_time, 1);
  EXPECT_EQ(p->keys.at(4.0), std::vector<double>{77.0});
}

TEST_F(OfxWriteBack, RefusedWriteIsLoggedAndRetried) {
  change_in_component("Master Hue", 77.0f);
  host.inject("paramSetValue/Master Hue", kOfxStatFailed, 1);
  std::vector<std::string> logged;
  diagnostics_sink previous = set_diagnostics_sink([&](std::string_view line) { logged.emplace_back(line); });
  ASSERT_EQ(host.render(e, 0.0, {0, 0, 2, 2}), kOfxStatOK);
  set_diagnostics_sink(std::move(previous));
  EXPECT_THAT(logged, Contains(HasSubstr("refused the value of \"Master Hue\"")));
  auto p = e->find_param("Master Hue");
  EXPECT_NE(p->value, std::vector<double>{77.0});
  // The next render neither reads the host's older value over it nor forgets it.
  ASSERT_EQ(host.render(e, 0.0, {0, 0, 2, 2}), kOfxStatOK);
  EXPECT_EQ(p->value, std::vector<double>{77.0});
  EXPECT_EQ(component->find_parameter("Master Hue")->get_value().value_f(), 77.0f);
}

// Only the Base64 alphabet decodes; the library's decoder alone takes 0x80-0xFF for '/'.
TEST(OfxStateText, BytesOutsideTheAlphabetAreRefused) {
  struct row {
    std::string text;
    bool accepted;
  };
  for (const row& r : {row{"////", true}, row{"\x80\x80\x80\x80", false}, row{"AAA\xff", false},
                       row{std::string("\0\x80\x80\x80", 4), false}, row{"QUJD", true}}) {
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_EQ(decode_state(r.text, out), r.accepted) << r.text;
    if (!r.accepted) {
      EXPECT_TRUE(out.empty());
    }
  }
}

// A strict host refuses writes during renders: the component's own change waits, is not
// read over, and goes out at the next instance change; a user edit of the same parameter in
// the host meanwhile wins over it.
TEST_F(OfxWriteBack, RefusedWritesGoOutWhenTheHostAllowsThem) {
  for (const bool user_edit : {false, true}) {
    SCOPED_TRACE(user_edit ? "user edits the parameter first" : "another parameter changes");
    const float mine = user_edit ? 66.0f : 77.0f;
    change_in_component("Master Hue", mine);
    host.inject("paramSetValue/Master Hue", kOfxStatFailed);
    ASSERT_EQ(host.render(e, 0.0, {0, 0, 2, 2}), kOfxStatOK);
    ASSERT_EQ(host.render(e, 0.0, {0, 0, 2, 2}), kOfxStatOK);
    auto p = e->find_param("Master Hue");
    EXPECT_NE(p->value, std::vector<double>{mine});
    EXPECT_EQ(component->find_parameter("Master Hue")->get_value().value_f(), mine);
    host.clear_injections();
    if (user_edit) p->value = {12.0};
    ASSERT_EQ(host.instance_changed(e, user_edit ? "Master Hue" : "Master Chroma"), kOfxStatOK);
    EXPECT_EQ(p->value, std::vector<double>{user_edit ? 12.0 : double(mine)});
    ASSERT_EQ(host.render(e, 0.0, {0, 0, 2, 2}), kOfxStatOK);
    EXPECT_EQ(component->find_parameter("Master Hue")->get_value().value_f(), user_edit ? 12.0f : mine);
  }
}

// The render's write-back finds another thread writing to the instance's parameters (it holds
// the instance's write turn): the edit is deferred, not dropped, is not read over by the
// host's older value, and lands at the next action that may write.
TEST_F(OfxWriteBack, WriteWhileAnotherThreadHoldsTheTurnLandsLater) {
  auto* h = dynamic_cast<ofx_host_interface*>(component->get_host().get());
  ASSERT_TRUE(h);
  change_in_component("Master Hue", 77.0f);
  std::mutex m;
  std::condition_variable cv;
  bool held = false, release = false;
  std::thread writer([&] {
    std::lock_guard<std::recursive_mutex> turn(h->write_mutex());
    std::unique_lock<std::mutex> lock(m);
    held = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return held; });
  }
  ASSERT_EQ(host.render(e, 0.0, {0, 0, 2, 2}), kOfxStatOK);
  auto p = e->find_param("Master Hue");
  EXPECT_EQ(p->writes, 0);
  ASSERT_EQ(host.render(e, 0.0, {0, 0, 2, 2}), kOfxStatOK);
  EXPECT_EQ(component->find_parameter("Master Hue")->get_value().value_f(), 77.0f);
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  writer.join();
  EXPECT_EQ(host.sync_private_data(e), kOfxStatReplyDefault);
  EXPECT_EQ(p->value, std::vector<double>{77.0});
}

// The state parameter's text restores every value in another instance's component.
TEST_F(OfxWriteBack, StateParameterRoundTrips) {
  change_in_component("Master Hue", 77.0f);
  change_in_component("Sky Strength", 42.5f);
  ASSERT_EQ(write_state_param(e->handle(), component), kOfxStatOK);
  const std::string text = e->find_param("binaryStateParam")->text;
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '=');  // 8 + 48 n bytes always end in one padding character
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);

  auto other = host.new_instance();
  ASSERT_EQ(host.create(other), kOfxStatOK);
  auto copy = ofx_registry().find(other->props->get_pointer(kOfxPropInstanceData)).component;
  ASSERT_TRUE(copy);
  other->find_param("binaryStateParam")->text = text;
  ASSERT_EQ(SetStateVectorInComponent(other->handle(), copy), kOfxStatOK);
  ASSERT_EQ(copy->get_parameter_count(), component->get_parameter_count());
  for (int32_t i = 0; i < component->get_parameter_count(); ++i) {
    const value_record a = component->get_parameter(i)->get_value();
    const value_record b = copy->get_parameter(i)->get_value();
    EXPECT_EQ(std::memcmp(a.value, b.value, sizeof a.value), 0) << component->get_parameter(i)->get_name();
  }
  EXPECT_EQ(host.destroy(other), kOfxStatOK);
}

}  // namespace
}  // namespace lx1::sim
