/*
 * Turns the build's maker macros into strings, each made at first use.
 */
#include "lx1/build_info.h"

namespace lx1 {

const std::string& maker_prefix() {
  static const std::string prefix = LX_MAKER_PREFIX;
  return prefix;
}

const std::string& maker_site() {
  static const std::string site = LX_MAKER_SITE;
  return site;
}

}  // namespace lx1
