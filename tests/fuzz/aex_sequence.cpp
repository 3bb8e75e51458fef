// After Effects sequence data as a project brings them back: re-setup, flatten, setdown.
#include <cstring>

#include "aex_sim_host.h"
#include "fuzz_input.h"

namespace {

// Loads the plug-in and runs its global setup once for the whole process; a trap turns a failure
// into a crash that the fuzzer reports.
struct session {
  aexsim::host host;
  session() {
    if (!host.loaded() || host.global_setup() != PF_Err_NONE) __builtin_trap();
  }
};

void expect_no_violation(aexsim::host& host) {
  if (!host.violations().empty()) {
    for (const auto& v : host.violations()) std::fprintf(stderr, "host check: %s\n", v.c_str());
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static session s;
  aexsim::instance inst;
  inst.input = aexsim::owned_world(4, 2, false);
  if (s.host.params_setup(inst) != PF_Err_NONE) __builtin_trap();
  inst.sequence_data = s.host.make_handle(std::vector<uint8_t>(data, data + size));
  // Refusing the bytes is a valid outcome. Accepted data must also survive being flattened and
  // read back.
  if (s.host.send(PF_Cmd_SEQUENCE_RESETUP, &inst) == PF_Err_NONE) {
    s.host.send(PF_Cmd_SEQUENCE_FLATTEN, &inst);
    s.host.send(PF_Cmd_SEQUENCE_RESETUP, &inst);
  }
  // Sent after a refusal too, and before the check, so that violations during setdown count.
  s.host.send(PF_Cmd_SEQUENCE_SETDOWN, &inst);
  expect_no_violation(s.host);
  return 0;
}
