// Controls to parameters and back, and one undo step per gesture.
//
// A slider carries its parameter's identifier as its tag and is bound by normalised value;
// a pad carries two identifiers (tag X hue, tag Y chroma) and is bound by typed value; the
// dice belongs to no parameter. Sliders are bracketed into undo steps by cview_v1 (their tag
// is a parameter's), pads and the dice here (theirs is not).
#include "editor/bindings.h"

#include <cstring>

#include "editor/velvane_ui.h"
#include "lx1/component.h"
#include "lx1/parameter.h"

namespace lx1 {
namespace {

std::shared_ptr<cparameter_continuous_v1> continuous(icomponent_v1& owner, int32_t tag) {
  return std::dynamic_pointer_cast<cparameter_continuous_v1>(owner.find_parameter(static_cast<uint32_t>(tag)));
}

}  // namespace

void set_spread_link(kit::CControl& control, CLXArrowArcSlider* arc) {
  control.setAttribute(kArcSliderLinkAttribute, sizeof(arc), &arc);
}

CLXArrowArcSlider* spread_link(const kit::CControl& control) {
  static_assert(sizeof(CLXArrowArcSlider*) == 8, "the link holds an 8-byte address");
  uint32_t size = 0;
  if (!control.getAttributeSize(kArcSliderLinkAttribute, size) || size != sizeof(CLXArrowArcSlider*)) return nullptr;
  CLXArrowArcSlider* arc = nullptr;
  uint32_t read = 0;
  if (!control.getAttribute(kArcSliderLinkAttribute, sizeof(arc), &arc, read) || read != sizeof(arc)) return nullptr;
  return arc;
}

void refresh_spread_link(const kit::CControl& control, float normalized) {
  if (CLXArrowArcSlider* arc = spread_link(control)) arc->setArrowSpread(normalized * arrow_spread_per_unit);
}

void velvane_ui::valueChanged(kit::CControl* control) {
  cview_v1::valueChanged(control);
  if (!control) return;
  const int32_t tag = control->getTag();
  const float v = control->getValueNormalized();
  auto owner = owner_.lock();
  if (!owner) return;

  if (auto p = continuous(*owner, tag)) {
    p->set_normalized(v, false);
    refresh_spread_link(*control, v);
    return;
  }
  if (auto* pad = dynamic_cast<CLXColorWheelXYPad*>(control)) {
    // The pad whose identifiers these are; both parameters are set on every movement.
    CLXColorWheelXYPad* bound = pad;
    for (CLXColorWheelXYPad* p : pads)
      if (p && (p->getTagX() == pad->getTagX() || p->getTagY() == pad->getTagY())) {
        bound = p;
        break;
      }
    if (auto x = continuous(*owner, pad->getTagX())) x->set_typed_value(bound->getHue(), false);
    if (auto y = continuous(*owner, pad->getTagY())) y->set_typed_value(bound->getChroma(), false);
    return;
  }
  // A kick button reports 1 and then 0 within one click: only the 1 makes a look.
  if (control == dice_button && v > 0.5f) generate_random_look();
}

void velvane_ui::controlBeginEdit(kit::CControl* control) {
  if (auto owner = owner_.lock(); owner && control) {
    if (auto* pad = dynamic_cast<CLXColorWheelXYPad*>(control)) {
      if (owner->find_parameter(static_cast<uint32_t>(pad->getTagX())) ||
          owner->find_parameter(static_cast<uint32_t>(pad->getTagY())))
        owner->push_undo_step(true);
    } else if (control == dice_button) {
      owner->push_undo_step(true);
    }
  }
  cview_v1::controlBeginEdit(control);
}

void velvane_ui::controlEndEdit(kit::CControl* control) {
  if (auto owner = owner_.lock(); owner && control) {
    if (auto* pad = dynamic_cast<CLXColorWheelXYPad*>(control)) {
      if (owner->find_parameter(static_cast<uint32_t>(pad->getTagX())) ||
          owner->find_parameter(static_cast<uint32_t>(pad->getTagY())))
        owner->push_undo_step(false);
    } else if (control == dice_button) {
      owner->push_undo_step(false);
    }
  }
  cview_v1::controlEndEdit(control);
}

void velvane_ui::on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool from_host) {
  // The toolbar hears of the change before any control moves.
  cview_v1::on_parameter_changed(parameter, from_host);
  if (!frame || !parameter) return;
  const auto id = static_cast<int32_t>(parameter->get_id());

  if (auto p = std::dynamic_pointer_cast<cparameter_continuous_v1>(parameter)) {
    // The control the user is dragging keeps following the mouse, not the echo.
    for (kit::CControl* control : synced_controls) {
      if (!control || control->isEditing() || control->getTag() != id) continue;
      const float n = p->get_normalized();
      if (control->getValueNormalized() != n) {
        control->setValueNormalized(n);
        control->invalid();
      }
      refresh_spread_link(*control, n);
      return;
    }
    for (CLXColorWheelXYPad* pad : pads) {
      if (!pad || pad->isEditing()) continue;
      if (pad->getTagX() == id) {
        pad->setHue(p->get_typed_value());
        return;
      }
      if (pad->getTagY() == id) {
        pad->setChroma(p->get_typed_value());
        return;
      }
    }
  }
  // A host change that no control shows (the bypass) or that meets a control in a gesture:
  // everything redraws.
  if (from_host) frame->invalidRect(frame->getViewSize());
}

void velvane_ui::set_preview_image(const image& img) {
  if (preview) preview->setImage(img);
}

}  // namespace lx1
