#pragma once
// Whole-file reads and writes for the preset and LUT writers. Bytes go to disk as given
// (the writers put their own CR LF line ends in); every failure is reported.
#include <cstddef>
#include <string>
#include <string_view>

namespace lx1::file_io {

enum class write_status { written, cannot_open, write_failed };

// Creates or replaces the file at path with bytes; checks the write, the flush and the close.
write_status write_file(const std::string& path, std::string_view bytes) noexcept;

// The same, whole or not at all: the bytes go to a hidden temporary file in the same folder,
// which then takes the name, so a failed write leaves an existing file as it was. Only a
// regular file (or a link to one) is replaced; another kind of entry is cannot_open.
write_status replace_file(const std::string& path, std::string_view bytes) noexcept;

enum class read_status { read, cannot_open, not_a_file, too_large, read_failed };

// Reads the whole regular file into out, without ever waiting for a writer (a named pipe or
// a device is not_a_file); files larger than max_bytes are not read.
read_status read_file(const std::string& path, size_t max_bytes, std::string& out);

}  // namespace lx1::file_io
