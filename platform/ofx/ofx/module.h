// Loading shared modules and the process identifier: the Linux side of what a host and a
// plug-in ask of the system. Header-only, so each binary that includes it gets its own copy.
#pragma once
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace lx1 {

// A module opened with dlopen; closed when the object goes.
class shared_module {
 public:
  shared_module() = default;
  shared_module(const shared_module&) = delete;
  shared_module& operator=(const shared_module&) = delete;
  ~shared_module() { close(); }

  bool open(const std::string& path) {
    close();
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* e = ::dlerror();
      error_ = e ? e : "cannot load module";
    }
    return handle_ != nullptr;
  }
  void close() {
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
  }
  bool is_open() const { return handle_ != nullptr; }
  void* symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }
  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// The identifier of this process (for finding the host application's windows).
inline int64_t current_process_id() { return static_cast<int64_t>(::getpid()); }

}  // namespace lx1
