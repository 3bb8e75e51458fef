#pragma once
// Folders: creating one, listing one, and the user's data home.
#include <string>
#include <vector>

namespace lx1::native {

// The longest path the system takes, in bytes.
std::size_t longest_path();

// Creates the one folder named by path (its parent must exist). False when it exists
// already or cannot be made.
bool make_folder(const std::string& path);

// True when path names an existing folder (symbolic links followed).
bool is_folder(const std::string& path);

struct folder_entry {
  std::string name;
  bool is_folder = false;
};

// Every entry of the folder, "." and ".." included, in the order the file system gives.
// False when the folder cannot be opened or reading it failed part way (entries read so far
// are kept in out).
bool read_folder(const std::string& folder, std::vector<folder_entry>& out);

// The base of per-user application data: $XDG_DATA_HOME when it is set to an absolute
// path, else $HOME/.local/share when HOME is an absolute path, else the empty text.
std::string user_data_home();

// The same choice from given values (nullptr for an unset variable).
std::string user_data_home_from(const char* xdg_data_home, const char* home);

// Creates path and every missing folder above it (mode 0700 for the ones it makes).
// True when path is a folder afterwards.
bool make_folders(const std::string& path);

}  // namespace lx1::native
