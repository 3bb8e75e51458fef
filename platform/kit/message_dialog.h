#pragma once
// A modal message box drawn by the kit: the caption as the window's title, the text, and one
// or two buttons with the caller's labels. Return picks the first button, Escape the second
// (the only one when there is one); closing the window counts as the second. The box takes
// the UI scale and the dialog theme of the frame open in the parent window.
#include <functional>
#include <string>
#include <vector>

namespace lx1::kit {

class CFrame;

enum class DialogAnswer { kFirst, kSecond, kNotShown };

// Runs the box on the calling thread until it is answered; the thread's other windows only
// redraw meanwhile. kNotShown when no window could be made. An empty first label is "OK".
DialogAnswer runMessageDialog(void* parent, const std::string& caption, const std::string& text,
                              const std::string& firstLabel, const std::string& secondLabel);

// Called with the box's frame on every turn of its loop (tests click through it); empty
// restores the default of none.
void setMessageDialogTurnHook(std::function<void(CFrame*)> hook);

// What the box on frame shows (tests read it from the turn hook): its text, the wrapped
// lines joined by spaces, and its button labels in order.
struct message_dialog_texts {
  std::string text;
  std::vector<std::string> labels;
};
message_dialog_texts messageDialogTexts(CFrame* frame);

// The modal loop of the kit's dialogs: input to the thread's other windows is dropped while
// the dialog's window is live and `done` answers false; `turn` (when set) runs once a pass.
void runModalDialogLoop(void* window, CFrame* frame, const std::function<bool()>& done,
                        const std::function<void(CFrame*)>& turn);

}  // namespace lx1::kit
