#pragma once
// The editor's toolbar: logo and help above; the preset menu with its name field, save,
// delete, LUT export, undo, redo, close, reset and bypass below. It manages the component's
// preset files through its preset_manager part.
#include <memory>
#include <string>

#include "editor/controls/bitmap.h"
#include "editor/controls/button.h"
#include "kit/auto_layout.h"
#include "kit/font.h"
#include "kit/frame.h"
#include "kit/option_menu.h"
#include "kit/text_edit.h"
#include "kit/timer.h"
#include "lx1/component.h"
#include "lx1/window.h"
#include "presets/preset_manager.h"

namespace lx1 {

class CLXPluginToolbar : public kit::CAutoLayoutContainerView,
                         public kit::IControlListener,
                         public iparameter_change_listener_v1,
                         public preset_manager {
 public:
  // The editor's toolbar rectangle: width x height at the frame's top right.
  static constexpr double toolbar_width = 494;
  static constexpr double toolbar_height = 64;

  // The component must be alive and the frame open (the preset menu's look is set on it).
  CLXPluginToolbar(const kit::CRect& size, kit::CFrame* frame, std::weak_ptr<icomponent_v1> component,
                   std::weak_ptr<window> editor_window);
  ~CLXPluginToolbar() override;

  // The timer's tick; other senders go to the container.
  kit::CMessageResult notify(kit::CBaseObject* sender, kit::IdStringPtr message) override;
  // A toolbar that shares this one's rows, controls, bitmaps, frame, timer and references.
  kit::CView* newCopy() const override;
  void layoutViews() override;

  void valueChanged(kit::CControl* control) override;
  void on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool from_host) override;

  void rebuildPresetMenu();
  bool selectPresetEntry(const std::string& name);
  void setDeleteButtonEnabled(bool enabled);
  void waitWhileBusy();

  // The parts the editor view and tests reach.
  kit::CViewContainer* getTopRow() const { return topRow.get(); }
  kit::CViewContainer* getBottomRow() const { return bottomRow.get(); }
  kit::CView* getLogoView() const { return logoView.get(); }
  CLXButton* getHelpButton() const { return helpButton.get(); }
  kit::COptionMenu* getPresetMenu() const { return presetMenu.get(); }
  kit::CTextEdit* getPresetNameEdit() const { return presetNameEdit.get(); }
  CLXButton* getSaveButton() const { return saveButton.get(); }
  CLXButton* getDeleteButton() const { return deleteButton.get(); }
  CLXButton* getLutExportButton() const { return lutExportButton.get(); }
  CLXButton* getUndoButton() const { return undoButton.get(); }
  CLXButton* getRedoButton() const { return redoButton.get(); }
  CLXButton* getCloseButton() const { return closeButton.get(); }
  CLXButton* getResetButton() const { return resetButton.get(); }
  CLXButton* getBypassButton() const { return bypassButton.get(); }
  kit::CVSTGUITimer* getTimer() const { return tickTimer.get(); }
  int32_t getLanguage() const { return language; }
  bool isLutExportPending() const { return lutExportPending; }

 private:
  CLXPluginToolbar(const CLXPluginToolbar& other);

  kit::SharedPointer<CLXButton> makeButton(const char* icon, double scale, int32_t style = 0,
                                           const char* background = "button.png", double width = 23);
  void setTooltip(kit::CView* view, const char* literal);
  // message_box_ok on the editor window with the component's name as caption; both texts
  // are localised here. True when "OK" was chosen.
  bool message(icomponent_v1& component, const std::string& text, const std::string& second = "");

  // Control with Z undoes, with Shift and Z or with Y redoes, as the buttons do; a text field
  // that is being edited keeps these keys.
  class undo_keys : public kit::IKeyboardHook {
   public:
    explicit undo_keys(CLXPluginToolbar& toolbar) : toolbar_(toolbar) {}
    int32_t onKeyDown(const kit::VstKeyCode& key, kit::CFrame* frame) override;
    int32_t onKeyUp(const kit::VstKeyCode&, kit::CFrame*) override { return -1; }

   private:
    CLXPluginToolbar& toolbar_;
  };
  void undoOrRedo(icomponent_v1& component, bool redo);

  bool loadSelectedPreset(icomponent_v1& component);
  void savePreset(icomponent_v1& component);
  void deletePreset(icomponent_v1& component);
  void resetToInitialState(icomponent_v1& component);
  void closeEditor(icomponent_v1& component);
  void switchBypass(icomponent_v1& component, float value);
  void tick();
  void exportLut(icomponent_v1& component);

  bool busy = false;
  int32_t language = 0;
  kit::SharedPointer<kit::CViewContainer> topRow;
  kit::SharedPointer<kit::CViewContainer> bottomRow;
  kit::SharedPointer<kit::CView> logoView;
  kit::SharedPointer<CLXButton> helpButton;
  kit::SharedPointer<CLXBitmap> deleteIcon;
  kit::SharedPointer<CLXBitmap> deleteDisabledIcon;
  kit::SharedPointer<kit::COptionMenu> presetMenu;
  kit::SharedPointer<kit::CTextEdit> presetNameEdit;
  kit::SharedPointer<CLXButton> saveButton;
  kit::SharedPointer<CLXButton> deleteButton;
  kit::SharedPointer<CLXButton> lutExportButton;
  kit::SharedPointer<CLXButton> undoButton;
  kit::SharedPointer<CLXButton> redoButton;
  kit::SharedPointer<CLXButton> closeButton;
  kit::SharedPointer<CLXButton> resetButton;
  kit::SharedPointer<CLXButton> bypassButton;
  kit::SharedPointer<kit::CFrame> editorFrame;
  kit::SharedPointer<kit::CVSTGUITimer> tickTimer;
  std::weak_ptr<icomponent_v1> ownerComponent;
  std::weak_ptr<window> editorWindow;
  bool lutExportPending = false;
  bool isCopy = false;                  // made by newCopy: shares the timer, which notifies the original
  std::unique_ptr<undo_keys> undoKeys;  // the original's only
};

}  // namespace lx1
