#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

namespace lx1::file_io {
namespace {

namespace fs = std::filesystem;

struct descriptor {
  int fd = -1;
  explicit descriptor(int f) : fd(f) {}
  ~descriptor() {
    if (fd >= 0) ::close(fd);
  }
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
};

std::string random_suffix() {
  static const char hex[] = "0123456789abcdef";
  std::random_device rd;
  std::string s;
  for (int i = 0; i < 2; ++i) {
    const unsigned v = rd();
    for (int k = 0; k < 8; ++k) s += hex[(v >> (4 * k)) & 15];
  }
  return s;
}

}  // namespace

write_status write_file(const std::string& path, std::string_view bytes) noexcept {
  if (path.empty()) return write_status::cannot_open;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return write_status::cannot_open;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::ferror(f) == 0 && ok;
  // A full disk or a lost network share may only show at close.
  ok = std::fclose(f) == 0 && ok;
  return ok ? write_status::written : write_status::write_failed;
}

write_status replace_file(const std::string& path, std::string_view bytes) noexcept {
  try {
    if (path.empty()) return write_status::cannot_open;
    std::error_code ec;
    // A link is followed: the file it names is replaced, the link stays.
    fs::path target(path);
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
      target = fs::canonical(target, ec);
      if (ec) return write_status::cannot_open;
    }
    // Only a regular file is replaced: a device or a pipe of that name is no file to swap.
    const fs::file_status st = fs::status(target, ec);
    if (fs::exists(st) && !fs::is_regular_file(st)) return write_status::cannot_open;
    const fs::path folder = target.parent_path();
    const std::string temporary =
        (folder / ("." + target.filename().string() + "." + random_suffix() + ".tmp")).string();
    const write_status written = write_file(temporary, bytes);
    if (written != write_status::written) {
      fs::remove(temporary, ec);
      return written;
    }
    fs::rename(temporary, target, ec);
    if (ec) {
      fs::remove(temporary, ec);
      return write_status::write_failed;
    }
    return write_status::written;
  } catch (...) {
    return write_status::write_failed;
  }
}

read_status read_file(const std::string& path, size_t max_bytes, std::string& out) {
  out.clear();
  if (path.empty()) return read_status::cannot_open;
  // Opened without waiting: a named pipe would otherwise block here until a writer came.
  descriptor f(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (f.fd < 0) return read_status::cannot_open;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return read_status::read_failed;
  if (!S_ISREG(st.st_mode)) return read_status::not_a_file;
  if (st.st_size > 0 && static_cast<uint64_t>(st.st_size) > max_bytes) return read_status::too_large;
  // Read in pieces rather than trusting the size: the file may still be growing.
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.clear();
      return read_status::read_failed;
    }
    if (n == 0) break;
    if (out.size() + static_cast<size_t>(n) > max_bytes) {
      out.clear();
      return read_status::too_large;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  return read_status::read;
}

}  // namespace lx1::file_io
