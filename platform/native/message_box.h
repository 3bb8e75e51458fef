#pragma once
// Modal message boxes through a replaceable provider. The UI kit installs one that shows a
// dialog on the display; tests install one that answers from a script. With no provider,
// no box is shown.
#include <functional>
#include <string>

namespace lx1::native {

struct message_box_request {
  void* parent = nullptr;    // the owner window, or none
  std::string caption;       // UTF-8
  std::string text;          // UTF-8
  std::string first_label;   // the first (default) button
  std::string second_label;  // the second button (unused for a box with one button)
  bool two_buttons = false;  // false: one button, labelled first_label
};

enum class message_box_answer {
  first,      // the first button was chosen
  second,     // the second button was chosen, or the box was closed without a choice
  not_shown,  // no box could be shown
};

using message_box_provider = std::function<message_box_answer(const message_box_request&)>;

// Installs the provider (an empty one removes it); returns the previous one.
message_box_provider set_message_box_provider(message_box_provider provider);

// Shows the box through the installed provider and waits for the answer; not_shown when
// there is no provider.
message_box_answer show_message_box(const message_box_request& request);

}  // namespace lx1::native
