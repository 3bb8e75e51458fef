#pragma once
// A bitmap from a named PNG resource with a scale factor: a double-resolution image
// (scale 2) keeps half its pixel size as its logical size.
#include <string>

#include "kit/bitmap.h"

namespace lx1 {

class CLXBitmap : public kit::CBitmap {
 public:
  CLXBitmap(const kit::CResourceDescription& desc, double scale_factor);

  // A new bitmap of the resource, owned by the returned reference. At scale 1 the resource's
  // double-resolution variant ("name@2x.png") is taken at scale 2 when there is one.
  static kit::SharedPointer<CLXBitmap> create(const std::string& name, double scale_factor);
  // "name@2x.png" for "name.png"; empty for a name without an extension.
  static std::string doubleResolutionName(const std::string& name);
};

}  // namespace lx1
