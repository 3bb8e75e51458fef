#pragma once
// The one diagnostics sink. Messages are formatted with {fmt} positional placeholders
// ("{0}") and go to stderr unless a test or a host captures them.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace lx1 {

using diagnostics_sink = std::function<void(std::string_view line)>;

// Replaces the sink; an empty function restores stderr. Returns the previous sink.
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
