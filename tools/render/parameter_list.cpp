/*
 * Turns a component's parameter list into printable rows, taking each range and default from the
 * parameter's own value record, and builds the host-attached component that such a listing can be
 * read from.
 */
#include "parameter_list.h"

#include <fmt/format.h>

#include "effect/factory.h"
#include "lx1/host.h"
#include "lx1/parameter.h"

namespace lx1 {

std::vector<parameter_row> parameter_rows(icomponent_v1& component) {
  std::vector<parameter_row> rows;
  for (int32_t k = 0; k < component.get_parameter_count(); ++k) {
    auto p = component.get_parameter(k);
    if (!p) continue;
    const value_record r = p->get_value();
    parameter_row row{p->get_name(), "", ""};
    switch (r.value_type) {
      case vtype::continuous:
        row.range = fmt::format("{0} to {1}", r.min_f(), r.max_f());
        row.default_text = fmt::format("{0}", r.default_f());
        break;
      case vtype::integral:
        row.range = fmt::format("{0} to {1}", r.min_i(), r.max_i());
        row.default_text = fmt::format("{0}", r.default_i());
        break;
      case vtype::boolean:
        row.range = "on or off";
        row.default_text = r.default_b() ? "on" : "off";
        break;
      case vtype::color: {
        const color4 c = r.default_c();  // alpha, red, green, blue
        row.range = "r,g,b,a";
        // Alpha moves from first to last, the order the range text names: a stored {1, 0, 0, 0}
        // prints as 0,0,0,1.
        row.default_text = fmt::format("{0},{1},{2},{3}", c[1], c[2], c[3], c[0]);
        break;
      }
      default:
        // Continues the loop, not just the switch: other value types get no row, so a row's index
        // can differ from its parameter's.
        continue;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::shared_ptr<icomponent_v1> make_attached_component() {
  std::shared_ptr<icomponent_v1> component(create_ccomponent());
  if (!component) return nullptr;
  // The host is handed a weak reference, so a component that keeps its host forms no ownership
  // cycle.
  component->set_host(std::make_shared<chost_v1>(std::weak_ptr<icomponent_v1>(component)));
  return component;
}

}  // namespace lx1
