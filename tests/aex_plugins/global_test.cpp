// Entry point, about, global setup and setdown, and the property list.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>

#include "fixture.h"

namespace aextest {
namespace {

// Copies the bytes because the list's fields are not aligned: the first two numbers read this way
// lie at offsets 2 and 6.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
// Puts the high byte first, so a key stored in reverse as a little-endian number reads forwards:
// the bytes d, n, i, k give "kind".
std::string four(uint32_t v) {
  return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

class global_commands : public aex_test {};

// Walks the list property by property, collecting the data under its key, then compares version
// and flags with what global setup left in last_out.
TEST_F(global_commands, property_list_holds_what_global_setup_reports) {
  start(aexsim::after_effects, velvane_path());
  EXPECT_EQ(sim->pipl_type(), 0x5049504Cu);  // "PIPL"
  EXPECT_EQ(sim->pipl_id(), 16000);
  const auto b = sim->pipl();
  ASSERT_GE(b.size(), 10u);
  // The 10-byte header is a 16-bit 1, a 32-bit 0 and the 32-bit number of properties, 12.
  EXPECT_EQ(b[0] | (b[1] << 8), 1);
  EXPECT_EQ(u32(b, 2), 0u);
  ASSERT_EQ(u32(b, 6), 12u);
  const char* keys[] = {"kind", "name", "catg", "8664", "ePVR", "eSVR", "eVER", "eINF", "eGLO", "eGL2", "eMNA", "aeFL"};
  std::map<std::string, std::vector<uint8_t>> data;
  size_t at = 10;
  for (const char* key : keys) {
    // Each property needs 16 bytes before its data: signature, key, id and length, 4 bytes each.
    ASSERT_LE(at + 16, b.size());
    EXPECT_EQ(std::string(b.begin() + long(at), b.begin() + long(at) + 4), "MIB8");
    EXPECT_EQ(four(u32(b, at + 4)), key);
    EXPECT_EQ(u32(b, at + 8), 0u);
    const uint32_t length = u32(b, at + 12);
    data[key].assign(b.begin() + long(at) + 16, b.begin() + long(at + 16 + length));
    at += 16 + length;
    // The first property starts at 10, which is 2 past a multiple of 4, and so must every later
    // one. Here only the 2-byte "eINF" needs filling: it ends on a multiple of 4 and two zero
    // bytes follow.
    while (at % 4 != 2) {  // padding to the next multiple of 4 of the data
      EXPECT_EQ(b[at], 0);
      ++at;
    }
  }
  EXPECT_EQ(at, b.size());
  EXPECT_EQ(four(u32(data["kind"], 0)), "eFKT");
  // The first byte is the text's length: 7 for the name, 8 for the category below.
  EXPECT_EQ(data["name"], (std::vector<uint8_t>{7, 'V', 'e', 'l', 'v', 'a', 'n', 'e'}));
  EXPECT_EQ(data["catg"][0], 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data["catg"].data() + 1), 8), "Lumentra");
  // These zeros count in the length, unlike the padding after "eINF": 1 + 8 bytes are filled up to
  // 12, and the 14 characters of the entry point's name to 16.
  EXPECT_EQ(data["catg"].size(), 12u);
  EXPECT_STREQ(reinterpret_cast<const char*>(data["8664"].data()), "EntryPointFunc");
  EXPECT_EQ(data["8664"].size(), 16u);
  EXPECT_EQ(data["ePVR"], (std::vector<uint8_t>{2, 0, 0, 0}));
  EXPECT_EQ(data["eSVR"], (std::vector<uint8_t>{13, 0, 25, 0}));
  EXPECT_EQ(data["eINF"].size(), 2u);
  EXPECT_EQ(data["eMNA"], data["name"]);
  EXPECT_EQ(u32(data["aeFL"], 0), 0u);

  EXPECT_EQ(sim->last_out.my_version, 0x001A8000u);
  // The host can read the list without running the module, so both places must tell it the same; a
  // change to the version or a flag has to be made in both.
  EXPECT_EQ(u32(data["eVER"], 0), sim->last_out.my_version);
  EXPECT_EQ(uint32_t(sim->last_out.out_flags), 0x06008430u);
  EXPECT_EQ(u32(data["eGLO"], 0), uint32_t(sim->last_out.out_flags));
  EXPECT_EQ(uint32_t(sim->last_out.out_flags2), 0x18008040u);
  EXPECT_EQ(u32(data["eGL2"], 0), uint32_t(sim->last_out.out_flags2));
}

// The same list written out by hand: header, then per property "8BIM" and the key as
// little-endian numbers, id 0, length, data, padding.
TEST_F(global_commands, property_list_has_the_windows_layout_byte_for_byte) {
  start(aexsim::after_effects, velvane_path());
  using bytes = std::vector<uint8_t>;
  bytes want{0x01, 0x00, 0, 0, 0, 0, 0x0c, 0, 0, 0};
  // Appends one property to the expected bytes. The key is written backwards, and only the low
  // byte of the length is filled in, so this serves lengths up to 255.
  auto property = [&want](const char (&key)[5], uint32_t length, const bytes& data) {
    const bytes head{'M', 'I', 'B', '8', uint8_t(key[3]), uint8_t(key[2]), uint8_t(key[1]), uint8_t(key[0]),
                     0, 0, 0, 0, uint8_t(length), 0, 0, 0};
    want.insert(want.end(), head.begin(), head.end());
    want.insert(want.end(), data.begin(), data.end());
    while (want.size() % 4 != 2) want.push_back(0);  // the list starts 2 bytes into a word
  };
  const bytes velvane{7, 'V', 'e', 'l', 'v', 'a', 'n', 'e'};
  property("kind", 4, {'T', 'K', 'F', 'e'});
  property("name", 8, velvane);
  property("catg", 12, {8, 'L', 'u', 'm', 'e', 'n', 't', 'r', 'a', 0, 0, 0});
  property("8664", 16, {'E', 'n', 't', 'r', 'y', 'P', 'o', 'i', 'n', 't', 'F', 'u', 'n', 'c', 0, 0});
  property("ePVR", 4, {2, 0, 0, 0});
  property("eSVR", 4, {13, 0, 25, 0});
  // The same number as my_version in the test above, 0x001A8000, low byte first; the two flag
  // properties below follow the same order.
  property("eVER", 4, {0x00, 0x80, 0x1A, 0x00});
  property("eINF", 2, {0, 0});
  property("eGLO", 4, {0x30, 0x84, 0x00, 0x06});
  property("eGL2", 4, {0x40, 0x80, 0x00, 0x18});
  property("eMNA", 8, velvane);
  property("aeFL", 4, {0, 0, 0, 0});
  EXPECT_EQ(sim->pipl(), want);
}

// The grid has 18 levels for each of red, green and blue, with blue running fastest: pixel = red *
// 324 + green * 18 + blue. That makes 18 * 18 * 18 = 5832 pixels of four floats, alpha first.
TEST_F(global_commands, after_effects_gets_the_colour_grid) {
  start(aexsim::after_effects);
  ASSERT_EQ(sim->live_worlds(), 2u);
  const auto grid = sim->world_bytes(0);
  auto pixel = [&grid](size_t i) {
    std::array<float, 4> p{};
    std::memcpy(p.data(), grid.data() + i * 16, 16);
    return p;
  };
  // One level is 15/255, so level 17 reaches 255/255 = 1. The pixels are compared exactly, so the
  // factor is formed by multiplying with 1/255; dividing could round differently.
  const float step = 15.0f * (1.0f / 255.0f);
  EXPECT_EQ(pixel(0), (std::array<float, 4>{1, 0, 0, 0}));
  EXPECT_EQ(pixel(1), (std::array<float, 4>{1, 0, 0, step}));
  EXPECT_EQ(pixel(18), (std::array<float, 4>{1, 0, step, 0}));
  EXPECT_EQ(pixel(324), (std::array<float, 4>{1, step, 0, 0}));
  // The last pixel, 17 * 324 + 17 * 18 + 17 = 5831, is white.
  EXPECT_EQ(pixel(5831), (std::array<float, 4>{1, 1, 1, 1}));
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  EXPECT_EQ(report().host_kind, 1);
  // Further global setups make the grid anew and give the old worlds back.
  for (int n = 0; n < 3; ++n) ASSERT_EQ(sim->global_setup(), PF_Err_NONE);
  // Still two after three more setups; worlds that were not given back would have made it eight.
  EXPECT_EQ(sim->live_worlds(), 2u);
  EXPECT_EQ(sim->global_setdown(), PF_Err_NONE);
  EXPECT_EQ(sim->live_worlds(), 0u);
}

// Hosts load several copies of the effect (and other effects built on the same framework)
// into one process; a module that needs static TLS runs out of the loader's room for it
// after 16. Each copy is set up and renders while the copies before it stay loaded.
TEST_F(global_commands, thirty_two_copies_load_and_render_in_one_process) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("aex_copies_" + std::to_string(std::random_device{}()) + "_" +
                                                        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  ASSERT_TRUE(fs::create_directory(folder));
  // A destructor does the clean-up because a failing ASSERT returns from the test early.
  struct removed_at_end {
    fs::path folder;
    ~removed_at_end() { fs::remove_all(folder); }
  } cleanup{folder};
  for (int n = 0; n < 32; ++n) {
    SCOPED_TRACE(n);
    // Every copy needs a path of its own, since loading the same path again would give the module
    // that is already loaded.
    const fs::path copy = folder / ("Velvane" + std::to_string(n) + ".aex");
    fs::copy_file(velvane_path(), copy);
    sim = std::make_unique<aexsim::host>(copy.string());  // the module stays loaded
    ASSERT_TRUE(sim->loaded()) << sim->load_error();
    ASSERT_EQ(sim->global_setup(), PF_Err_NONE);
    auto inst = sim->new_instance(8, 2, false);
    ASSERT_TRUE(inst);
    aexsim::owned_world out(8, 2, false);
    EXPECT_EQ(sim->render_frame(*inst, out), PF_Err_NONE);
    // The sequence data has to go back before TearDown checks that the host's resources balance.
    EXPECT_EQ(sim->send(PF_Cmd_SEQUENCE_SETDOWN, inst.get()), PF_Err_NONE);
    // Called by hand because the next turn replaces sim, and the framework's own TearDown would
    // check only the last host.
    TearDown();
  }
  // With no host left, the TearDown that the framework runs after the test returns at once.
  sim.reset();
}

// The application id alone decides the kind. An unknown id gives -1 and, like Premiere, gets no
// colour grid worlds.
TEST_F(global_commands, host_recognised_by_application_id) {
  const struct {
    uint32_t appl_id;
    int32_t kind;
  } cases[] = {{aexsim::after_effects, 1}, {aexsim::premiere, 2}, {0x4B4E4F57 /* KNOW */, -1}};
  for (const auto& c : cases) {
    // Loads a new copy for each case, so the kind found for one host cannot linger in the next.
    start(c.appl_id);
    auto inst = sim->new_instance();
    ASSERT_TRUE(inst);
    EXPECT_EQ(report().host_kind, c.kind) << std::hex << c.appl_id;
    EXPECT_EQ(sim->live_worlds(), c.kind == 1 ? 2u : 0u);
    TearDown();
  }
  sim.reset();
}

TEST_F(global_commands, about_names_the_effect_and_the_host) {
  start(aexsim::after_effects, velvane_path());
  std::string message;
  ASSERT_EQ(sim->about(&message), PF_Err_NONE);
  // Everything before the host's name is fixed text and is compared whole; the lines after it are
  // checked one at a time.
  EXPECT_EQ(message.substr(0, message.find("Host name: ")), "Velvane v3.5.0.0\n(c) Lumentra\n\n");
  EXPECT_NE(message.find("Host name: aex_plugin_tests\n"), std::string::npos) << message;
  // The text after the last line break must be the version, so the message may not end in a line
  // break.
  EXPECT_EQ(message.substr(message.rfind('\n') + 1), "Host version: v1.0.0.0");
}

// The command makes a component for its own use, and exactly one release must follow.
TEST_F(global_commands, about_releases_its_component) {
  start();
  const int32_t released = report().released;
  ASSERT_EQ(sim->about(nullptr), PF_Err_NONE);
  EXPECT_EQ(report().released, released + 1);
}

TEST_F(global_commands, commands_without_handler_change_nothing) {
  start();
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  const auto before = sim->handle_bytes(inst->sequence_data);
  const int32_t made = report().components_made;
  for (PF_Cmd cmd : {2, 15, 16, 17, 18, 42}) {
    EXPECT_EQ(sim->send(cmd, inst.get()), PF_Err_NONE) << cmd;
    EXPECT_EQ(sim->last_out.out_flags, 0) << cmd;
  }
  // PF_Cmd_USER_CHANGED_PARAM without its extra record touches no parameter.
  inst->defs[1].u.fs_d.value = 40.0;
  // Unlike user_changed in the fixture, this sends no extra record, so the 40 set above must not
  // reach the state: flattening still finds "Amount" at 0.
  EXPECT_EQ(sim->send(PF_Cmd_USER_CHANGED_PARAM, inst.get()), PF_Err_NONE);
  EXPECT_EQ(sim->handle_bytes(inst->sequence_data), before);
  EXPECT_EQ(stored_value(flatten(*sim, *inst).state, "Amount").value_f(), 0.0f);
  EXPECT_EQ(report().components_made, made);
}

// Each case takes one suite, or the suite broker itself, away from a command that needs it. The
// command must report PF_Err_BAD_CALLBACK_PARAM, which is 516, and give back what it had already
// fetched.
TEST_F(global_commands, missing_suites_end_the_command_with_516) {
  start();
  auto inst = sim->new_instance();
  ASSERT_TRUE(inst);
  const struct {
    const char* fail;
    PF_Cmd cmd;
  } cases[] = {
      {"suite:PF ANSI Suite/1", PF_Cmd_ABOUT},
      {"broker", PF_Cmd_ABOUT},
      {"suite:PF Handle Suite/2", PF_Cmd_SEQUENCE_SETUP},
      {"broker", PF_Cmd_SEQUENCE_FLATTEN},
      {"suite:PF Handle Suite/2", PF_Cmd_FRAME_SETUP},
      {"suite:AEGP PF Interface Suite/1", PF_Cmd_UPDATE_PARAMS_UI},
      {"suite:AEGP World Suite/3", PF_Cmd_GLOBAL_SETUP},
  };
  for (const auto& c : cases) {
    sim->fail = {c.fail};
    const int32_t released = report().released;
    const int32_t made = report().components_made;
    // The command works on a second instance with its own parameter array but the same sequence
    // handle, so parameter changes in one case do not carry over to the next.
    aexsim::instance copy;
    copy.defs = inst->defs;
    copy.sequence_data = inst->sequence_data;
    EXPECT_EQ(sim->send(c.cmd, &copy), PF_Err_BAD_CALLBACK_PARAM) << c.fail << " " << c.cmd;
    EXPECT_TRUE(sim->balanced()) << c.fail << ": " << sim->balance_report();
    // A temporary component made before the failure is gone again.
    if (c.cmd == PF_Cmd_ABOUT) {
      // Compares differences, so it holds whether the failure came before a component was made (0
      // and 0) or after (1 and 1).
      EXPECT_EQ(report().released - released, report().components_made - made);
    }
  }
  sim->fail.clear();
}

TEST_F(global_commands, a_component_that_cannot_be_made_is_out_of_memory) {
  start();
  report().fail_factory = 1;
  // Left blank and set up by the separate calls below, so that each command's own error can be
  // seen.
  aexsim::instance inst;
  EXPECT_EQ(sim->about(nullptr), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(sim->global_setup(), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(sim->params_setup(inst), PF_Err_OUT_OF_MEMORY);
  EXPECT_EQ(sim->sequence_setup(inst), PF_Err_OUT_OF_MEMORY);
  // A sequence setup that fails must not leave its handle behind.
  EXPECT_EQ(sim->live_handles(), 0u);
  report().fail_factory = 0;
  sim->clear_violations();  // the failed parameter setup announced no parameters
}

TEST_F(global_commands, global_setdown_releases_every_instance_in_identifier_order) {
  start();
  std::vector<std::pair<int64_t, int32_t>> ids;  // identifier, serial of the component
  std::vector<std::unique_ptr<aexsim::instance>> instances;
  for (int i = 0; i < 3; ++i) {
    instances.push_back(sim->new_instance());
    ASSERT_TRUE(instances.back());
    // Read directly after the instance is made, the running count serves as the serial number of
    // its component.
    ids.emplace_back(read_sequence(sim->handle_bytes(instances.back()->sequence_data)).id, report().components_made);
  }
  // Identifiers need not rise in the order of creation, so sorting the pairs by identifier gives
  // the serials in the order their release is expected.
  std::sort(ids.begin(), ids.end());
  const int32_t before = report().released;
  ASSERT_EQ(sim->global_setdown(), PF_Err_NONE);
  ASSERT_EQ(report().released, before + 3);
  // The entry for a release sits at the number of releases before it, so the three new ones start
  // at index before.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(report().release_order[before + i], ids[size_t(i)].second);
  // The registry is empty: a second setdown releases nothing.
  ASSERT_EQ(sim->global_setdown(), PF_Err_NONE);
  EXPECT_EQ(report().released, before + 3);
  // The instances still hold their sequence data, but the identifiers in it no longer lead to a
  // component, which the command reports as damaged data.
  for (auto& inst : instances) EXPECT_EQ(sim->send(PF_Cmd_SEQUENCE_SETDOWN, inst.get()), PF_Err_INTERNAL_STRUCT_DAMAGED);
}

}  // namespace
}  // namespace aextest
