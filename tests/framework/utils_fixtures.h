#pragma once
// Helpers for the utility tests: environment variables set for one test, and a fresh
// temporary folder removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

namespace lx1::testing {

// Sets (or, with nullptr, unsets) a variable and restores the old value when it ends.
class scoped_env {
 public:
  scoped_env(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~scoped_env() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  scoped_env(const scoped_env&) = delete;
  scoped_env& operator=(const scoped_env&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class temp_folder {
 public:
  temp_folder() {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() / ("lx_utils_" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~temp_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str(const std::string& below = {}) const {
    return below.empty() ? path_.string() : (path_ / below).string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace lx1::testing
