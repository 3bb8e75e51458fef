// The process-wide look tables are made once even when the first two components race.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "effect/looks.h"
#include "effect_fixtures.h"

namespace lx1 {
namespace {

TEST(look_tables_threads, racing_first_calls_share_one_set) {
  std::atomic<bool> go{false};
  std::vector<const velvane_luts*> seen(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      testing::attached_component c;
      c.render_setup();
      seen[i] = shared_looks().get();
      EXPECT_EQ(c.grade(0.5f, 0.5f, 0.5f).g, 128 / 255.0f);
    });
  go = true;
  for (auto& t : threads) t.join();
  for (const velvane_luts* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_NE(seen[0], nullptr);
}

}  // namespace
}  // namespace lx1
