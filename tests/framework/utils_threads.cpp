// The utility object from several threads at once: its first use, resource lookups while
// another table is added, and boxes and addresses through providers being replaced.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "lx1/module.h"
#include "lx1/utils.h"
#include "native/message_box.h"
#include "native/opener.h"
#include "native/resources.h"

namespace lx1::testing {
const native::resource_table& test_resources();
}  // namespace lx1::testing

namespace lx1 {
namespace {

TEST(UtilsThreads, ServicesAreSafeToCallTogether) {
  std::atomic<int> opened{0}, answered{0};
  // Counts the call and, through the comma operator, returns true as the spawner's success.
  native::set_program_spawner([&](const std::vector<std::string>&) { return ++opened, true; });
  const auto answer_yes = [&](const native::message_box_request&) {
    ++answered;
    return native::message_box_answer::first;
  };
  native::set_message_box_provider(answer_yes);
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // The lookups start before this table is added, so their results inside the loop go
        // unchecked.
        if (t == 0 && i == 50) native::add_resource_table(testing::test_resources());
        // The new provider is another copy of the same lambda and shares its counter, so a box
        // counts once whichever copy answers it.
        if (t == 1 && i % 20 == 0) native::set_message_box_provider(answer_yes);
        std::vector<uint8_t> out;
        get_utils().load_resource_data("resource_probe.txt", out);
        get_utils().message_box_ok(nullptr, "Velvane", "Saved.", "Cancel");
        get_utils().open_url("https://a/");
        set_module_handle(own_module_handle());
        EXPECT_EQ(get_module_handle(), own_module_handle());
      }
    });
  }
  for (auto& th : threads) th.join();
  std::vector<uint8_t> out;
  // After the join the lookup must succeed, and the upper-case name shows that case is ignored.
  EXPECT_TRUE(get_utils().load_resource_data("RESOURCE_PROBE.TXT", out));
  EXPECT_EQ(opened.load(), 6 * 200);
  EXPECT_EQ(answered.load(), 6 * 200);
  // Both callbacks refer to local counters, so they are removed before the test returns.
  native::set_message_box_provider({});
  native::set_program_spawner({});
}

}  // namespace
}  // namespace lx1
