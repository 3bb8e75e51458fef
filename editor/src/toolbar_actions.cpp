// What the toolbar's controls do: presets, LUT export, undo, redo, reset, close, bypass, help,
// and the periodic tick.
#include <algorithm>
#include <exception>

#include "editor/toolbar.h"
#include "kit/file_selector.h"
#include "lx1/log.h"
#include "lx1/utils.h"
#include "presets/lut3d.h"
#include "presets/lut_exporter.h"

namespace lx1 {
namespace {

// Serves as the menu's first entry and as the name field's text when no name is typed; savePreset
// compares against it to recognise that state.
constexpr const char* preset_title = "Preset:";
constexpr const char* cancel_label = "{en:Cancel}{de:Abbrechen}";

// The length test comes first because the unsigned subtraction would wrap for a string shorter
// than the ending. The comparison is case-sensitive, so ".CUBE" does not match ".cube".
bool ends_with(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// Localizes both texts itself, so callers pass the raw {en:}{de:} literals. A given second text
// labels the other button, and the result then serves as the user's consent. With the window gone
// the box simply has no owner.
bool CLXPluginToolbar::message(icomponent_v1& component, const std::string& text, const std::string& second) {
  iutils& utils = get_utils();
  native_window owner = nullptr;
  if (auto w = editorWindow.lock()) owner = w->get_handle();
  return utils.message_box_ok(owner, component.get_name(), utils.localize(language, text),
                              second.empty() ? std::string() : utils.localize(language, second));
}

void CLXPluginToolbar::valueChanged(kit::CControl* control) {
  // The lock keeps the component alive for the whole action, even when that action destroys the
  // editor window.
  auto component = ownerComponent.lock();
  if (!component || !control) return;
  // Picking an entry loads it at once; a failed load ends the handling here.
  if (control == presetMenu.get() && !loadSelectedPreset(*component)) return;
  // A push button springs back to 0 and that change can arrive here too. Testing for the upper
  // half makes one click act once.
  if (control->getValue() > 0.5f) {
    if (control == helpButton.get()) {
      component->open_tutorials();
    } else if (control == saveButton.get()) {
      savePreset(*component);
    } else if (control == deleteButton.get()) {
      deletePreset(*component);
    } else if (control == lutExportButton.get()) {
      // The export only gets requested here and runs in the next tick, where the busy flag keeps
      // further ticks from nesting under its file dialog.
      waitWhileBusy();
      lutExportPending = true;
    } else if (control == resetButton.get()) {
      resetToInitialState(*component);
    } else if (control == closeButton.get()) {
      closeEditor(*component);
    } else if (control == undoButton.get() || control == redoButton.get()) {
      undoOrRedo(*component, control == redoButton.get());
    }
  }
  // Stands outside the test above because switching off, value 0, matters as much as switching on.
  if (bypassButton && control == bypassButton.get()) switchBypass(*component, control->getValue());
}

// Shared by the buttons and the keyboard hook. The host is asked to redraw so that the image
// follows the restored parameters.
void CLXPluginToolbar::undoOrRedo(icomponent_v1& component, bool redo) {
  if (redo)
    component.redo();
  else
    component.undo();
  if (auto host = component.get_host()) host->request_redraw();
}

// Returns 1 for a key it has used and -1 to let others handle it.
int32_t CLXPluginToolbar::undo_keys::onKeyDown(const kit::VstKeyCode& key, kit::CFrame* frame) {
  // Alt is excluded because Windows reports AltGr as Ctrl plus Alt, and such keys type characters.
  if ((key.modifier & kit::MODIFIER_CONTROL) == 0 || (key.modifier & kit::MODIFIER_ALTERNATE) != 0) return -1;
  const int32_t c = key.character;
  const bool z = c == 'z' || c == 'Z', y = c == 'y' || c == 'Y';
  if (!z && !y) return -1;
  // Undo within the typed text belongs to the field.
  if (auto* field = dynamic_cast<kit::CTextEdit*>(frame ? frame->getFocusView() : nullptr);
      field && field->isEditingText())
    return -1;
  auto component = toolbar_.ownerComponent.lock();
  if (!component) return -1;
  // Ctrl+Z undoes; Ctrl+Y and Ctrl+Shift+Z redo.
  toolbar_.undoOrRedo(*component, y || (key.modifier & kit::MODIFIER_SHIFT) != 0);
  return 1;
}

// False means that a chosen preset was not loaded and the user has been told; having nothing to
// load counts as success.
bool CLXPluginToolbar::loadSelectedPreset(icomponent_v1& component) {
  // This index counts the separator, so the first preset is 2. deletePreset asks without
  // separators, where the first preset is 1.
  const int32_t index = presetMenu->getCurrentIndex(true);
  if (index <= 1) return true;  // "Preset:" or the separator: nothing to load
  const kit::CMenuItem* entry = presetMenu->getEntry(index);
  if (!entry || entry->getTitle().empty()) return true;
  const std::string& name = entry->getTitle();
  const std::string path = preset_path(name);
  if (path.empty()) {
    message(component, "{en:Error loading preset}{de:Fehler beim Laden des Presets}");
    return false;
  }
  std::string reason;
  // Checked before the undo step is pushed, so a refused file leaves the undo history as it was.
  if (refuses_preset(path, reason)) {
    presetNameEdit->setText(preset_title);
    setDeleteButtonEnabled(true);
    message(component, "{en:Cannot load preset: }{de:Preset kann nicht geladen werden: }" + reason);
    return false;
  }
  // Has to come before load_preset, while the parameters still hold their old values.
  component.push_undo_step(true);
  if (!load_preset(path)) {
    message(component, "{en:Error loading preset}{de:Fehler beim Laden des Presets}");
    return false;
  }
  presetNameEdit->setText(preset_title);
  // Must follow the load: the parameter changes it causes can reach on_parameter_changed, which
  // disables the button.
  setDeleteButtonEnabled(true);
  component.push_undo_step(false);
  return true;
}

void CLXPluginToolbar::savePreset(icomponent_v1& component) {
  const std::string name = presetNameEdit->getText();
  // With no name typed nothing is saved. The field takes the selected entry's title instead, so a
  // second click on save uses that name.
  if (name.empty() || name == preset_title) {
    if (const kit::CMenuItem* current = presetMenu->getCurrent()) presetNameEdit->setText(current->getTitle());
    return;
  }
  // A name that cannot be a file name in the preset folder, or is no text, is refused with the reason.
  if (const std::string reason = check_preset_name(name); !reason.empty()) {
    message(component, reason);
    return;
  }
  // The first attempt never overwrites. If the name exists and the user declines, the result stays
  // save_exists and the menu is left alone.
  int32_t result = save_preset(name, false);
  if (result == save_exists &&
      message(component,
              "{en:Preset exists already. Overwrite file?}{de:Preset existiert bereits. Datei überschreiben?}",
              cancel_label))
    result = save_preset(name, true);
  if (result == save_written) {
    // Rebuilding returns the menu to its first entry, so the new preset has to be selected
    // afterwards.
    rebuildPresetMenu();
    selectPresetEntry(name);
  }
}

void CLXPluginToolbar::deletePreset(icomponent_v1& component) {
  // Without separators counted, 0 is the "Preset:" entry, which cannot be deleted.
  if (presetMenu->getCurrentIndex(false) <= 0) return;
  const kit::CMenuItem* current = presetMenu->getCurrent();
  if (!current) return;
  const std::string name = current->getTitle();
  if (!message(component,
               "{en:Are you sure you want to delete the selected preset (" + name +
                   ")?}{de:Soll das ausgewählte Preset (" + name + ") gelöscht werden?}",
               cancel_label))
    return;
  delete_preset(name);
  // Lists the presets again and returns to the first entry, so the deleted name is no longer
  // selected.
  rebuildPresetMenu();
  presetNameEdit->setText(preset_title);
}

void CLXPluginToolbar::resetToInitialState(icomponent_v1& component) {
  component.reset_to_initial_state();
  if (presetMenu && presetNameEdit) {
    presetMenu->setValue(0);
    // After a reset no preset is in effect, so the menu and the name field both go back to
    // "Preset:".
    presetMenu->setCurrent(0, true);
    if (const kit::CMenuItem* current = presetMenu->getCurrent()) presetNameEdit->setText(current->getTitle());
  }
}

void CLXPluginToolbar::closeEditor(icomponent_v1& component) {
  // The changes made since the snapshot are taken back before the window goes.
  component.revert_to_snapshot();
  if (auto w = editorWindow.lock()) w->destroy();
}

void CLXPluginToolbar::switchBypass(icomponent_v1& component, float value) {
  // The timer rests during the switch; otherwise a tick could see the new button value beside the
  // old bypass state and set the button back.
  tickTimer->stop();
  waitWhileBusy();
  // The button shows the effect as on, so the value is inverted: 0 gives bypass true, 1 gives
  // false.
  component.set_bypass(value < 0.5f);
  tickTimer->start();
}

kit::CMessageResult CLXPluginToolbar::notify(kit::CBaseObject* sender, kit::IdStringPtr message) {
  // Only this toolbar's own timer drives the tick; other messages go on to the container.
  if (sender && sender == tickTimer.get()) {
    tick();
    return kit::kMessageNotified;
  }
  return kit::CViewContainer::notify(sender, message);
}

void CLXPluginToolbar::tick() {
  // A modal loop inside a tick (the file dialog, a message box) runs the thread's timers:
  // a tick arriving there waits for the next period instead of nesting.
  if (busy) return;
  busy = true;
  if (auto component = ownerComponent.lock()) {
    // While the user is operating the button its value is not overwritten. Otherwise it follows
    // bypass changes made elsewhere: bypassed with the button at 1 gives true against false, so
    // the button is set to 0.
    if (bypassButton && bypassButton->getEditing() == 0) {
      const bool bypassed = component->is_bypassed();
      if (bypassed != (bypassButton->getValue() < 0.5f)) {
        bypassButton->setValue(bypassed ? 0.f : 1.f);
        bypassButton->invalid();
      }
    }
    if (lutExportPending) {
      // Cleared before the dialog opens, so one request leads to one export.
      lutExportPending = false;
      exportLut(*component);
    }
  }
  busy = false;
}

// Runs inside a tick. Asks for a path, fetches the table from the component, picks the format by
// file ending and writes it. Cancelling the dialog ends it silently.
void CLXPluginToolbar::exportLut(icomponent_v1& component) {
  iutils& utils = get_utils();
  kit::SharedPointer<kit::CNewFileSelector> selector =
      kit::owned(kit::CNewFileSelector::create(editorFrame, kit::CNewFileSelector::kSelectSaveFile));
  selector->setAllowMultiFileSelection(false);
  selector->setTitle(utils.localize(language, "{en:Export LUT}{de:LUT exportieren}"));
  // The kit's own dialog speaks the editor's language too.
  kit::file_selector_texts words;
  words.save = utils.localize(language, "{en:Save}{de:Speichern}");
  words.cancel = utils.localize(language, cancel_label);
  words.replace = utils.localize(language, "{en:Replace}{de:Ersetzen}");
  words.replace_question =
      utils.localize(language, "{en:\"{0}\" exists already. Replace it?}{de:\"{0}\" existiert bereits. Ersetzen?}");
  selector->setDialogTexts(words);
  const kit::CFileExtension cube("Cube LUT", "cube");
  selector->addFileExtension(cube);
  selector->addFileExtension(kit::CFileExtension("3DL LUT", "3dl"));
  selector->setDefaultExtension(cube);
  if (!selector->runModal() || selector->getNumSelectedFiles() == 0) return;
  std::string path = selector->getSelectedFile(0);
  const std::string pattern = selector->getSelectedPattern();

  void* found = nullptr;
  if (!component.query_interface("lut_exporter", &found) || !found) return;
  auto* exporter = static_cast<lut_exporter*>(found);
  bool written = false;
  try {
    // An edge of 17 makes 17 x 17 x 17 = 4913 grid points; the same 17 is passed to save_cube
    // below.
    lut3d lut(17);
    if (!exporter->get_lut(&lut)) {
      message(component, "{en:Error exporting LUT}{de:Fehler beim Exportieren der LUT}");
      return;
    }
    bool as_3dl = false;
    // The typed ending wins over the chosen type. "look.3dl" stays as it is, while "look.txt" with
    // the cube type becomes "look.txt.cube". A pattern naming both endings, or neither, counts as
    // cube.
    if (ends_with(path, ".3dl")) {
      as_3dl = true;
    } else if (!ends_with(path, ".cube")) {
      // No known ending: the chosen file type decides, so the format always matches it.
      as_3dl = pattern.find(".3dl") != std::string::npos && pattern.find(".cube") == std::string::npos;
      path += as_3dl ? ".3dl" : ".cube";
    }
    written = as_3dl ? lut.save_3dl(path, "", "") : lut.save_cube(path, 17, "", "");
  } catch (const std::exception& e) {
    // The LUT record reports a bad edge length by throwing; nothing may escape into the kit.
    log("Toolbar: LUT export failed: {0}", e.what());
  }
  // Covers a save that returned false as well as one that threw.
  if (!written) {
    log("Toolbar: the LUT could not be written to {0}", path);
    message(component, "{en:Error exporting LUT}{de:Fehler beim Exportieren der LUT}");
  }
}

// Leaves "Preset:" at 0, the separator at 1 and the presets from 2 on; loadSelectedPreset relies
// on these positions. If listing fails, only the first two remain.
void CLXPluginToolbar::rebuildPresetMenu() {
  if (!presetMenu) return;
  presetMenu->removeAllEntry();
  presetMenu->addEntry(preset_title);
  presetMenu->addSeparator();
  std::vector<std::string> names;
  if (list_presets(names)) {
    std::sort(names.begin(), names.end());  // bytes: upper case first, no locale
    for (const std::string& name : names) presetMenu->addEntry(name);
    presetMenu->setCurrent(0, true);
    return;
  }
  if (auto component = ownerComponent.lock())
    message(*component, "{en:Error loading presets}{de:Fehler beim Laden der Presets.}");
}

// Looks for an exact title and reports whether it was found; without a match nothing changes. It
// selects without loading, which suits savePreset, where the current settings already are that
// preset.
bool CLXPluginToolbar::selectPresetEntry(const std::string& name) {
  if (name.empty() || !presetMenu) return false;
  for (int32_t i = 0; i < presetMenu->getNbEntries(); ++i) {
    const kit::CMenuItem* entry = presetMenu->getEntry(i);
    if (entry->isSeparator() || entry->getTitle() != name) continue;
    // i runs over all entries including the separator, so the call has to count separators too.
    presetMenu->setCurrent(i, true);
    if (presetNameEdit) presetNameEdit->setText(presetMenu->getEntry(0)->getTitle());
    setDeleteButtonEnabled(true);
    return true;
  }
  return false;
}

// After any reported change the settings may differ from the selected preset, so deleting is
// blocked until a preset is loaded or saved again.
void CLXPluginToolbar::on_parameter_changed(std::shared_ptr<iparameter_v1>, bool) { setDeleteButtonEnabled(false); }

void CLXPluginToolbar::setDeleteButtonEnabled(bool enabled) {
  if (!deleteButton) return;
  // Icon and mouse state change together, so a button that looks disabled also takes no clicks.
  deleteButton->setIcon(enabled ? deleteIcon.get() : deleteDisabledIcon.get());
  deleteButton->setMouseEnabled(enabled);
  deleteButton->invalid();
}

void CLXPluginToolbar::waitWhileBusy() {
  // A tick that is running lies below this call on the stack and cannot end before it
  // returns, so waiting for it would never end: the frame's idle work runs once instead.
  if (editorFrame && busy) editorFrame->idle();
}

}  // namespace lx1
