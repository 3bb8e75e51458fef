// Photoshop's stored settings: the last state in the Descriptor Registry, and the state
// text and parameter values of a recorded action that is played.
#include <cstdio>

#include "fuzz_input.h"
#include "ps_sim_host.h"

namespace {

using namespace lx1::sim;

constexpr const char* filter_identifier = "5B1E3A90-C27D-4E8F-A351-D9E04B6C1F23";
constexpr ps::four_cc state_key = ('p' << 24) | ('s' << 16) | ('c' << 8) | '1';
constexpr ps::four_cc text_key = ('L' << 24) | ('x' << 16) | ('S' << 8) | 't';

struct session {
  ps_host host;
  ps_descriptor action;  // a recording of the default settings
  session() {
    if (!host.load()) __builtin_trap();
    host.document = ps_document::make(2, 2, 8);
    action = host.run({.descriptor = true, .play_info = ps::play::dialog_dont_display}).recorded;
    if (action.empty()) __builtin_trap();
  }
};

void expect_clean(ps_host& host) {
  bool bad = false;
  for (const auto& v : host.violations) {
    std::fprintf(stderr, "host check: %s\n", v.c_str());
    bad = true;
  }
  for (const auto& l : host.leaks()) {
    std::fprintf(stderr, "left over: %s\n", l.c_str());
    bad = true;
  }
  if (bad) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static session s;
  lx1::fuzz::input in(data, size);
  const uint8_t mode = in.take<uint8_t>();
  s.host.document = ps_document::make(2, 2, (mode & 2) ? 16 : 8);
  if ((mode & 1) == 0) {
    // The registry entry of the last run.
    s.host.registry[filter_identifier] = {{{state_key, in.rest()}}, true};
    s.host.run({});
  } else {
    // A played action: the first parameter's value and the state text from the input.
    ps_descriptor action = s.action;
    action.front().f = in.take<double>();
    for (ps_item& item : action)
      if (item.key == text_key) item.text = in.rest();
    s.host.run({.descriptor = true, .play_info = ps::play::dialog_dont_display, .replay = &action});
  }
  expect_clean(s.host);
  return 0;
}
