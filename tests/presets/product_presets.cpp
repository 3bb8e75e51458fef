// Presets and LUT files of the product component itself.
#include <OpenColorIO/OpenColorIO.h>
#include <gtest/gtest.h>

#include "effect/factory.h"
#include "fakes.h"
#include "presets/lut_exporter.h"
#include "presets/preset_manager.h"

namespace OCIO = OCIO_NAMESPACE;

namespace lx1::testing {
namespace {

struct product : ::testing::Test {
  product() {
    utils.data_folder = data.str();
    preset_manager::forget_preset_folder();
    component.reset(create_ccomponent());
    host = std::make_shared<chost_v1>(component);
    component->set_host(host);
  }
  ~product() override { preset_manager::forget_preset_folder(); }
  void set(const char* name, float v) {
    auto p = component->find_parameter(name);
    value_record r = p->get_value();
    r.set_value_f(v);
    p->set_value(r, true);
  }
  void grade() {
    set("Master Hue", 30.0f);
    set("Master Chroma", 40.0f);
    set("Global Luminance", 20.0f);
    set("Shadows Hue", 220.0f);
    set("Shadows Chroma", 35.0f);
    set("Highlights Hue", 60.0f);
    set("Highlights Chroma", 25.0f);
    set("Film Contrast Strength", 50.0f);
    component->handle_event(host_event(event_render_setup, invalid_id));
  }

  temp_folder data;
  fake_utils utils;
  utils_in_place in_place{&utils};
  std::shared_ptr<icomponent_v1> component;
  std::shared_ptr<chost_v1> host;
};

TEST_F(product, a_saved_preset_holds_every_parameter_the_state_and_the_lattice) {
  grade();
  const std::vector<uint8_t> saved = component->save_state();
  preset_manager manager{component};
  ASSERT_EQ(manager.save_preset("Film", false), preset_manager::save_written);
  const std::string text = read_bytes(manager.preset_path("Film"));
  EXPECT_EQ(text.substr(0, 3), "{\r\n");
  EXPECT_EQ(text.substr(text.size() - 4), "]\r\n}");
  size_t objects = 0;
  for (size_t at = text.find("\"param_name\":"); at != std::string::npos; at = text.find("\"param_name\":", at + 1))
    ++objects;
  EXPECT_EQ(objects, 33u);
  EXPECT_NE(text.find("\"param_name\":\"Global Bypass\",\r\n\t\t\"param_id\":" +
                      std::to_string(fnv1a_id("Global Bypass")) + ",\r\n\t\t\"param_type\":\"boolean\""),
            std::string::npos);
  size_t continuous = 0;
  for (size_t at = text.find("\"continuous\""); at != std::string::npos; at = text.find("\"continuous\"", at + 1))
    ++continuous;
  EXPECT_EQ(continuous, 32u);
  EXPECT_NE(text.find("\"plugin_state_size\":1592,"), std::string::npos);
  EXPECT_NE(text.find("\"lut_edge_length\":17,"), std::string::npos);
  const size_t points = text.find("\"lut_points\":[");
  ASSERT_NE(points, std::string::npos);
  EXPECT_EQ(std::count(text.begin() + static_cast<std::ptrdiff_t>(points), text.end(), ',') + 1, 14739);

  ASSERT_TRUE(component->reset_to_initial_state());
  ASSERT_NE(component->save_state(), saved);
  std::string reason;
  EXPECT_FALSE(manager.refuses_preset(manager.preset_path("Film"), reason));
  ASSERT_TRUE(manager.load_preset(manager.preset_path("Film")));
  EXPECT_EQ(component->save_state(), saved);
}

TEST_F(product, exported_files_apply_the_components_colours_in_opencolorio) {
  grade();
  void* found = nullptr;
  ASSERT_TRUE(component->query_interface("lut_exporter", &found));
  lut3d lut(17);
  ASSERT_TRUE(static_cast<lut_exporter*>(found)->get_lut(&lut));
  const std::string cube = (data.path / "Film.cube").string(), mesh = (data.path / "Film.3dl").string();
  ASSERT_TRUE(lut.save_cube(cube, 17, "", ""));
  ASSERT_TRUE(lut.save_3dl(mesh, "", ""));

  const std::pair<std::string, double> files[] = {{cube, 0.5e-4 + 1e-5}, {mesh, 1.0 / 1023 + 1e-5}};
  for (const auto& [file, tolerance] : files) {
    OCIO::ClearAllCaches();
    auto transform = OCIO::FileTransform::Create();
    transform->setSrc(file.c_str());
    transform->setInterpolation(OCIO::INTERP_LINEAR);
    auto cpu = OCIO::Config::CreateRaw()->getProcessor(transform)->getDefaultCPUProcessor();
    double worst = 0, graded = 0;
    const float steps[] = {0.0f, 0.04f, 0.25f, 0.5f, 0.61f, 0.8f, 0.97f, 1.0f};
    for (float r : steps)
      for (float g : steps)
        for (float b : steps) {
          float rgb[3] = {r, g, b};
          cpu->applyRGB(rgb);
          float4 want;
          component->transform_color(0, 0, {1.0f, r, g, b}, want);
          worst = std::max({worst, std::fabs(rgb[0] - double(want.r)), std::fabs(rgb[1] - double(want.g)),
                            std::fabs(rgb[2] - double(want.b))});
          graded = std::max(
              {graded, double(std::fabs(want.r - r)), double(std::fabs(want.g - g)), double(std::fabs(want.b - b))});
        }
    EXPECT_LE(worst, tolerance) << file;
    EXPECT_GT(graded, 0.05) << "the grading moves colours";
  }
}

}  // namespace
}  // namespace lx1::testing
