#include "editor/controls/bitmap.h"

namespace lx1 {

CLXBitmap::CLXBitmap(const kit::CResourceDescription& desc, double scale_factor) : kit::CBitmap(desc) {
  if (const auto& platform = getPlatformBitmap()) platform->setScaleFactor(scale_factor);
}

kit::SharedPointer<CLXBitmap> CLXBitmap::create(const std::string& name, double scale_factor) {
  return kit::owned(new CLXBitmap(kit::CResourceDescription(name), scale_factor));
}

}  // namespace lx1
