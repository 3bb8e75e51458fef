#pragma once
// The second interface of the product component: lends its lattice to LUT export.
#include "lx1/object.h"
#include "presets/lut3d.h"

namespace lx1 {

class lut_exporter : public iobject {
 public:
  // Fills out with a copy of the current lattice; false when out is null.
  virtual bool get_lut(lut3d* out) = 0;
};

}  // namespace lx1
