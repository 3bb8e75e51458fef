#include "native/folders.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdlib>

namespace lx1::native {

std::size_t longest_path() { return PATH_MAX - 1; }

bool make_folder(const std::string& path) {
  if (path.empty() || path.size() > longest_path()) return false;
  return ::mkdir(path.c_str(), 0777) == 0;
}

bool is_folder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool read_folder(const std::string& folder, std::vector<folder_entry>& out) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  bool complete = true;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (!e) {
      complete = errno == 0;
      break;
    }
    folder_entry entry;
    entry.name = e->d_name;
    if (e->d_type == DT_DIR) {
      entry.is_folder = true;
    } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      // The type is not in the entry (some file systems) or it is a link: ask the target.
      struct stat st {};
      const std::string full = folder + "/" + entry.name;
      entry.is_folder = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    out.push_back(std::move(entry));
  }
  ::closedir(dir);
  return complete;
}

namespace {

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string user_data_home_from(const char* xdg_data_home, const char* home) {
  // Relative values are ignored, as the base-directory convention asks.
  if (xdg_data_home && xdg_data_home[0] == '/') return without_trailing_slashes(xdg_data_home);
  if (home && home[0] == '/') {
    std::string base = without_trailing_slashes(home);
    if (base == "/") base.clear();
    return base + "/.local/share";
  }
  return {};
}

std::string user_data_home() { return user_data_home_from(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

bool make_folders(const std::string& path) {
  if (path.empty() || path.size() > longest_path()) return false;
  if (is_folder(path)) return true;
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    const std::string level = path.substr(0, i);
    if (level.back() == '/' || is_folder(level)) continue;
    if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return is_folder(path);
}

}  // namespace lx1::native
