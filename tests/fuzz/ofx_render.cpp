// The OpenFX render action with the geometry a host may hand over: image bounds anywhere in
// the int range, odd row bytes, rows stored either way, any depth, any render window.
#include <climits>

#include "fuzz_input.h"
#include "ofx_sim_host.h"

namespace {

using namespace lx1::sim;

struct session {
  ofx_host host;
  std::shared_ptr<effect> instance;
  session() {
    if (!host.open(built_plugin_path()) || !host.start()) __builtin_trap();
    instance = host.new_instance();
    if (host.create(instance) != kOfxStatOK) __builtin_trap();
  }
};

const char* depth_of(uint8_t code) {
  switch (code % 5) {
    case 0:
      return kOfxBitDepthByte;
    case 1:
      return kOfxBitDepthShort;
    case 2:
      return kOfxBitDepthHalf;
    default:
      return kOfxBitDepthFloat;
  }
}

// An image of at most 16 x 16 pixels whose bounds start anywhere.
std::shared_ptr<image_buffer> image_from(lx1::fuzz::input& in) {
  const uint8_t shape = in.take<uint8_t>();
  if (shape == 0xFF) return nullptr;  // the host has no image
  const int w = in.take<uint8_t>() % 17, h = in.take<uint8_t>() % 17;
  int x1 = in.take<int32_t>(), y1 = in.take<int32_t>();
  x1 = std::min(x1, INT_MAX - 16);
  y1 = std::min(y1, INT_MAX - 16);
  const ptrdiff_t padding = in.take<uint8_t>() % 16;
  auto image = image_buffer::make(depth_of(shape), {x1, y1, x1 + w, y1 + h}, padding, (shape & 0x80) != 0);
  if (shape & 0x40) image->components = (shape & 0x20) ? kOfxImageComponentRGB : kOfxImageComponentAlpha;
  for (int y = y1; y < y1 + h; ++y) {
    unsigned char* row = image->at(x1, y);
    for (ptrdiff_t k = 0; k < image->bytes_per_pixel() * w && in.left() > 0; ++k) row[k] = in.take<uint8_t>();
  }
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static session s;
  lx1::fuzz::input in(data, size);
  OfxRectI window{in.take<int32_t>(), in.take<int32_t>(), in.take<int32_t>(), in.take<int32_t>()};
  auto output = image_from(in);
  auto source = image_from(in);
  s.instance->find_clip("Output")->image = output;
  s.instance->find_clip("Source")->image = source;
  s.host.render(s.instance, 0.0, window);
  if (output && !output->canaries_intact()) __builtin_trap();  // wrote outside the image
  s.instance->find_clip("Output")->image = nullptr;
  s.instance->find_clip("Source")->image = nullptr;
  return 0;
}
