#pragma once
#include <string>

namespace lx1 {

// A native window handle (an X11 window id or a headless handle on Linux).
using native_window = void*;

// Root of every framework object.
class iobject {
 public:
  virtual ~iobject() = default;
  // True, with *out set to this object, when the asked name's identifier is the class's.
  virtual bool query_interface(const std::string& name, void** out) = 0;
};

}  // namespace lx1
