/*
 * Checks how parameters store a value and report the change, whether it arrives typed, as a value
 * record, as a fraction of the range or as text. Tests that need a host build an attached fixture,
 * whose component owns the parameters and whose host records events; a view is attached where its
 * notices matter. A change is first refused, clamped or accepted, and what follows is judged by
 * the stored value, the host's event list and the view's heard list. Text conversion fills a
 * caller's record and does not set the parameter. The locale test changes state shared by the
 * whole process and has to put it back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

#include "fixtures.h"

namespace lx1 {
namespace {

using testing::attached;
using testing::recorded_event;

// The text literal is split before its last letter because a hex escape takes all hex digits that
// follow: "\x9Fe" would be read as one escape too large for a char.
TEST(Fnv1aId, KnownValuesAndHighBytes) {
  static_assert(fnv1a_id("") == 0x811C9DC5u);
  static_assert(fnv1a_id("invalid_id") == 0x6F12B008u);
  EXPECT_EQ(invalid_id, 0x6F12B008u);
  // Bytes of 128 and above hash as 128..255: compare with a hand-rolled unsigned loop.
  const std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e";
  uint32_t h = 0x811C9DC5u;
  // The loop variable must be unsigned. Where char is signed, 0xC3 would widen to 0xFFFFFFC3 and
  // the xor would flip the upper 24 bits of h as well.
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  EXPECT_EQ(fnv1a_id(text), h);
}

TEST(Parameter, ConstructionState) {
  attached a;
  auto& p = *a.component->amount;
  EXPECT_FALSE(p.has_changed());
  EXPECT_TRUE(p.is_untouched());
  EXPECT_TRUE(p.is_enabled());
  EXPECT_TRUE(p.is_default());
  EXPECT_EQ(p.get_id(), fnv1a_id("Amount"));
  // Before any change the previous value already holds the default, so a reader never finds it
  // unset.
  EXPECT_EQ(p.get_previous_value().value_f(), 50.0f);
  // A default outside the range: the value is clamped, the default is not.
  cparameter_continuous_v1 outside({}, "X", 0.0f, 1.0f, 2.0f);
  EXPECT_EQ(outside.get_typed_value(), 1.0f);
  // The stored 1 is compared with the unclamped default 2, so a parameter can report a non-default
  // value straight after construction.
  EXPECT_FALSE(outside.is_default());
}

TEST(Parameter, QueryInterface) {
  attached a;
  // A non-null start value lets the later nullptr check prove that a failed query clears the
  // output instead of leaving it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_TRUE(a.component->amount->query_interface("cparameter_v1", &out));
  EXPECT_EQ(out, a.component->amount.get());
  EXPECT_FALSE(a.component->amount->query_interface("chost_v1", &out));
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(a.component->amount->query_interface("cparameter_v1", nullptr));
}

// set_value cases on "Amount" (0..100, holding 50): stored value, events, view notice.
struct set_case {
  const char* what;
  float value;
  bool from_host;
  // What the parameter holds afterwards: 150 is clamped to 100, -5 to 0, and a refused NaN leaves
  // the initial 50.
  float stored;
  int event;  // -1: none
  // Differs from the host's side in one case: setting 50 over 50 still sends the host an event,
  // but the view hears nothing because nothing changed.
  bool view_hears;
};

TEST(Parameter, SetValueTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const set_case cases[] = {
      {"in range by user", 70.0f, false, 70.0f, event_parameter_changed, true},
      {"in range by host", 70.0f, true, 70.0f, event_parameter_changed_by_host, true},
      {"clamped high", 150.0f, false, 100.0f, event_parameter_changed, true},
      {"clamped low", -5.0f, true, 0.0f, event_parameter_changed_by_host, true},
      {"unchanged still notifies host", 50.0f, false, 50.0f, event_parameter_changed, false},
      {"NaN refused", nan, false, 50.0f, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh fixture per case keeps the start value at 50. With a shared one, the second 70 would
    // count as unchanged and the view would stay silent.
    attached a;
    auto view = a.component->attach_view();
    auto& p = *a.component->amount;
    // Starting from the parameter's own record keeps type and range right, so the number is the
    // one thing that varies.
    value_record r = p.get_value();
    r.set_value_f(c.value);
    p.set_value(r, c.from_host);
    EXPECT_EQ(p.get_typed_value(), c.stored);
    if (c.event < 0) {
      EXPECT_TRUE(a.host->events.empty());
    } else {
      // ASSERT, since the next line indexes the first event and must not run on an empty list.
      ASSERT_EQ(a.host->events.size(), 1u);
      EXPECT_EQ(a.host->events[0], (recorded_event{c.event, p.get_id()}));
      // The component heard it through the host's notify.
      EXPECT_EQ(a.component->handled.size(), 1u);
    }
    EXPECT_EQ(view->heard.size(), c.view_hears ? 1u : 0u);
  }
}

TEST(Parameter, RefusalsLeaveEverythingAlone) {
  attached a;
  auto& tint = *a.component->tint;
  value_record r = tint.get_value();
  // One component above 1 refuses the whole colour; unlike a float parameter, nothing is clamped
  // and the valid 0.5 is not taken over either.
  r.set_value_c({0.5f, 1.2f, 0.0f, 0.0f});
  tint.set_value(r, false);
  // The 5 would fit Amount's range, so the integral type is what gets this record refused.
  value_record other_type = value_record::make_integral(3, 0, 0, 5);
  a.component->amount->set_value(other_type, false);
  EXPECT_EQ(tint.get_typed_value(), (color4{1, 0.5f, 0, 1}));
  EXPECT_FALSE(tint.has_changed());
  EXPECT_TRUE(tint.is_untouched());
  EXPECT_EQ(a.component->amount->get_typed_value(), 50.0f);
  EXPECT_TRUE(a.host->events.empty());
}

TEST(Parameter, DisabledIgnoresChangesButResetMarksUntouched) {
  attached a;
  auto& p = *a.component->amount;
  p.set_typed_value(80.0f, false);
  EXPECT_FALSE(p.is_untouched());
  // The change to 80 has already sent an event; clearing it leaves the later counts to the enabled
  // flag alone.
  a.host->events.clear();
  p.set_enabled(false);
  p.set_enabled(false);  // unchanged: no second event
  ASSERT_EQ(a.host->events.size(), 1u);
  EXPECT_EQ(a.host->events[0].type, event_parameter_enabled_changed);
  p.set_typed_value(10.0f, false);
  p.set_normalized(0.0f, false);
  p.set_value(value_record::make_continuous(5, 50, 0, 100), true);
  // While disabled, a reset does half its work: the value stays 80 and no event goes out, but the
  // untouched mark is set again.
  p.reset_to_default();
  EXPECT_EQ(p.get_typed_value(), 80.0f);
  EXPECT_TRUE(p.is_untouched());
  EXPECT_EQ(a.host->events.size(), 1u);
}

// Untouched is a remembered mark, not a comparison with the default. Moving away from the default
// drops it, returning by hand does not restore it, and reset_to_default does.
TEST(Parameter, UntouchedFollowsDefault) {
  attached a;
  auto& p = *a.component->steps;
  p.set_typed_value(1, false);  // the default: still untouched
  EXPECT_TRUE(p.is_untouched());
  p.set_typed_value(3, false);
  EXPECT_FALSE(p.is_untouched());
  p.set_typed_value(1, false);  // back at the default: stays touched
  EXPECT_FALSE(p.is_untouched());
  p.reset_to_default();
  EXPECT_TRUE(p.is_untouched());
}

TEST(Parameter, Normalized) {
  attached a;
  auto& steps = *a.component->steps;
  steps.set_normalized(0.5f, false);
  EXPECT_EQ(steps.get_typed_value(), 2);
  // Converting a float that is too large for the integer type is undefined in C++, so the clamp
  // has to come first; the result is the top of the range, 5.
  steps.set_normalized(1e30f, false);  // clamped before the integer conversion
  EXPECT_EQ(steps.get_typed_value(), 5);
  // NaN passes through ordinary comparisons as false, so a clamp alone need not catch it; the
  // value must stay at 5.
  steps.set_normalized(std::numeric_limits<float>::quiet_NaN(), false);
  EXPECT_EQ(steps.get_typed_value(), 5);
  EXPECT_FLOAT_EQ(steps.get_normalized(), 1.0f);

  auto& enabled = *a.component->enabled;
  // The switch point is strictly above one half: 0.5 is still false, 0.51 is true.
  enabled.set_normalized(0.5f, false);
  EXPECT_FALSE(enabled.get_typed_value());
  enabled.set_normalized(0.51f, false);
  EXPECT_TRUE(enabled.get_typed_value());

  // With min equal to max the plain formula would be 0 / 0, which is NaN; an empty range has to
  // read as 0 instead.
  cparameter_continuous_v1 flat({}, "Flat", 3.0f, 3.0f, 3.0f);
  EXPECT_EQ(flat.get_normalized(), 0.0f);
  cparameter_integral_v1 flat_i({}, "FlatI", 4, 4, 4);
  EXPECT_EQ(flat_i.get_normalized(), 0.0f);

  auto& amount = *a.component->amount;
  amount.set_normalized(0.25f, false);
  EXPECT_EQ(amount.get_typed_value(), 25.0f);
}

// Ranges whose span overflows float or int32, and an empty range with an infinite x: the
// values stay defined, inside the range, and read back as the fraction they are.
TEST(Parameter, NormalizedAtTheEdgesOfTheNumberTypes) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // The span from -fmax to fmax is infinite in float. Computed without overflow, 0.75 gives -fmax
  // + 1.5 * fmax = fmax / 2, as the table expects.
  constexpr float fmax = std::numeric_limits<float>::max();
  // The span here is 4294967295, which int32 cannot hold.
  constexpr int32_t imin = std::numeric_limits<int32_t>::min(), imax = std::numeric_limits<int32_t>::max();
  struct integral_case {
    int32_t min, max, def;
    // May be infinite. In the empty range 7..7 an unclamped x would give 0 * inf, which is NaN,
    // yet 7 must stay stored.
    float x;
    int32_t stored;
    float read_back;
  } integral_cases[] = {
      {7, 7, 7, inf, 7, 0.0f},           {7, 7, 7, -inf, 7, 0.0f},          {imin, imax, 0, 0.5f, 0, 0.5f},
      {imin, imax, 0, 1.0f, imax, 1.0f}, {imin, imax, 0, 0.0f, imin, 0.0f}, {imin, imax, 0, inf, imax, 1.0f},
      {-5, 5, 0, -inf, -5, 0.0f},
  };
  for (const auto& c : integral_cases) {
    SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max << " at " << c.x);
    auto p = std::make_shared<cparameter_integral_v1>(std::weak_ptr<icomponent_v1>(), "I", c.min, c.max, c.def);
    // Doubles hold these int32 differences exactly. For the full range with default 0 this is
    // 2147483648 / 4294967295, about 0.5; an empty range divides by 1 to give 0.
    EXPECT_FLOAT_EQ(p->get_normalized(),
                    (double(c.def) - c.min) / (double(c.max) - c.min > 0 ? double(c.max) - c.min : 1));
    p->set_normalized(c.x, false);
    EXPECT_EQ(p->get_typed_value(), c.stored);
    EXPECT_FLOAT_EQ(p->get_normalized(), c.read_back);
  }
  struct continuous_case {
    float min, max;
    float x;
    float stored, read_back;
  } continuous_cases[] = {
      {-fmax, fmax, 0.5f, 0.0f, 0.5f},
      {-fmax, fmax, 1.0f, fmax, 1.0f},
      {-fmax, fmax, 0.0f, -fmax, 0.0f},
      {-fmax, fmax, 0.75f, fmax / 2, 0.75f},
      {2, 2, inf, 2, 0.0f},
      {0, 100, inf, 100, 1.0f},
  };
  for (const auto& c : continuous_cases) {
    SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max << " at " << c.x);
    auto p = std::make_shared<cparameter_continuous_v1>(std::weak_ptr<icomponent_v1>(), "F", c.min, c.max, c.min);
    p->set_normalized(c.x, false);
    EXPECT_EQ(p->get_typed_value(), c.stored);
    EXPECT_FLOAT_EQ(p->get_normalized(), c.read_back);
  }
}

TEST(Parameter, BooleanNonZeroByteReadsAsTrue) {
  attached a;
  auto& p = *a.component->enabled;
  value_record r = p.get_value();
  // Writes the raw byte, as a foreign record might carry it. It must be stored as 1, so that equal
  // booleans also have equal bytes.
  r.value[0] = 7;
  p.set_value(r, true);
  EXPECT_EQ(p.get_value().value[0], 1);
  EXPECT_TRUE(p.get_typed_value());
}

TEST(Parameter, TextConversions) {
  attached a;
  std::string out;
  const auto& amount = *a.component->amount;
  EXPECT_TRUE(amount.value_to_text(value_record::make_continuous(0.5f, 0, 0, 100), out, 2));
  EXPECT_EQ(out, "0.5");
  // The precision counts significant digits, not decimals: 100 with two of them becomes 1e+02,
  // while 0.5 needs just one.
  EXPECT_TRUE(amount.value_to_text(value_record::make_continuous(100, 0, 0, 100), out, 2));
  EXPECT_EQ(out, "1e+02");
  // A marker that shows a refused conversion leaves the output string alone.
  out = "kept";
  EXPECT_FALSE(amount.value_to_text(value_record::make_integral(1, 0, 0, 5), out, 2));
  EXPECT_EQ(out, "kept");
  EXPECT_TRUE(a.component->steps->value_to_text(a.component->steps->get_value(), out, 2));
  EXPECT_EQ(out, "1");
  EXPECT_TRUE(a.component->enabled->value_to_text(a.component->enabled->get_value(), out, 2));
  EXPECT_EQ(out, "true");
  EXPECT_TRUE(a.component->tint->value_to_text(a.component->tint->get_value(), out, 2));
  // The first component is the leading byte. Tint's 0.5 is 127.5 of 255 and is written as 7f, so
  // colour text does not carry the exact float.
  EXPECT_EQ(out, "#ff7f00ff");

  value_record r = amount.get_value();
  EXPECT_TRUE(amount.text_to_value("  42.5\n", r));
  EXPECT_EQ(r.value_f(), 42.5f);
  // A readable number outside the range is clamped, not refused: 500 becomes 100.
  EXPECT_TRUE(amount.text_to_value("500", r));
  EXPECT_EQ(r.value_f(), 100.0f);
  EXPECT_FALSE(amount.text_to_value("many", r));

  value_record b = a.component->enabled->get_value();
  EXPECT_TRUE(a.component->enabled->text_to_value("false", b));
  EXPECT_FALSE(b.value_b());
  EXPECT_FALSE(a.component->enabled->text_to_value("yes", b));

  value_record c = a.component->tint->get_value();
  // Six digits fill the lower three bytes, so the leading component becomes 0, not 1.
  EXPECT_TRUE(a.component->tint->text_to_value("#FF0000", c));
  EXPECT_EQ(c.value_c(), (color4{0, 1, 0, 0}));
  // Nine hex digits are more than the four components can hold.
  EXPECT_FALSE(a.component->tint->text_to_value("#123456789", c));
}

// The whole text is the value: a number followed by anything but white space is refused,
// never read as its first part.
TEST(Parameter, TextIsReadWhole) {
  attached a;
  // Each text starts with something readable, so a parser that stopped early would accept it:
  // "0,5" as 0, "1e-50" as 1, "true false" as true.
  const struct {
    std::shared_ptr<cparameter_v1> parameter;
    const char* text;
  } refused[] = {
      {a.component->amount, "0,5"},   {a.component->amount, "42.5 apples"}, {a.component->amount, "12abc"},
      {a.component->steps, "1e-50"},  {a.component->steps, "12abc"},        {a.component->steps, "3.5"},
      {a.component->steps, "2 3"},    {a.component->enabled, "true false"}, {a.component->enabled, "false!"},
  };
  for (const auto& k : refused) {
    value_record r = k.parameter->get_value();
    EXPECT_FALSE(k.parameter->text_to_value(k.text, r)) << k.text;
  }
  value_record steps = a.component->steps->get_value();
  EXPECT_TRUE(a.component->steps->text_to_value(" 4 ", steps));
  EXPECT_EQ(steps.value_i(), 4);
  value_record on = a.component->enabled->get_value();
  EXPECT_TRUE(a.component->enabled->text_to_value("false\t", on));
  EXPECT_FALSE(on.value_b());
}

TEST(Parameter, ColourTextIsOnlyHashAndHexDigits) {
  // Letters of words happen to be hexadecimal digits; a word must not read as a colour.
  attached a;
  const struct {
    const char* text;
    bool accepted;
    color4 colour;
  } cases[] = {
      {"#ff7f00ff", true, {1, 127 / 255.0f, 0, 1}},
      {"FF0000", true, {0, 1, 0, 0}},
      {"  #000000ed\n", true, {0, 0, 0, 237 / 255.0f}},
      {"red", false, {}},
      {"none", false, {}},
      {"#ff00 00ff", false, {}},
      {"0x00ff00ff", false, {}},
      {"##ff", false, {}},
      {"#", false, {}},
      {"", false, {}},
      {"#ff0000ff;", false, {}},
  };
  for (const auto& k : cases) {
    value_record c = a.component->tint->get_value();
    // A refused text must leave the caller's record as it was, so the old colour is the expected
    // one in those cases.
    const color4 before = c.value_c();
    EXPECT_EQ(a.component->tint->text_to_value(k.text, c), k.accepted) << k.text;
    EXPECT_EQ(c.value_c(), k.accepted ? k.colour : before) << k.text;
  }
}

TEST(Parameter, TextIgnoresProcessLocale) {
  // A German numeric locale must neither write nor read a decimal comma.
  const std::locale before = std::locale::global(std::locale::classic());
  bool german = false;
  // The locale's name varies between systems. The constructor throws for a name it does not know,
  // and the loop then tries the next.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
    try {
      std::locale::global(std::locale(name));
      german = true;
      break;
    } catch (...) {
    }
  }
  if (!german) {
    // GTEST_SKIP returns from the test, so the earlier locale must be restored before it.
    std::locale::global(before);
    GTEST_SKIP() << "no German locale on this machine";
  }
  attached a;
  std::string out;
  EXPECT_TRUE(a.component->amount->value_to_text(value_record::make_continuous(0.5f, 0, 0, 100), out, 2));
  EXPECT_EQ(out, "0.5");
  value_record r = a.component->amount->get_value();
  // In German notation the point groups thousands, so a reader that followed the locale would not
  // get 12.25.
  EXPECT_TRUE(a.component->amount->text_to_value("12.25", r));
  EXPECT_EQ(r.value_f(), 12.25f);
  // The global locale outlives this test. The checks above are EXPECTs, so a failed one still
  // reaches this line.
  std::locale::global(before);
}

TEST(Parameter, WithoutHostSendsNoEventsButViewStillHears) {
  auto c = std::make_shared<testing::test_component>();
  c->create_parameters();  // made before the component had a host
  auto view = c->attach_view();
  c->amount->set_typed_value(10.0f, false);
  EXPECT_EQ(c->amount->get_typed_value(), 10.0f);
  EXPECT_EQ(view->heard.size(), 1u);
}

TEST(Parameter, UnownedParameterDoesNotThrow) {
  attached a;
  auto view = a.component->attach_view();
  // Names the component as its owner but is never added to it. The value is stored all the same,
  // and the component's view hears nothing of it.
  cparameter_continuous_v1 loose(a.component, "Loose", 0, 1, 0);
  EXPECT_NO_THROW(loose.set_typed_value(0.5f, false));
  EXPECT_EQ(loose.get_typed_value(), 0.5f);
  EXPECT_TRUE(view->heard.empty());
}

}  // namespace
}  // namespace lx1
