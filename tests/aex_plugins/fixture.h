#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "aex_sim_host.h"
#include "lx1/host.h"
#include "lx1/ids.h"
#include "lx1/parameter.h"
#include "probe_report.h"

namespace aextest {

std::string velvane_path();
std::string probe_path();
// A private copy of a module: loading it gives fresh process-wide state.
std::string fresh_copy(const std::string& path);

// A host with the module loaded and global setup done; at the end global setdown, and every
// host check must have passed.
class aex_test : public ::testing::Test {
 protected:
  void start(uint32_t appl_id = aexsim::after_effects, const std::string& path = probe_path());
  void TearDown() override;
  probe_report& report();
  // Sends PF_Cmd_USER_CHANGED_PARAM for host parameter `index`.
  PF_Err user_changed(aexsim::instance& inst, int32_t index);

  std::unique_ptr<aexsim::host> sim;
};

}  // namespace aextest

namespace aextest {

// The state behind a sequence header, read after a flatten.
struct stored_state {
  uint32_t magic = 0;
  int32_t state_size = 0;
  int64_t id = 0;
  std::vector<uint8_t> state;
};
stored_state read_sequence(const std::vector<uint8_t>& bytes);
// The value record stored for a parameter name; value_type -1 when the state has none.
lx1::value_record stored_value(const std::vector<uint8_t>& state, const std::string& name);
// Flattens the instance and returns its stored state.
stored_state flatten(aexsim::host& sim, aexsim::instance& inst);

}  // namespace aextest
