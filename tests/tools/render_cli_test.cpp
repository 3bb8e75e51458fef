// velvane_render as a user meets it: --help, the messages for arguments it cannot read and
// for files it cannot read or write, and the LUT export beside (or instead of) a render.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "parameter_list.h"
#include "png_io.h"
#include "render_tool_fixture.h"

namespace lx1::sim {
namespace {

// Each test starts the tool as a process through run_tool and judges it by its exit status, its
// printed text and the files in the fixture's scratch folder. Status 2 means an argument could not
// be read, 1 that a file could not be read or written. A test that cares which stream carries a
// message names an errors file; without one, both streams arrive together in output. The LUT test
// also parses the exported files back and compares them point by point with a picture graded in
// the same run.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(render_tool, help_lists_the_options_every_parameter_and_the_exit_codes_on_stdout) {
  const outcome o = run_tool("--help", path("stderr.txt"));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.errors, "");
  for (const char* part : {"usage: velvane_render", "--plugin BINARY", "--state FILE", "--preset FILE", "--time T",
                           "--export-cube FILE[:SIZE]", "--export-3dl FILE", "RGBA at the input's depth",
                           "0  done", "1  a file, the plug-in or the render failed", "2  bad arguments"})
    EXPECT_TRUE(has(o.output, part)) << part << "\n" << o.output;
  auto component = make_attached_component();
  ASSERT_TRUE(component);
  const auto rows = parameter_rows(*component);
  EXPECT_EQ(rows.size(), 33u);
  // The two spaces before the name and the one after keep a name from matching inside a longer
  // word.
  for (const auto& r : rows) {
    // One line per parameter: its name, then its range, then its default.
    const size_t at = o.output.find("  " + r.name + " ");
    ASSERT_NE(at, std::string::npos) << r.name;
    const std::string line = o.output.substr(at, o.output.find('\n', at) - at);
    // Splitting into words and joining them with single spaces drops the column padding, so the
    // comparison does not depend on how the help text is aligned.
    std::istringstream words(line.substr(2 + r.name.size()));
    std::string rest, word;
    while (words >> word) rest += (rest.empty() ? "" : " ") + word;
    EXPECT_EQ(rest, r.range + " " + r.default_text) << line;
  }
  EXPECT_TRUE(has(o.output, "Master Hue") && has(o.output, "0 to 360"));
}

TEST_F(render_tool, an_argument_it_cannot_read_is_named_with_status_2) {
  // The single quotes keep a path with spaces as one shell word; the trailing space lets further
  // arguments be appended directly.
  const std::string sample = std::string("'") + LX_SAMPLE_PNG + "' ";
  const struct {
    std::string arguments;
    std::string named;
  } cases[] = {
      {"--colour " + sample + quoted("out.png"), "unknown option --colour"},
      {sample + quoted("out.png") + " Hue40", "\"Hue40\""},
      {sample + quoted("out.png") + " =40", "\"=40\""},
      {"--time soon " + sample + quoted("out.png"), "--time soon"},
      {sample + quoted("out.png") + " --plugin", "--plugin needs a value"},
      {"--export-cube " + quoted("a.cube:20"), "a.cube:20"},
      {sample, "OUTPUT.png is missing"},
  };
  for (const auto& c : cases) {
    const outcome o = run_tool(c.arguments);
    EXPECT_EQ(o.status, 2) << c.arguments << "\n" << o.output;
    EXPECT_TRUE(has(o.output, c.named)) << c.arguments << "\n" << o.output;
  }
  // The scratch folder starts without this file, so its absence shows that none of the refused
  // command lines wrote an output.
  EXPECT_FALSE(std::filesystem::exists(path("out.png")));
}

TEST_F(render_tool, read_and_write_errors_say_why_in_one_line_of_its_own) {
  // Cut short files of both depths: 8-bit PNGs and 16-bit ones take different reading paths.
  const std::string sample = read_text(LX_SAMPLE_PNG);
  write_text(path("cut8.png"), sample.substr(0, sample.size() / 2));
  rgba_picture deep;
  deep.width = deep.height = 64;
  deep.bits = 16;
  deep.pixels.assign(64 * 64 * 4, 0.25f);
  std::string error;
  ASSERT_TRUE(write_png(path("deep.png"), deep, error)) << error;
  const std::string deep_bytes = read_text(path("deep.png"));
  // The last 40 bytes are the 12-byte IEND chunk and 28 bytes before it, so the header stays whole
  // and the damage shows only near the end of reading.
  write_text(path("cut16.png"), deep_bytes.substr(0, deep_bytes.size() - 40));
  const struct {
    std::string arguments;
    std::string reason;
  } cases[] = {
      {quoted("missing.png") + " " + quoted("out.png"), "Cannot read " + path("missing.png") + ": No such file or directory"},
      {quoted("cut8.png") + " " + quoted("out.png"), "truncated or damaged PNG"},
      {quoted("cut16.png") + " " + quoted("out.png"), "truncated or damaged PNG"},
      {quoted("deep.png") + " " + quoted("no/folder/out.png"), "No such file or directory"},
      {"--preset " + quoted("missing.json") + " " + quoted("deep.png") + " " + quoted("out.png"),
       "No such file or directory"},
  };
  for (const auto& c : cases) {
    const outcome o = run_tool(c.arguments, path("stderr.txt"));
    EXPECT_EQ(o.status, 1) << c.arguments << "\n" << o.errors;
    EXPECT_TRUE(has(o.errors, c.reason)) << c.arguments << "\n" << o.errors;
    EXPECT_FALSE(has(o.errors, "libpng")) << o.errors;
    EXPECT_FALSE(has(o.errors, "Read Error")) << o.errors;
    // The first line break must be the last character, which means exactly one line. Empty text
    // would also satisfy this, since npos equals 0 - 1 in size_t; the check for the reason above
    // is what demands a message.
    EXPECT_EQ(o.errors.find('\n'), o.errors.size() - 1) << "one message:\n" << o.errors;
  }
}

// The points of a .cube file, red fastest, as {r, g, b}.
std::vector<std::array<float, 3>> cube_points(const std::string& text, int& size) {
  std::istringstream lines(text);
  std::string line;
  std::vector<std::array<float, 3>> points;
  size = 0;
  while (std::getline(lines, line)) {
    // rfind with position 0 tests only the start of the line, and 12 is the length of the keyword
    // with its space. Without such a line size stays 0.
    if (line.rfind("LUT_3D_SIZE ", 0) == 0) size = std::stoi(line.substr(12));
    std::istringstream values(line);
    std::array<float, 3> p{};
    // Keyword lines start with a letter and are skipped; on an empty line line[0] is the
    // terminating null, which is neither a digit nor a minus sign.
    if (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-')
      if (values >> p[0] >> p[1] >> p[2]) points.push_back(p);
  }
  return points;
}

TEST_F(render_tool, the_exported_luts_hold_the_grading_that_the_render_applies) {
  // A 16-bit picture of the 17 x 17 x 17 lattice points, graded with a preset and settings.
  rgba_picture nodes;
  // Row b and column g * 17 + r put a lattice point at pixel (b * 17 + g) * 17 + r, the order of a
  // .cube file, so pixel k and LUT entry k can be compared directly.
  nodes.width = 17 * 17;
  nodes.height = 17;
  nodes.bits = 16;
  for (int b = 0; b < 17; ++b)
    for (int g = 0; g < 17; ++g)
      for (int r = 0; r < 17; ++r) nodes.pixels.insert(nodes.pixels.end(), {r / 16.0f, g / 16.0f, b / 16.0f, 1.0f});
  std::string error;
  ASSERT_TRUE(write_png(path("nodes.png"), nodes, error)) << error;
  const std::string settings = std::string(" --preset '") + LX_WARM_PRESET + "' \"Shadows Hue=200\" " +
                               "\"Shadows Chroma=40\" \"Film Contrast Strength=60\" \"Sky Strength=80\"";
  // One run makes both LUTs and the picture, so all three come from the same preset and settings.
  const outcome o = run_tool("--export-cube " + quoted("g.cube") + " --export-3dl " + quoted("g.3dl") + " " +
                             quoted("nodes.png") + " " + quoted("graded.png") + settings);
  ASSERT_EQ(o.status, 0) << o.output;
  rgba_picture graded;
  ASSERT_TRUE(read_png(path("graded.png"), graded, error)) << error;

  int size = 0;
  const auto cube = cube_points(read_text(path("g.cube")), size);
  ASSERT_EQ(size, 17);
  ASSERT_EQ(cube.size(), 4913u);
  // The 16-bit picture's points lie within 1/65535 of the lattice's; the LUT has four decimals.
  float worst = 0;
  // Pixels hold four floats and LUT entries three, hence k * 4 + c; alpha is left out.
  for (size_t k = 0; k < cube.size(); ++k)
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(cube[k][c] - graded.pixels[k * 4 + c]));
  EXPECT_LT(worst, 3e-4f);
  // Entry 2456 is the lattice's middle, where r = g = b = 0.5. Ungraded, red and blue would be
  // equal there, so the comparison above could pass with no grading at all.
  const auto& grey = cube[(8 * 17 + 8) * 17 + 8];
  EXPECT_GT(std::fabs(grey[0] - grey[2]), 0.02f) << "the grading changed nothing";

  // The .3dl holds the same points as 10-bit codes, blue fastest, after four header lines,
  // the input levels and an empty line.
  std::istringstream lines(read_text(path("g.3dl")));
  std::string line;
  std::vector<std::array<int, 3>> codes;
  for (int n = 0; std::getline(lines, line); ++n) {
    std::array<int, 3> v{};
    if (n >= 5 && (std::istringstream(line) >> v[0] >> v[1] >> v[2])) codes.push_back(v);
  }
  ASSERT_EQ(codes.size(), 4913u);
  // The two files nest their axes in opposite order: r = 1, g = b = 0 is codes[289] but cube[1].
  // The tolerance allows one code of rounding and about 0.05 for the .cube file's four decimals.
  for (int r = 0; r < 17; ++r)
    for (int g = 0; g < 17; ++g)
      for (int b = 0; b < 17; ++b)
        for (int c = 0; c < 3; ++c)
          ASSERT_NEAR(codes[size_t((r * 17 + g) * 17 + b)][c], cube[size_t((b * 17 + g) * 17 + r)][c] * 1023, 1.1);

  // Only the LUT, at 32 points, without a picture; the same grading at the shared points.
  const outcome only = run_tool("--export-cube " + quoted("g32.cube:32") + settings);
  ASSERT_EQ(only.status, 0) << only.output;
  const auto cube32 = cube_points(read_text(path("g32.cube")), size);
  ASSERT_EQ(size, 32);
  ASSERT_EQ(cube32.size(), 32768u);
  // Steps of 1/31 and 1/16 coincide only at 0 and 1, so the two grids share just their corners.
  // Black (first entry) and white (last entry) are compared.
  for (int c = 0; c < 3; ++c) {
    EXPECT_FLOAT_EQ(cube32[0][c], cube[0][c]);
    EXPECT_FLOAT_EQ(cube32[32767][c], cube[4912][c]);
  }
  // The :32 must be taken as the size and not become part of the file name.
  EXPECT_FALSE(std::filesystem::exists(path("g32.cube:32")));
}

TEST_F(render_tool, a_lut_that_cannot_be_written_says_why_with_status_1) {
  // No picture is given, so the failure can only come from the export itself; its folder does not
  // exist in the scratch folder.
  const outcome o = run_tool("--export-3dl " + quoted("no/folder/g.3dl") + " \"Master Hue=40\"", path("stderr.txt"));
  EXPECT_EQ(o.status, 1) << o.errors;
  EXPECT_TRUE(has(o.errors, "Cannot write " + path("no/folder/g.3dl") + ": No such file or directory")) << o.errors;
  EXPECT_EQ(o.errors.find('\n'), o.errors.size() - 1) << "one message:\n" << o.errors;
}

}  // namespace
}  // namespace lx1::sim
