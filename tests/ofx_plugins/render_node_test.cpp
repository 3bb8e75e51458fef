// A render node: a host process without X11 or cairo of its own, and no display. The bundle
// loads, describes and renders there without bringing those libraries in, and "Open GUI"
// tells the user that the editor cannot open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ofx_sim_host.h"

namespace lx1::sim {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;

bool mapped(const std::string& part) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(part) != std::string::npos) return true;
  return false;
}

TEST(OfxRenderNode, LoadsDescribesAndRendersWithoutTheEditorsLibraries) {
  ::unsetenv("DISPLAY");
  ASSERT_FALSE(mapped("libX11.so")) << "the test program itself must not use X11";
  ASSERT_FALSE(mapped("libcairo.so"));
  ofx_host host;
  ASSERT_TRUE(host.open(built_plugin_path())) << host.error();
  ASSERT_TRUE(host.start());
  auto e = host.new_instance();
  ASSERT_EQ(host.create(e), kOfxStatOK);
  e->find_clip("Source")->image = image_buffer::make(kOfxBitDepthFloat, {0, 0, 8, 4});
  e->find_clip("Source")->image->fill(0.25f, 0.5f, 0.75f, 1.0f);
  e->find_clip("Output")->image = image_buffer::make(kOfxBitDepthFloat, {0, 0, 8, 4});
  ASSERT_EQ(host.render(e, 0.0, {0, 0, 8, 4}), kOfxStatOK);
  EXPECT_GT(e->find_clip("Output")->image->get(3, 2, 2), 0.0f);
  EXPECT_FALSE(mapped("libX11.so"));
  EXPECT_FALSE(mapped("libcairo.so"));

  EXPECT_EQ(host.instance_changed(e, "Open GUI"), kOfxStatOK);
  EXPECT_EQ(host.render(e, 0.0, {0, 0, 8, 4}), kOfxStatOK);
  EXPECT_THAT(host.messages(), Contains(AllOf(HasSubstr(kOfxMessageWarning), HasSubstr("editor cannot open"))));
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
  EXPECT_THAT(host.violations(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace lx1::sim
