#pragma once
// Saving a file on this system: the desktop's chooser when one is installed, else a small
// modal dialog drawn by the kit (a path field, the file type menu, Save and Cancel).
#include <functional>
#include <string>
#include <vector>

#include "kit/file_selector.h"
#include "kit/frame.h"
#include "kit/view.h"

namespace lx1::kit {

// The desktop chooser (zenity, else kdialog) found on search_path. available is false when
// neither is there; the answer is then a cancel.
file_selector_answer runDesktopSaveChooser(const file_selector_request& request, const std::string& search_path,
                                           bool& available);

// The kit-drawn save dialog, run on the calling thread until answered (the thread's other
// windows only redraw meanwhile). It takes the UI scale and the dialog theme of the frame
// open in the parent window. The path field starts with the request's folder (the folder
// last saved into for this kind of file, else the user's home) and default name. Below it
// the folder's entries are listed: folders first, then the files of the chosen type. A
// click selects an entry (a file's name is taken); a double-click or Return opens a selected
// folder (".." goes up), a double-click on a file saves to it. Save with no file name does
// nothing; saving over an existing file asks first (a message box with Replace and Cancel);
// Escape, Cancel or closing the window cancels. Its words are the request's texts. The type
// menu has the look of the requesting frame's menus.
file_selector_answer runSaveDialog(void* parent, const file_selector_request& request);

// The dialog's list of a folder's entries.
class CSaveFolderList : public CView {
 public:
  struct entry {
    std::string name;
    bool folder = false;  // ".." is the parent folder
  };
  // picked hears each click on an entry: a single click selects it (open false), a
  // double-click opens it (open true).
  CSaveFolderList(const CRect& size, std::function<void(const entry&, bool open)> picked);

  // Lists folder: its parent (when it has one), its visible folders, then its visible files
  // that end with extension (all files when it is empty); each group sorted by name.
  void show(const std::string& folder, const std::string& extension);
  const std::string& getFolder() const { return folder_; }
  const std::vector<entry>& getEntries() const { return entries_; }
  // The highlighted entry (nullptr for none); a new listing has none.
  const entry* getSelectedEntry() const;
  void select(int32_t index);  // -1 for none
  void setLook(const DialogTheme& look) {
    look_ = look;
    invalid();
  }
  // The row of entry index where it is drawn now, in the parent's coordinates.
  CRect rowRect(size_t index) const;
  double getScroll() const { return scroll_; }

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
               const CButtonState& buttons) override;

  static constexpr double kRowHeight = 18;

 private:
  std::function<void(const entry&, bool)> picked_;
  std::string folder_;
  std::vector<entry> entries_;
  int32_t selected_ = -1;
  DialogTheme look_;
  double scroll_ = 0;
};

// Save requests: the desktop chooser on $PATH, else the kit's dialog (owned by the request's
// parent window). Other kinds are
// cancelled (nothing here chooses files to open or folders).
file_selector_answer runSaveFileSelector(const file_selector_request& request);

// Called with the dialog's frame on every turn of its loop (tests type and click through
// it); empty restores the default of none.
void setSaveDialogTurnHook(std::function<void(CFrame*)> hook);

}  // namespace lx1::kit
