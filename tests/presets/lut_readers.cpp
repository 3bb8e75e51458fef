// LUT files from this project must load in other colour tools and apply the colours the
// component grades with. OpenColorIO serves as the common reader here.
#include <OpenColorIO/OpenColorIO.h>
#include <gtest/gtest.h>

#include "fakes.h"
#include "presets/lut_exporter.h"

namespace OCIO = OCIO_NAMESPACE;

namespace lx1::testing {
namespace {

// Colours on and between the lattice's nodes, corners included.
std::vector<float4> probe_colours() {
  std::vector<float4> colours;
  const float steps[] = {0.0f, 0.03f, 0.0625f, 0.2f, 0.33f, 0.5f, 0.71f, 0.9375f, 0.99f, 1.0f};
  for (float r : steps)
    for (float g : steps)
      for (float b : steps) colours.push_back({1.0f, r, g, b});
  return colours;
}

// Applies the file through OpenColorIO and compares with the component's own grading.
void expect_same_colours(const std::string& file, fake_effect& effect, double tolerance) {
  OCIO::ClearAllCaches();
  auto config = OCIO::Config::CreateRaw();
  auto transform = OCIO::FileTransform::Create();
  transform->setSrc(file.c_str());
  transform->setInterpolation(OCIO::INTERP_LINEAR);
  auto cpu = config->getProcessor(transform)->getDefaultCPUProcessor();
  double worst = 0;
  for (const float4& in : probe_colours()) {
    float rgb[3] = {in.r, in.g, in.b};
    cpu->applyRGB(rgb);
    float4 want;
    effect.transform_color(0, 0, in, want);
    worst = std::max({worst, std::fabs(rgb[0] - double(want.r)), std::fabs(rgb[1] - double(want.g)),
                      std::fabs(rgb[2] - double(want.b))});
  }
  EXPECT_LE(worst, tolerance) << file;
}

TEST(lut_readers, opencolorio_applies_the_exported_colours) {
  fake_utils utils;
  utils_in_place in_place{&utils};
  temp_folder dir;
  auto effect = std::make_shared<fake_effect>();
  void* found = nullptr;
  ASSERT_TRUE(effect->query_interface("lut_exporter", &found));
  lut3d lut(17);
  ASSERT_TRUE(static_cast<lut_exporter*>(found)->get_lut(&lut));

  const std::string cube = (dir.path / "Graded.cube").string();
  const std::string cube32 = (dir.path / "Graded32.cube").string();
  const std::string mesh = (dir.path / "Graded.3dl").string();
  ASSERT_TRUE(lut.save_cube(cube, 17, "", ""));
  ASSERT_TRUE(lut.save_cube(cube32, 32, "", ""));
  ASSERT_TRUE(lut.save_3dl(mesh, "", ""));
  // Four decimals: half a unit of the last place, and a little for single precision.
  expect_same_colours(cube, *effect, 0.5e-4 + 1e-5);
  // Interpolated up to 32 points: trilinear again on a finer lattice; the grading here is
  // curved only in green (quadratic), which costs at most (1/16)^2/4 between nodes.
  expect_same_colours(cube32, *effect, 0.5e-4 + 1e-5 + 1.0 / 1024);
  // Ten bits, truncated: up to one code.
  expect_same_colours(mesh, *effect, 1.0 / 1023 + 1e-5);
}

}  // namespace
}  // namespace lx1::testing
