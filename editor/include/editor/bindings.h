#pragma once
// The small rules that tie the editor's controls to parameters: a smoothness slider's link
// to the range arc slider of its zone, whose arrows open with the smoothness.
#include "editor/controls/arc_slider.h"
#include "kit/control.h"

namespace lx1 {

// Degrees between a range slider's arrows at full smoothness.
inline constexpr double arrow_spread_per_unit = 15.0;

// Stores in control the link to arc (its address, 8 bytes).
void set_spread_link(kit::CControl& control, CLXArrowArcSlider* arc);
// The arc slider control links to, or nullptr when it carries no link of exactly 8 bytes.
CLXArrowArcSlider* spread_link(const kit::CControl& control);
// When control carries a link, the linked slider's arrows open to normalized x 15 degrees.
void refresh_spread_link(const kit::CControl& control, float normalized);

}  // namespace lx1
