/*
 * Runs a module under test in a simulated host and reads back the settings it stores. Each start
 * loads a fresh copy of the module and sends global setup; TearDown sends global setdown and turns
 * whatever the host recorded, violations or unreturned resources, into test failures. For stored
 * settings, flatten sends the command, read_sequence splits the header from the state, and
 * stored_value finds a parameter's record in that state by name.
 */
#include "fixture.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <chrono>

namespace aextest {

std::string velvane_path() { return LX_AEX_VELVANE; }
std::string probe_path() { return LX_AEX_PROBE; }

std::string fresh_copy(const std::string& path) {
  static std::atomic<int> n{0};
  namespace fs = std::filesystem;
  // The clock count keeps names from different test processes apart, the counter those made within
  // one clock tick.
  const fs::path target = fs::temp_directory_path() /
                          ("aex_copy_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" + std::to_string(n++) + "_" +
                           fs::path(path).filename().string());
  fs::copy_file(path, target, fs::copy_options::overwrite_existing);
  return target.string();
}

void aex_test::start(uint32_t appl_id, const std::string& path) {
  const std::string copy = fresh_copy(path);
  sim = std::make_unique<aexsim::host>(copy);
  std::filesystem::remove(copy);  // the loaded module stays mapped
  ASSERT_TRUE(sim->loaded()) << sim->load_error();
  sim->appl_id = appl_id;
  ASSERT_EQ(sim->global_setup(), PF_Err_NONE);
}

void aex_test::TearDown() {
  if (!sim || !sim->loaded()) return;
  // Failures a test injected must end here, or global setdown would meet them too.
  sim->fail.clear();
  EXPECT_EQ(sim->global_setdown(), PF_Err_NONE);
  std::string all;
  for (const auto& v : sim->violations()) all += v + "\n";
  EXPECT_TRUE(all.empty()) << all;
  EXPECT_TRUE(sim->balanced()) << sim->balance_report();
}

probe_report& aex_test::report() {
  // Looked up in the module sim holds now, so a reference kept across another start belongs to the
  // older copy.
  auto fn = reinterpret_cast<probe_state_fn>(sim->symbol("probe_state"));
  if (!fn) throw std::runtime_error("not the probe module");
  return *fn();
}

PF_Err aex_test::user_changed(aexsim::instance& inst, int32_t index) {
  PF_UserChangedParamExtra extra{index};
  return sim->send(PF_Cmd_USER_CHANGED_PARAM, &inst, nullptr, &extra);
}

}  // namespace aextest

namespace aextest {

stored_state read_sequence(const std::vector<uint8_t>& bytes) {
  stored_state s;
  if (bytes.size() < 16) return s;
  std::memcpy(&s.magic, bytes.data(), 4);
  std::memcpy(&s.state_size, bytes.data() + 4, 4);
  std::memcpy(&s.id, bytes.data() + 8, 8);
  s.state.assign(bytes.begin() + 16, bytes.end());
  return s;
}

lx1::value_record stored_value(const std::vector<uint8_t>& state, const std::string& name) {
  lx1::value_record r;
  r.value_type = -1;
  const uint32_t id = lx1::fnv1a_id(name);
  // Records of 48 bytes follow 8 leading bytes, each with its id at offset 44: the second starts
  // at 56 and has its id at 100.
  for (size_t at = 8; at + 48 <= state.size(); at += 48) {
    uint32_t rid = 0;
    std::memcpy(&rid, state.data() + at + 44, 4);
    if (rid == id) {
      std::memcpy(&r, state.data() + at, 44);
      return r;
    }
  }
  return r;
}

stored_state flatten(aexsim::host& sim, aexsim::instance& inst) {
  EXPECT_EQ(sim.send(PF_Cmd_SEQUENCE_FLATTEN, &inst), PF_Err_NONE);
  return read_sequence(sim.handle_bytes(inst.sequence_data));
}

}  // namespace aextest
