#pragma once
// Saving a file on this system: the desktop's chooser when one is installed, else a small
// modal dialog drawn by the kit (a path field, the file type menu, Save and Cancel).
#include <functional>
#include <string>

#include "kit/file_selector.h"

namespace lx1::kit {

// The desktop chooser (zenity, else kdialog) found on search_path. available is false when
// neither is there; the answer is then a cancel.
file_selector_answer runDesktopSaveChooser(const file_selector_request& request, const std::string& search_path,
                                           bool& available);

// The kit-drawn save dialog, run on the calling thread until answered (the thread's other
// windows only redraw meanwhile). The path field starts with the request's folder (the
// user's home without one) and default name. Save with no file name does nothing; saving over
// an existing file asks first (a message box with Replace and Cancel); Escape,
// Cancel or closing the window cancels.
file_selector_answer runSaveDialog(void* parent, const file_selector_request& request);

// Save requests: the desktop chooser on $PATH, else the kit's dialog (owned by the request's
// parent window). Other kinds are
// cancelled (nothing here chooses files to open or folders).
file_selector_answer runSaveFileSelector(const file_selector_request& request);

// Called with the dialog's frame on every turn of its loop (tests type and click through
// it); empty restores the default of none.
void setSaveDialogTurnHook(std::function<void(CFrame*)> hook);

}  // namespace lx1::kit
