// Texts from outside: parameter values typed by users or sent by hosts, the localisation
// blocks of bilingual texts, UTF-8 conversion and the desktop's density setting.
#include <string>

#include "component.h"
#include "fuzz_input.h"
#include "lx1/parameter.h"
#include "lx1/utils.h"
#include "native/display.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lx1::fuzz::input in(data, size);
  const uint8_t selector = in.take<uint8_t>();
  const std::vector<uint8_t> bytes = in.rest();
  const std::string text(bytes.begin(), bytes.end());
  auto& c = *lx1::fuzz::the_product().component;

  // Every parameter kind of the product, and a colour record on a continuous parameter.
  const int32_t count = c.get_parameter_count();
  if (count > 0) {
    auto p = c.get_parameter(selector % count);
    lx1::value_record r = p->get_value();
    if (p->text_to_value(text, r)) {
      std::string back;
      p->value_to_text(r, back, 2 + selector % 7);
      p->set_value(r, false);
    }
  }
  // The product has no colour parameter; hosts and the editor convert colours all the same.
  static const auto tint = std::make_shared<lx1::cparameter_color_v1>(std::weak_ptr<lx1::icomponent_v1>(), "Tint",
                                                                      lx1::color4{1, 0.5f, 0, 1});
  lx1::value_record colour = tint->get_value();
  if (tint->text_to_value(text, colour)) {
    std::string back;
    if (!tint->value_to_text(colour, back, 2)) __builtin_trap();
  }
  const auto integral =
      std::make_shared<lx1::cparameter_integral_v1>(std::weak_ptr<lx1::icomponent_v1>(), "Steps", -5, 5, 1);
  lx1::value_record whole = integral->get_value();
  integral->text_to_value(text, whole);

  // Picking one language's blocks never adds text.
  if (lx1::get_utils().localize(selector & 1, text).size() > text.size()) __builtin_trap();
  (void)lx1::utf8_to_utf16(text);
  (void)lx1::is_valid_utf8(text);
  const double dpi = lx1::native::dpi_from_x_resources(text);
  const double scale = lx1::ui_scale_for_dpi(dpi, dpi);
  if (!(scale >= 1.0 && scale <= lx1::max_ui_scale)) __builtin_trap();
  return 0;
}
