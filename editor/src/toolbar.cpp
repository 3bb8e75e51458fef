// The toolbar's construction and layout.
#include "editor/toolbar.h"

#include <cmath>

#include "editor/controls/nine_part_bitmap.h"
#include "lx1/utils.h"
#include "presets/lut_exporter.h"

namespace lx1 {
namespace {

// One theme for every toolbar of the process; each toolbar sets it anew.
kit::GenericOptionMenuTheme& shared_menu_theme() {
  // Built on the first call and kept until static destruction, so the reference outlives any
  // single toolbar.
  static kit::GenericOptionMenuTheme theme;
  return theme;
}

kit::DialogTheme editor_dialog_theme() {
  kit::DialogTheme t;
  t.background = kit::CColor(47, 47, 47, 255);
  t.text = kit::CColor(200, 200, 200, 255);
  t.fieldBackground = kit::CColor(31, 31, 31, 255);
  t.fieldFrame = kit::CColor(87, 87, 87, 255);
  t.folderText = kit::CColor(150, 180, 225, 255);
  t.selectedBackground = kit::CColor(0, 0, 0, 255);
  t.buttonBackground = kit::CColor(60, 60, 60, 255);
  t.buttonHovered = kit::CColor(75, 75, 75, 255);
  t.buttonPressed = kit::CColor(90, 90, 90, 255);
  t.buttonFrame = kit::CColor(20, 20, 20, 255);
  t.primaryButtonFrame = kit::CColor(151, 151, 151, 255);
  return t;
}

// Used for both rows. The wrapper starts without a size: layoutViews calls prepare on it with the
// row's current width and height.
kit::SharedPointer<CCachedNinePartTiledBitmap> panel_background(const char* name) {
  // The tile through CLXBitmap: its double-resolution twin keeps the edges sharp when scaled.
  auto tile = CLXBitmap::create(name, 1.0);
  // The outer 3 units on each side form the fixed edges and corners; the parts between them are
  // tiled to fill the row.
  kit::SharedPointer<kit::CNinePartTiledBitmap> tiled =
      kit::owned(new kit::CNinePartTiledBitmap(tile.get(), kit::CNinePartTiledDescription(3, 3, 3, 3)));
  return CCachedNinePartTiledBitmap::create(tiled);
}

// Centred on the row's middle, left edge at x; the mouse area follows unless told not to.
void place(kit::CView* view, double x, double row_height, bool mouse_area = true) {
  // Controls that depend on the component may not exist, so null is accepted.
  if (!view) return;
  const double w = view->getWidth(), h = view->getHeight();
  // A view 22 high in a row 40 high gets top = 20 - 11 = 9.
  const double top = row_height / 2 - h / 2;
  const kit::CRect r(x, top, x + w, top + h);
  view->setViewSize(r, true);
  if (mouse_area) view->setMouseableArea(r);
}

}  // namespace

// The component is passed to preset_manager by copy and moved only into the member. Bases are
// initialised before members, so the pointer is still filled when the base reads it.
CLXPluginToolbar::CLXPluginToolbar(const kit::CRect& size, kit::CFrame* frame, std::weak_ptr<icomponent_v1> component,
                                   std::weak_ptr<window> editor_window)
    : kit::CAutoLayoutContainerView(size),
      preset_manager(component),
      editorFrame(frame),
      ownerComponent(std::move(component)),
      editorWindow(std::move(editor_window)) {
  auto owner = ownerComponent.lock();
  // Without an owner or a host the language keeps its initial value. It must be known before the
  // first tooltip or message is localized.
  if (owner)
    if (auto host = owner->get_host()) language = host->get_language();

  const double width = getWidth(), height = getHeight();

  // Each row takes half of the height. The views inside are created at the origin and get their
  // real positions in layoutViews.
  topRow = kit::makeOwned<kit::CViewContainer>(kit::CRect(0, 0, width, height * 0.5));
  topRow->setBackground(panel_background("panel_top.png"));
  addView(topRow);

  auto logo = CLXBitmap::create("logo_small.png", 2.0);
  logoView = kit::makeOwned<kit::CView>(kit::CRect(0, 0, logo->getWidth(), logo->getHeight()));
  logoView->setBackground(logo);
  topRow->addView(logoView);

  helpButton = makeButton("help.png", 2.0);
  setTooltip(helpButton, "{en:Open Manual}{de:Handbuch öffnen}");
  topRow->addView(helpButton);

  bottomRow = kit::makeOwned<kit::CViewContainer>(kit::CRect(0, height * 0.5, width, height));
  bottomRow->setBackground(panel_background("panel_first.png"));
  addView(bottomRow);

  auto font = kit::makeOwned<kit::CFontDesc>("Arial", 12, kit::kBoldFace);
  kit::GenericOptionMenuTheme& theme = shared_menu_theme();
  theme.font = font;
  theme.backgroundColor = kit::CColor(47, 47, 47, 252);
  theme.textColor = kit::CColor(200, 200, 200, 235);
  theme.selectedTextColor = kit::CColor(100, 100, 100, 255);
  theme.selectedBackgroundColor = kit::CColor(0, 0, 0, 255);
  theme.disabledTextColor = kit::CColor(150, 150, 150, 255);
  theme.titleTextColor = kit::CColor(100, 100, 100, 255);
  theme.separatorColor = kit::CColor(100, 100, 100, 255);
  theme.inset = kit::CPoint(6, 6);
  theme.menuAnimationTime = 240;
  // The theme is handed over only after its fields are filled. A toolbar without a frame skips the
  // themes here and the keyboard hook below.
  if (editorFrame) editorFrame->setupGenericOptionMenu(true, theme);
  // Message boxes and the save dialog over the editor share its dark look.
  if (editorFrame) editorFrame->setDialogTheme(editor_dialog_theme());

  auto menu_image = CLXBitmap::create("preset_menu.png", 2.0);
  auto menu_clicked = CLXBitmap::create("preset_menu_clicked.png", 2.0);
  // The controls here share the tag -1, because valueChanged tells them apart by pointer and not
  // by tag.
  presetMenu = kit::makeOwned<kit::COptionMenu>(kit::CRect(0, 0, menu_image->getWidth(), menu_image->getHeight()), this,
                                                -1, menu_image, menu_clicked, 0);
  // The name field shows the text; the menu never draws its own.
  presetMenu->setFontColor(kit::CColor(255, 255, 255, 0));
  // Needs presetMenu and the language, since a failed listing shows a message. It does not touch
  // the name field, which does not exist yet.
  rebuildPresetMenu();
  setTooltip(presetMenu, "{en:Select preset}{de:Preset auswählen}");
  bottomRow->addView(presetMenu);

  // Starts with the menu's rectangle, which layoutViews narrows later. It is added after the menu
  // and so lies on top of it.
  presetNameEdit = kit::makeOwned<kit::CTextEdit>(presetMenu->getViewSize(), this, -1, "Preset:", nullptr, 0);
  presetNameEdit->setTextInset(kit::CPoint(5, 0));
  presetNameEdit->setFrameColor(kit::CColor(255, 255, 255, 0));
  presetNameEdit->setFontColor(kit::CColor(100, 100, 100, 255));
  presetNameEdit->setBackColor(kit::CColor(255, 255, 255, 0));
  presetNameEdit->setHoriAlign(kit::kLeftText);
  presetNameEdit->setFont(font);
  bottomRow->addView(presetNameEdit);

  saveButton = makeButton("save.png", 2.0);
  saveButton->setWantsFocus(false);
  setTooltip(saveButton, "{en:Save preset}{de:Preset speichern}");
  bottomRow->addView(saveButton);

  // Both icons are loaded once and kept, so setDeleteButtonEnabled can swap them without loading
  // again. The button starts disabled because no preset is selected yet.
  deleteIcon = CLXBitmap::create("delete.png", 2.0);
  deleteDisabledIcon = CLXBitmap::create("delete_disabled.png", 2.0);
  deleteButton = makeButton(nullptr, 2.0);
  deleteButton->setIcon(deleteDisabledIcon);
  deleteButton->setMouseEnabled(false);
  setTooltip(deleteButton, "{en:Delete current preset}{de:Ausgewähltes Preset löschen}");
  bottomRow->addView(deleteButton);

  // The pointer only answers whether the component can export, which decides if the button exists.
  // exportLut asks for the interface again when it needs it.
  void* exporter = nullptr;
  if (owner && owner->query_interface("lut_exporter", &exporter) && exporter) {
    lutExportButton = makeButton("lut_export.png", 2.0, 0, "button_lut.png", 46);
    setTooltip(lutExportButton, "{en:Export LUT}{de:LUT exportieren}");
    bottomRow->addView(lutExportButton);
  }

  // Undo and redo stay hidden until the editor view that hosts the toolbar shows them.
  undoButton = makeButton("step_back.png", 1.0);
  undoButton->setVisible(false);
  setTooltip(undoButton, "{en:Undo of last change}{de:Zurücksetzen der letzten Änderung}");
  bottomRow->addView(undoButton);

  redoButton = makeButton("step_forward.png", 1.0);
  redoButton->setVisible(false);
  setTooltip(redoButton, "{en:Redo of last change}{de:Wiederherstellen der letzten Änderung}");
  bottomRow->addView(redoButton);

  closeButton = makeButton("close.png", 2.0);
  setTooltip(closeButton, "{en:Reset and close GUI}{de:Zurücksetzen und GUI-Fenster schließen}");
  bottomRow->addView(closeButton);

  resetButton = makeButton("reset.png", 2.0);
  setTooltip(resetButton, "{en:Reset}{de:Zurücksetzen}");
  bottomRow->addView(resetButton);

  // The on/off style keeps its state, unlike the other buttons. On means the effect is active, so
  // the value is the inverse of the bypass state.
  if (owner && owner->has_bypass()) {
    bypassButton = makeButton("bypass.png", 2.0, kit::CTextButton::kOnOffStyle);
    setTooltip(bypassButton, "{en:Bypass effect}{de:Effekt ausschalten}");
    bottomRow->addView(bypassButton);
  }

  // The period is in milliseconds: an idle rate of 30 gives 1000 / 30 = 33 after truncation. The
  // timer reports to notify with itself as sender.
  tickTimer = kit::makeOwned<kit::CVSTGUITimer>(this, static_cast<uint32_t>(1000 / kit::CView::idleRate), true);

  // The frame is given a bare pointer to the hook, so the object has to live until the destructor
  // unregisters it.
  undoKeys = std::make_unique<undo_keys>(*this);
  if (editorFrame) editorFrame->registerKeyboardHook(undoKeys.get());
}

// The container base is built from the size alone, so the copy has no child views. undoKeys is
// left empty, which keeps the copy's destructor from unregistering a hook it does not own, and
// isCopy keeps it from stopping the shared timer.
CLXPluginToolbar::CLXPluginToolbar(const CLXPluginToolbar& other)
    : kit::CAutoLayoutContainerView(other.getViewSize()),
      kit::IControlListener(other),
      iparameter_change_listener_v1(other),
      preset_manager(other),
      busy(other.busy),
      language(other.language),
      topRow(other.topRow),
      bottomRow(other.bottomRow),
      logoView(other.logoView),
      helpButton(other.helpButton),
      deleteIcon(other.deleteIcon),
      deleteDisabledIcon(other.deleteDisabledIcon),
      presetMenu(other.presetMenu),
      presetNameEdit(other.presetNameEdit),
      saveButton(other.saveButton),
      deleteButton(other.deleteButton),
      lutExportButton(other.lutExportButton),
      undoButton(other.undoButton),
      redoButton(other.redoButton),
      closeButton(other.closeButton),
      resetButton(other.resetButton),
      bypassButton(other.bypassButton),
      editorFrame(other.editorFrame),
      tickTimer(other.tickTimer),
      ownerComponent(other.ownerComponent),
      editorWindow(other.editorWindow),
      lutExportPending(other.lutExportPending),
      isCopy(true) {}

// The copy shares the members but is no parent of the rows: the views of the tree keep
// exactly one parent, so releasing the copy never detaches them from this toolbar.
kit::CView* CLXPluginToolbar::newCopy() const { return new CLXPluginToolbar(*this); }

CLXPluginToolbar::~CLXPluginToolbar() {
  // The hook refers to this toolbar, so the frame must forget it before any member goes.
  if (undoKeys && editorFrame) editorFrame->unregisterKeyboardHook(undoKeys.get());
  // The timer's target is the original toolbar: it stops before anything else goes.
  if (tickTimer && !isCopy) tickTimer->stop();
  // The assignments drop this object's references one by one, buttons before the rows that contain
  // them. When a copy is destroyed, the original's references keep the views alive.
  tickTimer = nullptr;
  editorWindow.reset();
  ownerComponent.reset();
  editorFrame = nullptr;
  bypassButton = nullptr;
  resetButton = nullptr;
  closeButton = nullptr;
  redoButton = nullptr;
  undoButton = nullptr;
  lutExportButton = nullptr;
  deleteButton = nullptr;
  saveButton = nullptr;
  presetNameEdit = nullptr;
  presetMenu = nullptr;
  deleteDisabledIcon = nullptr;
  deleteIcon = nullptr;
  helpButton = nullptr;
  logoView = nullptr;
  bottomRow = nullptr;
  topRow = nullptr;
}

// The button reports to this toolbar and is 22 units high. owned takes over the reference that
// comes with new instead of adding one. A null icon leaves the button blank, as for the delete
// button, whose icon is set separately.
kit::SharedPointer<CLXButton> CLXPluginToolbar::makeButton(const char* icon, double scale, int32_t style,
                                                           const char* background, double width) {
  auto button = kit::owned(new CLXButton(kit::CRect(0, 0, width, 22), this, -1, style, background));
  if (icon) button->setIcon(CLXBitmap::create(icon, scale));
  return button;
}

// The literal carries each language as {code:text}. The text is chosen once, here, so a later
// change of language does not reach existing tooltips.
void CLXPluginToolbar::setTooltip(kit::CView* view, const char* literal) {
  view->setTooltipText(get_utils().localize(language, literal));
}

// Depends only on the rows' current sizes, so it can run again after each resize. The top row has
// the logo on the left and help on the right; the bottom row is filled from both ends.
void CLXPluginToolbar::layoutViews() {
  if (topRow) {
    const double w = topRow->getWidth(), h = topRow->getHeight();
    if (auto* bg = dynamic_cast<CCachedNinePartTiledBitmap*>(topRow->getBackground())) bg->prepare(editorFrame, w, h);
    place(logoView, 20, h, false);
    if (helpButton) place(helpButton, w - 20 - helpButton->getWidth(), h);
  }
  if (!bottomRow) return;
  const double w = bottomRow->getWidth(), h = bottomRow->getHeight();
  if (auto* bg = dynamic_cast<CCachedNinePartTiledBitmap*>(bottomRow->getBackground())) bg->prepare(editorFrame, w, h);
  double x = 20;
  if (presetMenu && presetNameEdit) {
    place(presetMenu, 20, h);
    const kit::CRect m = presetMenu->getViewSize();
    // Only the menu's right end opens it; the rest is the name field.
    presetMenu->setMouseableArea(kit::CRect(m.right - 17, m.top, m.right, m.bottom));
    // With the menu from 20 to 220 the field covers 22 to 200 and the part that opens the menu is
    // 203 to 220. The two areas do not overlap, so each click has one receiver.
    const kit::CRect field(m.left + 2, m.top + 2, m.right - 20, m.bottom - 2);
    presetNameEdit->setViewSize(field, true);
    presetNameEdit->setMouseableArea(field);
    x = 20 + presetMenu->getWidth() + 4;
  }
  // Placed left to right in list order, 4 units apart.
  for (CLXButton* b : {saveButton.get(), deleteButton.get()}) {
    if (!b) continue;
    place(b, x, h);
    x += b->getWidth() + 4;
  }
  // Last of the left group, so x need not advance afterwards.
  if (lutExportButton) place(lutExportButton, x, h);
  x = w - 20;
  // Placed from the right edge inwards, bypass outermost. In a row 500 wide with buttons of 40,
  // bypass starts at 480 - 40 = 440 and reset at 436 - 40 = 396. A missing bypass button leaves no
  // gap, but hidden undo and redo buttons still take their space.
  for (CLXButton* b : {bypassButton.get(), resetButton.get(), closeButton.get(), redoButton.get(), undoButton.get()}) {
    if (!b) continue;
    x -= b->getWidth();
    place(b, x, h);
    x -= 4;
  }
}

}  // namespace lx1
