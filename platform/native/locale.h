#pragma once
// The user's language, from the locale environment.
#include <cstdint>

namespace lx1::native {

// 1 (German) when the locale that decides messages names German, 0 (English) otherwise.
// The first set, non-empty one of LC_ALL, LC_MESSAGES and LANG decides.
int32_t user_language();

// The same choice from given values (nullptr for an unset variable).
int32_t language_from_locale(const char* lc_all, const char* lc_messages, const char* lang);

}  // namespace lx1::native
