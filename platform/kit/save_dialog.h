#pragma once
// Saving a file on this system: the desktop's chooser when one is installed, else a small
// modal dialog drawn by the kit (a path field, the file type menu, Save and Cancel).
#include <functional>
#include <string>
#include <vector>

#include "kit/file_selector.h"
#include "kit/view.h"

namespace lx1::kit {

// The desktop chooser (zenity, else kdialog) found on search_path. available is false when
// neither is there; the answer is then a cancel.
file_selector_answer runDesktopSaveChooser(const file_selector_request& request, const std::string& search_path,
                                           bool& available);

// The kit-drawn save dialog, run on the calling thread until answered (the thread's other
// windows only redraw meanwhile). The path field starts with the request's folder (the
// user's home without one) and default name. Below it the folder's entries are listed:
// folders first (a click opens one, ".." goes up), then the files of the chosen type (a
// click takes the name). Save with no file name does nothing; saving over an existing file
// asks first (a message box with Replace and Cancel); Escape, Cancel or closing the window
// cancels. Its words are the request's texts. The type menu has the look of the requesting
// frame's menus.
file_selector_answer runSaveDialog(void* parent, const file_selector_request& request);

// The dialog's list of a folder's entries.
class CSaveFolderList : public CView {
 public:
  struct entry {
    std::string name;
    bool folder = false;  // ".." is the parent folder
  };
  CSaveFolderList(const CRect& size, std::function<void(const entry&)> picked);

  // Lists folder: its parent (when it has one), its visible folders, then its visible files
  // that end with extension (all files when it is empty); each group sorted by name.
  void show(const std::string& folder, const std::string& extension);
  const std::string& getFolder() const { return folder_; }
  const std::vector<entry>& getEntries() const { return entries_; }
  // The row of entry index where it is drawn now, in the parent's coordinates.
  CRect rowRect(size_t index) const;
  double getScroll() const { return scroll_; }

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
  bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
               const CButtonState& buttons) override;

  static constexpr double kRowHeight = 18;

 private:
  std::function<void(const entry&)> picked_;
  std::string folder_;
  std::vector<entry> entries_;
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
