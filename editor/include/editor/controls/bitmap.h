#pragma once
// A bitmap from a named PNG resource with a scale factor: a double-resolution image
// (scale 2) keeps half its pixel size as its logical size.
#include <string>

#include "kit/bitmap.h"

namespace lx1 {

class CLXBitmap : public kit::CBitmap {
 public:
  CLXBitmap(const kit::CResourceDescription& desc, double scale_factor);

  // A new bitmap of the resource, owned by the returned reference.
  static kit::SharedPointer<CLXBitmap> create(const std::string& name, double scale_factor);
};

}  // namespace lx1
