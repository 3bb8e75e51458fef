#include "lx1/utils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <sstream>
#include <thread>

#include "lx1/log.h"
#include "lx1/module.h"
#include "native/display.h"
#include "native/folders.h"
#include "native/locale.h"
#include "native/message_box.h"
#include "native/opener.h"
#include "utils_fixtures.h"

namespace lx1 {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::scoped_env;
using testing::temp_folder;
using ::testing::UnorderedElementsAre;

// ---- localize ----

struct localize_case {
  const char* text;
  // In the table 1 selects the de blocks, while 0 and the unlisted value 7 both select the en
  // blocks.
  int32_t language;
  const char* expected;
};

// For "{en:A}{de:never closed", language 0 yields "A" from the closed block and then the raw rest.
// Language 1 drops the English block but still keeps the raw rest, because an unclosed block
// counts as text.
TEST(Localize, PicksTheLanguageAndKeepsLiteralText) {
  const localize_case cases[] = {
      {"{en:Cancel}{de:Abbrechen}", 1, "Abbrechen"},
      {"{en:Cancel}{de:Abbrechen}", 0, "Cancel"},
      {"{en:Cancel}{de:Abbrechen}", 7, "Cancel"},
      // Literal text between blocks shows in both languages.
      {"{en:Saved} - {de:Gespeichert}", 0, "Saved - "},
      {"{en:Saved} - {de:Gespeichert}", 1, " - Gespeichert"},
      {"Plain text", 1, "Plain text"},
      {"", 1, ""},
      {"{en:}{de:}", 0, ""},
      // Other codes are dropped.
      {"{fr:Annuler}{en:Cancel}{de:Abbrechen}", 0, "Cancel"},
      // Placeholders outside blocks, and braces that open no block, are ordinary text.
      {"{0} presets", 1, "{0} presets"},
      {"{", 0, "{"},
      {"}{en", 0, "}{en"},
      {"{en:a}}", 0, "a}"},
      // Balanced braces belong to the block.
      {"{en:Cannot load {0}}{de:Kann {0} nicht laden}", 0, "Cannot load {0}"},
      {"{en:a{b{c}}d}{de:x}", 0, "a{b{c}}d"},
      // A block that is never closed stays as text from the end of the last closed block.
      {"{en:A}{de:never closed", 0, "A{de:never closed"},
      {"{en:A}{de:never closed", 1, "{de:never closed"},
      // "{0}:" is a placeholder followed by a colon, not a block with the code "0}".
      {"Preset {0}: {en:saved}{de:gespeichert}", 0, "Preset {0}: saved"},
      {"Preset {0}: {en:saved}{de:gespeichert}", 1, "Preset {0}: gespeichert"},
      {"{0}:", 0, "{0}:"},
      {"{{}:x}", 0, "{{}:x}"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(get_utils().localize(c.language, c.text), c.expected) << c.text << " / " << c.language;
}

TEST(Localize, InsertedTextIsNotReadAsBlocks) {
  // The pattern callers use for a name typed by the user: localise the literal, then insert.
  const std::string name = "My {de:x} look";
  // localize returns before name is appended, so the typed text is not parsed. Joined first,
  // "{de:x}" would count as a German block and vanish for language 0.
  EXPECT_EQ(get_utils().localize(0, "{en:Preset saved: }{de:Preset gespeichert: }") + name,
            "Preset saved: My {de:x} look");
}

// ---- UTF-8 ----

TEST(Utf8, ConvertsToUtf16) {
  // The literal with \x9F is split before its "e" because a hex escape takes in every hex digit
  // that follows. Entries with zero bytes give their length, since a plain literal would end at
  // the first one. Zeros at the end are dropped ("abc\0\0" gives "abc"), but one in the middle is
  // kept.
  const struct {
    std::string in;
    std::u16string out;
    bool valid;
  } cases[] = {
      {"", u"", true},
      {"abc", u"abc", true},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       u"Gr\u00FC\u00DFe", true},
      {"\xE2\x82\xAC", u"\u20AC", true},
      {"\xF0\x9F\x98\x80", u"\U0001F600", true},
      {std::string("abc\0\0", 5), u"abc", true},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
      // Ill-formed: each maximal bad prefix becomes one U+FFFD.
      {"a\xC3", u"a\uFFFD", false},
      {"\xE2\x82x", u"\uFFFDx", false},
      {"\xC0\xAF", u"\uFFFD\uFFFD", false},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
      {"\xFF", u"\uFFFD", false},
  };
  for (const auto& c : cases) {
    // "\xE2\x82x" gives one U+FFFD because E2 82 is a proper start that breaks off. "\xED\xA0\x80"
    // gives three, because A0 may not follow ED and so no two of the bytes belong together.
    EXPECT_EQ(utf8_to_utf16(c.in), c.out) << c.in;
    EXPECT_EQ(is_valid_utf8(c.in), c.valid) << c.in;
  }
}

// ---- UI scale ----

TEST(UiScale, QuantisesTheScreenDensity) {
  // The raw factor is the density divided by 96: 110 gives 1.146 and becomes 1.25, 130 gives 1.354
  // and becomes 1.5. 168 gives exactly 1.75 yet becomes 2.0, so 1.75 is not a step of its own.
  // Below 96 the scale stays at 1.0.
  const std::pair<double, double> cases[] = {
      {96, 1.0},  {72, 1.0},  {110, 1.25}, {120, 1.25}, {130, 1.5}, {144, 1.5},
      {168, 2.0}, {192, 2.0}, {240, 2.5},  {250, 2.5},  {288, 3.0}, {300, 3.0},
  };
  for (const auto& [dpi, scale] : cases) EXPECT_EQ(ui_scale_for_dpi(dpi, dpi), scale) << dpi;
  // (144 + 96) / 2 = 120, which maps to 1.25. The axes on their own would give 1.5 and 1.0.
  EXPECT_EQ(ui_scale_for_dpi(144, 96), 1.25);  // the mean of both axes
  // One unusable axis is enough to fall back to 1.0, even though the other is a valid 96.
  for (double unknown : {0.0, -96.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(ui_scale_for_dpi(unknown, 96), 1.0) << unknown;
}

TEST(UiScale, ReadsTheDesktopDensitySetting) {
  // The key has to match as a whole at the start of a line, so "*.dpi" and "XXft.dpi" do not
  // count. An answer of 0 means that no usable density was found, and ui_scale_for_dpi turns 0
  // into 1.0.
  const std::pair<const char*, double> cases[] = {
      {"Xft.dpi:\t120\n", 120}, {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
      {"Xft.dpi: 96.5", 96.5},  {"", 0},
      {"Xft.dpi:\tlarge\n", 0}, {"Xft.dpi:\t-5\n", 0},
      {"*.dpi:\t120\n", 0},     {"XXft.dpi:\t120\n", 0},
  };
  for (const auto& [text, dpi] : cases) EXPECT_EQ(native::dpi_from_x_resources(text), dpi) << text;
}

// ---- Screen ----

TEST(Screen, WithoutADisplayIsTheHeadlessScreen) {
  // The cast gives the braced list one element type; with a bare nullptr beside string literals
  // the loop variable's range could not be deduced.
  for (const char* display : {static_cast<const char*>(nullptr), "", ":987"}) {  // unset, empty, unreachable
    scoped_env env("DISPLAY", display);
    // Starting from zero shows up a call that leaves its output parameters unwritten.
    int32_t w = 0, h = 0;
    get_utils().get_screen_size(nullptr, w, h);
    EXPECT_EQ(std::pair(w, h), std::pair(1920, 1080)) << (display ? display : "(unset)");
    EXPECT_EQ(get_utils().get_ui_scale(), 1.0);
  }
}

TEST(Screen, AsksTheMonitorLookupForAWindow) {
  // Without a display the fallback is 1920 x 1080, so 2560 x 1440 can come only from the lookup
  // installed below.
  scoped_env no_display("DISPLAY", nullptr);
  // Static storage lets the lambda read this with an empty capture list. The value is a marker
  // that is compared and not dereferenced here.
  static void* known_window = reinterpret_cast<void*>(0x1234);
  // The setter hands back the lookup it replaces, which the last line of the test reinstalls. The
  // checks between are EXPECT, not ASSERT, so a failed one does not skip that line.
  const auto previous = native::set_monitor_lookup([](void* window, int32_t& w, int32_t& h) {
    if (window != known_window) return false;
    w = 2560;
    h = 1440;
    return true;
  });
  int32_t w = 0, h = 0;
  get_utils().get_screen_size(known_window, w, h);
  EXPECT_EQ(std::pair(w, h), std::pair(2560, 1440));
  // w and h still hold 2560 x 1440 here, so this also shows that a refusal by the lookup
  // overwrites them with the fallback.
  get_utils().get_screen_size(reinterpret_cast<void*>(0x99), w, h);  // on no known monitor
  EXPECT_EQ(std::pair(w, h), std::pair(1920, 1080));
  get_utils().get_screen_size(nullptr, w, h);
  EXPECT_EQ(std::pair(w, h), std::pair(1920, 1080));
  native::set_monitor_lookup(previous);
}

// Runs only with a display (ctest runs it once more under Xvfb at 1280 x 800 and 120 dpi).
TEST(Screen, ReadsTheDisplay) {
  const char* display = std::getenv("DISPLAY");
  const char* expected = std::getenv("LX_EXPECT_SCREEN");
  // A display alone is not enough: without the expected text there is nothing to compare with, so
  // the test skips.
  if (!display || !*display || !expected) GTEST_SKIP() << "no display to read";
  // Asked over and over: each answer must be the same, whatever the server did between them.
  for (int i = 0; i < 25; ++i) {
    int32_t w = 0, h = 0;
    get_utils().get_screen_size(nullptr, w, h);
    std::ostringstream seen;
    seen << w << "x" << h << "@" << get_utils().get_ui_scale();
    ASSERT_EQ(seen.str(), expected) << "question " << i;
  }
}

// ---- Message boxes ----

class MessageBox : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink captures this, as does the provider set by script(). Both must be gone before the
    // fixture is destroyed, or a later log line or box would write into dead vectors.
    previous_sink_ = set_diagnostics_sink([this](std::string_view line) { logged.emplace_back(line); });
  }
  void TearDown() override {
    native::set_message_box_provider({});
    set_diagnostics_sink(std::move(previous_sink_));
  }
  // Answers the boxes from a script and records what each showed.
  void script(std::deque<native::message_box_answer> answers) {
    // The lambda pops from its own copy of the answers, hence mutable. Calling front() on an empty
    // deque is undefined, so a script needs at least one answer for each box that reaches the
    // provider.
    native::set_message_box_provider([this, answers](const native::message_box_request& r) mutable {
      shown.push_back(r);
      const auto a = answers.front();
      answers.pop_front();
      return a;
    });
  }
  std::vector<native::message_box_request> shown;
  std::vector<std::string> logged;

 private:
  diagnostics_sink previous_sink_;
};

TEST_F(MessageBox, AnswersAndLabelsThroughTheProvider) {
  using A = native::message_box_answer;
  // Answers are used up in call order. "first" comes back as true and "second" as false, except in
  // the fifth call: its box has one button, so "second" still counts as confirmed.
  script({A::first, A::second, A::first, A::second, A::second});
  auto& u = get_utils();
  EXPECT_TRUE(u.message_box(nullptr, "Velvane", "Overwrite the preset?", "Overwrite", "Keep both presets"));
  EXPECT_FALSE(u.message_box(nullptr, "Velvane", "Overwrite the preset?", "Overwrite", "Keep both presets"));
  // Each call shows its own labels in full, longer or shorter than the last.
  EXPECT_TRUE(u.message_box_ok(reinterpret_cast<void*>(7), "Velvane", "Delete?", "No"));
  EXPECT_FALSE(u.message_box_ok(nullptr, "Velvane", "Delete?", "Abbrechen"));
  // One button: confirmed however it was closed.
  EXPECT_TRUE(u.message_box_ok(nullptr, "Velvane", "Preset saved.", ""));

  ASSERT_EQ(shown.size(), 5u);
  EXPECT_TRUE(shown[0].two_buttons);
  EXPECT_EQ(shown[0].caption, "Velvane");
  EXPECT_EQ(shown[0].text, "Overwrite the preset?");
  EXPECT_EQ(shown[0].first_label, "Overwrite");
  EXPECT_EQ(shown[0].second_label, "Keep both presets");
  // The window value 7 is a marker; it must reach the request unchanged.
  EXPECT_EQ(shown[2].parent, reinterpret_cast<void*>(7));
  EXPECT_EQ(shown[2].first_label, "OK");
  EXPECT_EQ(shown[2].second_label, "No");
  EXPECT_EQ(shown[3].second_label, "Abbrechen");
  // The empty cancel label is what turns message_box_ok into a box with one button.
  EXPECT_FALSE(shown[4].two_buttons);
  EXPECT_EQ(shown[4].first_label, "OK");
  EXPECT_THAT(logged, IsEmpty());
}

TEST_F(MessageBox, WithoutAProviderLogsNoticesAndRefusesQuestions) {
  auto& u = get_utils();
  // With nobody to answer, a plain notice counts as confirmed, but a question comes back false so
  // that nothing is deleted or replaced without consent. All three calls leave one log line each.
  EXPECT_TRUE(u.message_box_ok(nullptr, "Velvane", "Preset saved.", ""));
  EXPECT_FALSE(u.message_box_ok(nullptr, "Velvane", "Delete the preset?", "Cancel"));
  EXPECT_FALSE(u.message_box(nullptr, "Velvane", "Replace?", "Yes", "No"));
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_EQ(logged[0], "Velvane: Preset saved.");
  EXPECT_THAT(logged[1], ::testing::HasSubstr("Delete the preset?"));
}

TEST_F(MessageBox, TextThatIsNotUtf8IsNotShown) {
  // Both scripted answers would confirm, so the two false results below can only mean that the
  // provider was not asked.
  script({native::message_box_answer::first, native::message_box_answer::first});
  auto& u = get_utils();
  EXPECT_FALSE(u.message_box(nullptr, "Velvane", "Bad \xC3 text", "Yes", "No"));
  EXPECT_FALSE(u.message_box(nullptr, "Velvane", "Text", "Yes", "N\xFF"));
  // The caption is checked as well as the text and labels. A notice still returns true although it
  // is logged instead of shown.
  EXPECT_TRUE(u.message_box_ok(nullptr, "\xC0\xAF", "Notice", ""));
  EXPECT_THAT(shown, IsEmpty());
  EXPECT_EQ(logged.size(), 3u);
}

// ---- Opening addresses ----

class OpenUrl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The spawner records the argument list and reports success, so no program runs. It captures
    // this and is therefore taken out in TearDown.
    native::set_program_spawner([this](const std::vector<std::string>& arguments) {
      started.push_back(arguments);
      return true;
    });
  }
  void TearDown() override { native::set_program_spawner({}); }
  std::vector<std::vector<std::string>> started;
};

TEST_F(OpenUrl, HandsTheAddressToTheOpenerAsOneArgument) {
  const std::string address = "https://www.lumentra.com/products/tutorials.php?id=19";
  get_utils().open_url(address);
  // A shell would expand or split these characters. The address must arrive as one unchanged
  // element after the program name.
  const std::string tricky = "https://example.invalid/?q=$(touch x);b&c='d' \"e\"";
  get_utils().open_url(tricky);
  EXPECT_THAT(started, ElementsAre(ElementsAre("xdg-open", address), ElementsAre("xdg-open", tricky)));
}

TEST_F(OpenUrl, RefusesEmptyOverLongAndUnsafeAddresses) {
  const std::string base = "https://a/";
  // base has 10 characters, so 1013 times "x" fill it up to 1023, the longest length that still
  // opens.
  const std::string longest = base + std::string(1023 - base.size(), 'x');
  // U+00E9 is two bytes but one UTF-16 character; U+1F600 four bytes and two characters.
  std::string wide_longest = base;
  while (utf8_to_utf16(wide_longest).size() + 2 <= 1023) wide_longest += "\xF0\x9F\x98\x80";
  while (utf8_to_utf16(wide_longest).size() < 1023) wide_longest += "\xC3\xA9";
  // The limit counts UTF-16 units, not bytes. wide_longest has 10 + 506 * 2 + 1 = 1023 units in 10
  // + 506 * 4 + 2 = 2036 bytes and opens; one more U+00E9 makes 1024 and is refused.
  const struct {
    std::string address;
    bool opens;
  } cases[] = {
      {"", false},
      {longest, true},
      {longest + "x", false},
      {wide_longest, true},
      {wide_longest + "\xC3\xA9", false},
      {"https://a/\xC3", false},  // not UTF-8
      {"--help", false},          // would read as an option of the opener
  };
  for (const auto& c : cases) {
    // Emptied for each case, so the count below is 0 or 1 for this address alone.
    started.clear();
    get_utils().open_url(c.address);
    EXPECT_EQ(started.size(), c.opens ? 1u : 0u) << c.address.size();
  }
}

TEST(Opener, StartsTheProgramWithoutAShell) {
  temp_folder t;
  const std::string script = t.str("xdg-open");
  {
    // The inner scope flushes and closes the script before it is started; Linux refuses to execute
    // a file that is still open for writing.
    std::ofstream f(script);
    // The script reports its argument count and first argument. It writes to a ".part" file and
    // renames it, so the waiting loop below cannot find a half-written result.
    f << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$LX_OPENER_OUT.part\" && mv \"$LX_OPENER_OUT.part\" "
         "\"$LX_OPENER_OUT\"\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const std::string out = t.str("seen");
  // The temporary folder comes first so that the fake xdg-open wins over an installed one. The
  // system folders stay on the path because the script needs mv.
  scoped_env path("PATH", (t.str() + ":/usr/bin:/bin").c_str());
  scoped_env target("LX_OPENER_OUT", out.c_str());

  const std::string address = "https://a/?x=$(touch injected);y `id` \"z\"";
  ASSERT_TRUE(native::open_with_desktop(address));
  // The opener does not wait for the program, so the result is polled for up to 500 * 10 ms = 5 s.
  // After a timeout the file is missing, seen stays empty and the comparison fails.
  for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream f(out);
  std::string seen((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(seen, "1|" + address);
  // A shell would have run "touch injected" in its working directory, so both the test's own
  // directory and the temporary folder are checked.
  EXPECT_FALSE(std::filesystem::exists("injected"));
  EXPECT_FALSE(std::filesystem::exists(t.path() / "injected"));
}

TEST(Opener, FindsProgramsOnTheSearchPath) {
  temp_folder t;
  const std::string tool = t.str("tool");
  std::ofstream(tool) << "#!/bin/sh\n";
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  std::ofstream(t.str("plain")) << "not executable";
  // A folder that does not exist is passed over and the search goes on with the next entry.
  EXPECT_EQ(native::find_program("tool", "/nonexistent:" + t.str()), tool);
  EXPECT_EQ(native::find_program("plain", t.str()), "");
  EXPECT_EQ(native::find_program("missing", t.str()), "");
  // tool is a full path here, so it is found although the search path is empty.
  EXPECT_EQ(native::find_program(tool, ""), tool);
  EXPECT_EQ(native::find_program("", t.str()), "");
  EXPECT_FALSE(native::spawn_detached({}));
  // A program that cannot be started is reported as false, even though a started one would run
  // detached.
  EXPECT_FALSE(native::spawn_detached({t.str("missing")}));
}

// ---- Folders ----

TEST(Folders, CreatesOneFolderAtATime) {
  temp_folder t;
  auto& u = get_utils();
  EXPECT_TRUE(u.create_directory(t.str("new")));
  EXPECT_TRUE(std::filesystem::is_directory(t.path() / "new"));
  EXPECT_FALSE(u.create_directory(t.str("new")));  // exists
  EXPECT_FALSE(u.create_directory(t.str("a/b")));  // parent missing
  EXPECT_FALSE(u.create_directory(""));
  // 5000 characters exceed both the usual 255-byte limit for a name and the 4096-byte limit for a
  // path on Linux.
  EXPECT_FALSE(u.create_directory(t.str(std::string(5000, 'x'))));
  EXPECT_EQ(u.path_separator(), "/");
  // Equal addresses show that the reference points to one lasting string, not to a new one for
  // each call.
  EXPECT_EQ(&u.path_separator(), &u.path_separator());
}

TEST(Folders, ListsEntriesIntoTheGivenLists) {
  temp_folder t;
  std::filesystem::create_directory(t.path() / "Looks");
  std::ofstream(t.path() / "Warm.json") << "{}";
  std::ofstream(t.path() / "notes.txt") << "";
  // A link to a folder is expected among the folders, not among the files.
  std::filesystem::create_directory_symlink(t.path() / "Looks", t.path() / "linked");
  const std::string f = t.str();

  struct list_case {
    bool want_folders, want_files, prefix, result;
    std::vector<std::string> folders, files;
  } cases[] = {
      {true, true, false, true, {".", "..", "Looks", "linked"}, {"Warm.json", "notes.txt"}},
      {true,
       true,
       true,
       true,
       {f + "/.", f + "/..", f + "/Looks", f + "/linked"},
       {f + "/Warm.json", f + "/notes.txt"}},
      {true, false, false, true, {".", "..", "Looks", "linked"}, {"stale"}},
      {false, true, false, true, {"stale"}, {"Warm.json", "notes.txt"}},
      {false, false, false, false, {"stale"}, {"stale"}},
  };
  for (const auto& c : cases) {
    // "stale" tells the two outcomes apart: a list that is passed in loses it before being filled,
    // while one withheld as nullptr keeps it. Withholding both makes the call return false.
    std::vector<std::string> folders{"stale"}, files{"stale"};
    EXPECT_EQ(
        get_utils().list_directory(f, c.want_folders ? &folders : nullptr, c.want_files ? &files : nullptr, c.prefix),
        c.result);
    // Directory order is unspecified, so both lists are sorted. The order is by byte, which puts
    // "Looks" before "linked" and "Warm.json" before "notes.txt".
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(folders, c.folders) << c.want_folders << c.want_files << c.prefix;
    EXPECT_EQ(files, c.files) << c.want_folders << c.want_files << c.prefix;
  }
}

TEST(Folders, ListingAMissingFolderFailsWithEmptyLists) {
  temp_folder t;
  std::vector<std::string> folders{"stale"}, files{"stale"};
  // Failure still empties both lists, so a caller cannot mistake old entries for the contents of
  // this folder.
  EXPECT_FALSE(get_utils().list_directory(t.str("missing"), &folders, &files, false));
  EXPECT_THAT(folders, IsEmpty());
  EXPECT_THAT(files, IsEmpty());
  EXPECT_FALSE(get_utils().list_directory("", &folders, &files, false));
}

TEST(UserDataFolder, ChoosesTheDataHome) {
  // An absolute XDG value wins and loses its trailing slash; an empty or relative one is ignored
  // in favour of home plus "/.local/share". Home must be absolute too, otherwise the answer is
  // empty. Home "/" gives "/.local/share" without a doubled slash.
  const struct {
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/data/xdg", "/home/ann", "/data/xdg"},
      {"/data/xdg/", "/home/ann", "/data/xdg"},
      {"", "/home/ann", "/home/ann/.local/share"},
      {nullptr, "/home/ann/", "/home/ann/.local/share"},
      {"relative/xdg", "/home/ann", "/home/ann/.local/share"},
      {nullptr, "/", "/.local/share"},
      {nullptr, "relative", ""},
      {"", "", ""},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(native::user_data_home_from(c.xdg, c.home), c.expected)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(UserDataFolder, IsCreatedBelowTheDataHome) {
  temp_folder t;
  {
    // The temporary string lives until the constructor returns, and setenv copies the value, so
    // the pointer is not needed afterwards.
    scoped_env xdg("XDG_DATA_HOME", t.str("xdg").c_str());
    std::filesystem::create_directory(t.path() / "xdg");
    EXPECT_EQ(get_utils().get_user_data_folder(), t.str("xdg/Lumentra"));
    EXPECT_TRUE(std::filesystem::is_directory(t.path() / "xdg/Lumentra"));
    EXPECT_EQ(get_utils().get_user_data_folder(), t.str("xdg/Lumentra"));  // exists: same answer
  }
  {
    // A fresh account without ~/.local/share gets it made.
    scoped_env xdg("XDG_DATA_HOME", "");
    scoped_env home("HOME", t.str("home").c_str());
    // Only the home folder itself exists, so .local, share and Lumentra must all be made, unlike
    // create_directory, which refuses a missing parent.
    std::filesystem::create_directory(t.path() / "home");
    EXPECT_EQ(get_utils().get_user_data_folder(), t.str("home/.local/share/Lumentra"));
    EXPECT_TRUE(std::filesystem::is_directory(t.path() / "home/.local/share/Lumentra"));
  }
}

TEST(UserDataFolder, IsEmptyWithoutADataHome) {
  scoped_env xdg("XDG_DATA_HOME", nullptr);
  scoped_env home("HOME", nullptr);
  EXPECT_EQ(get_utils().get_user_data_folder(), "");
}

// ---- Language, threads, module ----

TEST(Language, FollowsTheLocaleThatDecidesMessages) {
  // The first value that is neither unset nor empty decides, in the order all, messages, lang. "C"
  // therefore gives 0 even with a German lang, while an empty string passes the choice on.
  const struct {
    const char *all, *messages, *lang;
    int32_t expected;
  } cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", 1},  {nullptr, nullptr, "en_US.UTF-8", 0},
      {"C", nullptr, "de_DE.UTF-8", 0},      {"de_AT.UTF-8", "en_GB.UTF-8", "en_US.UTF-8", 1},
      {"", "de_CH.UTF-8", "en_US.UTF-8", 1}, {"", "", "de_DE", 1},
      {nullptr, "en_US", "de_DE", 0},        {nullptr, nullptr, nullptr, 0},
      {nullptr, nullptr, "fr_FR.UTF-8", 0},  {nullptr, nullptr, "d", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(native::language_from_locale(c.all, c.messages, c.lang), c.expected)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");

  // LC_ALL must be unset here, since a value from the surrounding environment would override the
  // German LC_MESSAGES. LANG is English, so an answer of 1 cannot come from it.
  scoped_env all("LC_ALL", nullptr), messages("LC_MESSAGES", "de_DE.UTF-8"), lang("LANG", "en_US.UTF-8");
  EXPECT_EQ(locale_language(), 1);
}

TEST(Threads, TheFirstCallerIsTheMainThread) {
  EXPECT_TRUE(get_utils().is_main_thread());
  // Starts as true so that false must come from the other thread; join() makes reading it
  // afterwards free of a race.
  bool other = true;
  std::thread([&] { other = get_utils().is_main_thread(); }).join();
  EXPECT_FALSE(other);
  EXPECT_TRUE(get_utils().is_main_thread());
}

TEST(Module, HandleIsStoredForTheWholeProcess) {
  const module_handle own = own_module_handle();
  EXPECT_NE(own, nullptr);
  EXPECT_EQ(own_module_handle(), own);
  // The handle is shared by the process, so the earlier value is kept and put back at the end.
  const module_handle before = get_module_handle();
  set_module_handle(own);
  EXPECT_EQ(get_module_handle(), own);
  set_module_handle(before);
}

// ---- Replacement ----

TEST(Replacement, TestsCanPutTheirOwnUtilities) {
  struct counting : iutils {
    bool message_box(native_window, const std::string&, const std::string&, const std::string&,
                     const std::string&) override {
      return true;
    }
    bool message_box_ok(native_window, const std::string&, const std::string&, const std::string&) override {
      return true;
    }
    bool load_resource_data(const std::string&, std::vector<uint8_t>&) override { return false; }
    void open_url(const std::string&) override { ++opened; }
    bool is_main_thread() override { return true; }
    bool create_directory(const std::string&) override { return false; }
    const std::string& path_separator() override { return separator; }
    void get_screen_size(native_window, int32_t&, int32_t&) override {}
    std::string get_user_data_folder() override { return {}; }
    bool list_directory(const std::string&, std::vector<std::string>*, std::vector<std::string>*, bool) override {
      return false;
    }
    double get_ui_scale() override { return 2.0; }
    int opened = 0;
    std::string separator = "/";
  } mine;
  // Remembered before the swap, to check that the same object answers again after it.
  iutils* const platform = &get_utils();
  // The return value is the previous replacement, and nullptr stands for none.
  EXPECT_EQ(replace_utils(&mine), nullptr);
  get_utils().open_url("https://a/");
  EXPECT_EQ(mine.opened, 1);
  EXPECT_EQ(get_utils().get_ui_scale(), 2.0);
  // counting does not override localize, so this runs the inherited one on the replacement object.
  EXPECT_EQ(get_utils().localize(1, "{en:Yes}{de:Ja}"), "Ja");
  // mine lives on this test's stack, so it must be withdrawn before the test returns.
  EXPECT_EQ(replace_utils(nullptr), &mine);
  EXPECT_EQ(&get_utils(), platform);
}

}  // namespace
}  // namespace lx1
