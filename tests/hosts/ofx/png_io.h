#pragma once
// PNG files as the render host and the tests use them: RGBA samples as floats in 0..1,
// rows from the top, 8 or 16 bits per sample on disk.
#include <cstdint>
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

// Any PNG (grey, palette, with or without alpha) as RGBA; false with error set otherwise.
bool read_png(const std::string& path, rgba_picture& out, std::string& error);
// Writes RGBA at out.bits (8 or 16); samples are clamped and rounded.
bool write_png(const std::string& path, const rgba_picture& picture, std::string& error);

// The picture as a float host image with its origin at (0, 0) (rows from the bottom), and back.
std::shared_ptr<image_buffer> to_image(const rgba_picture& picture);
rgba_picture from_image(const image_buffer& image, int bits);

}  // namespace lx1::sim
