/*
 * Checks that presets survive the way from component to JSON file and back, and that bad names,
 * paths and file contents are turned away before they change anything. The tests share a fixture
 * that puts a temporary user data folder behind the utility object, attaches a small component to
 * a host and collects diagnostics lines. Most save or write a file into the preset folder, load it
 * through the manager, then compare the component's state blob or its recorded change events. The
 * preset folder and the diagnostics sink are process-wide, so the fixture resets both around each
 * test. A second fixture adds a valid preset text, which its tables of cases edit one place at a
 * time.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <functional>
#include <future>
#include <locale>

#include "fakes.h"
#include "lx1/log.h"
#include "lx1/state.h"
#include "presets/preset_file.h"
#include "presets/preset_manager.h"

namespace lx1::testing {
namespace {

class presets : public ::testing::Test {
 protected:
  // The folder remembered from an earlier test has to be forgotten after data_folder is set and
  // before the manager asks for it. Asking here already makes the folder on disk, so tests can
  // write files into it or list it without saving a preset first.
  presets() {
    utils.data_folder = data.str();
    preset_manager::forget_preset_folder();
    set_diagnostics_sink([this](std::string_view line) { diagnostics.emplace_back(line); });
    manager.get_preset_folder();
  }
  // The sink captures this, so it has to be taken out before the diagnostics member is destroyed.
  // The folder is forgotten as well, because it is about to be deleted with the temporary data
  // folder.
  ~presets() override {
    set_diagnostics_sink({});
    preset_manager::forget_preset_folder();
  }
  std::string folder() const { return data.str() + "/Plugin Presets/Velvane"; }
  std::string file(const std::string& name) const { return folder() + "/" + name; }
  // Every entry of the preset folder, files and folders.
  std::vector<std::string> entries() const {
    // This iterator throws when the folder does not exist, so the helper is only for tests in
    // which the folder has been made. The order of a directory listing is unspecified, hence the
    // sort.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Gives all five parameters values other than their defaults, so a reset is visible in the state
  // blob. Master Strength is set after Master Hue, which makes -12.5 its final value whether or
  // not the hue change ran the coupling that sets it to 50.
  void grade() {
    fx->bypass->set_typed_value(true, true);
    fx->hue->set_typed_value(120.0f, true);
    fx->strength->set_typed_value(-12.5f, true);
    fx->steps->set_typed_value(7, true);
    fx->tint->set_typed_value({0.25f, 0.5f, 0.75f, 1.0f}, true);
  }

  // The order of these members matters. The utility object is in place before the component and
  // the manager are built and is put back after they are gone, and the temporary folder, built
  // first, is removed last.
  temp_folder data;
  fake_utils utils;
  utils_in_place in_place{&utils};
  attached_effect effect;
  std::shared_ptr<fake_effect> fx = effect.component;
  preset_manager manager{effect.component};
  std::vector<std::string> diagnostics;
};

TEST_F(presets, folder_lies_below_the_user_data_folder_and_is_made_once) {
  EXPECT_EQ(manager.get_preset_folder(), folder());
  EXPECT_TRUE(fs::is_directory(folder()));
  // Shared by the process: another manager, even after the data folder moved, keeps it.
  utils.data_folder = data.str() + "/elsewhere";
  // The folder was resolved when the fixture was built, so a new manager gets the remembered path
  // although data_folder now names another place.
  preset_manager other{effect.component};
  EXPECT_EQ(other.get_preset_folder(), folder());
  EXPECT_EQ(manager.preset_path("Warm"), folder() + "/Warm.json");
}

TEST_F(presets, without_a_user_data_folder_presets_are_unavailable) {
  utils.data_folder.clear();
  // The fixture has already resolved a folder. Unless it is forgotten, the remembered path would
  // hide the empty data folder.
  preset_manager::forget_preset_folder();
  // Starts with an entry so the check below shows that a failed listing empties the vector and
  // does not just leave it alone.
  std::vector<std::string> names{"stale"};
  EXPECT_EQ(manager.get_preset_folder(), "");
  EXPECT_FALSE(manager.list_presets(names));
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(manager.save_preset("Warm", false), preset_manager::save_failed);
  // This is the path that joining an empty data folder with the fixed subfolders would give. It
  // must neither be read from nor, as checked below, be made at the root of the file system.
  EXPECT_FALSE(manager.load_preset("/Plugin Presets/Velvane/Warm.json"));
  EXPECT_FALSE(manager.delete_preset("Warm"));
  EXPECT_EQ(manager.preset_path("Warm"), "");
  EXPECT_FALSE(fs::exists("/Plugin Presets"));
  // Once the folder is there, it is made at the next use.
  utils.data_folder = data.str();
  // The earlier failure must not have been remembered: the same manager finds the folder without
  // another call to forget_preset_folder().
  EXPECT_EQ(manager.get_preset_folder(), folder());
}

TEST_F(presets, save_list_load_gives_back_the_same_state) {
  grade();
  const std::vector<uint8_t> saved = fx->save_state();
  ASSERT_EQ(manager.save_preset("Warm Look", false), preset_manager::save_written);
  std::vector<std::string> names;
  ASSERT_TRUE(manager.list_presets(names));
  EXPECT_EQ(names, std::vector<std::string>{"Warm Look"});

  for (int32_t i = 0; i < fx->get_parameter_count(); ++i) fx->get_parameter(i)->reset_to_default();
  // Makes sure the reset really changed the blob. If it had not, the comparison after the load
  // would hold even for a load that did nothing.
  ASSERT_NE(fx->save_state(), saved);
  // refuses_preset() takes the reason by non-const reference. Dereferencing a temporary unique_ptr
  // gives a throwaway string that lives until the end of the statement.
  EXPECT_FALSE(manager.refuses_preset(file("Warm Look.json"), *std::make_unique<std::string>()));
  ASSERT_TRUE(manager.load_preset(file("Warm Look.json")));
  EXPECT_EQ(fx->save_state(), saved);
}

TEST_F(presets, written_text_is_tab_indented_json_with_cr_lf_line_ends) {
  grade();
  ASSERT_EQ(manager.save_preset("Warm", false), preset_manager::save_written);
  const std::string text = read_bytes(file("Warm.json"));
  EXPECT_EQ(text.substr(0, 3), "{\r\n");
  EXPECT_EQ(text.substr(text.size() - 4), "]\r\n}");
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    ASSERT_EQ(text[at - 1], '\r') << "bare line feed at " << at;
  // The state size is 8 + 48 * 5 = 248 bytes: a header of four magic bytes and the parameter
  // count, low byte first (5,0,0,0), then 48 bytes for each of the five parameters. The first
  // lattice point is lattice_cell(0, 0, 0) = (0.05, 0, 1). The next point starts with 0.05 again,
  // so red is not the index that runs fastest; a step in red would give 0.10625.
  const char* expected[] = {
      "\t\"plugin_name\":\"Velvane\",\r\n",
      "\t\"plugin_version\":\"3.5.0\",\r\n",
      "\t\"parameter_count\":5,\r\n",
      "\t\"parameters\":[\r\n\t{\r\n\t\t\"param_name\":\"Global Bypass\",\r\n",
      "\t\t\"param_type\":\"boolean\",\r\n\t\t\"param_value\":true\r\n\t},\r\n",
      "\t\t\"param_type\":\"continuous\",\r\n\t\t\"param_value\":120.000000\r\n\t},\r\n",
      "\t\t\"param_value\":-12.500000\r\n",
      "\t\t\"param_type\":\"integral\",\r\n\t\t\"param_value\":7\r\n",
      "\t\t\"param_value\":[0.250000, 0.500000, 0.750000, 1.000000]\r\n\t}\r\n\t],\r\n",
      "\t\"plugin_state_size\":248,\r\n\t\"plugin_state\":[115,49,118,99,5,0,0,0,",
      "],\r\n\t\"lut_edge_length\":17,\r\n\t\"lut_points\":[0.050000,0.000000,1.000000,0.050000,",
  };
  for (const char* piece : expected) EXPECT_NE(text.find(piece), std::string::npos) << piece;
  const std::string id = "\t\t\"param_id\":" + std::to_string(fnv1a_id("Master Hue")) + ",\r\n";
  EXPECT_NE(text.find(id), std::string::npos);
  const size_t points = text.find("\"lut_points\":[");
  // 17 * 17 * 17 = 4913 points of three numbers are separated by 14738 commas. Counting runs to
  // the end of the text, so this also holds lut_points to being the last member.
  EXPECT_EQ(std::count(text.begin() + static_cast<std::ptrdiff_t>(points), text.end(), ','), 3 * 4913 - 1);

  // Without a lattice to lend, the LUT members are left out.
  fx->lut_available = false;
  // The text is made straight from the component, without a file. The closing bracket checked
  // below now belongs to plugin_state, which becomes the last member.
  const std::string plain = make_preset_text(*fx);
  EXPECT_EQ(plain.find("lut_"), std::string::npos);
  EXPECT_EQ(plain.substr(plain.size() - 4), "]\r\n}");
}

// Names that are not plain JSON text round-trip through the escaping.
class odd_names : public ccomponent_v1 {
 public:
  // The name holds a quote, a backslash, a tab and a control character that has no short JSON
  // escape. weak_from_this() needs the component to be owned by a shared_ptr, so it is created
  // with make_shared.
  void create_parameters() override {
    add_parameter(
        std::make_shared<cparameter_continuous_v1>(weak_from_this(), "say \"hi\" \\ \t\x01", 0.0f, 1.0f, 0.5f));
  }
};

TEST(preset_text, texts_are_escaped) {
  auto c = std::make_shared<odd_names>();
  c->set_host(std::make_shared<chost_v1>(c));
  const std::string text = make_preset_text(*c);
  EXPECT_NE(text.find(R"("param_name":"say \"hi\" \\ \t\u0001")"), std::string::npos) << text;
  preset_contents contents;
  std::string error;
  ASSERT_TRUE(parse_preset_text(text, contents, error)) << error;
  EXPECT_EQ(contents.parameters.at(0).name, "say \"hi\" \\ \t\x01");
}

TEST_F(presets, loading_applies_user_edits_then_the_state_blob) {
  // A file whose typed values and blob differ: the blob decides, after every typed value
  // went through as a user edit (with the coupling of Master Hue to Master Strength).
  fx->hue->set_typed_value(30.0f, true);
  fx->strength->set_typed_value(-20.0f, true);
  // The blob records hue 30, strength -20 and the default of 2 steps. The text below gives hue 90
  // and steps 9 instead, so the final values tell which of the two was applied last.
  const std::vector<uint8_t> blob = fx->save_state();
  std::string bytes;
  for (size_t i = 0; i < blob.size(); ++i) bytes += (i ? "," : "") + std::to_string(blob[i]);
  // parameter_count has to match the elements in the file, here 2, and not the five parameters of
  // the component. The whole number 90 is accepted for a continuous parameter.
  const std::string text =
      "{\"parameter_count\":2,\"parameters\":["
      "{\"param_name\":\"Master Hue\",\"param_id\":" +
      std::to_string(fx->hue->get_id()) +
      ",\"param_type\":\"continuous\",\"param_value\":90},"
      "{\"param_name\":\"Steps\",\"param_id\":" +
      std::to_string(fx->steps->get_id()) +
      ",\"param_type\":\"integral\",\"param_value\":9}],"
      "\"plugin_state_size\":" +
      std::to_string(blob.size()) + ",\"plugin_state\":[" + bytes + "]}";
  write_bytes(file("order.json"), text);
  fx->hue->set_typed_value(200.0f, true);
  // Drops the events of the setup, so that the list compared below holds only what the load itself
  // caused.
  fx->changes.clear();
  ASSERT_TRUE(manager.load_preset(file("order.json")));
  EXPECT_EQ(fx->hue->get_typed_value(), 30.0f);
  EXPECT_EQ(fx->strength->get_typed_value(), -20.0f);
  EXPECT_EQ(fx->steps->get_typed_value(), 2);

  const int32_t user = event_parameter_changed;
  // Fifteen events in three passes of 6, 3 and 6. Master Strength comes twice in a full pass,
  // first coupled to 50 by the hue change, then set to its own value, which is why it ends at -20
  // and not at 50. In the middle pass only the coupling touches it. Global Bypass and Tint keep
  // their values throughout and are still reported.
  const std::vector<recorded_change> want = {// every parameter back to its default
                                             {"Global Bypass", user},
                                             {"Master Hue", user},
                                             {"Master Strength", user},
                                             {"Master Strength", user},
                                             {"Steps", user},
                                             {"Tint", user},
                                             // the file's values
                                             {"Master Hue", user},
                                             {"Master Strength", user},
                                             {"Steps", user},
                                             // the state blob
                                             {"Global Bypass", user},
                                             {"Master Hue", user},
                                             {"Master Strength", user},
                                             {"Master Strength", user},
                                             {"Steps", user},
                                             {"Tint", user}};
  EXPECT_EQ(fx->changes, want);
}

TEST_F(presets, names_that_could_leave_the_folder_are_refused) {
  const char* refused[] = {"",     ".",         "..",        "a/b",      "../escape", "/abs",
                           "a\\b", "tab\tname", "line\nend", "bell\x07", "del\x7f", "\xff\xfe bad"};
  // check_preset_name() returns the reason for a refusal, or an empty text for a good name. Saving
  // with overwrite on rules out that a save stops merely because a file exists; the result must be
  // save_failed.
  for (const char* name : refused) {
    EXPECT_FALSE(preset_manager::check_preset_name(name).empty()) << name;
    EXPECT_EQ(manager.save_preset(name, true), preset_manager::save_failed) << name;
    EXPECT_FALSE(manager.delete_preset(name)) << name;
    EXPECT_EQ(manager.preset_path(name), "") << name;
  }
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(data.path), fs::directory_iterator()), 1);  // "Plugin Presets"
  EXPECT_FALSE(diagnostics.empty());

  // Names that look risky but stay inside the folder: three dots are an ordinary file name, and
  // letters beyond ASCII are fine as valid UTF-8. The name "a.json" is stored as "a.json.json" and
  // listed without the last ending.
  for (const char* name : {"Warm Look", "...", ".hidden", "Größe", "a.json"}) {
    EXPECT_TRUE(preset_manager::check_preset_name(name).empty()) << name;
    EXPECT_EQ(manager.save_preset(name, false), preset_manager::save_written) << name;
  }
  std::vector<std::string> names;
  ASSERT_TRUE(manager.list_presets(names));
  // The sort is by bytes, so dots come first and capitals come before small letters.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"...", ".hidden", "Größe", "Warm Look", "a.json"}));
}

// A name the check lets through can be saved, up to the longest file name with ".json";
// a longer one is refused by the check itself, with the reason.
TEST_F(presets, every_name_the_check_accepts_can_be_saved) {
  // The longest name is 250 bytes because ".json" adds 5, which makes 255, the usual limit for one
  // file name on Linux. Any temporary name a save uses on the way has to fit that limit too.
  for (const size_t length : {228u, 229u, 240u, 250u}) {
    const std::string name(length, 'n');
    EXPECT_TRUE(preset_manager::check_preset_name(name).empty()) << length;
    EXPECT_EQ(manager.save_preset(name, false), preset_manager::save_written) << length;
  }
  // Two bytes a letter: 125 of them fit, 126 do not.
  std::string umlauts;
  for (int i = 0; i < 125; ++i) umlauts += "ä";
  EXPECT_EQ(manager.save_preset(umlauts, false), preset_manager::save_written);
  // The limit counts bytes, not letters: 126 umlauts are 252 bytes and are refused, though they
  // are far fewer than 250 letters.
  for (const std::string& name : {std::string(251, 'n'), std::string(300, 'n'), umlauts + "ä"}) {
    const std::string why = preset_manager::check_preset_name(name);
    EXPECT_NE(why.find("at most 250 bytes"), std::string::npos) << name.size() << ": " << why;
    EXPECT_EQ(manager.save_preset(name, false), preset_manager::save_failed) << name.size();
  }
  // Four plain names and the one of 125 umlauts. The refused names must not have left a file.
  EXPECT_EQ(entries().size(), 5u);
}

TEST_F(presets, only_files_of_the_preset_folder_are_read) {
  ASSERT_EQ(manager.save_preset("Warm", false), preset_manager::save_written);
  const std::string good = read_bytes(file("Warm.json"));
  write_bytes(data.str() + "/outside.json", good);
  write_bytes(file("Warm.txt"), good);
  std::string reason;
  // The second path starts with the preset folder and climbs two levels to outside.json, which
  // exists and holds a valid preset. The refusal therefore has to come from the path and not from
  // a missing file or bad contents. The others have the wrong ending, an empty name, a subfolder
  // or no folder at all.
  for (const std::string& path : {data.str() + "/outside.json", folder() + "/../../outside.json", file("Warm.txt"),
                                  file(".json"), folder() + "/sub/Warm.json", std::string("Warm.json")}) {
    EXPECT_FALSE(manager.load_preset(path)) << path;
    // False means only that the component raised no objection. It is also the answer for a file
    // that cannot be read, so it does not promise that a load will succeed.
    EXPECT_FALSE(manager.refuses_preset(path, reason)) << path;
  }
  EXPECT_TRUE(manager.load_preset(file("Warm.json")));
}

TEST_F(presets, listing_takes_names_ending_in_json_and_delete_removes_only_that_file) {
  // The listing goes by name and kind of entry and not by contents: "{}" would not load as a
  // preset, yet "a" is listed. The ending is matched with its case, which leaves out b.JSON, and
  // only the last ".json" is cut off, so x.json.json becomes "x.json".
  for (const char* f : {"a.json", "b.JSON", "c.json.bak", "d.txt", "x.json.json"}) write_bytes(file(f), "{}");
  fs::create_directory(file("e.json"));
  std::vector<std::string> names;
  ASSERT_TRUE(manager.list_presets(names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "x.json"}));

  EXPECT_FALSE(manager.delete_preset("c"));  // there is no c.json
  EXPECT_FALSE(manager.delete_preset("e"));  // a folder is no preset
  EXPECT_TRUE(manager.delete_preset("a"));
  EXPECT_TRUE(manager.delete_preset("x.json"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"b.JSON", "c.json.bak", "d.txt", "e.json"}));
}

TEST_F(presets, a_named_pipe_is_neither_listed_nor_waited_for) {
  // Opening a pipe for reading waits for a writer: a preset menu or a render thread that
  // opened one would wait for ever.
  ASSERT_EQ(manager.save_preset("Warm", false), preset_manager::save_written);
  const std::string pipe = file("Pipe.json");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::vector<std::string> names;
  ASSERT_TRUE(manager.list_presets(names));
  EXPECT_EQ(names, std::vector<std::string>{"Warm"});
  // The reads run on a thread of their own so that this one can notice when they hang. The braces
  // guarantee that refuses_preset() runs before load_preset().
  auto tried = std::async(std::launch::async, [&] {
    std::string reason;
    return std::pair{manager.refuses_preset(pipe, reason), manager.load_preset(pipe)};
  });
  if (tried.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
    ADD_FAILURE() << "reading the pipe waits for a writer";
    // Be the writer, so the waiting read ends and the test can finish.
    while (tried.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout) {
      // A non-blocking open for writing fails while nobody has the pipe open for reading. Once it
      // succeeds, closing it at once gives the reader an end of file. The loop repeats this
      // because each of the two calls may open the pipe.
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  }
  // Both answers are false: the component refuses nothing, since no state could be read, and
  // nothing is loaded.
  EXPECT_EQ(tried.get(), (std::pair{false, false}));
  EXPECT_TRUE(manager.load_preset(file("Warm.json")));
}

TEST_F(presets, overwrite_asks_first_and_then_replaces) {
  ASSERT_EQ(manager.save_preset("A", false), preset_manager::save_written);
  const std::string first = read_bytes(file("A.json"));
  // Changes the values so that the old and the new file differ; otherwise the checks below could
  // not tell a kept file from a replaced one.
  grade();
  EXPECT_EQ(manager.save_preset("A", false), preset_manager::save_exists);
  EXPECT_EQ(read_bytes(file("A.json")), first);
  EXPECT_EQ(manager.save_preset("A", true), preset_manager::save_written);
  EXPECT_EQ(read_bytes(file("A.json")), make_preset_text(*fx));
  EXPECT_EQ(entries(), std::vector<std::string>{"A.json"});
}

// Writes half of the file, then reports the failure, as a full disk would.
class failing_writes : public preset_manager {
 public:
  using preset_manager::preset_manager;
  std::vector<std::string> tried;

 protected:
  // Records the path it was given, so a test can see where the manager writes before the preset
  // gets its final name. Returning false after half the text leaves a partial file for
  // save_preset() to clear away.
  bool write_preset_file(const std::string& path, const std::string& text) override {
    tried.push_back(path);
    write_bytes(path, text.substr(0, text.size() / 2));
    return false;
  }
};

TEST_F(presets, a_failed_overwrite_keeps_the_old_preset) {
  ASSERT_EQ(manager.save_preset("A", false), preset_manager::save_written);
  const std::string old = read_bytes(file("A.json"));
  grade();
  failing_writes failing{effect.component};
  EXPECT_EQ(failing.save_preset("A", true), preset_manager::save_failed);
  EXPECT_EQ(failing.save_preset("B", false), preset_manager::save_failed);
  EXPECT_EQ(read_bytes(file("A.json")), old);
  // Stops the test here if a write was not attempted, because the next lines index into the list.
  ASSERT_EQ(failing.tried.size(), 2u);
  // The write must go to another name, so that a failure halfway cannot damage the existing
  // A.json. That name must lie in the same folder, which keeps the final step within one file
  // system, where a rename can replace the old file.
  EXPECT_NE(failing.tried[0], file("A.json"));
  EXPECT_EQ(fs::path(failing.tried[0]).parent_path(), fs::path(folder()));
  EXPECT_EQ(entries(), std::vector<std::string>{"A.json"});  // no half file left behind
}

// One case of a table: a label for failure messages and a function that gets a copy of the valid
// text and returns the edited one.
struct edit {
  const char* what;
  std::function<std::string(std::string)> apply;
};

std::string replace_first(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // A piece that is not found fails the test. Otherwise a change in the written format would
  // quietly turn a case into the unedited preset.
  if (at == std::string::npos)
    ADD_FAILURE() << "no \"" << from << "\" in the preset";
  else
    text.replace(at, from.size(), to);
  return text;
}

edit swap(const char* what, std::string from, std::string to) {
  // The texts are captured by value because the function object is called long after this call has
  // returned.
  return {what, [from, to](std::string t) { return replace_first(std::move(t), from, to); }};
}

// Keeps the text of a graded preset in base while the component itself is back at its defaults, so
// a successful load has something to change. The member state repeats the plugin_state array
// exactly as it is written, commas without spaces, because the cases find it in base by plain text
// search.
class preset_files : public presets {
 protected:
  preset_files() {
    grade();
    base = make_preset_text(*fx);
    hue_id = std::to_string(fx->hue->get_id());
    const std::vector<uint8_t> blob = fx->save_state();
    state = "\"plugin_state\":[";
    for (size_t i = 0; i < blob.size(); ++i) state += (i ? "," : "") + std::to_string(blob[i]);
    state += "]";
    for (int32_t i = 0; i < fx->get_parameter_count(); ++i) fx->get_parameter(i)->reset_to_default();
  }
  // The state array with byte i replaced.
  std::string state_with(size_t i, const std::string& value) const {
    // The opening "plugin_state":[ with its quotes is 16 characters long. Taking 17 off the size
    // drops the closing bracket too and leaves the bare list of numbers.
    std::string s = state.substr(16, state.size() - 17);
    std::vector<std::string> bytes;
    // The last number has no comma after it, so next is set to the end of the text. That puts at
    // one past the end and finishes the loop. For "5,6" the pieces start at 0 and 2, and at then
    // becomes 4.
    for (size_t at = 0, next; at <= s.size(); at = next + 1) {
      next = s.find(',', at);
      if (next == std::string::npos) next = s.size();
      bytes.push_back(s.substr(at, next - at));
    }
    bytes.at(i) = value;
    std::string out = "\"plugin_state\":[";
    for (size_t k = 0; k < bytes.size(); ++k) out += (k ? "," : "") + bytes[k];
    return out + "]";
  }
  std::string base, hue_id, state;
};

TEST_F(preset_files, malformed_files_change_nothing) {
  const std::string hue_value = "\"param_value\":120.000000";
  // 100000 levels would exhaust the stack of a parser that recursed without a limit.
  const std::string deep_array = std::string(100000, '[') + std::string(100000, ']');
  // Most cases change one spot of the valid text, and the numbers sit just outside what is
  // allowed: 4294967296 is 2^32, 3000000000 exceeds a signed 32-bit integer, and 1e39 fits a
  // double but not a float. Texts with a zero byte need an explicit length, or the literal would
  // end there. State byte 20 lies behind the 8 header bytes, in the first parameter's record; byte
  // 0 is part of the magic and byte 4 is the low byte of the count.
  const edit cases[] = {
      {"empty file", [](std::string) { return std::string(); }},
      {"not JSON", [](std::string) { return std::string("preset"); }},
      {"an array", [](std::string) { return std::string("[]"); }},
      {"cut short", [](std::string t) { return t.substr(0, t.size() / 2); }},
      {"text after the object", [](std::string t) { return t + " {}"; }},
      {"text after a zero byte", [](std::string t) { return t + std::string("\0 {}", 4); }},
      {"a zero byte at the end", [](std::string t) { return t + std::string(1, '\0'); }},
      swap("a member given twice", "\"parameter_count\":5", "\"parameter_count\":5,\"parameter_count\":5"),
      swap("a parameter's member given twice", "\"param_name\":\"Master Hue\"",
           "\"param_name\":\"Master Hue\",\"param_name\":\"Master Hue\""),
      {"deep nesting", [=](std::string) { return deep_array; }},
      {"deep nesting in a member", [=](std::string t) { return replace_first(t, "{", "{\"x\":" + deep_array + ","); }},
      {"too large", [](std::string t) { return t + std::string(preset_max_file_size, ' '); }},
      swap("another product", "\"Velvane\"", "\"Other\""),
      swap("name not a text", "\"Velvane\"", "5"),
      swap("no parameters", "\"parameter_count\":5", "\"parameter_count\":0"),
      swap("count differs", "\"parameter_count\":5", "\"parameter_count\":4"),
      swap("count a text", "\"parameter_count\":5", "\"parameter_count\":\"5\""),
      swap("parameters missing", "\"parameters\":[", "\"params\":["),
      swap("element not an object", "\t{\r\n\t\t\"param_name\":\"Global Bypass\"",
           "\t7,{\r\n\t\t\"param_name\":\"Global Bypass\""),
      swap("param_name missing", "\"param_name\":\"Master Hue\",", ""),
      swap("param_name a number", "\"param_name\":\"Master Hue\"", "\"param_name\":1"),
      swap("param_id negative", "\"param_id\":" + hue_id, "\"param_id\":-1"),
      swap("param_id a text", "\"param_id\":" + hue_id, "\"param_id\":\"" + hue_id + "\""),
      swap("param_id beyond 32 bits", "\"param_id\":" + hue_id, "\"param_id\":4294967296"),
      swap("param_type missing", "\"param_type\":\"continuous\",", ""),
      swap("continuous value a text", hue_value, "\"param_value\":\"120\""),
      swap("continuous value missing", ",\r\n\t\t" + hue_value, ""),
      swap("continuous value beyond float", hue_value, "\"param_value\":1e39"),
      swap("continuous value an object", hue_value, "\"param_value\":{}"),
      swap("integral value fractional", "\"param_value\":7", "\"param_value\":7.5"),
      swap("integral value beyond 32 bits", "\"param_value\":7", "\"param_value\":3000000000"),
      swap("boolean value a number", "\"param_value\":true", "\"param_value\":1"),
      swap("colour of three", "[0.250000, 0.500000, 0.750000, 1.000000]", "[0.25, 0.5, 0.75]"),
      swap("colour with a text", "[0.250000, 0.500000, 0.750000, 1.000000]", "[0.25, 0.5, \"x\", 1]"),
      swap("state size zero", "\"plugin_state_size\":248", "\"plugin_state_size\":0"),
      swap("state size differs", "\"plugin_state_size\":248", "\"plugin_state_size\":247"),
      swap("state missing", "\"plugin_state\":", "\"plugin_stat\":"),
      {"state byte 256", [this](std::string t) { return replace_first(t, state, state_with(20, "256")); }},
      {"state byte -1", [this](std::string t) { return replace_first(t, state, state_with(20, "-1")); }},
      {"state byte fractional", [this](std::string t) { return replace_first(t, state, state_with(20, "1.5")); }},
      {"state magic wrong", [this](std::string t) { return replace_first(t, state, state_with(0, "116")); }},
      {"state count wrong", [this](std::string t) { return replace_first(t, state, state_with(4, "6")); }},
  };
  const std::vector<uint8_t> before = fx->save_state();
  for (const edit& c : cases) {
    write_bytes(file("bad.json"), c.apply(base));
    fx->changes.clear();
    diagnostics.clear();
    std::string reason;
    EXPECT_FALSE(manager.load_preset(file("bad.json"))) << c.what;
    EXPECT_FALSE(manager.refuses_preset(file("bad.json"), reason)) << c.what;
    // No event may have been raised, so the whole file is checked before the first parameter is
    // reset. The state comparison alone would miss an early reset, because the component already
    // stands at its defaults.
    EXPECT_TRUE(fx->changes.empty()) << c.what;
    EXPECT_EQ(fx->save_state(), before) << c.what;
    ASSERT_FALSE(diagnostics.empty()) << c.what;
    // The first line logged has to name the file, so that a user with many presets can find the
    // bad one.
    EXPECT_NE(diagnostics.front().find("bad.json"), std::string::npos) << diagnostics.front();
  }
}

TEST_F(preset_files, files_of_earlier_versions_and_loose_elements_still_load) {
  // Elements that do not fit the component are tolerated as long as they are well formed: an
  // unknown identifier, another name, another type, or a custom type with a null value. A comment
  // line inside the JSON is accepted too. The line end case changes only the first CR LF, which
  // gives a file with both kinds. The case without LUT members cuts at the comma before them and
  // closes the object again.
  const edit cases[] = {
      {"as written", [](std::string t) { return t; }},
      swap("comment line of an earlier version", "\t\t\"param_type\":\"integral\"",
           "\t\t// NOTE: Not yet supported\r\n\t\t\"param_type\":\"integral\""),
      swap("no plugin_name", "\t\"plugin_name\":\"Velvane\",\r\n", ""),
      {"no LUT members", [](std::string t) { return t.substr(0, t.find(",\r\n\t\"lut_edge_length\"")) + "\r\n}"; }},
      swap("unknown identifier", "\"param_id\":" + hue_id, "\"param_id\":12345"),
      swap("name differs", "\"param_name\":\"Master Hue\"", "\"param_name\":\"Hue\""),
      swap("type differs from the parameter's", "\"param_type\":\"continuous\",\r\n\t\t\"param_value\":120.000000",
           "\"param_type\":\"integral\",\r\n\t\t\"param_value\":3"),
      swap("custom type", "\"param_type\":\"continuous\",\r\n\t\t\"param_value\":120.000000",
           "\"param_type\":\"custom\",\r\n\t\t\"param_value\":null"),
      swap("Unix line ends", "\r\n", "\n"),
      {"a byte-order mark", [](std::string t) { return "\xEF\xBB\xBF" + t; }},
  };
  for (const edit& c : cases) {
    // Back to the defaults before each case, so that values loaded by the previous one cannot make
    // this one pass.
    for (int32_t i = 0; i < fx->get_parameter_count(); ++i) fx->get_parameter(i)->reset_to_default();
    write_bytes(file("ok.json"), c.apply(base));
    EXPECT_TRUE(manager.load_preset(file("ok.json"))) << c.what << "\n"
                                                      << (diagnostics.empty() ? "" : diagnostics.back());
    // The hue is 120 even where its element has a foreign identifier or the value 3, because the
    // state blob is applied last and holds every parameter.
    EXPECT_EQ(fx->hue->get_typed_value(), 120.0f) << c.what;
    EXPECT_EQ(fx->steps->get_typed_value(), 7) << c.what;
  }
}

// A component that will not take some states, and says why.
class choosy_effect : public fake_effect {
 public:
  // Refuses whatever state it is given. The reason carries a text for each language, and the test
  // expects the manager to pass it on unchanged.
  bool refuses_state(const std::vector<uint8_t>&, bool, std::string& reason) override {
    reason = "{en:too old}{de:zu alt}";
    return true;
  }
};

TEST_F(presets, a_refused_state_reports_the_components_reason) {
  ASSERT_EQ(manager.save_preset("Warm", false), preset_manager::save_written);
  auto choosy = std::make_shared<choosy_effect>();
  choosy->set_host(std::make_shared<chost_v1>(choosy));
  preset_manager m{choosy};
  std::string reason;
  EXPECT_TRUE(m.refuses_preset(file("Warm.json"), reason));
  EXPECT_EQ(reason, "{en:too old}{de:zu alt}");
  // A gone component refuses nothing and loads nothing.
  preset_manager orphan{std::weak_ptr<icomponent_v1>()};
  // The manager was built from an empty weak_ptr, so there is no component to ask. The file itself
  // is good, as the refusal above came from the component and not from reading it.
  EXPECT_FALSE(orphan.refuses_preset(file("Warm.json"), reason));
  EXPECT_FALSE(orphan.load_preset(file("Warm.json")));
}

TEST_F(presets, a_german_locale_writes_the_same_file) {
  grade();
  ASSERT_EQ(manager.save_preset("C", false), preset_manager::save_written);
  const std::string in_c = read_bytes(file("C.json"));
  try {
    // German writes a decimal comma. Both the C++ global locale and the C locale are switched,
    // because streams follow the first and functions like printf and strtod the second.
    std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // The results are kept and checked only after both locales are back, so that the checks and
    // the tests after this one do not run under the German locale.
    const int32_t saved = manager.save_preset("De", false);
    const bool loaded = manager.load_preset(file("De.json"));
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(saved, preset_manager::save_written);
    EXPECT_TRUE(loaded);
  } catch (const std::runtime_error&) {
    // The constructor of std::locale throws when the system lacks the locale. That happens before
    // the global one is replaced, so nothing has to be restored here.
    GTEST_SKIP() << "no de_DE.UTF-8 locale (scripts/setup makes it)";
  }
  EXPECT_EQ(read_bytes(file("De.json")), in_c);
  // Equal files alone would not show that the common form is right, so the decimal point is
  // checked as well.
  EXPECT_NE(in_c.find("-12.500000"), std::string::npos);
}

}  // namespace
}  // namespace lx1::testing
