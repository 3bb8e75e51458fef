#pragma once
#include <string>

namespace lx1 {

// Settings of the build (see the top-level CMakeLists.txt) and of the deliverable.
const std::string& maker_prefix();        // lower-case reverse domain of the maker
const std::string& maker_site();          // host name of the maker's web site
const std::string& deliverable_suffix();  // "velvaneofx", "velvanepremiereae", "velvaneps"

}  // namespace lx1
