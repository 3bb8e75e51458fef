#include "lx1/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace lx1 {
namespace {

diagnostics_sink& current_sink() {
  static diagnostics_sink sink;
  return sink;
}

// Where diagnostics go without a sink, from VELVANE_LOG, read once: unset, empty or "0"
// keeps them silent (a host's terminal is not ours to fill); a path (it holds a '/')
// appends them to that file; any other value writes them to stderr.
std::FILE* default_target() {
  static std::FILE* const target = [] {
    const diagnostics_setting setting = diagnostics_setting_from(std::getenv("VELVANE_LOG"));
    if (setting.kind == diagnostics_setting::to_stderr) return stderr;
    if (setting.kind == diagnostics_setting::to_file) return std::fopen(setting.path.c_str(), "a");
    return static_cast<std::FILE*>(nullptr);
  }();
  return target;
}

std::mutex& target_mutex() {
  static std::mutex m;
  return m;
}

}  // namespace

diagnostics_setting diagnostics_setting_from(const char* value) {
  diagnostics_setting s;
  if (!value || !*value || std::strcmp(value, "0") == 0) return s;
  if (std::strchr(value, '/')) {
    s.kind = diagnostics_setting::to_file;
    s.path = value;
    return s;
  }
  s.kind = diagnostics_setting::to_stderr;
  return s;
}

diagnostics_sink set_diagnostics_sink(diagnostics_sink sink) {
  diagnostics_sink previous = std::move(current_sink());
  current_sink() = std::move(sink);
  return previous;
}

void write_diagnostic(std::string_view line) noexcept {
  try {
    if (const auto& sink = current_sink()) {
      sink(line);
      return;
    }
    std::FILE* target = default_target();
    if (!target) return;
    std::string text(line);
    text.push_back('\n');
    std::lock_guard<std::mutex> lock(target_mutex());
    std::fwrite(text.data(), 1, text.size(), target);
    std::fflush(target);
  } catch (...) {
  }
}

}  // namespace lx1
