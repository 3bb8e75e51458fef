#include "file_io.h"

#include <cstdio>
#include <memory>

namespace lx1::file_io {
namespace {

struct file_closer {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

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

read_status read_file(const std::string& path, size_t max_bytes, std::string& out) {
  out.clear();
  if (path.empty()) return read_status::cannot_open;
  file_ptr f(std::fopen(path.c_str(), "rb"));
  if (!f) return read_status::cannot_open;
  // Read in pieces rather than trusting a size asked beforehand: the file may be a pipe
  // or still growing.
  char buf[65536];
  for (;;) {
    const size_t n = std::fread(buf, 1, sizeof buf, f.get());
    if (n > 0) {
      if (out.size() + n > max_bytes) {
        out.clear();
        return read_status::too_large;
      }
      out.append(buf, n);
    }
    if (n < sizeof buf) break;
  }
  if (std::ferror(f.get())) {
    out.clear();
    return read_status::read_failed;
  }
  return read_status::read;
}

}  // namespace lx1::file_io
