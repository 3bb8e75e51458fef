#include "editor/controls/bitmap.h"

#include <string>

namespace lx1 {

CLXBitmap::CLXBitmap(const kit::CResourceDescription& desc, double scale_factor) : kit::CBitmap(desc) {
  if (const auto& platform = getPlatformBitmap()) platform->setScaleFactor(scale_factor);
}

std::string CLXBitmap::doubleResolutionName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(0, dot) + "@2x" + name.substr(dot);
}

kit::SharedPointer<CLXBitmap> CLXBitmap::create(const std::string& name, double scale_factor) {
  // An image meant at scale 1 that also comes at double resolution is loaded as that: its
  // logical size is the same, and it stays sharp at fractional and double UI scales.
  if (scale_factor == 1.0)
    if (const std::string twice = doubleResolutionName(name); !twice.empty()) {
      auto sharp = kit::owned(new CLXBitmap(kit::CResourceDescription(twice), 2.0));
      if (sharp->isLoaded()) return sharp;
    }
  return kit::owned(new CLXBitmap(kit::CResourceDescription(name), scale_factor));
}

}  // namespace lx1
