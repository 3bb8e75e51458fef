// The filter's sample rows at every width the CPU offers give the scalar twin's bits: every
// 8- and 16-bit sample read, and blends and roundings of every such value and of values past
// the ends (negative, above 1, infinite, NaN), with and without a selection, at row lengths
// that leave a tail for each narrower width.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "ps_pixels.h"

namespace lx1 {
namespace {

constexpr cpu_level vector_levels[] = {cpu_level::sse2, cpu_level::avx2};

std::vector<uint8_t> every_sample(int32_t depth) {
  const size_t n = depth == 8 ? 256 : 65536;
  std::vector<uint8_t> row(n * size_t(depth / 8));
  for (size_t i = 0; i < n; ++i) {
    const auto s = uint16_t(i);
    if (depth == 8)
      row[i] = uint8_t(s);
    else
      std::memcpy(&row[2 * i], &s, 2);
  }
  return row;
}

bool same_bits(const std::vector<float4>& a, const std::vector<float4>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float4)) == 0;
}

TEST(ps_pixels, EverySampleReadsAsTheScalarTwinAtEveryLevel) {
  for (int32_t depth : {8, 16}) {
    const std::vector<uint8_t> samples = every_sample(depth);
    const size_t n = samples.size() / size_t(depth / 8);
    // Red reads the samples in order, green from the other end, blue one on; alpha the weights.
    std::vector<uint8_t> reversed(samples.rbegin(), samples.rend());
    if (depth == 16)
      for (size_t i = 0; i < n; ++i) std::swap(reversed[2 * i], reversed[2 * i + 1]);
    std::vector<float> weights(n);
    for (size_t i = 0; i < n; ++i) weights[i] = float(i % 97) / 96.0f;
    const size_t step = size_t(depth / 8);
    // Lengths that leave every tail of the wider widths, 8k + 1 among them, and short rows.
    for (size_t count : {n, n - 1, n - 3, n - 5, n - 7, size_t(1), size_t(9), size_t(17)}) {
      for (bool constant_alpha : {false, true}) {
        ps_lane_sources lanes;
        lanes[0] = constant_alpha ? ps_lane_source{ps_lane_source::constant, 1.0f}
                                  : ps_lane_source{ps_lane_source::weight_row, 0.0f, nullptr, 8, weights.data()};
        lanes[1] = {ps_lane_source::sample_row, 0.0f, samples.data(), depth};
        lanes[2] = {ps_lane_source::sample_row, 0.0f, reversed.data(), depth};
        lanes[3] = {ps_lane_source::sample_row, 0.0f, samples.data() + step, depth};
        const size_t length = std::min(count, n - 1);
        std::vector<float4> want(length), got(length);
        ps_gather_row(lanes, length, want.data(), cpu_level::scalar);
        EXPECT_EQ(want[0].r, ps_sample_value(0, depth));
        EXPECT_EQ(want[length - 1].r, ps_sample_value(uint32_t(length - 1), depth));
        for (cpu_level level : vector_levels) {
          // A fresh output per level: a pixel a level leaves unwritten must not pass on the
          // one before it wrote.
          std::memset(static_cast<void*>(got.data()), 0xFF, got.size() * sizeof(float4));
          ps_gather_row(lanes, length, got.data(), level);
          EXPECT_TRUE(same_bits(want, got)) << "depth " << depth << " count " << length << " level " << int(level);
        }
        // Member rows hold the same values at every level.
        for (cpu_level level : {cpu_level::scalar, cpu_level::sse2, cpu_level::avx2}) {
          std::vector<float> rows(4 * length, -3.0f);
          float* const members[4] = {rows.data(), rows.data() + length, rows.data() + 2 * length,
                                     rows.data() + 3 * length};
          ps_gather_members(lanes, length, members, level);
          std::vector<float4> back(length);
          for (size_t x = 0; x < length; ++x) back[x] = {members[0][x], members[1][x], members[2][x], members[3][x]};
          EXPECT_TRUE(same_bits(want, back)) << "members, depth " << depth << " count " << length << " level "
                                             << int(level);
        }
      }
    }
  }
}

// Working values: every sample's value, and the awkward ones.
std::vector<float> test_values() {
  std::vector<float> v;
  for (uint32_t s = 0; s <= 32768; ++s) v.push_back(ps_sample_value(s, 16));
  for (uint32_t s = 0; s <= 255; ++s) v.push_back(ps_sample_value(s, 8));
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            -0.0f,
                            0.0f,
                            -1.0f,
                            -1e-7f,
                            1e-30f,
                            std::numeric_limits<float>::denorm_min(),
                            0.99999994f,
                            1.0f,
                            1.0000001f,
                            1.5f,
                            3e9f};
  for (float f : specials) v.push_back(f);
  // Halfway points of the 16-bit rounding and their neighbours.
  for (uint32_t s = 0; s < 32768; s += 7) {
    const float half = ((float(s) + 0.5f) * 10.0f - 5.0f) / 327675.0f;
    v.push_back(half);
    v.push_back(std::nextafter(half, 2.0f));
    v.push_back(std::nextafter(half, -1.0f));
  }
  return v;
}

// Four member rows of n values each, as one block.
struct member_rows {
  std::vector<float> values;
  const float* rows[4];
  explicit member_rows(size_t n) : values(4 * n) {
    for (size_t k = 0; k < 4; ++k) rows[k] = values.data() + k * n;
  }
  float& at(size_t k, size_t x) { return values[k * (values.size() / 4) + x]; }
};

TEST(ps_pixels, BlendsAndSamplesAreTheScalarTwinsAtEveryLevel) {
  const std::vector<float> values = test_values();
  const size_t n = values.size();
  member_rows in(n), graded(n);
  std::vector<float> weights(n);
  for (size_t i = 0; i < n; ++i) {
    // Each member draws from another place in the list, so every value meets many others.
    const auto at = [&](size_t k) { return values[(i * k + k * 1013) % n]; };
    const float4 p{at(1), values[i], at(3), at(5)}, q{at(7), at(11), values[i], at(13)};
    in.at(0, i) = p.a, in.at(1, i) = p.r, in.at(2, i) = p.g, in.at(3, i) = p.b;
    graded.at(0, i) = q.a, graded.at(1, i) = q.r, graded.at(2, i) = q.g, graded.at(3, i) = q.b;
    weights[i] = i % 5 == 0 ? 0.0f : i % 5 == 1 ? 1.0f : float(i % 1009) / 1008.0f;
  }
  for (int32_t depth : {8, 16}) {
    const size_t bytes = size_t(depth / 8);
    for (size_t count : {n, n - 1, n - 3, n - 5, n - (n - 1) % 8, size_t(1), size_t(9)}) {
      for (int mode = 0; mode < 3; ++mode) {  // blended by weights, by 1, or the input itself
        const float* const* g = mode == 2 ? nullptr : graded.rows;
        const float* w = mode == 0 ? weights.data() : nullptr;
        std::vector<uint8_t> want(4 * count * bytes), got(4 * count * bytes);
        const auto planes_of = [&](std::vector<uint8_t>& out) {
          return std::array<uint8_t*, 4>{out.data(), out.data() + count * bytes, out.data() + 2 * count * bytes,
                                         out.data() + 3 * count * bytes};
        };
        const auto run = [&](std::vector<uint8_t>& out, cpu_level level) {
          const std::array<uint8_t*, 4> p = planes_of(out);
          uint8_t* const planes[4] = {p[0], p[1], p[2], p[3]};
          ps_blend_store_row(in.rows, g, w, count, depth, planes, level);
        };
        run(want, cpu_level::scalar);
        for (cpu_level level : vector_levels) {
          std::fill(got.begin(), got.end(), uint8_t(0xAB));
          run(got, level);
          EXPECT_EQ(want, got) << "depth " << depth << " count " << count << " mode " << mode << " level "
                               << int(level);
        }
      }
    }
  }
}

// A member without a plane is neither blended nor stored.
TEST(ps_pixels, OnlyMembersWithAPlaneAreStored) {
  member_rows in(13);
  for (size_t x = 0; x < 13; ++x) in.at(0, x) = 0.25f, in.at(1, x) = 0.5f, in.at(2, x) = 0.75f, in.at(3, x) = 1.0f;
  for (cpu_level level : {cpu_level::scalar, cpu_level::sse2, cpu_level::avx2}) {
    std::vector<uint8_t> red(13, 7);
    uint8_t* const planes[4] = {nullptr, red.data(), nullptr, nullptr};
    ps_blend_store_row(in.rows, nullptr, nullptr, 12, 8, planes, level);
    EXPECT_EQ(red[0], 127);
    EXPECT_EQ(red[11], 127);
    EXPECT_EQ(red[12], 7);  // past the count
  }
}

}  // namespace
}  // namespace lx1
