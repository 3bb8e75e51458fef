// PNG input of the render tool.
#include <cstdio>

#include "png_io.h"

// The input bytes become a FILE in memory for the PNG reader; any picture it accepts must hold
// exactly width times height times four samples.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  lx1::sim::rgba_picture picture;
  std::string error;
  if (lx1::sim::read_png(f, picture, error) &&
      picture.pixels.size() != size_t(picture.width) * size_t(picture.height) * 4)
    __builtin_trap();
  std::fclose(f);
  return 0;
}
