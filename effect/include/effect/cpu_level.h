#pragma once
// The instruction sets that the vector paths of the engine and of the adapters may use.
// The best level is found once per process; a cap lowers it for the whole process, for tests
// that compare the levels and for users whose machine must not run a set (the environment
// variable VELVANE_CPU_LEVEL, read once, sets the first cap). Every level gives the same bits.
#include <atomic>
#include <cstdint>
#include <string_view>

namespace lx1 {

// In rising order: each level has every set of the ones below it.
enum class cpu_level : uint8_t { scalar, sse2, sse41, avx2 };

// The best level that this build and this CPU can run: scalar where no vector code is built.
cpu_level detected_cpu_level();

// The cap: the highest level that may run. At first the level that VELVANE_CPU_LEVEL names
// ("scalar", "sse2", "sse4.1" or "avx2"; unset or another text caps nothing). Set it only
// while no pixel pass or lattice rebuild runs.
cpu_level cpu_level_cap();
void set_cpu_level_cap(cpu_level cap);

// Caps the level while it lives, then puts the earlier cap back.
class scoped_cpu_level_cap {
 public:
  explicit scoped_cpu_level_cap(cpu_level cap) : earlier_(cpu_level_cap()) { set_cpu_level_cap(cap); }
  ~scoped_cpu_level_cap() { set_cpu_level_cap(earlier_); }
  scoped_cpu_level_cap(const scoped_cpu_level_cap&) = delete;
  scoped_cpu_level_cap& operator=(const scoped_cpu_level_cap&) = delete;

 private:
  cpu_level earlier_;
};

const char* cpu_level_name(cpu_level level);
// The level of a name that cpu_level_name gives; false for any other text.
bool cpu_level_named(std::string_view name, cpu_level& level);

namespace detail {
// The lower of the detected level and the cap; scalar until the process has worked it out.
extern std::atomic<cpu_level> level_in_use;
}  // namespace detail

// The level every vector path runs at: the detected one, lowered to the cap. Cheap enough to
// ask per pixel.
inline cpu_level cpu_level_in_use() { return detail::level_in_use.load(std::memory_order_relaxed); }

}  // namespace lx1
