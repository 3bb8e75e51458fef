#pragma once
// The effect's parameters as a user reads them: name, range and default, taken from the
// component's own list, for the render tool's --help and the README's table.
#include <memory>
#include <string>
#include <vector>

#include "lx1/component.h"

namespace lx1 {

struct parameter_row {
  std::string name;
  std::string range;         // "0 to 360", "on or off", "r,g,b,a"
  std::string default_text;  // "0", "off", "0,0,0,1"
};

// Every parameter of the component, in list order.
std::vector<parameter_row> parameter_rows(icomponent_v1& component);

// A product component attached to a default host, as the tools read and grade with it.
std::shared_ptr<icomponent_v1> make_attached_component();

}  // namespace lx1
