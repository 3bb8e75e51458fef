#pragma once
// The one diagnostics sink. Messages are formatted with {fmt} positional placeholders
// ("{0}"). Unless a test or a host captures them they are dropped; the environment variable
// VELVANE_LOG asks for them: "1" (any value without a '/') on stderr, a path appended to
// that file.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace lx1 {

using diagnostics_sink = std::function<void(std::string_view line)>;

// What a value of VELVANE_LOG asks for.
struct diagnostics_setting {
  enum kind_t { silent, to_stderr, to_file } kind = silent;
  std::string path;
};
diagnostics_setting diagnostics_setting_from(const char* value);

// Replaces the sink; an empty function restores the default (VELVANE_LOG). Returns the
// previous sink.
diagnostics_sink set_diagnostics_sink(diagnostics_sink sink);

// Writes one line to the sink.
void write_diagnostic(std::string_view line) noexcept;

template <typename... Args>
void log(fmt::format_string<Args...> format, Args&&... args) noexcept {
  try {
    write_diagnostic(fmt::format(format, std::forward<Args>(args)...));
  } catch (...) {
    // A diagnostic must never take the host down.
  }
}

}  // namespace lx1
