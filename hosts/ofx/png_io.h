#pragma once
// PNG files as the render host and the tests use them: RGBA samples as floats in 0..1,
// rows from the top, 8 or 16 bits per sample on disk.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ofx_sim_host.h"

namespace lx1::sim {

struct rgba_picture {
  int width = 0;
  int height = 0;
  int bits = 8;               // 8 or 16 on disk
  std::vector<float> pixels;  // r, g, b, a per pixel, rows from the top
};

// The largest image read: its float pixels take 16 bytes each, and the render host holds
// four such copies (the picture, the source and the output image, the picture written).
inline constexpr uint32_t png_max_side = 32768;
inline constexpr uint64_t png_max_pixels = 64'000'000;

// Any PNG (grey, palette, with or without alpha) as RGBA; false with error set otherwise,
// also for an image larger than the limits above (refused from its header).
bool read_png(const std::string& path, rgba_picture& out, std::string& error);
// The same from an open file, read from its current position.
bool read_png(std::FILE* file, rgba_picture& out, std::string& error);
// Writes RGBA at out.bits (8 or 16); samples are clamped and rounded. The file is written
// beside the path and takes its name only once complete: on failure an existing file stays
// as it was and nothing else is left. An entry that is no regular file is not replaced.
bool write_png(const std::string& path, const rgba_picture& picture, std::string& error);
// Removes the temporary file of a write in progress; safe to call from a signal handler,
// which then ends the process.
void remove_unfinished_png() noexcept;

// The picture as a float host image with its origin at (0, 0) (rows from the bottom), and back.
std::shared_ptr<image_buffer> to_image(const rgba_picture& picture);
rgba_picture from_image(const image_buffer& image, int bits);

}  // namespace lx1::sim
