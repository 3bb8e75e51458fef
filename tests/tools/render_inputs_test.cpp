// velvane_render and its PNG reader with inputs from outside: presets nested without end,
// presets of earlier versions, and PNG headers that announce enormous images.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "png_io.h"
#include "render_tool_fixture.h"

// The largest single request of this program's operator new, for the tests of how much a
// reader asks for.
std::atomic<size_t> largest_request{0};

namespace {
void* counted_malloc(size_t n) noexcept {
  size_t seen = largest_request.load();
  while (n > seen && !largest_request.compare_exchange_weak(seen, n)) {
  }
  return std::malloc(n == 0 ? 1 : n);
}
}  // namespace

void* operator new(size_t n) {
  if (void* p = counted_malloc(n)) return p;
  throw std::bad_alloc();
}
// The engine makes its component with the nothrow form; it is freed by the delete below.
void* operator new(size_t n, const std::nothrow_t&) noexcept { return counted_malloc(n); }
// The compiler takes the pair below for a mismatch where the library's new is inlined; both
// new and delete here are the program's own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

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

TEST_F(render_tool, not_a_number_is_refused_as_infinity_is) {
  for (const char* value : {"nan", "inf", "-nan"}) {
    const outcome o = run_tool(std::string("'") + LX_SAMPLE_PNG + "' '" + path("out.png") + "' 'Master Hue=" + value + "'");
    EXPECT_EQ(o.status, 2) << value << ": " << o.output;
    EXPECT_NE(o.output.find("\"Master Hue\" takes values from"), std::string::npos) << value << ": " << o.output;
  }
  EXPECT_FALSE(fs::exists(path("out.png")));
}

// A file that is only a header announcing a large picture fails as soon as its data run out,
// having asked for no more than a few rows.
TEST_F(render_tool, a_short_file_fails_before_the_picture_is_allocated) {
  for (int bits : {8, 16}) {
    write_text(path("short.png"), png_header(8000, 8000, bits));
    rgba_picture picture;
    std::string error;
    largest_request = 0;
    EXPECT_FALSE(read_png(path("short.png"), picture, error)) << bits;
    EXPECT_LT(largest_request.load(), size_t(4) << 20) << bits;
  }
}

// Runs the tool in a child whose files may grow to `limit` bytes; returns the wait status.
int run_tool_limited(const std::vector<std::string>& arguments, rlim_t limit, bool ignore_the_limit_signal) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (ignore_the_limit_signal) std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::vector<char*> argv{const_cast<char*>(LX_RENDER_TOOL)};
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(LX_RENDER_TOOL, argv.data());
    ::_exit(127);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child ? status : -1;
}

// A write that fails part way (a file-size limit, as on a full disk) or is ended by a signal
// leaves the file it would replace byte for byte as it was, the input too when grading in
// place, and no partial file beside it.
TEST_F(render_tool, a_failed_or_interrupted_write_keeps_the_old_file) {
  fs::copy_file(LX_SAMPLE_PNG, path("photo.png"));
  ASSERT_EQ(run_tool("'" + path("photo.png") + "' '" + path("out.png") + "' 'Master Hue=200'").status, 0);
  for (const bool signal_ends_it : {false, true}) {
    for (const char* target : {"out.png", "photo.png"}) {
      SCOPED_TRACE(std::string(target) + (signal_ends_it ? ", ended by the signal" : ", failed write"));
      const std::string photo = read_text(path("photo.png")), out = read_text(path("out.png"));
      const int status =
          run_tool_limited({path("photo.png"), path(target), "Master Hue=40"}, 64 * 1024, !signal_ends_it);
      if (signal_ends_it) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
      } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      }
      EXPECT_TRUE(read_text(path("photo.png")) == photo) << "the photo changed";
      EXPECT_TRUE(read_text(path("out.png")) == out) << "the earlier output changed";
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
      std::sort(left.begin(), left.end());
      EXPECT_EQ(left, (std::vector<std::string>{"out.png", "photo.png"}));
    }
  }
}

}  // namespace
}  // namespace lx1::sim
