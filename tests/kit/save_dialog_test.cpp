// The kit-drawn save dialog: it lists the folder's entries, moves between folders, takes a
// file's name, filters by the chosen type and draws its type menu in the requester's theme.
#include "kit/save_dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "kit/option_menu.h"
#include "kit/text_edit.h"
#include "kit_fixture.h"

namespace lx1::kit::testing {
namespace {

namespace fs = std::filesystem;

// The dialog tests build a small folder tree under a temporary root, install a turn hook and then
// call runSaveDialog. The hook receives the dialog's frame while the dialog runs: its first call
// plays clicks and keys and checks the views, and later calls end a dialog that is still open.
// What the dialog decided is checked on the returned answer, after the run. The last test drives
// the folder list alone, without a dialog.
struct save_dialog : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(native::use_headless_layer());
    // mkdtemp writes the unique name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/lx_save_dialog_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    // The mixed case matters for the order of the list: by bytes "Looks" (L is 76) would come
    // before "archive" (a is 97), but the tests expect "archive" first.
    fs::create_directories(root / "Looks");
    fs::create_directories(root / "archive");
    fs::create_directories(root / ".cache");
    // An ofstream creates an empty file but no folders, so "Looks" has to exist before
    // "Looks/x.cube" is made.
    for (const char* name : {"a.cube", "b.3dl", "notes.txt", "Looks/x.cube", ".hidden.cube"})
      std::ofstream(root / name);
  }
  void TearDown() override {
    // The hooks capture locals of the test body by reference, and those are gone by now, so the
    // hook must not stay installed for the next test.
    setSaveDialogTurnHook(nullptr);
    fs::remove_all(root);
  }
  template <typename T>
  static T* find(CFrame* f) {
    // Looks at the direct children only and returns the first match in child order, or null. The
    // frame keeps ownership of the view.
    for (auto& v : f->getChildren())
      if (auto* t = dynamic_cast<T*>(v.get())) return t;
    return nullptr;
  }
  static std::vector<std::string> names(CSaveFolderList* list) {
    std::vector<std::string> n;
    // The slash marks folders, so one comparison covers the names, their order and their kind.
    for (const auto& e : list->getEntries()) n.push_back(e.folder ? e.name + "/" : e.name);
    return n;
  }
  static void click(CFrame* f, CPoint p) {
    f->onMouseDown(p, CButtonState(kLButton));
    f->onMouseUp(p, CButtonState(kLButton));
  }
  static void double_click(CFrame* f, CPoint p) {
    // The second press repeats the same point with the double-click flag, even if the first click
    // has changed what is shown there.
    click(f, p);
    f->onMouseDown(p, CButtonState(kLButton | kDoubleClick));
    f->onMouseUp(p, CButtonState(kLButton));
  }
  static void click_entry(CFrame* f, CSaveFolderList* list, const std::string& name, bool twice = false) {
    // The click can refill the list, so the function returns straight after it instead of looping
    // on over changed entries. A missing name is a non-fatal failure and the hook carries on.
    for (size_t i = 0; i < list->getEntries().size(); ++i)
      if (list->getEntries()[i].name == name)
        return twice ? double_click(f, list->rowRect(i).getCenter()) : click(f, list->rowRect(i).getCenter());
    ADD_FAILURE() << "no entry " << name;
  }
  fs::path root;
};

TEST_F(save_dialog, lists_the_folder_and_moves_between_folders) {
  file_selector_request request;
  request.mode = file_selector_request::style::select_save_file;
  request.extensions = {CFileExtension("Cube", "cube"), CFileExtension("3DL", "3dl")};
  request.default_extension = 0;
  request.initial_directory = root.string();
  request.default_save_name = "graded.cube";
  GenericOptionMenuTheme theme;
  theme.backgroundColor = CColor(12, 34, 56, 255);
  theme.selectedBackgroundColor = CColor(200, 100, 0, 255);
  request.menu_theme = std::make_shared<const GenericOptionMenuTheme>(theme);

  int turn = 0;
  setSaveDialogTurnHook([&](CFrame* f) {
    // The count goes up before the inner tests: the second call sees 2 and presses Return, and
    // from the 51st call on the window is closed.
    if (turn++ > 0) {
      if (turn == 2) {
        VstKeyCode enter;
        enter.virt = VKEY_RETURN;
        f->onKeyDown(enter);
      } else if (turn > 50) {
        native::headless::post_close(f->getPlatformHandle());  // never hang
      }
      return;
    }
    auto* list = find<CSaveFolderList>(f);
    auto* field = find<CTextEdit>(f);
    auto* menu = find<COptionMenu>(f);
    // A failed ASSERT leaves only this lambda, not the test. The dialog keeps running, and the
    // later turns end it.
    ASSERT_TRUE(list && field && menu);
    // Folders first, then the files of the chosen type; hidden ones are left out.
    EXPECT_EQ(names(list), (std::vector<std::string>{"../", "archive/", "Looks/", "a.cube"}));
    EXPECT_EQ(field->getText(), (root / "graded.cube").string());

    click_entry(f, list, "Looks", true);
    EXPECT_EQ(list->getFolder(), (root / "Looks").string());
    EXPECT_EQ(names(list), (std::vector<std::string>{"../", "x.cube"}));
    // Changing folders replaces only the folder part of the field; the suggested file name stays.
    EXPECT_EQ(field->getText(), (root / "Looks" / "graded.cube").string());
    click_entry(f, list, "..", true);
    EXPECT_EQ(list->getFolder(), root.string());
    click_entry(f, list, "a.cube");
    EXPECT_EQ(field->getText(), (root / "a.cube").string());

    // The type menu opens in the requester's theme; another type lists its files.
    EXPECT_EQ(f->getGenericOptionMenuTheme().selectedBackgroundColor, theme.selectedBackgroundColor);
    click(f, menu->getViewSize().getCenter());
    CGenericOptionMenu* open = menu->getOpenMenu();
    ASSERT_NE(open, nullptr);
    auto shot = f->renderToBitmap();
    const CRect list_rect = open->getListRect();
    // Frame units serve directly as bitmap pixels here, which holds only at scale 1. The point is
    // two pixels in from the menu's lower left corner.
    EXPECT_TRUE(
        near(pixel(shot, static_cast<uint32_t>(list_rect.left + 2), static_cast<uint32_t>(list_rect.bottom - 2)),
             theme.backgroundColor));
    // Entry 1 is "3DL", the second extension of the request. Choosing it filters the list again
    // and swaps the ending of the name, so a.cube picked above becomes a.3dl although no such file
    // exists.
    click(f, open->entryRect(1).getCenter());
    EXPECT_EQ(names(list), (std::vector<std::string>{"../", "archive/", "Looks/", "b.3dl"}));
    EXPECT_EQ(field->getText(), (root / "a.3dl").string());
  });
  const file_selector_answer answer = runSaveDialog(nullptr, request);
  EXPECT_TRUE(answer.accepted);
  EXPECT_EQ(answer.files, (std::vector<std::string>{(root / "a.3dl").string()}));
  // An index into request.extensions: 1 for "3DL", where the request had started from 0.
  EXPECT_EQ(answer.chosen_extension, 1);
}

// A single click selects a folder, a double-click opens it (one level, not two), and so
// does Return on the selected folder; typing a name takes Return back for saving.
TEST_F(save_dialog, a_click_selects_and_a_double_click_or_return_opens) {
  fs::create_directories(root / "Looks" / "deeper");
  file_selector_request request;
  request.mode = file_selector_request::style::select_save_file;
  request.extensions = {CFileExtension("Cube", "cube")};
  request.default_extension = 0;
  request.initial_directory = root.string();
  request.default_save_name = "graded.cube";
  int turn = 0;
  setSaveDialogTurnHook([&](CFrame* f) {
    if (turn++ > 0) {
      if (turn > 50) native::headless::post_close(f->getPlatformHandle());  // never hang
      return;
    }
    auto* list = find<CSaveFolderList>(f);
    ASSERT_TRUE(list);
    click_entry(f, list, "Looks");
    EXPECT_EQ(list->getFolder(), root.string());
    ASSERT_NE(list->getSelectedEntry(), nullptr);
    EXPECT_EQ(list->getSelectedEntry()->name, "Looks");
    // The double-click's second press lands where "deeper" is listed once Looks is open.
    click_entry(f, list, "Looks", true);
    EXPECT_EQ(list->getFolder(), (root / "Looks").string());
    // Opening a folder drops the selection, so a Return right after it has no folder left to open.
    EXPECT_EQ(list->getSelectedEntry(), nullptr);
    click_entry(f, list, "deeper");
    VstKeyCode enter;
    enter.virt = VKEY_RETURN;
    f->onKeyDown(enter);
    EXPECT_EQ(list->getFolder(), (root / "Looks" / "deeper").string());
    // The single click selects the parent without opening it. If Return still opened the selected
    // folder after the typing below, the list would move up to "Looks" and the expected file would
    // not be saved.
    click_entry(f, list, "..");
    VstKeyCode typed;
    typed.character = 'x';
    f->onKeyDown(typed);  // the name changes: Return saves now
    f->onKeyDown(enter);
  });
  const file_selector_answer answer = runSaveDialog(nullptr, request);
  EXPECT_TRUE(answer.accepted);
  // The typed x lands at the end of the name, and the result is kept as typed: no second ".cube"
  // is added.
  EXPECT_EQ(answer.files, (std::vector<std::string>{(root / "Looks" / "deeper" / "graded.cubex").string()}));
}

// Without a folder from the caller the dialog opens where this kind of file was saved last;
// another kind keeps its own.
TEST_F(save_dialog, opens_in_the_folder_last_used_for_the_kind_of_file) {
  file_selector_request luts;
  luts.mode = file_selector_request::style::select_save_file;
  luts.extensions = {CFileExtension("Cube", "cube"), CFileExtension("3DL", "3dl")};
  luts.default_save_name = "graded.cube";
  // Copied before luts gets its initial directory below, so this request never names a folder.
  file_selector_request others = luts;
  others.extensions = {CFileExtension("Text", "txt")};
  std::string listed;
  // The hook holds references to turn and act, which live only as long as this call. That works
  // because runSaveDialog returns first and the next run installs a new hook.
  const auto run = [&](file_selector_request request, std::function<void(CFrame*, CSaveFolderList*)> act) {
    int turn = 0;
    setSaveDialogTurnHook([&](CFrame* f) {
      auto* list = find<CSaveFolderList>(f);
      if (turn++ == 0 && list) {
        // Read before act can change folders, so it is the folder the dialog opened in.
        listed = list->getFolder();
        act(f, list);
      }
      if (turn > 50) native::headless::post_close(f->getPlatformHandle());  // never hang
    });
    return runSaveDialog(nullptr, request);
  };
  const auto escape = [](CFrame* f, CSaveFolderList*) {
    VstKeyCode k;
    k.virt = VKEY_ESCAPE;
    f->onKeyDown(k);
  };
  luts.initial_directory = root.string();
  const file_selector_answer saved = run(luts, [](CFrame* f, CSaveFolderList* list) {
    click_entry(f, list, "Looks", true);
    VstKeyCode enter;
    enter.virt = VKEY_RETURN;
    f->onKeyDown(enter);
  });
  ASSERT_TRUE(saved.accepted);
  EXPECT_EQ(saved.files, (std::vector<std::string>{(root / "Looks" / "graded.cube").string()}));
  // The request started in root but the file was saved in "Looks", so the next run shows that the
  // folder of the save is remembered, not the one asked for.
  luts.initial_directory.clear();
  run(luts, escape);
  EXPECT_EQ(listed, (root / "Looks").string());
  run(others, escape);
  EXPECT_NE(listed, (root / "Looks").string());
}

// Over a frame's window the dialog takes that frame's UI scale and dialog theme.
TEST_F(save_dialog, follows_the_scale_and_theme_of_the_window_it_opens_over) {
  dark_dialog_parent editor(2);
  ASSERT_TRUE(editor.opened);
  const DialogTheme& dark = editor.theme;
  file_selector_request request;
  request.mode = file_selector_request::style::select_save_file;
  request.initial_directory = root.string();
  double zoom = 0;
  int32_t width = 0, height = 0;
  CRect logical;
  CColor background, list_back;
  setSaveDialogTurnHook([&](CFrame* f) {
    // The values are copied out during the turn and compared after the run, when the dialog's
    // frame is no longer used.
    zoom = f->getZoom();
    native::get_window_layer().client_size(f->getPlatformHandle(), width, height);
    logical = f->getViewSize();
    background = f->getBackgroundColor();
    if (auto* list = find<CSaveFolderList>(f)) {
      auto shot = f->renderToBitmap();
      const CRect r = list->getViewSize();
      // The bitmap is in pixels and the view in units, so the point is scaled: a right edge at 300
      // would give (300 - 4) * 2 = 592.
      list_back =
          pixel(shot, static_cast<uint32_t>((r.right - 4) * zoom), static_cast<uint32_t>((r.bottom - 4) * zoom));
    }
    native::headless::post_close(f->getPlatformHandle());
  });
  runSaveDialog(editor.handle, request);
  // zoom starts at 0, so this also fails if the hook never ran.
  EXPECT_EQ(zoom, 2);
  EXPECT_EQ(width, static_cast<int32_t>(logical.getWidth() * 2));
  EXPECT_EQ(height, static_cast<int32_t>(logical.getHeight() * 2));
  EXPECT_EQ(background, dark.background);
  EXPECT_TRUE(near(list_back, dark.fieldBackground, 3));
}

TEST_F(save_dialog, the_root_folder_has_no_parent_entry) {
  CSaveFolderList list(CRect(0, 0, 200, 100), nullptr);
  list.show("/", "");
  // Fatal, because front() on an empty vector is undefined.
  ASSERT_FALSE(list.getEntries().empty());
  EXPECT_NE(list.getEntries().front().name, "..");
  // A folder that can't be read still lists its parent, which leaves the user a way out.
  list.show((root / "missing").string(), "");
  EXPECT_EQ(list.getEntries().size(), 1u);  // only the way up
}

}  // namespace
}  // namespace lx1::kit::testing
