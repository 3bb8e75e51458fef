// Saving files: the desktop chooser (a stand-in zenity or kdialog script on the search path)
// and the kit's own save dialog, driven headless through its loop hook.
#include "kit/save_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "kit/frame.h"
#include "kit/message_dialog.h"
#include "kit/option_menu.h"
#include "kit/text_button.h"
#include "kit/text_edit.h"
#include "native/file_dialog.h"
#include "native/window_layer.h"

namespace lx1::testing {
namespace {

namespace fs = std::filesystem;
using native::window_event;

// The folder name carries two random numbers, so tests running side by side don't share a folder.
// The destructor removes the folder with its contents, and the error_code overload keeps a failed
// removal from throwing out of it.
struct scratch_folder {
  fs::path path;
  scratch_folder() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("velvane-save-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~scratch_folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Empty lines are kept, and a file that can't be opened gives an empty list, so a chooser that
// never ran shows up as missing arguments.
std::vector<std::string> read_lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// A chooser stand-in: records each argument on a line of its own, prints output, exits.
void write_chooser(const fs::path& folder, const std::string& name, const std::string& output, int status) {
  const fs::path script = folder / name;
  // The stream is a temporary, so the script is written out and closed before it is made
  // executable and run. Output sits between single quotes and goes through %s: dollar signs and
  // percent signs stay literal, but a single quote in output or in the folder's path would end the
  // quoting.
  std::ofstream(script) << "#!/bin/sh\n"
                        << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (folder / "arguments").string()
                        << "'\nprintf '%s' '" << output << "'\nexit " << status << "\n";
  fs::permissions(script, fs::perms::owner_all);
}

kit::file_selector_request lut_request(const std::string& folder) {
  kit::file_selector_request r;
  r.mode = kit::file_selector_request::style::select_save_file;
  r.title = "Export 'LUT' $(touch x)";  // quotes and a substitution stay plain text
  r.extensions = {kit::CFileExtension("Cube LUT", "cube"), kit::CFileExtension("3DL LUT", "3dl")};
  // An index into extensions, so 1 means 3DL. Putting the default second lets the chooser tests
  // see that its filter is moved to the front.
  r.default_extension = 1;
  r.initial_directory = folder;
  r.default_save_name = "grade";
  return r;
}

// Runs a save selector whose provider is the desktop chooser on the given search path.
struct chooser_run {
  bool accepted = false, available = false;
  std::string file, pattern;
};
chooser_run run_chooser(const kit::file_selector_request& request, const std::string& search_path) {
  chooser_run out;
  // The lambda refers to search_path and out, which live only as long as this call. That is why
  // the previous provider has to be put back before returning.
  auto previous = kit::setFileSelectorProvider([&](const kit::file_selector_request& r) {
    return kit::runDesktopSaveChooser(r, search_path, out.available);
  });
  kit::SharedPointer<kit::CNewFileSelector> selector =
      kit::owned(kit::CNewFileSelector::create(nullptr, kit::CNewFileSelector::kSelectSaveFile));
  selector->setTitle(request.title);
  for (const auto& e : request.extensions) selector->addFileExtension(e);
  // The index is used unchecked, so a request needs at least one extension and a default within
  // the list.
  selector->setDefaultExtension(request.extensions[static_cast<size_t>(request.default_extension)]);
  selector->setInitialDirectory(request.initial_directory);
  selector->setDefaultSaveName(request.default_save_name);
  out.accepted = selector->runModal();
  if (out.accepted) out.file = selector->getSelectedFile(0);
  // The pattern is read even after a refusal, while file then stays empty. Callers compare the
  // pattern only for accepted runs.
  out.pattern = selector->getSelectedPattern();
  kit::setFileSelectorProvider(previous);
  return out;
}

TEST(SaveChooser, ZenityGetsTheRequestAsArgumentsAndAnswersPathAndType) {
  scratch_folder bin, start;
  const std::string folder = start.path.string();
  // Each path is printed with a newline that must be gone from the expected file. The default type
  // is 3DL, so the first row is the one that shows an ending winning over it. The last row prints
  // a path but exits with 5: the status decides, not the output.
  struct row {
    std::string output;
    int status;
    bool accepted;
    std::string file, pattern;
  } rows[] = {
      {folder + "/grade.cube\n", 0, true, folder + "/grade.cube", "*.cube"},  // the ending names the type
      {folder + "/Grade.3DL\n", 0, true, folder + "/Grade.3DL", "*.3dl"},
      {folder + "/grade\n", 0, true, folder + "/grade", "*.3dl"},  // no ending: the default type
      {"", 1, false, "", ""},                                       // the user cancelled
      {folder + "/grade\n", 5, false, "", ""},                      // the chooser failed
  };
  for (const row& r : rows) {
    write_chooser(bin.path, "zenity", r.output, r.status);
    const chooser_run got = run_chooser(lut_request(folder), bin.path.string());
    EXPECT_TRUE(got.available);
    EXPECT_EQ(got.accepted, r.accepted) << r.output << r.status;
    EXPECT_EQ(got.file, r.file);
    if (r.accepted) {
      EXPECT_EQ(got.pattern, r.pattern) << r.output;
    }
    // Checked for cancelled and failed rows too, since the request is the same whatever the
    // answer. The script overwrites its record on each run, so this is the latest call. The 3DL
    // filter comes first because it is the default.
    EXPECT_EQ(read_lines(bin.path / "arguments"),
              (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite",
                                        "--title=Export 'LUT' $(touch x)", "--filename=" + folder + "/grade",
                                        "--file-filter=3DL LUT | *.3dl", "--file-filter=Cube LUT | *.cube"}));
  }
  // A shell evaluating the title would have run touch and left a file named x, so both the
  // script's folder and the working directory are checked.
  EXPECT_FALSE(fs::exists(bin.path / "x"));
  EXPECT_FALSE(fs::exists("x"));
}

TEST(SaveChooser, KdialogServesWhenZenityIsMissingAndNeitherMeansUnavailable) {
  scratch_folder bin, start;
  const std::string folder = start.path.string();
  write_chooser(bin.path, "kdialog", folder + "/look.3dl\n", 0);
  chooser_run got = run_chooser(lut_request(folder), bin.path.string());
  EXPECT_TRUE(got.available);
  EXPECT_TRUE(got.accepted);
  EXPECT_EQ(got.file, folder + "/look.3dl");
  // Unlike zenity, kdialog takes the pattern before the label in a filter. The default type again
  // leads.
  EXPECT_EQ(read_lines(bin.path / "arguments"),
            (std::vector<std::string>{"--title", "Export 'LUT' $(touch x)", "--getsavefilename", folder + "/grade",
                                      "*.3dl|3DL LUT", "*.cube|Cube LUT"}));

  // With nothing to run, available is false. That tells a missing chooser from a cancelled one,
  // which also gives accepted false but leaves available true.
  scratch_folder empty;
  got = run_chooser(lut_request(folder), empty.path.string());
  EXPECT_FALSE(got.available);
  EXPECT_FALSE(got.accepted);
}

TEST(SaveChooser, RunAndReadCollectsOutputAndStatus) {
  // No shell may touch the arguments: "a b" must fill a single %s despite its space, and $HOME
  // must come back unexpanded.
  native::program_output out = native::run_and_read({"printf", "%s|%s", "a b", "$HOME"}, "/usr/bin:/bin");
  EXPECT_TRUE(out.started);
  EXPECT_EQ(out.exit_status, 0);
  EXPECT_EQ(out.text, "a b|$HOME");
  out = native::run_and_read({"false"}, "/usr/bin:/bin");
  EXPECT_TRUE(out.started);
  // A program that ran and failed still counts as started; an unknown program or an empty argument
  // list doesn't.
  EXPECT_EQ(out.exit_status, 1);
  EXPECT_FALSE(native::run_and_read({"no-such-program-here"}, "/usr/bin:/bin").started);
  EXPECT_FALSE(native::run_and_read({}, "/usr/bin:/bin").started);
}

// The kit-drawn dialog, with the user's actions posted as window events.
struct SaveDialog : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(native::use_headless_layer()); }
  // run leaves its hook installed, and that hook refers to locals that are gone by now, so it must
  // be cleared before another test shows a dialog.
  void TearDown() override { kit::setSaveDialogTurnHook(nullptr); }

  static void post(kit::CFrame* f, window_event e) { native::headless::post_event(f->getPlatformHandle(), e); }
  static void key(kit::CFrame* f, native::key k) {
    window_event e;
    e.type = window_event::kind::key_down;
    e.virtual_key = k;
    post(f, e);
  }
  // Sends one key press per byte, so it suits ASCII text only. The cast keeps a byte above 127
  // from turning negative where char is signed.
  static void type(kit::CFrame* f, const std::string& text) {
    for (char c : text) {
      window_event e;
      e.type = window_event::kind::key_down;
      e.character = static_cast<unsigned char>(c);
      post(f, e);
    }
  }
  // Looks at the frame's direct children only and returns the first of type T, or null. The title
  // counts for text buttons alone; for other types it is ignored.
  template <class T>
  static T* find(kit::CFrame* f, const std::string& title = "") {
    for (auto& v : f->getChildren())
      if (auto* t = dynamic_cast<T*>(v.get())) {
        if constexpr (std::is_same_v<T, kit::CTextButton>) {
          if (t->getTitle() != title) continue;
        }
        return t;
      }
    return nullptr;
  }
  static void click(kit::CFrame* f, kit::CView* v) {
    const kit::CPoint at = v->getViewSize().getCenter();
    for (auto kind : {window_event::kind::mouse_down, window_event::kind::mouse_up}) {
      window_event e;
      e.type = kind;
      // View coordinates are unzoomed while events use window coordinates: at zoom 2, a centre of
      // (50, 20) is clicked at (100, 40).
      e.x = at.x * f->getZoom();
      e.y = at.y * f->getZoom();
      e.buttons = native::button_left;
      post(f, e);
    }
  }

  // Runs the dialog; acts[n] runs on turn n (one action a turn, so each is seen before the next).
  kit::file_selector_answer run(const kit::file_selector_request& request,
                                std::vector<std::function<void(kit::CFrame*)>> acts) {
    size_t turn = 0;
    kit::setSaveDialogTurnHook([&](kit::CFrame* f) {
      // The title and prefilled text are taken before the first act runs, since that act may edit
      // the field or close the dialog.
      if (turn == 0) {
        title = native::get_window_layer().title(f->getPlatformHandle());
        if (auto* field = find<kit::CTextEdit>(f)) start_text = field->getText();
      }
      if (turn < acts.size()) acts[turn](f);
      // With three acts, turn exceeds 53 on the 54th call, and the window is asked to close from
      // then on. A dialog that ignores its acts thus ends as a failed expectation.
      if (++turn > acts.size() + 50) native::headless::post_close(f->getPlatformHandle());  // never hang
    });
    return kit::runSaveDialog(nullptr, request);
  }
  std::string title, start_text;
};

TEST_F(SaveDialog, SavesTheTypedPathWithTheChosenType) {
  scratch_folder start;
  const std::string folder = start.path.string();
  kit::file_selector_request request = lut_request(folder);
  request.default_extension = 0;
  request.default_save_name = "grade.cube";

  // Return takes the prefilled path.
  kit::file_selector_answer a = run(request, {[](kit::CFrame* f) { key(f, native::key::enter); }});
  EXPECT_EQ(title, "Export 'LUT' $(touch x)");
  EXPECT_EQ(start_text, folder + "/grade.cube");
  EXPECT_TRUE(a.accepted);
  EXPECT_EQ(a.files, std::vector<std::string>{folder + "/grade.cube"});
  EXPECT_EQ(a.chosen_extension, 0);

  // Picking the other type renames the ending; typing edits the name; Save answers.
  a = run(request, {[](kit::CFrame* f) {
                      // Entry 1 of the menu is the 3DL type, in the order of the request's
                      // extensions.
                      auto* menu = find<kit::COptionMenu>(f);
                      menu->setValue(1.f);
                      menu->valueChanged();
                    },
                    [](kit::CFrame* f) { type(f, "x"); },
                    [](kit::CFrame* f) { click(f, find<kit::CTextButton>(f, "Save")); }});
  EXPECT_TRUE(a.accepted);
  // The new type turns grade.cube into grade.3dl, and the typed x lands at the end. The name is
  // kept as typed although its ending matches neither type, and the chosen type stays 1.
  EXPECT_EQ(a.files, std::vector<std::string>{folder + "/grade.3dlx"});
  EXPECT_EQ(a.chosen_extension, 1);
}

TEST_F(SaveDialog, AnEmptyNameDoesNothingAndCancelEscapeOrCloseCancel) {
  scratch_folder start;
  kit::file_selector_request request = lut_request(start.path.string());
  // Without a name the field holds just the folder and a slash, so neither Return nor Save has a
  // file to answer with.
  request.default_save_name.clear();
  struct row {
    const char* what;
    std::function<void(kit::CFrame*)> act;
  } rows[] = {
      {"cancel", [](kit::CFrame* f) { click(f, find<kit::CTextButton>(f, "Cancel")); }},
      {"escape", [](kit::CFrame* f) { key(f, native::key::escape); }},
      {"close", [](kit::CFrame* f) { native::headless::post_close(f->getPlatformHandle()); }},
  };
  for (const row& r : rows) {
    bool still_open_after_save = false;
    const kit::file_selector_answer a =
        run(request, {[](kit::CFrame* f) { key(f, native::key::enter); },
                      [](kit::CFrame* f) { click(f, find<kit::CTextButton>(f, "Save")); },
                      [&](kit::CFrame* f) {
                        // By this third turn both Return and Save have been tried, so a live
                        // window shows that neither closed the dialog. Only then does the row's
                        // own way of cancelling run.
                        still_open_after_save = native::get_window_layer().is_live(f->getPlatformHandle());
                        r.act(f);
                      }});
    EXPECT_EQ(start_text, start.path.string() + "/") << r.what;
    EXPECT_TRUE(still_open_after_save) << r.what;
    EXPECT_FALSE(a.accepted) << r.what;
    EXPECT_TRUE(a.files.empty()) << r.what;
  }
}

TEST_F(SaveDialog, SavingOverAnExistingFileAsksFirst) {
  scratch_folder start;
  // This is the path the dialog prefills, because the request's default name is "grade" with no
  // ending. Return alone therefore aims at the existing file.
  const std::string existing = (start.path / "grade").string();
  std::ofstream(existing) << "keep";
  kit::file_selector_request request = lut_request(start.path.string());
  for (const bool replace : {false, true}) {
    int boxes = 0;
    // Return in the message box agrees to replace the file, Escape declines. The hook refers to
    // variables of this loop pass, so it is cleared before they go out of scope.
    kit::setMessageDialogTurnHook([&](kit::CFrame* f) {
      ++boxes;
      key(f, replace ? native::key::enter : native::key::escape);
    });
    bool asked_before_second_key = false;
    const kit::file_selector_answer a =
        run(request, {[](kit::CFrame* f) { key(f, native::key::enter); },
                      [&](kit::CFrame* f) {
                        asked_before_second_key = boxes > 0;
                        // After a declined replacement this Escape cancels the save dialog itself.
                        // After an agreed one the answer is already given, and the key must not
                        // undo it.
                        key(f, native::key::escape);
                      }});
    kit::setMessageDialogTurnHook(nullptr);
    EXPECT_TRUE(asked_before_second_key) << replace;
    EXPECT_EQ(a.accepted, replace);
    EXPECT_EQ(a.files, replace ? std::vector<std::string>{existing} : std::vector<std::string>{});
  }
}

TEST_F(SaveDialog, StartsInTheHomeFolderWithoutAUsableInitialFolder) {
  kit::file_selector_request request = lut_request("/no/such/folder");
  run(request, {[](kit::CFrame* f) { key(f, native::key::escape); }});
  // Only the folder falls back to home; the suggested name is kept.
  EXPECT_EQ(start_text, native::home_folder() + "/grade");
}

TEST_F(SaveDialog, OnlySaveRequestsAreServed) {
  kit::file_selector_request request = lut_request(fs::temp_directory_path().string());
  request.mode = kit::file_selector_request::style::select_file;
  bool shown = false;
  // The hook is there to notice a dialog that should not appear, and closes it so that the test
  // fails instead of waiting for input.
  kit::setSaveDialogTurnHook([&](kit::CFrame* f) {
    shown = true;
    native::headless::post_close(f->getPlatformHandle());
  });
  EXPECT_FALSE(kit::runSaveFileSelector(request).accepted);
  EXPECT_FALSE(shown);
}

}  // namespace
}  // namespace lx1::testing
