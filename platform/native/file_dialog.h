#pragma once
// The desktop's own save-file chooser (zenity or kdialog), run as a separate program, and the
// service it needs: running a program and reading what it prints.
#include <cstdint>
#include <string>
#include <vector>

namespace lx1::native {

struct program_output {
  bool started = false;  // false: not found on the search path, or it could not be started
  int exit_status = -1;  // the program's exit status; -1 when it ended by a signal
  std::string text;      // what it wrote to its standard output (at most 64 KiB)
};

// Runs arguments[0] (searched on search_path when it holds no "/") with the whole vector as
// its arguments (no shell reads them), waits for it and collects its standard output. Its
// standard input is empty and its error output is discarded.
program_output run_and_read(const std::vector<std::string>& arguments, const std::string& search_path);

struct save_chooser_type {
  std::string description;  // "Cube LUT"
  std::string extension;    // "cube", without the dot
};

struct save_chooser_request {
  std::string title;
  std::string folder;  // where the chooser starts; absolute
  std::string name;    // the proposed file name
  std::vector<save_chooser_type> types;
  int32_t default_type = -1;  // index into types, -1 for none
};

struct save_chooser_result {
  enum class outcome { unavailable, cancelled, chosen };
  outcome result = outcome::unavailable;
  std::string path;
  // The chosen type: the type whose extension ends the path, else the default type (the
  // choosers do not report which filter was showing); -1 for none.
  int32_t type = -1;
};

// The argument vectors for the two choosers; the default type is offered first.
std::vector<std::string> zenity_save_arguments(const save_chooser_request& request);
std::vector<std::string> kdialog_save_arguments(const save_chooser_request& request);

// Runs zenity, else kdialog, whichever is found first on search_path. unavailable when
// neither is there or it could not be started; cancelled when the user cancelled (or the
// chooser failed).
save_chooser_result run_save_chooser(const save_chooser_request& request, const std::string& search_path);

// The user's home folder ($HOME when absolute, else the password database); empty if none.
std::string home_folder();

}  // namespace lx1::native
