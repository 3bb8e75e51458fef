#include "png_io.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace lx1::sim {
namespace {

struct file_closer {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// libpng says "Read Error" when the file ends early; its other texts name the damage.
std::string read_failure(const char* libpng_message) {
  const std::string m = libpng_message ? libpng_message : "";
  return m.empty() || m == "Read Error" ? "truncated or damaged PNG" : "damaged PNG (" + m + ")";
}

// libpng's own error and warning printers write to stderr; ours keep the text for the
// caller's message and say nothing.
[[noreturn]] void keep_error(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message ? message : "";
  png_longjmp(png, 1);
}
void ignore_warning(png_structp, png_const_charp) {}

std::string system_reason() { return errno != 0 ? std::strerror(errno) : "unknown error"; }

// libpng's read structures for one read; a libpng error jumps back into the function that
// holds this, which then returns and so frees them.
struct png_reader {
  std::string message;  // libpng's text of the error that jumped back
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, keep_error, ignore_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  png_reader() = default;
  png_reader(const png_reader&) = delete;
  png_reader& operator=(const png_reader&) = delete;
  ~png_reader() { png_destroy_read_struct(&png, &info, nullptr); }
  explicit operator bool() const { return png && info; }
};

// Sets libpng's read structures up on the file, reads its header and hands them to `read`.
// A libpng error inside `read` jumps back here and ends the read with its reason in `error`;
// so `read` holds no objects of its own that need destroying.
template <class Read>
bool read_with_libpng(std::FILE* file, std::string& error, Read read) {
  png_reader reader;
  if (!reader) {
    error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(reader.png))) {
    error = read_failure(reader.message.c_str());
    return false;
  }
  png_init_io(reader.png, file);
  png_read_info(reader.png, reader.info);
  return read(reader.png, reader.info);
}

// Inflates every row once into a buffer of one row: a file cut short, or whose data do not
// fill the picture its header announces, fails here, before memory for the whole picture is
// asked for.
bool data_fill_the_picture(std::FILE* file, std::string& error) {
  std::vector<png_byte> row;
  return read_with_libpng(file, error, [&](png_structp png, png_infop info) {
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    row.resize(png_get_rowbytes(png, info));
    const png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row.data(), nullptr);
    return true;
  });
}

// The temporary file of the write in progress, for a signal handler to remove (removing a
// name is a single system call that takes no lock).
char unfinished[4096] = {};

std::string random_suffix() {
  std::random_device rd;
  return std::to_string(rd()) + std::to_string(rd());
}

}  // namespace

void remove_unfinished_png() noexcept {
  if (unfinished[0] != '\0') std::remove(unfinished);
}

bool read_png(const std::string& path, rgba_picture& out, std::string& error) {
  errno = 0;
  file_ptr f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    error = system_reason();
    return false;
  }
  return read_png(f.get(), out, error);
}

bool read_png(std::FILE* file, rgba_picture& out, std::string& error) {
  const long start = std::ftell(file);
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&img, file)) {
    error = read_failure(img.message);
    return false;
  }
  // The header alone says how much memory the pixels take; refuse before asking for it.
  if (img.width == 0 || img.height == 0 || img.width > png_max_side || img.height > png_max_side ||
      uint64_t(img.width) * img.height > png_max_pixels) {
    error = "the image is " + std::to_string(img.width) + " x " + std::to_string(img.height) + " pixels; at most " +
            std::to_string(png_max_side) + " pixels a side and " + std::to_string(png_max_pixels / 1000000) +
            " million pixels are read";
    png_image_free(&img);
    return false;
  }
  if (start >= 0) {
    png_image_free(&img);
    if (std::fseek(file, start, SEEK_SET) != 0) {
      error = "cannot read the file again";
      return false;
    }
    if (!data_fill_the_picture(file, error)) return false;
    if (std::fseek(file, start, SEEK_SET) != 0 || !png_image_begin_read_from_stdio(&img, file)) {
      error = "cannot read the file again";
      png_image_free(&img);
      return false;
    }
  }
  const bool deep = (img.format & PNG_FORMAT_FLAG_LINEAR) != 0 || PNG_IMAGE_PIXEL_COMPONENT_SIZE(img.format) == 2;
  // 16-bit files are read linear-coded by libpng's simplified API; keep their code values
  // instead by reading them as plain 16-bit samples through the full API below.
  if (deep) {
    png_image_free(&img);
    if (start < 0 || std::fseek(file, start, SEEK_SET) != 0) {
      error = "cannot read the file again";
      return false;
    }
    std::vector<uint16_t> samples;
    std::vector<png_bytep> rows;
    png_uint_32 w = 0, h = 0;
    const bool read = read_with_libpng(file, error, [&](png_structp png, png_infop info) {
      png_set_expand(png);
      png_set_gray_to_rgb(png);
      png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
      png_set_swap(png);  // little-endian samples in memory
      png_read_update_info(png, info);
      w = png_get_image_width(png, info);
      h = png_get_image_height(png, info);
      if (w != img.width || h != img.height || png_get_rowbytes(png, info) != size_t(w) * 8) {
        error = "damaged PNG";
        return false;
      }
      samples.resize(size_t(w) * h * 4);
      rows.resize(h);
      for (png_uint_32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(samples.data() + size_t(y) * w * 4);
      png_read_image(png, rows.data());
      return true;
    });
    if (!read) return false;
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.bits = 16;
    out.pixels.resize(samples.size());
    for (size_t k = 0; k < samples.size(); ++k) out.pixels[k] = samples[k] / 65535.0f;
    return true;
  }
  img.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, bytes.data(), 0, nullptr)) {
    error = read_failure(img.message);
    png_image_free(&img);
    return false;
  }
  out.width = static_cast<int>(img.width);
  out.height = static_cast<int>(img.height);
  out.bits = 8;
  out.pixels.resize(bytes.size());
  for (size_t k = 0; k < bytes.size(); ++k) out.pixels[k] = bytes[k] / 255.0f;
  return true;
}

namespace {

// Empty, or the reason when libpng or the stream fails.
std::string write_png_stream(std::FILE* file, const rgba_picture& picture) {
  std::string libpng_message;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &libpng_message, keep_error, ignore_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return system_reason();
  }
  const bool deep = picture.bits == 16;
  const size_t row_samples = size_t(picture.width) * 4;
  std::vector<uint8_t> row(row_samples * (deep ? 2 : 1));
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return errno != 0 ? system_reason() : libpng_message;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
               deep ? 16 : 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    const float* src = picture.pixels.data() + size_t(y) * row_samples;
    for (size_t k = 0; k < row_samples; ++k) {
      const float v = std::isnan(src[k]) ? 0.0f : std::clamp(src[k], 0.0f, 1.0f);
      if (deep) {
        const auto s = static_cast<uint16_t>(std::lround(v * 65535.0f));
        row[2 * k] = static_cast<uint8_t>(s >> 8);  // PNG stores big-endian samples
        row[2 * k + 1] = static_cast<uint8_t>(s & 0xFF);
      } else {
        row[k] = static_cast<uint8_t>(std::lround(v * 255.0f));
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return {};
}

}  // namespace

bool write_png(const std::string& path, const rgba_picture& picture, std::string& error) {
  namespace fs = std::filesystem;
  error = "cannot write " + path;
  std::error_code ec;
  // A link is followed: the file it names is replaced, the link stays. Only a regular file is
  // replaced; a device or a pipe of that name is no file to swap.
  fs::path target(path);
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    target = fs::canonical(target, ec);
    if (ec) return false;
  }
  const fs::file_status st = fs::status(target, ec);
  if (fs::exists(st) && !fs::is_regular_file(st)) {
    error = path + " is not a regular file";
    return false;
  }
  // Written beside the target and renamed into place once complete and flushed: a failed or
  // interrupted write leaves the file of that name as it was (the input, when grading in place).
  const std::string temporary =
      (target.parent_path() / ("." + target.filename().string() + "." + random_suffix() + ".tmp")).string();
  if (temporary.size() >= sizeof unfinished) return false;
  std::copy(temporary.begin(), temporary.end(), unfinished);
  unfinished[temporary.size()] = '\0';
  errno = 0;
  std::FILE* f = std::fopen(temporary.c_str(), "wbx");
  if (!f) {
    error = "cannot create " + path + ": " + system_reason();
  } else {
    // The first failure is the one reported.
    std::string reason = write_png_stream(f, picture);
    errno = 0;
    if (reason.empty() && (std::fflush(f) != 0 || std::ferror(f) != 0)) reason = system_reason();
    // A full disk may only show at close.
    errno = 0;
    if (std::fclose(f) != 0 && reason.empty()) reason = system_reason();
    if (reason.empty()) {
      fs::rename(temporary, target, ec);
      if (ec) reason = ec.message();
    }
    if (reason.empty())
      error.clear();
    else
      error += ": " + reason;
  }
  if (!error.empty()) std::remove(temporary.c_str());
  unfinished[0] = '\0';
  return error.empty();
}

std::shared_ptr<image_buffer> to_image(const rgba_picture& picture) {
  auto img = image_buffer::make(kOfxBitDepthFloat, {0, 0, picture.width, picture.height});
  for (int row = 0; row < picture.height; ++row) {
    const int y = picture.height - 1 - row;
    auto* dst = reinterpret_cast<float*>(img->at(0, y));
    std::copy_n(picture.pixels.data() + size_t(row) * picture.width * 4, size_t(picture.width) * 4, dst);
  }
  return img;
}

rgba_picture from_image(const image_buffer& image, int bits) {
  rgba_picture p;
  p.width = image.width();
  p.height = image.height();
  p.bits = bits;
  p.pixels.resize(size_t(p.width) * p.height * 4);
  for (int row = 0; row < p.height; ++row) {
    const int y = image.bounds.y1 + p.height - 1 - row;
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < 4; ++c) p.pixels[(size_t(row) * p.width + x) * 4 + c] = image.get(image.bounds.x1 + x, y, c);
  }
  return p;
}

}  // namespace lx1::sim
