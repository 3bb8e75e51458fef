#pragma once
// The render action and its pixel pass.
#include <memory>

#include "lx1/component.h"
#include "ofx_globals.h"

namespace lx1 {

// An image cannot be fetched or the render window is empty.
struct NoImageEx {};

// What the pass needs of one host image.
struct ofx_image_view {
  unsigned char* data = nullptr;
  OfxRectI bounds{0, 0, 0, 0};
  ptrdiff_t row_bytes = 0;
  int bits = 0;                // 8, 16 or 32 bits per sample; 0 for a depth the pass cannot use
  bool premultiplied = false;  // colour samples are multiplied by alpha
};

OfxStatus ofx_render(OfxImageEffectHandle handle, OfxPropertySetHandle in_args);
enum class ofx_image_check { usable, missing, unusable };
// Why an image is unusable, one bit each (an instance tells the user each reason once).
enum class ofx_refusal : uint32_t { none = 0, depth = 1, components = 2, row_bytes = 4, alignment = 8 };
// Reads what the pass needs of a host image: missing when it has no data, unusable when it
// cannot be walked safely (depth, components, row bytes, or a data pointer or row bytes that
// would misalign its samples); why, when given, says which.
ofx_image_check ofx_describe_image(OfxPropertySetHandle image, ofx_image_view& out, ofx_refusal* why = nullptr);
// The user's text for a refusal, in both languages ("{en:...}{de:...}").
const char* ofx_refusal_text(ofx_refusal why);
// Grades the render window from the source into the output; a null source stands for a
// missing input (transparent black). Throws NoImageEx for an empty or inverted window.
void ofx_render_image(const ofx_image_view* source, const ofx_image_view& output,
                      const std::shared_ptr<icomponent_v1>& component, const OfxRectI& window);

}  // namespace lx1
