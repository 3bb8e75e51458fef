// The one place that asks the CPU what it has and that holds the cap.
#include "effect/cpu_level.h"

#include <algorithm>
#include <cstdlib>

namespace lx1 {
namespace {

cpu_level detect() {
#if defined(LX_SIMD)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return cpu_level::avx2;
  if (__builtin_cpu_supports("sse4.1")) return cpu_level::sse41;
  return cpu_level::sse2;  // every x86-64 CPU has it
#else
  return cpu_level::scalar;
#endif
}

cpu_level first_cap() {
  cpu_level level = cpu_level::avx2;
  // A name that matches no level leaves the variable alone, so the cap stays at avx2, which limits
  // nothing.
  if (const char* name = std::getenv("VELVANE_CPU_LEVEL")) cpu_level_named(name, level);
  return level;
}

std::atomic<cpu_level> cap{first_cap()};

}  // namespace

// Must stay below the definition of cap: dynamic initialisation within a file runs from top to
// bottom, and this reads cap.
std::atomic<cpu_level> detail::level_in_use{std::min(detected_cpu_level(), cap.load())};

cpu_level detected_cpu_level() {
  // Being local to the function, the value is ready even when the initialiser above calls in
  // during start-up, and detection runs once.
  static const cpu_level level = detect();
  return level;
}

cpu_level cpu_level_cap() { return cap.load(std::memory_order_relaxed); }

void set_cpu_level_cap(cpu_level level) {
  cap.store(level, std::memory_order_relaxed);
  // The lower of the two wins, so capping at avx2 on an sse4.1 machine still gives sse4.1.
  detail::level_in_use.store(std::min(detected_cpu_level(), level), std::memory_order_relaxed);
}

const char* cpu_level_name(cpu_level level) {
  switch (level) {
    case cpu_level::avx2:
      return "avx2";
    case cpu_level::sse41:
      return "sse4.1";
    case cpu_level::sse2:
      return "sse2";
    default:
      return "scalar";
  }
}

bool cpu_level_named(std::string_view name, cpu_level& level) {
  // Matches the exact spelling only, and writes level only on success.
  for (cpu_level l : {cpu_level::scalar, cpu_level::sse2, cpu_level::sse41, cpu_level::avx2})
    if (name == cpu_level_name(l)) {
      level = l;
      return true;
    }
  return false;
}

}  // namespace lx1
