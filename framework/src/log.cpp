#include "lx1/log.h"

#include <cstdio>

namespace lx1 {
namespace {

diagnostics_sink& current_sink() {
  static diagnostics_sink sink;
  return sink;
}

}  // namespace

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
    std::string text(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stderr);
  } catch (...) {
  }
}

}  // namespace lx1
