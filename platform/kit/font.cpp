// Font matching through fontconfig, the same matching cairo's text drawing uses.
#include "kit/font.h"

#include <fontconfig/fontconfig.h>

namespace lx1::kit {

// Returns an empty string when fontconfig gives no pattern, match or family name.
std::string CFontDesc::getResolvedFamily() const {
  std::string family;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return family;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name_.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, (style_ & kBoldFace) ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
  FcPatternAddInteger(pattern, FC_SLANT, (style_ & kItalicFace) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Both substitutions must precede the match: the first applies the configured aliases, the
  // second fills in properties still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* name = nullptr;
    // The name points into the match's memory, so it is copied before the match is destroyed.
    if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
      family = reinterpret_cast<const char*>(name);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return family;
}

}  // namespace lx1::kit
