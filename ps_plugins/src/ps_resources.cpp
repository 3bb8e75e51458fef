// The filter's PiPL and scripting terminology. On Windows they are resources of the DLL; this
// build hands the same bytes out through PluginResource, the stand-in for the resource section.
#include "ps/ps_resources.h"

#include <cstring>
#include <string>
#include <vector>

#include "effect/parameter_names.h"
#include "lx1/ids.h"
#include "ps_params.h"
#include "ps_state.h"

namespace lx1 {
namespace {

using ps::make_four_cc;

constexpr ps::four_cc vendor = make_four_cc("8BIM");
constexpr ps::four_cc suite_code = make_four_cc("lxps");

ps::pipl_property property(const char (&key)[5], const ps::resource_bytes& data) {
  return {vendor, make_four_cc(key), data.data()};
}

std::vector<uint8_t> make_pipl() {
  using rb = ps::resource_bytes;
  rb fici;
  const uint8_t flags[7] = {0x07, 0x0F, 0x0F, 0x07, 0x0F, 0x07, 0x0F};
  for (uint8_t f : flags) fici.u8(4).u8(4).u8(f).u8(0);
  return ps::pipl_to_bytes({
      property("kind", rb().code(make_four_cc("8BFM"))),
      property("name", rb().pstring("Velvane...")),
      property("catg", rb().pstring("Lumentra")),
      property("vers", rb().u32(0x00040000)),
      property("cmpt", rb().u32(0x00160002).cstring("Velvane")),
      property("8664", rb().cstring("PluginMain")),
      property("hstm", rb().u32(0)
                           .code(suite_code)
                           .code(suite_code)
                           .u16(uint16_t(ps::aete_resource_id))
                           .cstring(ps_filter_identifier)),
      // A bit string of 2 bytes: its length is 2, the padding follows it.
      ps::pipl_property{vendor, make_four_cc("mode"), rb().u8(0x10).u8(0x00).data(), false},
      // Only the two RGB modes the filter grades (a 16-bit document of another mode is not RGB).
      property("enbl", rb().pstring("in (PSHOP_ImageMode, RGBMode, RGB48Mode)")),
      property("flly", rb().u8(0x80).u8(0).u8(0).u8(0)),
      property("wnsc", rb().u32(1)),
      property("fici", fici),
  });
}

std::vector<uint8_t> make_aete() {
  ps::aete_event event{"Velvane",
                       "Velvane Plugin - Photoshop",
                       suite_code,
                       suite_code,
                       make_four_cc("null"),
                       "",
                       0,
                       make_four_cc("#ImR"),
                       "",
                       0xB000,
                       {}};
  // Every parameter but the hidden "Global Bypass", in list order.
  for (std::string_view name : velvane_parameter_names) {
    if (name == "Global Bypass") continue;
    event.parameters.push_back({std::string(name), scripting_code(fnv1a_id(name)), ps::desc_type::float_, "", 0});
  }
  return ps::aete_to_bytes({"Lumentra", "Lumentra plug-ins", suite_code, 1, 1, {event}});
}

}  // namespace
}  // namespace lx1

extern "C" __attribute__((visibility("default"))) const uint8_t* PluginResource(const char* type, int16_t id,
                                                                                uint32_t* size) {
  static const std::vector<uint8_t> pipl = lx1::make_pipl();
  static const std::vector<uint8_t> aete = lx1::make_aete();
  const std::vector<uint8_t>* found = nullptr;
  if (type && std::strcmp(type, "PIPL") == 0 && id == ps::pipl_resource_id) found = &pipl;
  if (type && std::strcmp(type, "AETE") == 0 && id == ps::aete_resource_id) found = &aete;
  if (size) *size = found ? uint32_t(found->size()) : 0;
  return found ? found->data() : nullptr;
}
