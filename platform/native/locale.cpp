#include "native/locale.h"

#include <cstdlib>
#include <initializer_list>

namespace lx1::native {

int32_t language_from_locale(const char* lc_all, const char* lc_messages, const char* lang) {
  const char* deciding = nullptr;
  for (const char* v : {lc_all, lc_messages, lang}) {
    if (v && v[0] != '\0') {
      deciding = v;
      break;
    }
  }
  if (!deciding) return 0;
  return (deciding[0] == 'd' && deciding[1] == 'e') ? 1 : 0;
}

int32_t user_language() {
  return language_from_locale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace lx1::native
