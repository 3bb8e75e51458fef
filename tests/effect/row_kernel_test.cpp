// The row kernels against the per-pixel scalar lookup: every level, every layout and depth
// the adapters use, all 8-bit codes, all 16-bit codes, a dense float sweep and inputs no
// host should send (NaN, infinities, negatives, values above 1).
#include "effect/row_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace lx1 {
namespace {

// Far from the identity; with `wide`, cells also lie outside 0..1 so that writes clamp.
lut_grid scrambled_grid(uint32_t seed, bool wide) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(wide ? -0.3f : 0.0f, wide ? 1.3f : 1.0f);
  lut_grid g;
  for (size_t i = 0; i < lattice_cells; ++i) g[i] = {1.0f, u(rng), u(rng), u(rng)};
  return g;
}

float clamp01(float v) {
  v = v > 0.0f ? v : 0.0f;
  return v < 1.0f ? v : 1.0f;
}

// The conversions as the adapters wrote them per pixel before the row kernels.
struct layout_case {
  const char* name;
  row_formats formats;
};

pixel_format integer_format(sample_type t, channel_order o, float read_scale, float read_divisor, float write_scale,
                            float write_bias, float write_max) {
  pixel_format f;
  f.type = t;
  f.order = o;
  f.read_scale = read_scale;
  f.read_divisor = read_divisor;
  f.write_scale = write_scale;
  f.write_bias = write_bias;
  f.write_max = write_max;
  return f;
}

pixel_format float_format(channel_order o) {
  pixel_format f;
  f.type = sample_type::f32;
  f.order = o;
  return f;
}

const pixel_format ofx_8 =
    integer_format(sample_type::u8, channel_order::rgba, 1.0f / 255.0f, 0.0f, 255.0f, 0.5f, 255.0f);
const pixel_format ofx_16 =
    integer_format(sample_type::u16, channel_order::rgba, 1.0f / 65535.0f, 0.0f, 65535.0f, 0.5f, 65535.0f);
const pixel_format argb_8 = integer_format(sample_type::u8, channel_order::argb, 0.0f, 255.0f, 255.0f, 0.5f, 255.0f);
const pixel_format argb_16 =
    integer_format(sample_type::u16, channel_order::argb, 0.0f, 32768.0f, 32768.0f, 0.0f, 32768.0f);
// The compositing-host adapter's own: scaled reads, 8-bit truncated, 16-bit rounded half up.
const pixel_format aex_8 =
    integer_format(sample_type::u8, channel_order::argb, 1.0f / 255.0f, 0.0f, 255.0f, 0.0f, 255.0f);
const pixel_format aex_16 =
    integer_format(sample_type::u16, channel_order::argb, 1.0f / 32767.0f, 0.0f, 32767.0f, 0.5f, 32768.0f);
// Red first and truncated: the same order as OpenFX with no bias to add.
const pixel_format rgba_8_truncated =
    integer_format(sample_type::u8, channel_order::rgba, 1.0f / 255.0f, 0.0f, 255.0f, 0.0f, 255.0f);
const pixel_format rgba_16_truncated =
    integer_format(sample_type::u16, channel_order::rgba, 0.0f, 65535.0f, 65535.0f, 0.0f, 65535.0f);

const std::vector<layout_case>& layouts() {
  static const std::vector<layout_case> list = {
      {"rgba_f32_clamped", {float_format(channel_order::rgba), float_format(channel_order::rgba), true}},
      {"argb_f32", {float_format(channel_order::argb), float_format(channel_order::argb), false}},
      {"rgba_u8", {ofx_8, ofx_8, true}},
      {"rgba_u16", {ofx_16, ofx_16, true}},
      {"rgba_u8_to_f32", {ofx_8, float_format(channel_order::rgba), true}},
      {"rgba_f32_to_u16", {float_format(channel_order::rgba), ofx_16, true}},
      {"rgba_u16_to_u8", {ofx_16, ofx_8, true}},
      {"argb_u8_divided", {argb_8, argb_8, false}},
      {"argb_u16_truncated", {argb_16, argb_16, false}},
      {"argb_u8_scaled_truncated", {aex_8, aex_8, false}},
      {"argb_u16_scaled_rounded", {aex_16, aex_16, false}},
      {"rgba_u8_truncated", {rgba_8_truncated, rgba_8_truncated, false}},
      {"rgba_u16_truncated", {rgba_16_truncated, rgba_16_truncated, false}},
  };
  return list;
}

size_t pixel_bytes(sample_type t) { return t == sample_type::u8 ? 4 : t == sample_type::u16 ? 8 : 16; }

// Sample positions of alpha, red, green, blue.
std::array<int, 4> positions(channel_order o) {
  return o == channel_order::argb ? std::array<int, 4>{0, 1, 2, 3} : std::array<int, 4>{3, 0, 1, 2};
}

float read(const unsigned char* p, int k, const pixel_format& f) {
  if (f.type == sample_type::f32) {
    float v;
    std::memcpy(&v, p + 4 * k, 4);
    return v;
  }
  uint32_t code = 0;
  if (f.type == sample_type::u8) {
    code = p[k];
  } else {
    uint16_t s;
    std::memcpy(&s, p + 2 * k, 2);
    code = s;
  }
  return f.read_divisor != 0.0f ? float(code) / f.read_divisor : float(code) * f.read_scale;
}

void write(unsigned char* p, int k, float v, const pixel_format& f) {
  if (f.type == sample_type::f32) {
    std::memcpy(p + 4 * k, &v, 4);
    return;
  }
  // The adapters' form: scaled, biased, held between black and white, truncated.
  float s = v * f.write_scale + f.write_bias;
  if (std::isnan(s) || s < 0.0f) s = 0.0f;
  if (s > f.write_max) s = f.write_max;
  const auto code = static_cast<uint32_t>(s);
  if (f.type == sample_type::u8) {
    p[k] = uint8_t(code);
  } else {
    const auto c16 = uint16_t(code);
    std::memcpy(p + 2 * k, &c16, 2);
  }
}

// The row as the per-pixel adapter loops graded it: read, clamp, lookup_trilinear_scalar, write.
std::vector<unsigned char> per_pixel(const lut_grid& g, const std::vector<unsigned char>& in, size_t n,
                                     const row_formats& f) {
  std::vector<unsigned char> out(n * pixel_bytes(f.out.type));
  const auto ki = positions(f.in.order), ko = positions(f.out.order);
  for (size_t i = 0; i < n; ++i) {
    const unsigned char* p = in.data() + i * pixel_bytes(f.in.type);
    float4 c{read(p, ki[0], f.in), read(p, ki[1], f.in), read(p, ki[2], f.in), read(p, ki[3], f.in)};
    if (f.clamp_input) c = {clamp01(c.a), clamp01(c.r), clamp01(c.g), clamp01(c.b)};
    float4 r;
    lookup_trilinear_scalar(g, c, r);
    unsigned char* q = out.data() + i * pixel_bytes(f.out.type);
    write(q, ko[0], r.a, f.out);
    write(q, ko[1], r.r, f.out);
    write(q, ko[2], r.g, f.out);
    write(q, ko[3], r.b, f.out);
  }
  return out;
}

// The row kernels' levels this machine runs (SSE2 has none of its own: it runs the scalar twin).
std::vector<cpu_level> levels() {
  std::vector<cpu_level> list{cpu_level::scalar};
  if (cpu_level_in_use() >= cpu_level::sse41) list.push_back(cpu_level::sse41);
  if (cpu_level_in_use() >= cpu_level::avx2) list.push_back(cpu_level::avx2);
  return list;
}

// The first differing pixel, or -1.
long first_difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, size_t pixel) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return long(i / pixel);
  return -1;
}

// Every level, on rows of every length from 0 to 19 and then the whole input in one row
// (so each tail length and each group is met), against the per-pixel result.
void expect_same_as_per_pixel(const lut_grid& g, const std::vector<unsigned char>& in, const row_formats& f,
                              const std::string& what) {
  const size_t in_px = pixel_bytes(f.in.type), out_px = pixel_bytes(f.out.type);
  const size_t n = in.size() / in_px;
  const std::vector<unsigned char> want = per_pixel(g, in, n, f);
  for (cpu_level level : levels()) {
    std::vector<unsigned char> got(want.size(), 0xcd);
    size_t at = 0;
    for (size_t len = 0; len < 20 && at + len <= n; at += len, ++len)
      grade_row_at(level, g, in.data() + at * in_px, got.data() + at * out_px, len, f);
    grade_row_at(level, g, in.data() + at * in_px, got.data() + at * out_px, n - at, f);
    const long d = first_difference(want, got, out_px);
    EXPECT_EQ(d, -1) << what << " at level " << cpu_level_name(level) << ", pixel " << d;
  }
  // The one-pixel member, pixel by pixel, scalar and with SSE2.
  for (cpu_level level : {cpu_level::scalar, cpu_level::sse2}) {
    const pixel_grader one = [&] {
      const scoped_cpu_level_cap cap(level);
      return pixel_grader_for(f);
    }();
    std::vector<unsigned char> got(want.size(), 0xcd);
    for (size_t i = 0; i < n; ++i) one(g, in.data() + i * in_px, got.data() + i * out_px, f);
    const long d = first_difference(want, got, out_px);
    EXPECT_EQ(d, -1) << what << " one pixel at a time at level " << cpu_level_name(level) << ", pixel " << d;
  }
}

template <typename T>
std::vector<unsigned char> as_bytes(const std::vector<T>& samples) {
  std::vector<unsigned char> b(samples.size() * sizeof(T));
  std::memcpy(b.data(), samples.data(), b.size());
  return b;
}

// Every 8-bit colour (all 2^24 of red, green and blue), alpha varying, through both 8-bit
// layouts, in slabs of one red value.
TEST(row_kernel, all_8bit_colours_match_the_per_pixel_lookup) {
  const lut_grid g = scrambled_grid(3, true);
  std::vector<unsigned char> in(size_t(1) << 18);
  for (uint32_t r = 0; r < 256; ++r) {
    size_t i = 0;
    for (uint32_t c = 0; c < (1u << 16); ++c) {
      in[i++] = uint8_t(r), in[i++] = uint8_t(c >> 8), in[i++] = uint8_t(c), in[i++] = uint8_t((c * 7 + r) >> 3);
    }
    for (const layout_case& c : layouts()) {
      if (c.formats.in.type == sample_type::u8 && c.formats.out.type == sample_type::u8)
        expect_same_as_per_pixel(g, in, c.formats, std::string(c.name) + " red " + std::to_string(r));
    }
    if (HasFailure()) return;
  }
}

// Every 16-bit code on every channel, in three interleaved orders, and through to 8 bits.
TEST(row_kernel, all_16bit_codes_match_the_per_pixel_lookup) {
  const lut_grid g = scrambled_grid(5, true);
  std::vector<uint16_t> samples;
  for (uint32_t c = 0; c < 65536; ++c)
    for (uint32_t k = 0; k < 3; ++k) {
      const uint16_t v = uint16_t(c), w = uint16_t(c * 40503u + k * 977u), x = uint16_t(c * 9973u + k);
      const uint16_t order[3][4] = {{v, w, x, uint16_t(c ^ 0x5555)}, {w, x, v, v}, {x, v, w, uint16_t(65535 - c)}};
      samples.insert(samples.end(), order[k], order[k] + 4);
    }
  const std::vector<unsigned char> in = as_bytes(samples);
  for (const layout_case& c : layouts())
    if (c.formats.in.type == sample_type::u16) expect_same_as_per_pixel(g, in, c.formats, c.name);
}

// Floats: a dense sweep of [0, 1.0625], every float near each node, and the values no host
// should send.
std::vector<float> float_sweep() {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<float> values;
  for (int i = 0; i <= 17 * 4096; ++i) values.push_back(float(i) / 65536.0f);
  for (int k = 0; k <= 17; ++k) {
    float v = float(k) / 16.0f;
    float down = v, up = v;
    for (int s = 0; s < 64; ++s) {
      values.push_back(up = std::nextafter(up, 2.0f));
      values.push_back(down = std::nextafter(down, -1.0f));
    }
  }
  for (float v : {nan, -nan, inf, -inf, -0.0f, -1e-30f, -0.5f, -1.0f, 1.0625f, 1.07f, 2.0f, 1e30f,
                  std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max()})
    values.push_back(v);
  return values;
}

TEST(row_kernel, float_sweep_and_bad_values_match_the_per_pixel_lookup) {
  const std::vector<float> values = float_sweep();
  // Each value on each channel, the others taken from elsewhere in the list.
  std::vector<float> samples;
  const size_t n = values.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t k = 0; k < 4; ++k) {
      const float v = values[i], w = values[(i * 7919 + k * 104729) % n], x = values[(i * 15485863 + k) % n],
                  y = values[(i * 31 + 17 * k) % n];
      const float px[4][4] = {{v, w, x, y}, {w, v, y, x}, {x, y, v, w}, {y, x, w, v}};
      samples.insert(samples.end(), px[k], px[k] + 4);
    }
  const std::vector<unsigned char> in = as_bytes(samples);
  for (bool wide : {false, true}) {
    const lut_grid g = scrambled_grid(wide ? 9 : 8, wide);
    for (const layout_case& c : layouts())
      if (c.formats.in.type == sample_type::f32) expect_same_as_per_pixel(g, in, c.formats, c.name);
  }
}

// Member rows: every value of the sweep on each member, at every level, on rows of every
// length from 0 to 19 and then the rest, apart and in place, against lookup_trilinear.
TEST(row_kernel, member_rows_match_the_per_pixel_lookup) {
  const std::vector<float> values = float_sweep();
  const size_t n = 3 * values.size();
  std::vector<float> red(n), green(n), blue(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t m = values.size();
    const float v = values[i % m], w = values[(i * 7919 + 104729) % m], x = values[(i * 15485863 + 1) % m];
    const float px[3][3] = {{v, w, x}, {w, x, v}, {x, v, w}};
    red[i] = px[i / m][0], green[i] = px[i / m][1], blue[i] = px[i / m][2];
  }
  for (bool wide : {false, true}) {
    const lut_grid g = scrambled_grid(wide ? 21 : 20, wide);
    std::vector<float> want(3 * n);
    for (size_t i = 0; i < n; ++i) {
      float4 r;
      lookup_trilinear_scalar(g, {0.0f, red[i], green[i], blue[i]}, r);
      want[i] = r.r, want[n + i] = r.g, want[2 * n + i] = r.b;
    }
    for (cpu_level level : levels())
      for (bool in_place : {false, true}) {
        std::vector<float> got(3 * n, -7.0f);
        if (in_place) {
          std::copy(red.begin(), red.end(), got.begin());
          std::copy(green.begin(), green.end(), got.begin() + long(n));
          std::copy(blue.begin(), blue.end(), got.begin() + long(2 * n));
        }
        const auto run = [&](size_t at, size_t len) {
          const float* const in[3] = {in_place ? &got[at] : &red[at], in_place ? &got[n + at] : &green[at],
                                      in_place ? &got[2 * n + at] : &blue[at]};
          float* const out[3] = {&got[at], &got[n + at], &got[2 * n + at]};
          grade_planes_at(level, g, in, out, len);
        };
        size_t at = 0;
        for (size_t len = 0; len < 20; at += len, ++len) run(at, len);
        run(at, n - at);
        size_t d = 0;
        while (d < got.size() && std::memcmp(&got[d], &want[d], sizeof(float)) == 0) ++d;
        EXPECT_EQ(d, got.size()) << cpu_level_name(level) << (in_place ? " in place" : "") << ", member "
                                 << d / n << " pixel " << d % n;
      }
  }
}

// Integer writes of values no lattice should hold: NaN, infinities, -0, huge and tiny
// values and values a hair either side of a code's edge, in every corner of the cells that
// the codes reach. Each writes the code the per-pixel lookup writes.
TEST(row_kernel, integer_writes_of_extreme_lattice_values_match_the_per_pixel_lookup) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::vector<float> extremes{nan, -nan, inf, -inf, -0.0f, 0.0f, 1e30f, -1e30f, 1.0f, 2.0f, -1.0f,
                              std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min()};
  for (int c = 0; c <= 255; c += 17)
    for (float v : {float(c) / 255.0f, float(c) / 32767.0f * 128.0f, float(c) / 65535.0f * 256.0f}) {
      extremes.push_back(std::nextafter(v, 2.0f));
      extremes.push_back(std::nextafter(v, -1.0f));
    }
  lut_grid g = scrambled_grid(21, true);
  std::mt19937 rng(22);
  for (size_t i = 0; i < lattice_cells; ++i)
    if (rng() % 3 == 0) {
      const auto pick = [&] { return extremes[rng() % extremes.size()]; };
      g[i] = {pick(), pick(), pick(), pick()};
    }
  std::vector<uint16_t> samples(size_t(1) << 18);
  for (uint16_t& s : samples) s = uint16_t(rng());
  std::vector<unsigned char> in = as_bytes(samples);
  for (const layout_case& c : layouts())
    if (c.formats.out.type != sample_type::f32 && c.formats.in.type != sample_type::f32)
      expect_same_as_per_pixel(g, in, c.formats, c.name);
}

// The engine's own float4 without clamping is exactly lookup_trilinear, and in place works.
TEST(row_kernel, float4_rows_in_place_equal_lookup_trilinear) {
  const lut_grid g = scrambled_grid(12, false);
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<float4> px(1001);
  for (float4& p : px) p = {u(rng), u(rng), u(rng), u(rng)};
  const row_formats f{float_format(channel_order::argb), float_format(channel_order::argb), false};
  for (cpu_level level : levels()) {
    std::vector<float4> row = px;
    grade_row_at(level, g, row.data(), row.data(), row.size(), f);
    for (size_t i = 0; i < px.size(); ++i) {
      float4 want;
      lookup_trilinear_scalar(g, px[i], want);
      ASSERT_EQ(std::memcmp(&want, &row[i], sizeof want), 0) << cpu_level_name(level) << " pixel " << i;
    }
  }
}

}  // namespace
}  // namespace lx1
