// velvane_render and its PNG reader with inputs from outside: presets nested without end,
// presets of earlier versions, and PNG headers that announce enormous images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "png_io.h"
#include "render_tool_fixture.h"

namespace lx1::sim {
namespace {

namespace fs = std::filesystem;

uint32_t crc32(const std::string& bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

std::string big_endian(uint32_t v) {
  return {char(v >> 24), char((v >> 16) & 255), char((v >> 8) & 255), char(v & 255)};
}

std::string chunk(const std::string& type, const std::string& data) {
  return big_endian(uint32_t(data.size())) + type + data + big_endian(crc32(type + data));
}

// A PNG that is only a header: the size and depth it announces, no pixel data.
std::string png_header(uint32_t width, uint32_t height, int bits) {
  const std::string ihdr = big_endian(width) + big_endian(height) + char(bits) + char(6) + '\0' + '\0' + '\0';
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", "") + chunk("IEND", "");
}

TEST_F(render_tool, a_preset_nested_without_end_is_refused_with_a_message) {
  write_text(path("deep.json"), std::string(200000, '[') + std::string(200000, ']'));
  const outcome o = run_tool("--preset '" + path("deep.json") + "' '" + LX_SAMPLE_PNG + "' '" + path("out.png") + "'");
  EXPECT_EQ(o.status, 1) << o.output;
  EXPECT_NE(o.output.find("nested deeper than"), std::string::npos) << o.output;
  EXPECT_FALSE(fs::exists(path("out.png")));
}

TEST_F(render_tool, a_preset_of_an_earlier_version_with_its_comment_line_grades) {
  // Earlier versions wrote a comment line into parameters of other types.
  std::string text = read_text(LX_WARM_PRESET);
  const std::string count = "\"parameter_count\": 2, \"parameters\": [";
  const size_t at = text.find(count);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, count.size(),
               "\"parameter_count\": 3, \"parameters\": [{\"param_name\": \"Old\", \"param_id\": 1,\n"
               "\t\t// NOTE: Not yet supported\n\t\t\"param_type\": \"custom\", \"param_value\": null}, ");
  write_text(path("old.json"), text);
  const outcome old = run_tool("--preset '" + path("old.json") + "' '" + LX_SAMPLE_PNG + "' '" + path("old.png") + "'");
  ASSERT_EQ(old.status, 0) << old.output;
  const outcome now =
      run_tool(std::string("--preset '") + LX_WARM_PRESET + "' '" + LX_SAMPLE_PNG + "' '" + path("now.png") + "'");
  ASSERT_EQ(now.status, 0) << now.output;
  EXPECT_EQ(read_text(path("old.png")), read_text(path("now.png")));
}

TEST_F(render_tool, a_preset_that_is_no_preset_is_refused_with_the_reason) {
  write_text(path("odd.json"), "{\"plugin_state\": [1, 2, 3]}");
  const outcome o = run_tool("--preset '" + path("odd.json") + "' '" + LX_SAMPLE_PNG + "' '" + path("out.png") + "'");
  EXPECT_EQ(o.status, 1) << o.output;
  EXPECT_NE(o.output.find("parameter_count"), std::string::npos) << o.output;
}

TEST_F(render_tool, an_enormous_png_is_refused_from_its_header) {
  // 60000 x 60000 would ask for 14.4 GB at 8 bits and 28.8 GB at 16.
  for (int bits : {8, 16}) {
    const std::string png = path("huge" + std::to_string(bits) + ".png");
    write_text(png, png_header(60000, 60000, bits));
    rgba_picture picture;
    std::string error;
    EXPECT_FALSE(read_png(png, picture, error)) << bits;
    EXPECT_NE(error.find("60000 x 60000"), std::string::npos) << error;
    const outcome o = run_tool("'" + png + "' '" + path("out.png") + "'");
    EXPECT_EQ(o.status, 1) << o.output;
    EXPECT_NE(o.output.find("at most 32768 pixels a side"), std::string::npos) << o.output;
  }
  // The limits themselves: a side, and the pixel count of sides that each fit.
  for (const auto& [w, h] : {std::pair{32769u, 1u}, std::pair{1u, 32769u}, std::pair{8001u, 8000u}}) {
    write_text(path("big.png"), png_header(w, h, 8));
    rgba_picture picture;
    std::string error;
    EXPECT_FALSE(read_png(path("big.png"), picture, error)) << w << " x " << h;
    EXPECT_NE(error.find("at most"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace lx1::sim
