// Images as hosts hand them over: any pixel type, size, row bytes and orientation, reduced
// for the editor's preview and copied.
#include "lx1/image.h"

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lx1::fuzz::input in(data, size);
  lx1::image source;
  source.pixel_type = in.take<uint8_t>() % 9 - 1;  // the seven types and two that are none
  source.width = in.take<uint8_t>() % 70;
  source.height = in.take<uint8_t>() % 70;
  // Row bytes from far too short to padded by odd amounts.
  const uint64_t bpp = lx1::bytes_per_pixel(source.pixel_type);
  const int16_t extra = in.take<int16_t>();
  const int64_t row = static_cast<int64_t>(source.width * bpp) + extra % 64;
  source.row_bytes = row < 0 ? 0 : static_cast<uint64_t>(row);
  source.bottom_up = in.take<uint8_t>() & 1;
  const uint64_t max_side = in.take<uint8_t>() % 40;
  std::vector<uint8_t> pixels = in.rest();
  // The buffer that the geometry declares; the bytes fill it from the front.
  pixels.resize(source.row_bytes * source.height + 1);
  source.data = pixels.data();

  lx1::image reduced;
  reduced.downscale_from(source, max_side);
  lx1::image copy;
  copy.copy_from(source);
  copy.downscale_from(copy, max_side / 2 + 1);
  copy.copy_from(copy);
  return 0;
}
