// Instances: creation, the registry behind the instance-data pointer, "Open GUI", destroy.
#include <set>

#include "fixture.h"

namespace lx1::sim {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

class OfxInstance : public ofx_test {
 protected:
  void* instance_data(const std::shared_ptr<effect>& e) { return e->props->get_pointer(kOfxPropInstanceData); }
  OfxStatus render(const std::shared_ptr<effect>& e) { return host.render(e, 0.0, {0, 0, 4, 3}); }
};

TEST_F(OfxInstance, InstancesAreIndependentAndOutliveEachOther) {
  auto a = make_instance();
  auto b = make_instance();
  ASSERT_NE(instance_data(a), nullptr);
  ASSERT_NE(instance_data(b), nullptr);
  EXPECT_NE(instance_data(a), instance_data(b));
  EXPECT_EQ(render(a), kOfxStatOK);
  EXPECT_EQ(host.destroy(a), kOfxStatOK);
  EXPECT_EQ(render(b), kOfxStatOK);
  // A host that still sends actions for the destroyed instance gets refusals.
  EXPECT_EQ(render(a), kOfxStatFailed);
  EXPECT_EQ(host.destroy(a), kOfxStatOK);
  EXPECT_EQ(host.destroy(b), kOfxStatOK);
}

TEST_F(OfxInstance, TokensOfOneSecondDiffer) {
  ::testing::internal::CaptureStderr();
  std::vector<std::shared_ptr<effect>> all;
  for (int k = 0; k < 8; ++k) all.push_back(make_instance());
  const std::string log = ::testing::internal::GetCapturedStderr();
  std::set<std::string> tokens;
  for (size_t at = log.find("New component token is "); at != std::string::npos;
       at = log.find("New component token is ", at + 1))
    tokens.insert(log.substr(at, log.find('\n', at) - at));
  EXPECT_EQ(tokens.size(), 8u);
  for (auto& e : all) EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

// The pointer the host hands back is checked against the registry before it is used.
TEST_F(OfxInstance, ForeignInstanceDataIsRefused) {
  auto e = make_instance();
  void* real = instance_data(e);
  int foreign[4] = {1, 2, 3, 4};
  e->props->set_pointer(kOfxPropInstanceData, foreign);
  EXPECT_EQ(render(e), kOfxStatFailed);
  EXPECT_EQ(host.instance_changed(e, "Open GUI"), kOfxStatOK);
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
  EXPECT_EQ(foreign[0], 1);
  e->props->set_pointer(kOfxPropInstanceData, real);
  EXPECT_EQ(render(e), kOfxStatOK);
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

TEST_F(OfxInstance, RefusedInstanceDataFailsCreation) {
  auto e = host.new_instance();
  host.inject("propSetPointer/" kOfxPropInstanceData, kOfxStatErrValue, 1);
  EXPECT_EQ(host.create(e), kOfxStatFailed);
  EXPECT_EQ(instance_data(e), nullptr);
  e->find_clip("Source")->image = image_buffer::make(kOfxBitDepthFloat, {0, 0, 4, 3});
  e->find_clip("Output")->image = image_buffer::make(kOfxBitDepthFloat, {0, 0, 4, 3});
  EXPECT_EQ(render(e), kOfxStatFailed);
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

// The press is consumed by the next render, which opens no editor here (no display in this
// process) and still renders; the render after it does not try again. (Sessions with an editor
// are tested with a scripted view in editor_test.cpp: the product's view in the bundle waits
// for a user to close it.)
TEST_F(OfxInstance, OpenGuiPressIsTakenUpByOneRender) {
  auto e = make_instance();
  EXPECT_EQ(host.instance_changed(e, "binaryStateParam"), kOfxStatOK);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(render(e), kOfxStatOK);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), Not(HasSubstr("Unsupported source image type!")));

  e->find_clip("Source")->image = nullptr;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(host.instance_changed(e, "Open GUI"), kOfxStatOK);
  e->find_clip("Output")->image->fill(1, 1, 1, 1);
  EXPECT_EQ(render(e), kOfxStatOK);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, HasSubstr("Open GUI requested"));
  // This process has no display: the press is taken up without an editor nobody could close.
  EXPECT_THAT(log, HasSubstr("No display: the editor cannot open"));
  // The user who pressed the button is told, not left waiting for a window.
  EXPECT_THAT(host.messages(), Contains(AllOf(HasSubstr(kOfxMessageWarning), HasSubstr("editor cannot open"))));
  EXPECT_EQ(e->find_clip("Output")->image->get(1, 1, 3), 0.0f);  // rendered: transparent black

  e->find_clip("Source")->image = nullptr;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(render(e), kOfxStatOK);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), Not(HasSubstr("Unsupported source image type!")));
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

TEST_F(OfxInstance, InstanceChangedReturnsTheNameReadStatus) {
  auto e = make_instance();
  host.inject("propGetString/" kOfxPropName, kOfxStatErrUnknown, 1);
  EXPECT_EQ(host.instance_changed(e, "Open GUI"), kOfxStatErrUnknown);
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

// Creation goes on when the stored state or the host values cannot be read.
TEST_F(OfxInstance, CreationSurvivesUnreadableStoredState) {
  auto e = host.new_instance();
  e->find_param("binaryStateParam")->text = "not Base64 at all";
  host.inject("paramGetValue", kOfxStatErrBadHandle);
  EXPECT_EQ(host.create(e), kOfxStatOK);
  host.clear_injections();
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

}  // namespace
}  // namespace lx1::sim
