/*
 * Checks that the CPU level in use is the lower of the cap and the detected level, that level
 * names convert back, and that an environment variable can set the first cap. The cap is shared
 * state, so tests change it through a scoped guard.
 */
#include "effect/cpu_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace lx1 {
namespace {

constexpr cpu_level all_levels[] = {cpu_level::scalar, cpu_level::sse2, cpu_level::sse41, cpu_level::avx2};

TEST(cpu_level, the_cap_lowers_the_level_in_use_and_never_raises_it) {
  for (cpu_level cap : all_levels) {
    const scoped_cpu_level_cap capped(cap);
    EXPECT_EQ(cpu_level_cap(), cap);
    EXPECT_EQ(cpu_level_in_use(), std::min(cap, detected_cpu_level())) << cpu_level_name(cap);
  }
  EXPECT_EQ(cpu_level_in_use(), std::min(cpu_level_cap(), detected_cpu_level()));
}

TEST(cpu_level, names_read_back_and_other_texts_are_refused) {
  for (cpu_level l : all_levels) {
    // Starts from a level other than `l`, so a call that returned true without writing would be
    // noticed.
    cpu_level read = l == cpu_level::scalar ? cpu_level::avx2 : cpu_level::scalar;
    EXPECT_TRUE(cpu_level_named(cpu_level_name(l), read));
    EXPECT_EQ(read, l);
  }
  cpu_level kept = cpu_level::sse2;
  // Matching is exact: case, a shortened name and a trailing space all count, and a refusal leaves
  // the output untouched.
  for (const char* other : {"", "AVX2", "sse4", "avx512", "scalar "})
    EXPECT_FALSE(cpu_level_named(other, kept)) << other;
  EXPECT_EQ(kept, cpu_level::sse2);
}

// Registered once more with VELVANE_CPU_LEVEL set (tests/effect/CMakeLists.txt).
TEST(cpu_level, environment_sets_the_first_cap) {
  const char* name = std::getenv("VELVANE_CPU_LEVEL");
  if (!name) GTEST_SKIP() << "VELVANE_CPU_LEVEL is not set";
  cpu_level want = cpu_level::avx2;
  ASSERT_TRUE(cpu_level_named(name, want)) << name;
  // The cap may lie above what the machine supports; only the level in use is limited by
  // detection.
  EXPECT_EQ(cpu_level_cap(), want);
  EXPECT_EQ(cpu_level_in_use(), std::min(want, detected_cpu_level()));
}

}  // namespace
}  // namespace lx1
