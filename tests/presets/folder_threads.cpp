// The process-wide preset folder is made once even when several editors ask at once.
#include <gtest/gtest.h>

#include <thread>

#include "fakes.h"
#include "presets/preset_manager.h"

namespace lx1::testing {
namespace {

TEST(preset_folder_threads, concurrent_first_uses_agree) {
  temp_folder data;
  fake_utils utils;
  utils.data_folder = data.str();
  utils_in_place in_place{&utils};
  preset_manager::forget_preset_folder();
  attached_effect effect;
  std::vector<std::string> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      preset_manager m{effect.component};
      seen[i] = m.get_preset_folder();
    });
  for (auto& t : threads) t.join();
  for (const auto& s : seen) EXPECT_EQ(s, data.str() + "/Plugin Presets/Velvane");
  preset_manager::forget_preset_folder();
}

}  // namespace
}  // namespace lx1::testing
