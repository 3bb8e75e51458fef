#pragma once
// The random look: fixed values, uniform draws in fixed ranges, and a mids hue that follows
// the shadows hue (equal or opposite), for every grading parameter but the bypass.
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace lx1 {

struct look_value {
  std::string_view parameter;
  float value;
};

// The 32 values of one look in the order they are set, drawn from generator in that order.
// Two draws may fall below their parameter's range; setting them clamps.
std::vector<look_value> draw_random_look(std::mt19937& generator);

}  // namespace lx1
