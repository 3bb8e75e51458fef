#pragma once
// Runs velvane_render as a user would, in a scratch folder of the test's own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace lx1::sim {

struct outcome {
  int status = -1;     // the exit status; -1 when the tool did not exit (a signal)
  std::string output;  // standard output, and standard error unless it was kept apart
  std::string errors;  // standard error, when kept apart
};

inline std::string read_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs the tool with the arguments (no shell word splitting beyond the quotes given);
// standard error goes to errors_file when one is named, else into the output.
inline outcome run_tool(const std::string& arguments, const std::string& errors_file = "") {
  outcome o;
  const std::string command = std::string("'") + LX_RENDER_TOOL + "' " + arguments +
                              (errors_file.empty() ? " 2>&1" : " 2>'" + errors_file + "'");
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return o;
  std::array<char, 4096> buf{};
  size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) o.output.append(buf.data(), n);
  const int status = ::pclose(p);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!errors_file.empty()) o.errors = read_text(errors_file);
  return o;
}

class render_tool : public ::testing::Test {
 protected:
  render_tool() { std::filesystem::create_directories(dir); }
  ~render_tool() override { std::filesystem::remove_all(dir); }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  std::string quoted(const std::string& name) const { return "'" + path(name) + "'"; }
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                              ("render_tool_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                               "_" + std::to_string(::getpid()));
};

}  // namespace lx1::sim
