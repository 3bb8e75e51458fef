#pragma once
// The product component with a host, made once per fuzz process.
#include <memory>

#include "effect/factory.h"
#include "lx1/host.h"
#include "lx1/log.h"

namespace lx1::fuzz {

struct product {
  product() {
    // Refusals are logged; millions of them would only slow the fuzzer.
    set_diagnostics_sink([](std::string_view) {});
    component.reset(create_ccomponent());
    host = std::make_shared<chost_v1>(component);
    component->set_host(host);
  }
  std::shared_ptr<icomponent_v1> component;
  std::shared_ptr<chost_v1> host;
};

inline product& the_product() {
  static product p;
  return p;
}

}  // namespace lx1::fuzz
