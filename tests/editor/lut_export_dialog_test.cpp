// LUT export through the save selector the deliverables install: the desktop chooser (a
// stand-in zenity script on PATH) and, without one, the kit's own dialog.
#include <fstream>

#include "kit/frame.h"
#include "kit/message_dialog.h"
#include "kit/save_dialog.h"
#include "kit/text_button.h"
#include "native/window_layer.h"
#include "toolbar_fixture.h"

namespace lx1::testing {
namespace {

struct lut_export_dialog : toolbar_test {
  void SetUp() override {
    toolbar_test::SetUp();
    // The framework installs this provider only when the X11 layer runs; headless, the
    // test installs it itself.
    kit::setFileSelectorProvider(&kit::runSaveFileSelector);
  }
  void TearDown() override {
    kit::setSaveDialogTurnHook(nullptr);
    kit::setMessageDialogTurnHook(nullptr);
    toolbar_test::TearDown();
  }
  void export_lut() {
    click(toolbar->getLutExportButton());
    tick();
  }
  // The user's keys, posted to a dialog's window.
  static void type(kit::CFrame* f, const std::string& text) {
    native::window_event e;
    e.type = native::window_event::kind::key_down;
    for (char c : text) {
      e.character = static_cast<unsigned char>(c);
      native::headless::post_event(f->getPlatformHandle(), e);
    }
  }
  static void key(kit::CFrame* f, native::key k) {
    native::window_event e;
    e.type = native::window_event::kind::key_down;
    e.virtual_key = k;
    native::headless::post_event(f->getPlatformHandle(), e);
  }
};

TEST_F(lut_export_dialog, the_file_the_desktop_chooser_names_is_written) {
  temp_folder bin, out;
  const fs::path chosen = out.path / "graded";
  {
    std::ofstream script(bin.path / "zenity");
    script << "#!/bin/sh\nprintf '%s\\n' '" << chosen.string() << "'\n";
  }
  fs::permissions(bin.path / "zenity", fs::perms::owner_all);
  env_var path("PATH", bin.str());
  open();
  export_lut();
  // No ending typed, and the chooser names no type: the default type, Cube, decides.
  EXPECT_NE(read_text(out.path / "graded.cube").find("LUT_3D_SIZE 17"), std::string::npos);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(lut_export_dialog, without_a_chooser_the_kit_dialog_saves_where_the_user_typed) {
  temp_folder bin, home;
  env_var path("PATH", bin.str());  // no chooser here
  env_var home_var("HOME", home.str());
  int turn = 0;
  native::handle dialog_owner = nullptr;
  bool themed = false, scaled = false, dark = false;
  kit::setSaveDialogTurnHook([&](kit::CFrame* f) {
    if (turn == 0) dialog_owner = native::get_window_layer().owner(f->getPlatformHandle());
    if (turn == 0) {
      // The type menu looks like the editor's preset menu.
      const kit::GenericOptionMenuTheme &mine = f->getGenericOptionMenuTheme(),
                                        &editors = frame->getGenericOptionMenuTheme();
      themed = f->genericOptionMenuEnabled() && mine.backgroundColor == editors.backgroundColor &&
               mine.selectedBackgroundColor == editors.selectedBackgroundColor && mine.textColor == editors.textColor &&
               mine.font && editors.font && mine.font->getSize() == editors.font->getSize();
      // At the editor's UI scale, in the editor's dark look rather than the kit's light one.
      int32_t w = 0, h = 0;
      native::get_window_layer().client_size(f->getPlatformHandle(), w, h);
      scaled = f->getZoom() == frame->getZoom() && w == static_cast<int32_t>(f->getWidth() * frame->getZoom()) &&
               h == static_cast<int32_t>(f->getHeight() * frame->getZoom());
      dark = f->getBackgroundColor() == frame->getDialogTheme().background &&
             !(f->getBackgroundColor() == kit::DialogTheme().background);
    }
    if (turn == 0) {
      type(f, "look.3dl");
    } else if (turn == 1) {
      key(f, native::key::enter);
    } else if (turn > 50) {
      native::headless::post_close(f->getPlatformHandle());  // never hang
    }
    ++turn;
  });
  open();
  frame->setZoom(2);
  export_lut();
  const std::string text = read_text(home.path / "look.3dl");
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find("LUT_3D_SIZE"), std::string::npos);  // the 3DL writer, not the Cube one
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(dialog_owner, frame->getPlatformHandle());  // the dialog belongs to the editor's window
  EXPECT_TRUE(themed);
  EXPECT_TRUE(scaled);
  EXPECT_TRUE(dark);
}

TEST_F(lut_export_dialog, the_kit_dialog_and_its_question_speak_the_editors_language) {
  struct words {
    std::string title;
    std::vector<std::string> buttons;
    std::string question;
    std::vector<std::string> answers;
  };
  const struct {
    int32_t language;
    words expected;
  } rows[] = {
      {0, {"Export LUT", {"Save", "Cancel"}, "\"lut1.cube\" exists already. Replace it?", {"Replace", "Cancel"}}},
      {1,
       {"LUT exportieren",
        {"Speichern", "Abbrechen"},
        "\"lut1.cube\" existiert bereits. Ersetzen?",
        {"Ersetzen", "Abbrechen"}}},
  };
  for (const auto& row : rows) {
    temp_folder bin, home;
    env_var path("PATH", bin.str());  // no desktop chooser: the kit's dialog
    env_var home_var("HOME", home.str());
    std::ofstream(home.path / "lut1.cube") << "keep";
    words seen;
    std::string question_caption;
    kit::setMessageDialogTurnHook([&](kit::CFrame* f) {
      const kit::message_dialog_texts shown = kit::messageDialogTexts(f);
      seen.question = shown.text;
      seen.answers = shown.labels;
      question_caption = native::get_window_layer().title(f->getPlatformHandle());
      key(f, native::key::escape);  // keep the file
    });
    int turn = 0;
    kit::setSaveDialogTurnHook([&](kit::CFrame* f) {
      if (turn == 0) {
        seen.title = native::get_window_layer().title(f->getPlatformHandle());
        for (const auto& v : f->getChildren())
          if (auto* b = dynamic_cast<kit::CTextButton*>(v.get())) seen.buttons.push_back(b->getTitle());
        type(f, "lut1.cube");
      } else if (turn == 1) {
        key(f, native::key::enter);  // asks about the existing file
      } else if (turn == 2) {
        key(f, native::key::escape);
      } else if (turn > 50) {
        native::headless::post_close(f->getPlatformHandle());  // never hang
      }
      ++turn;
    });
    open(row.language);
    export_lut();
    close();
    kit::setMessageDialogTurnHook(nullptr);
    EXPECT_EQ(seen.title, row.expected.title) << row.language;
    EXPECT_EQ(seen.buttons, row.expected.buttons) << row.language;
    EXPECT_EQ(seen.question, row.expected.question) << row.language;
    EXPECT_EQ(seen.answers, row.expected.answers) << row.language;
    EXPECT_EQ(question_caption, row.expected.title) << row.language;
    EXPECT_EQ(read_text(home.path / "lut1.cube"), "keep") << row.language;
  }
}

}  // namespace
}  // namespace lx1::testing
