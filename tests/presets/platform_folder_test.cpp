// Presets through the platform's own utility object: the user data folder comes from
// XDG_DATA_HOME, here pointed at a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fakes.h"
#include "presets/preset_manager.h"

namespace lx1::testing {
namespace {

struct data_home {
  std::string previous;
  bool had = false;
  explicit data_home(const std::string& path) {
    // The value is copied because a later setenv may invalidate the pointer getenv returned. The
    // comma keeps both assignments under the if, and had tells a variable set to an empty text
    // from one that was not set.
    if (const char* v = std::getenv("XDG_DATA_HOME")) previous = v, had = true;
    ::setenv("XDG_DATA_HOME", path.c_str(), 1);
  }
  ~data_home() {
    if (had)
      ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
};

TEST(platform_presets, round_trip_below_xdg_data_home) {
  temp_folder data;
  data_home home(data.str());
  utils_in_place platform{nullptr};
  ASSERT_EQ(get_utils().get_user_data_folder(), data.str() + "/Lumentra");
  // The preset folder is remembered for the whole process, so one found by an earlier test would
  // otherwise be used here.
  preset_manager::forget_preset_folder();
  attached_effect effect;
  preset_manager manager{effect.component};
  const std::string folder = data.str() + "/Lumentra/Plugin Presets/Velvane";
  EXPECT_EQ(manager.get_preset_folder(), folder);
  effect.component->hue->set_typed_value(45.0f, true);
  const auto saved = effect.component->save_state();
  ASSERT_EQ(manager.save_preset("Teal", false), preset_manager::save_written);
  write_bytes(folder + "/notes.txt", "x");
  std::vector<std::string> names;
  ASSERT_TRUE(manager.list_presets(names));
  EXPECT_EQ(names, std::vector<std::string>{"Teal"});
  effect.component->hue->reset_to_default();
  ASSERT_TRUE(manager.load_preset(folder + "/Teal.json"));
  EXPECT_EQ(effect.component->save_state(), saved);
  EXPECT_TRUE(manager.delete_preset("Teal"));
  ASSERT_TRUE(manager.list_presets(names));
  EXPECT_TRUE(names.empty());
  preset_manager::forget_preset_folder();
}

}  // namespace
}  // namespace lx1::testing
