// The toolbar's preset actions: save, the overwrite question, refused names, the menu's
// order, loading as one undo step, refusals and errors, delete, and the delete button.
#include <gtest/gtest.h>

#include "toolbar_fixture.h"

namespace lx1::testing {
namespace {

using A = native::message_box_answer;

TEST_F(toolbar_test, save_lists_and_selects_the_preset_and_enables_delete) {
  open();
  set("Master Hue", 45.f);
  type_name("Teal");
  click(toolbar->getSaveButton());
  // A new name is saved without any question; a box comes up for an existing name or a refused
  // one.
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(fs::exists(preset_folder() + "/Teal.json"));
  EXPECT_EQ(menu_titles(), (std::vector<std::string>{"Preset:", "-", "Teal"}));
  // The index counts the separator: title 0, separator 1, first preset 2.
  EXPECT_EQ(toolbar->getPresetMenu()->getCurrentIndex(true), 2);
  // After a save the field shows its title again while the menu stays on the new preset, so the
  // current preset has to be read from the menu and not from the field.
  EXPECT_EQ(toolbar->getPresetNameEdit()->getText(), "Preset:");
  EXPECT_TRUE(toolbar->getDeleteButton()->getMouseEnabled());
  // The next edit disables it again.
  set("Master Hue", 50.f);
  EXPECT_FALSE(toolbar->getDeleteButton()->getMouseEnabled());
}

// Goes through the frame's mouse and key handling instead of type_name, so focus, editing and
// saving are tested together.
TEST_F(toolbar_test, a_name_typed_into_the_field_is_saved) {
  open();
  click(toolbar->getPresetNameEdit());
  ASSERT_EQ(frame->getFocusView(), toolbar->getPresetNameEdit());
  // Seven presses remove the seven characters of "Preset:". With one fewer the "P" would stay and
  // the file would be called "PDusk.json".
  for (int i = 0; i < 7; ++i) {
    kit::VstKeyCode back;
    back.virt = kit::VKEY_BACK;
    frame->onKeyDown(back);
  }
  for (char c : std::string("Dusk")) {
    kit::VstKeyCode k;
    k.character = c;
    frame->onKeyDown(k);
  }
  click(toolbar->getSaveButton());  // the save button leaves the focus where it is
  // The field was still being edited at the click, so this passes only if save sees the text typed
  // so far.
  EXPECT_TRUE(fs::exists(preset_folder() + "/Dusk.json"));
  EXPECT_EQ(toolbar->getPresetMenu()->getCurrent()->getTitle(), "Dusk");
}

TEST_F(toolbar_test, save_without_a_name_fills_in_the_current_entry) {
  open();
  type_name("Warm");
  click(toolbar->getSaveButton());
  const std::string before = read_text(preset_folder() + "/Warm.json");
  // With the preset current, an empty field takes its name; a second press asks to overwrite.
  for (const char* empty : {"", "Preset:"}) {
    type_name(empty);
    click(toolbar->getSaveButton());
    EXPECT_EQ(toolbar->getPresetNameEdit()->getText(), "Warm");
  }
  // With the title entry current there is no preset name to take over, so the field gets "Preset:"
  // back.
  toolbar->getPresetMenu()->setCurrent(0, true);
  type_name("");
  click(toolbar->getSaveButton());
  EXPECT_EQ(toolbar->getPresetNameEdit()->getText(), "Preset:");
  EXPECT_TRUE(boxes.empty());
  // Still the single file of the first save: the presses without a name created nothing, not even
  // a file named after the title.
  EXPECT_EQ(std::distance(fs::directory_iterator(preset_folder()), fs::directory_iterator()), 1);
}

TEST_F(toolbar_test, saving_under_an_existing_name_asks_first) {
  open();
  type_name("Look");
  click(toolbar->getSaveButton());
  // The text is kept to tell the two answers apart. The hue moves to 90 next, so an overwrite has
  // to change the file and a cancel has to leave it as it is.
  const std::string first = read_text(preset_folder() + "/Look.json");
  set("Master Hue", 90.f);

  // Scripted replies for the boxes to come; the second button of this question is Cancel.
  answers = {A::second};  // Cancel
  type_name("Look");
  click(toolbar->getSaveButton());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Preset exists already. Overwrite file?");
  EXPECT_EQ(boxes[0].second_label, "Cancel");
  EXPECT_EQ(boxes[0].caption, "Velvane");
  // The box belongs to the editor's window, not to the desktop.
  EXPECT_EQ(boxes[0].parent, win->get_handle());
  EXPECT_EQ(read_text(preset_folder() + "/Look.json"), first);

  answers = {A::first};  // OK
  // The name is typed again so that this press is a full save request, whatever the cancelled one
  // left in the field.
  type_name("Look");
  click(toolbar->getSaveButton());
  EXPECT_NE(read_text(preset_folder() + "/Look.json"), first);
  EXPECT_EQ(toolbar->getPresetMenu()->getCurrent()->getTitle(), "Look");
}

TEST_F(toolbar_test, names_that_cannot_be_files_are_refused_with_the_localised_reason) {
  struct row {
    int32_t language;
    std::string name, shown;
  };
  // The rows cover both path separators, the parent folder's name and bytes that are not UTF-8:
  // 0xff occurs nowhere in UTF-8, and 0xe9 announces two more bytes that do not follow. The space
  // after \xfe matters, because a hex escape would otherwise swallow the "b" and "a" of "bad".
  for (const row& r : {row{0, "../escape", "A preset name cannot contain \"/\" or \"\\\"."},
                       row{1, "a\\b", "Ein Presetname darf weder \"/\" noch \"\\\" enthalten."},
                       row{0, "..", "A preset cannot be named \"..\"."},
                       row{0, "\xff\xfe bad", "A preset name must be readable text (UTF-8)."},
                       row{1, "caf\xe9", "Ein Presetname muss lesbarer Text (UTF-8) sein."}}) {
    open(r.language);
    // The count below is for this row alone, so boxes of the previous row must go first.
    boxes.clear();
    type_name(r.name);
    click(toolbar->getSaveButton());
    ASSERT_EQ(boxes.size(), 1u) << r.name;
    EXPECT_EQ(boxes[0].text, r.shown);
    EXPECT_FALSE(boxes[0].two_buttons);
    // This is where "../escape" would land if the name were joined to the preset folder unchecked:
    // one level above it.
    EXPECT_FALSE(fs::exists(data.path / "Lumentra" / "Plugin Presets" / "escape.json"));
    EXPECT_EQ(menu_titles(), (std::vector<std::string>{"Preset:", "-"}));
    // A refusal may come before the folder is created. Its existence is tested first because
    // fs::is_empty throws for a missing path.
    EXPECT_TRUE(!fs::exists(preset_folder()) || fs::is_empty(preset_folder())) << r.name;
    close();
  }
}

TEST_F(toolbar_test, the_menu_lists_presets_in_byte_order) {
  open();
  // The names are saved in an order that differs from the expected one, so a menu that just
  // appends would fail. "b" and "B" have to be two files, which takes a file system that
  // distinguishes case.
  for (const char* name : {"b", "B", "a"}) {
    type_name(name);
    click(toolbar->getSaveButton());
  }
  // Upper case comes first in byte order: "B" is 0x42, "a" 0x61 and "b" 0x62.
  EXPECT_EQ(menu_titles(), (std::vector<std::string>{"Preset:", "-", "B", "a", "b"}));
}

TEST_F(toolbar_test, loading_a_preset_is_one_undo_step) {
  open();
  set("Master Hue", 120.f);
  type_name("Blue");
  click(toolbar->getSaveButton());
  set("Master Hue", 10.f);
  view->on_parameter_changed(param("Master Hue"), false);  // what the open view reports
  // Delete must be off here, or the check after the pick would not show that loading switches it
  // on.
  ASSERT_FALSE(toolbar->getDeleteButton()->getMouseEnabled());

  // Index 2 is "Blue", the first entry after the title and the separator.
  pick(2);
  EXPECT_FLOAT_EQ(value_of("Master Hue"), 120.f);
  EXPECT_TRUE(toolbar->getDeleteButton()->getMouseEnabled());
  EXPECT_EQ(toolbar->getPresetNameEdit()->getText(), "Preset:");
  EXPECT_TRUE(boxes.empty());

  click(toolbar->getUndoButton());
  // Undo returns to 10, the value just before the load, and not to the 120 stored in the preset.
  EXPECT_FLOAT_EQ(value_of("Master Hue"), 10.f);
  // The count is 1 after the first undo, so neither the save nor the load asked the host for a
  // redraw; undo and redo ask for one each.
  EXPECT_EQ(host->redraws, 1);
  click(toolbar->getRedoButton());
  EXPECT_FLOAT_EQ(value_of("Master Hue"), 120.f);
  EXPECT_EQ(host->redraws, 2);
}

// The keys do what the buttons do: Control with Z undoes, with Shift and Z or with Y redoes;
// while the name field is being edited they are the field's.
TEST_F(toolbar_test, control_z_undoes_and_control_shift_z_or_y_redoes_outside_text_fields) {
  open();
  // Passes on the frame's answer: 1 for a key that was used, -1 for one that nobody took.
  const auto press = [&](int32_t character, uint8_t modifier) {
    kit::VstKeyCode k;
    k.character = character;
    k.modifier = modifier;
    return frame->onKeyDown(k);
  };
  // The two push_undo_step calls bracket the change; what happens between true and false becomes
  // one step.
  const auto change = [&](float v) {
    owner->push_undo_step(true);
    set("Master Hue", v);
    owner->push_undo_step(false);
  };
  // The history now holds two steps, to 40 and then to 80, so a single undo must stop at 40.
  change(40.f);
  change(80.f);
  EXPECT_EQ(press('z', kit::MODIFIER_CONTROL), 1);
  EXPECT_FLOAT_EQ(value_of("Master Hue"), 40.f);
  EXPECT_EQ(host->redraws, 1);
  // With Shift held the character arrives as a capital, so the shortcut must accept "Z" as well as
  // "z".
  EXPECT_EQ(press('Z', kit::MODIFIER_CONTROL | kit::MODIFIER_SHIFT), 1);
  EXPECT_FLOAT_EQ(value_of("Master Hue"), 80.f);
  // Goes back to 40 once more, so that there is something for Control with Y to redo.
  press('z', kit::MODIFIER_CONTROL);
  EXPECT_EQ(press('y', kit::MODIFIER_CONTROL), 1);
  EXPECT_FLOAT_EQ(value_of("Master Hue"), 80.f);
  EXPECT_EQ(press('z', 0), -1);  // without Control it is a letter
  EXPECT_FLOAT_EQ(value_of("Master Hue"), 80.f);

  click(toolbar->getPresetNameEdit());
  ASSERT_TRUE(toolbar->getPresetNameEdit()->isEditingText());
  press('z', kit::MODIFIER_CONTROL);
  press('y', kit::MODIFIER_CONTROL);
  EXPECT_FLOAT_EQ(value_of("Master Hue"), 80.f);
  // Two undos and two redos above make 4. The two presses in the name field added none, so they
  // did not reach the history.
  EXPECT_EQ(host->redraws, 4);
}

TEST_F(toolbar_test, picking_the_title_loads_nothing) {
  open();
  type_name("One");
  click(toolbar->getSaveButton());
  set("Master Hue", 33.f);
  // The title is an entry like the others to the menu, but there is no file behind it. The hue was
  // changed after the save, so loading "One" by mistake would show as a value other than 33.
  pick(0);
  EXPECT_FLOAT_EQ(value_of("Master Hue"), 33.f);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(toolbar_test, a_refused_preset_shows_the_reason_and_loads_nothing) {
  struct row {
    int32_t language;
    std::string shown;
  };
  for (const row& r : {row{0, "Cannot load preset: made by a newer version"},
                       row{1, "Preset kann nicht geladen werden: von einer neueren Version"}}) {
    open(r.language);
    type_name("Future");
    click(toolbar->getSaveButton());
    set("Master Hue", 77.f);
    // The saved file itself is fine; the component turns it down. Its reason carries a text for
    // each language, and the toolbar puts the one for the host's language after its own localised
    // beginning.
    component->refusal = "{en:made by a newer version}{de:von einer neueren Version}";
    boxes.clear();
    pick(2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, r.shown);
    EXPECT_FLOAT_EQ(value_of("Master Hue"), 77.f);
    // The refused preset still becomes the current entry with delete enabled, so a preset that
    // cannot be loaded can be deleted.
    EXPECT_TRUE(toolbar->getDeleteButton()->getMouseEnabled());
    EXPECT_EQ(toolbar->getPresetMenu()->getCurrentIndex(true), 2);
    close();
    // The next row saves "Future" again and picks index 2. A file left over from this row would
    // raise the overwrite question instead.
    fs::remove_all(data.path / "Lumentra");
    preset_manager::forget_preset_folder();
  }
}

TEST_F(toolbar_test, the_menu_closes_unchanged_on_a_click_outside_or_with_its_frame) {
  open();
  type_name("Open");
  click(toolbar->getSaveButton());
  // The menu goes back to the title so that a choice made by the closing click would show up as a
  // changed index or hue.
  toolbar->getPresetMenu()->setCurrent(0, true);
  set("Master Hue", 12.f);
  click(toolbar->getPresetMenu());
  ASSERT_NE(toolbar->getPresetMenu()->getOpenMenu(), nullptr);
  kit::CPoint outside(5, 500);
  kit::CButtonState left(kit::kLButton);
  frame->onMouseDown(outside, left);
  frame->onMouseUp(outside, left);
  EXPECT_EQ(toolbar->getPresetMenu()->getOpenMenu(), nullptr);
  EXPECT_EQ(toolbar->getPresetMenu()->getCurrentIndex(true), 0);
  EXPECT_FLOAT_EQ(value_of("Master Hue"), 12.f);
  // Left open when the editor closes, it goes with the frame (the leak checker watches).
  click(toolbar->getPresetMenu());
  ASSERT_NE(toolbar->getPresetMenu()->getOpenMenu(), nullptr);
  close();
}

// More presets than the editor is high: the open menu stays inside the frame, and the wheel
// brings the last one into view, where a click loads it.
TEST_F(toolbar_test, every_preset_of_a_menu_longer_than_the_frame_can_be_picked) {
  open();
  // Each preset stores its own number as the hue, so the value at the end tells which one was
  // loaded.
  for (int i = 0; i < 47; ++i) {
    set("Master Hue", static_cast<float>(i));
    // Two digits keep byte order and numeric order the same. Without the zero "Look 9" would sort
    // behind "Look 46" and be the last entry.
    type_name("Look " + std::string(i < 10 ? "0" : "") + std::to_string(i));
    click(toolbar->getSaveButton());
  }
  set("Master Hue", 200.f);
  click(toolbar->getPresetMenu());
  kit::CGenericOptionMenu* menu = toolbar->getPresetMenu()->getOpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_LE(menu->getListRect().bottom, frame->getHeight());
  EXPECT_GE(menu->getListRect().top, 0);
  // The title, the separator and 47 presets make 49 entries, so the last index is 48.
  const int32_t last = toolbar->getPresetMenu()->getNbEntries() - 1;
  ASSERT_EQ(toolbar->getPresetMenu()->getEntry(last)->getTitle(), "Look 46");
  // Turns the wheel one notch at a time until the last entry's bottom is inside the list. The
  // limit of 100 lets a menu that does not scroll fail at the assertion below instead of looping
  // forever.
  for (int i = 0; i < 100 && menu->entryRect(last).bottom > menu->getListRect().bottom; ++i)
    frame->onWheel(menu->getListRect().getCenter(), kit::kMouseWheelAxisY, -1.f, kit::CButtonState());
  // Taken after scrolling, because the entry's rectangle moves with the list.
  kit::CPoint p = menu->entryRect(last).getCenter();
  ASSERT_LE(menu->entryRect(last).bottom, frame->getHeight());
  kit::CButtonState left(kit::kLButton);
  frame->onMouseDown(p, left);
  frame->onMouseUp(p, left);
  EXPECT_EQ(toolbar->getPresetMenu()->getOpenMenu(), nullptr);
  EXPECT_FLOAT_EQ(value_of("Master Hue"), 46.f);
}

TEST_F(toolbar_test, an_unreadable_preset_shows_the_load_error) {
  open();
  type_name("Broken");
  click(toolbar->getSaveButton());
  // The file is damaged after it was listed, so the entry is still there to pick. The temporary
  // stream closes at the end of this statement, which puts the text on disk before the load.
  std::ofstream(preset_folder() + "/Broken.json", std::ios::trunc) << "{ not json";
  set("Master Hue", 5.f);
  pick(2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Error loading preset");
  // A preset that cannot be parsed leaves the current values as they were.
  EXPECT_FLOAT_EQ(value_of("Master Hue"), 5.f);
}

TEST_F(toolbar_test, delete_asks_and_removes_the_selected_preset) {
  open();
  type_name("Gone");
  click(toolbar->getSaveButton());
  ASSERT_TRUE(toolbar->getDeleteButton()->getMouseEnabled());

  answers = {A::second};
  click(toolbar->getDeleteButton());
  ASSERT_EQ(boxes.size(), 1u);
  // The question names the preset, taken from the menu's current entry; the name field shows
  // "Preset:" after a save.
  EXPECT_EQ(boxes[0].text, "Are you sure you want to delete the selected preset (Gone)?");
  EXPECT_TRUE(fs::exists(preset_folder() + "/Gone.json"));

  answers = {A::first};
  click(toolbar->getDeleteButton());
  EXPECT_FALSE(fs::exists(preset_folder() + "/Gone.json"));
  EXPECT_EQ(menu_titles(), (std::vector<std::string>{"Preset:", "-"}));
  EXPECT_EQ(toolbar->getPresetNameEdit()->getText(), "Preset:");

  // With "Preset:" current nothing is asked.
  boxes.clear();
  // Enabled by hand so that the click reaches the delete action, which has to notice for itself
  // that no preset is current.
  toolbar->setDeleteButtonEnabled(true);
  click(toolbar->getDeleteButton());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(toolbar_test, a_folder_that_cannot_be_listed_shows_the_listing_error) {
  // The data home is a file: no user data folder, so presets are unavailable.
  const fs::path file = data.path / "not-a-folder";
  std::ofstream(file) << "x";
  env_var home("XDG_DATA_HOME", file.string());
  // HOME has to lead to the file too, since it is the usual fallback when XDG_DATA_HOME gives no
  // usable folder.
  env_var user("HOME", file.string());
  open(1);
  // The box appears while the toolbar is being opened, before any click. The editor still opens,
  // with a menu of just its two fixed entries.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Fehler beim Laden der Presets.");
  EXPECT_EQ(menu_titles(), (std::vector<std::string>{"Preset:", "-"}));
}

}  // namespace
}  // namespace lx1::testing
