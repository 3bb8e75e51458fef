// Compiled into each deliverable (and each test program) with its own bundle suffix.
#include "lx1/build_info.h"

namespace lx1 {

const std::string& deliverable_suffix() {
  static const std::string suffix = LX_BUNDLE_SUFFIX;
  return suffix;
}

}  // namespace lx1
