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

// Each test gets a fresh component, attached to its own host, with the data folder pointed at a
// temporary directory. The tests set a grading, then save it as a preset or export it as a LUT
// file, and check the result against the component itself: its saved state, or the colours
// transform_color gives. OpenColorIO acts as the independent reader of the exported files. Because
// transform_color follows the last render setup event, the order of setting values, saving and
// sending that event matters.
struct product : ::testing::Test {
  product() {
    utils.data_folder = data.str();
    preset_manager::forget_preset_folder();
    component.reset(create_ccomponent());
    host = std::make_shared<chost_v1>(component);
    component->set_host(host);
  }
  // The body runs before any member is destroyed, so the temporary folder and the fake utilities
  // still exist during this call.
  ~product() override { preset_manager::forget_preset_folder(); }
  // Reads the current record and replaces just its float, so whatever else the record carries goes
  // back unchanged.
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
    // Setting values alone does not regrade. This event makes transform_color answer with the
    // eight values above.
    component->handle_event(host_event(event_render_setup, invalid_id));
  }

  // Declaration order matters: members are destroyed in reverse, so host and component go first,
  // then in_place, which holds a pointer to utils, then utils, and the folder last.
  temp_folder data;
  fake_utils utils;
  utils_in_place in_place{&utils};
  std::shared_ptr<icomponent_v1> component;
  std::shared_ptr<chost_v1> host;
};

TEST_F(product, a_saved_preset_holds_every_parameter_the_state_and_the_lattice) {
  grade();
  // Taken before the preset is written, as the reference that the reloaded state must equal at the
  // end.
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
  // The id stored beside a name is fnv1a_id of that name, so renaming a parameter would change its
  // id in presets too.
  EXPECT_NE(text.find("\"param_name\":\"Global Bypass\",\r\n\t\t\"param_id\":" +
                      std::to_string(fnv1a_id("Global Bypass")) + ",\r\n\t\t\"param_type\":\"boolean\""),
            std::string::npos);
  size_t continuous = 0;
  for (size_t at = text.find("\"continuous\""); at != std::string::npos; at = text.find("\"continuous\"", at + 1))
    ++continuous;
  // With 33 objects in all, 32 continuous ones leave room for one other, the boolean Global Bypass
  // checked above.
  EXPECT_EQ(continuous, 32u);
  EXPECT_NE(text.find("\"plugin_state_size\":1592,"), std::string::npos);
  EXPECT_NE(text.find("\"lut_edge_length\":17,"), std::string::npos);
  const size_t points = text.find("\"lut_points\":[");
  ASSERT_NE(points, std::string::npos);
  // Values are counted by their separators: 17 x 17 x 17 points with three channels make 14739
  // numbers, hence 14738 commas. This also requires that no comma follows the array.
  EXPECT_EQ(std::count(text.begin() + static_cast<std::ptrdiff_t>(points), text.end(), ',') + 1, 14739);

  ASSERT_TRUE(component->reset_to_initial_state());
  // Proves that the reset really changed the state. Otherwise the final comparison would pass even
  // if loading did nothing.
  ASSERT_NE(component->save_state(), saved);
  std::string reason;
  EXPECT_FALSE(manager.refuses_preset(manager.preset_path("Film"), reason));
  ASSERT_TRUE(manager.load_preset(manager.preset_path("Film")));
  EXPECT_EQ(component->save_state(), saved);
}

// Values changed after the last render: the preset's lattice is still their grading, as the
// next render will make it.
TEST_F(product, a_preset_saved_before_the_next_render_holds_the_current_grading) {
  grade();
  set("Master Hue", 200.0f);
  set("Sky Strength", 60.0f);
  preset_manager manager{component};
  ASSERT_EQ(manager.save_preset("Later", false), preset_manager::save_written);
  const std::string text = read_bytes(manager.preset_path("Later"));
  size_t at = text.find("\"lut_points\":[");
  ASSERT_NE(at, std::string::npos);
  // Skips the 14 characters of the key, its colon and the opening bracket, leaving the position on
  // the first number.
  at += 14;
  // Sent only after the preset is saved, so the file had to be written without this render, while
  // transform_color below answers with the new values.
  component->handle_event(host_event(event_render_setup, invalid_id));
  float worst = 0;
  // The nesting mirrors the file's order: blue runs fastest and red slowest. Swapping loops would
  // compare unrelated points.
  for (int r = 0; r < 17; ++r)
    for (int g = 0; g < 17; ++g)
      for (int b = 0; b < 17; ++b) {
        float4 want;
        component->transform_color(0, 0, {1.0f, r / 16.0f, g / 16.0f, b / 16.0f}, want);
        for (float w : {want.r, want.g, want.b}) {
          size_t used = 0;
          // The 32-character window avoids copying the rest of the text for each number. For
          // "0.25," stof uses 4 characters, and the extra one steps over the comma.
          const float stored = std::stof(text.substr(at, 32), &used);
          at += used + 1;
          worst = std::max(worst, std::fabs(stored - w));
        }
      }
  EXPECT_LE(worst, 1e-6f);
}

TEST_F(product, exported_files_apply_the_components_colours_in_opencolorio) {
  grade();
  void* found = nullptr;
  ASSERT_TRUE(component->query_interface("lut_exporter", &found));
  lut3d lut(17);
  // The cast from void* is valid only if the query stored a lut_exporter pointer under that name.
  ASSERT_TRUE(static_cast<lut_exporter*>(found)->get_lut(&lut));
  const std::string cube = (data.path / "Film.cube").string(), mesh = (data.path / "Film.3dl").string();
  ASSERT_TRUE(lut.save_cube(cube, 17, "", ""));
  ASSERT_TRUE(lut.save_3dl(mesh, "", ""));

  // The cube tolerance is half a unit of the fourth decimal; the mesh one is a whole step of
  // 1/1023. Both add 1e-5 for float arithmetic.
  const std::pair<std::string, double> files[] = {{cube, 0.5e-4 + 1e-5}, {mesh, 1.0 / 1023 + 1e-5}};
  for (const auto& [file, tolerance] : files) {
    // OpenColorIO caches loaded files within the process, so clearing makes it read the file just
    // written.
    OCIO::ClearAllCaches();
    auto transform = OCIO::FileTransform::Create();
    transform->setSrc(file.c_str());
    // For a 3D LUT this means trilinear blending, as in the grading. Tetrahedral blending would
    // differ between lattice points.
    transform->setInterpolation(OCIO::INTERP_LINEAR);
    auto cpu = OCIO::Config::CreateRaw()->getProcessor(transform)->getDefaultCPUProcessor();
    double worst = 0, graded = 0;
    // Mixes lattice points with places between them: 0.25 x 16 = 4 is a point, 0.61 x 16 = 9.76 is
    // not.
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

// The 32-point ".cube" is the 17-point lattice resampled. At the 32 points of each axis the
// file holds the component's own colours (resampling is the same trilinear blend that
// grading uses), so there only the four decimals differ. Between them a reader blends the
// resampled points again, which leaves the lattice's trilinear shape by up to a fraction of
// its curvature: the README states both figures.
TEST_F(product, the_32_point_cube_applies_the_components_colours_in_opencolorio) {
  grade();
  void* found = nullptr;
  ASSERT_TRUE(component->query_interface("lut_exporter", &found));
  lut3d lut(17);
  ASSERT_TRUE(static_cast<lut_exporter*>(found)->get_lut(&lut));
  const std::string cube = (data.path / "Film32.cube").string();
  ASSERT_TRUE(lut.save_cube(cube, 32, "", ""));
  OCIO::ClearAllCaches();
  auto transform = OCIO::FileTransform::Create();
  transform->setSrc(cube.c_str());
  transform->setInterpolation(OCIO::INTERP_LINEAR);
  auto cpu = OCIO::Config::CreateRaw()->getProcessor(transform)->getDefaultCPUProcessor();
  const auto worst_over = [&](const std::vector<float>& steps) {
    double worst = 0;
    for (float r : steps)
      for (float g : steps)
        for (float b : steps) {
          float rgb[3] = {r, g, b};
          cpu->applyRGB(rgb);
          float4 want;
          component->transform_color(0, 0, {1.0f, r, g, b}, want);
          worst = std::max({worst, std::fabs(rgb[0] - double(want.r)), std::fabs(rgb[1] - double(want.g)),
                            std::fabs(rgb[2] - double(want.b))});
        }
    return worst;
  };
  std::vector<float> nodes, between;
  for (int i = 0; i < 32; ++i) nodes.push_back(static_cast<float>(i) / 31.0f);
  // Gives 93 positions per axis, none on a file point; i = 3 with f = 0.5 gives 3.5 / 31, about
  // 0.113.
  for (int i = 0; i < 31; ++i)
    for (float f : {0.23f, 0.5f, 0.81f}) between.push_back((static_cast<float>(i) + f) / 31.0f);
  // What blending again can cost: where the lattice bends inside a 32-point cell, a straight
  // blend across the cell misses the bend by at most a quarter of the cell's width times
  // the change of slope, once per axis.
  double bend = 0;
  const auto channel = [](const float4& p, int c) { return c == 0 ? p.r : c == 1 ? p.g : p.b; };
  for (uint64_t r = 0; r < 17; ++r)
    for (uint64_t g = 0; g < 17; ++g)
      for (uint64_t b = 0; b < 17; ++b)
        for (int axis = 0; axis < 3; ++axis) {
          uint64_t at[3] = {r, g, b};
          // End points lack a neighbour on one side, and subtracting 1 from an unsigned 0 would
          // wrap around.
          if (at[axis] == 0 || at[axis] == 16) continue;
          const float4 mid = lut.point_at(r, g, b);
          at[axis] -= 1;
          const float4 lo = lut.point_at(at[0], at[1], at[2]);
          at[axis] += 2;
          const float4 hi = lut.point_at(at[0], at[1], at[2]);
          // The second difference over the spacing of 1/16 is the change of slope: 0.20, 0.30,
          // 0.36 give -0.04, so 0.64.
          for (int c = 0; c < 3; ++c)
            bend = std::max(bend, std::fabs(double(channel(hi, c)) - 2 * channel(mid, c) + channel(lo, c)) * 16);
        }
  // A cell 1/31 wide is narrower than the lattice's 1/16, so it holds at most one bend per axis. A
  // bend of 0.64 allows about 0.0155.
  const double allowed_between = 3 * bend * (1.0 / 31) / 4 + 0.5e-4 + 1e-5;
  const double at_nodes = worst_over(nodes), off_nodes = worst_over(between);
  EXPECT_LE(at_nodes, 0.5e-4 + 1e-5);
  EXPECT_LE(off_nodes, allowed_between);
  EXPECT_GT(off_nodes, 0.5e-4 + 1e-5) << "the probes between the points see the second blend";
  std::printf("32-point cube: worst %.6f at the points, %.6f between them (allowed %.6f)\n", at_nodes, off_nodes,
              allowed_between);
}

}  // namespace
}  // namespace lx1::testing
