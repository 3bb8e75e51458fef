/*
 * Drives a component and its host through attach, edit, render setup, save, revert and release,
 * and checks what each side sees and in which order. Many tests start from `attached`, which joins
 * the two and then empties their logs, so what a test finds there it caused itself. A parameter
 * edit travels to the host and the component's handler before it reaches the view, and the
 * recorded events show that path. Where special parameters matter, `listed_component` builds them
 * from a list of factories. The parameters exist between attaching a host and releasing it, so the
 * tests look them up within that span.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fixtures.h"
#include "lx1/build_info.h"
#include "lx1/state.h"
#include "lx1/utils.h"
#include "stub_utils.h"

namespace lx1 {
namespace {

using testing::attached;
using testing::recorded_event;
using testing::recording_host;
using testing::test_component;

TEST(Component, SetHostOrder) {
  auto c = std::make_shared<test_component>();
  c->set_host(nullptr);
  // A null host does not count as an attach: no parameters are made, so the real set_host further
  // down still finds the component fresh.
  EXPECT_EQ(c->get_parameter_count(), 0);
  EXPECT_EQ(c->get_host(), nullptr);

  // The attach event comes after the parameters exist, and the initial state after it: what
  // the component does on attach is part of its initial state.
  int32_t count_at_attach = -1;
  // The handler has to be in place before set_host, because the attach event is sent from inside
  // that call.
  c->on_event = [&](const host_event& e) {
    if (e.event_type != event_host_attached) return;
    count_at_attach = c->get_parameter_count();
    // With the wrong order `amount` would still be null here; the check turns that into a failed
    // count below instead of a crash.
    if (c->amount) c->amount->set_typed_value(77.0f, false);
  };
  auto h = std::make_shared<recording_host>(c);
  c->set_host(h);
  EXPECT_EQ(c->get_parameter_count(), 5);
  ASSERT_FALSE(c->handled.empty());
  EXPECT_EQ(c->handled[0], (recorded_event{event_host_attached, invalid_id}));
  EXPECT_EQ(count_at_attach, 5);
  // The state is 8 bytes followed by one 48-byte record per parameter, so five parameters give 5 *
  // 48 + 8 = 248 bytes.
  ASSERT_EQ(c->initial_state().size(), 5u * 48 + 8);
  // The default of Amount is 50, so 77 in record 0 proves that the initial state was taken after
  // the attach handler had run.
  EXPECT_EQ(read_state_record(c->initial_state(), 0).record.value_f(), 77.0f);
}

// The host hears of a change, and the component has handled it, before the editor view does.
TEST(Component, HostHearsAChangeBeforeTheView) {
  attached a;
  auto view = a.component->attach_view();
  std::vector<recorded_event> host_had, component_had;
  // Copies both logs at the moment the view is told. Looking at them after the edit would show
  // that everybody heard, but not who heard first.
  view->on_heard = [&] {
    host_had = a.host->events;
    component_had = a.component->handled;
  };
  a.component->amount->set_typed_value(20.0f, false);
  const std::vector<recorded_event> change{{event_parameter_changed, fnv1a_id("Amount")}};
  ASSERT_EQ(view->heard.size(), 1u);
  EXPECT_EQ(host_had, change);
  EXPECT_EQ(component_had, change);
}

// Editing the lattice before a render may change parameters; those changes must leave the
// host dirty, so the clear comes before the component handles the setup.
TEST(Component, RenderSetupClearsDirtyBeforeTheComponentHandlesIt) {
  // The edit raises the dirty flag first, as otherwise a clear that never happens could not be
  // noticed.
  attached a;
  a.component->amount->set_typed_value(20.0f, false);
  ASSERT_TRUE(a.host->is_dirty());
  // Starts as true so that the test also fails when the handler is never called.
  bool dirty_in_handler = true;
  a.component->on_event = [&](const host_event& e) {
    if (e.event_type != event_render_setup) return;
    dirty_in_handler = a.host->is_dirty();
    // This edit raises a changed event while the setup event is still being handled. The nested
    // call returns at the type check above, so the handler does not recurse. Were the flag cleared
    // after the handler, this change would be lost and the last check would fail.
    a.component->steps->set_typed_value(3, false);
  };
  a.host->notify(host_event(event_render_setup, invalid_id));
  EXPECT_FALSE(dirty_in_handler);
  EXPECT_TRUE(a.host->is_dirty());
}

TEST(Component, SecondSetHostKeepsOneSetAndRebindsEvents) {
  attached a;
  // 70 differs from the default of 50, so a second set of parameters would betray itself by its
  // value as well as by the call count.
  a.component->amount->set_typed_value(70.0f, true);
  auto second = std::make_shared<recording_host>(a.component);
  a.component->set_host(second);
  EXPECT_EQ(a.component->create_calls, 1);
  EXPECT_EQ(a.component->get_parameter_count(), 5);
  EXPECT_EQ(a.component->amount->get_typed_value(), 70.0f);
  // Both logs are emptied after the switch, so that events sent by set_host itself do not mix with
  // the one edit that follows.
  a.host->events.clear();
  second->events.clear();
  a.component->amount->set_typed_value(20.0f, false);
  EXPECT_TRUE(a.host->events.empty());
  EXPECT_EQ(second->events.size(), 1u);
}

TEST(Component, ReleaseHost) {
  attached a;
  auto view = a.component->attach_view();
  std::weak_ptr<testing::fake_view> weak_view = view;
  view.reset();
  // Parameter 0 is Amount. The test drops its own strong pointers next, so that the weak one
  // expires as soon as the component lets go as well; a forgotten `amount.reset()` would keep it
  // alive and fail the check.
  std::weak_ptr<iparameter_v1> weak_param = a.component->get_parameter(0);
  a.component->amount.reset();
  a.component->steps.reset();
  a.component->enabled.reset();
  a.component->tint.reset();
  a.component->bypass.reset();
  a.component->release_host();
  EXPECT_TRUE(weak_view.expired());
  EXPECT_TRUE(weak_param.expired());
  EXPECT_EQ(a.component->get_parameter_count(), 0);
  EXPECT_EQ(a.component->get_view(), nullptr);
  EXPECT_EQ(a.component->get_host(), nullptr);
  ASSERT_FALSE(a.host->events.empty());
  // The release is the last thing the old host hears; dropping the view and the parameters sends
  // it nothing further.
  EXPECT_EQ(a.host->events.back().type, event_host_released);
  a.component->release_host();  // no host: nothing happens
}

// The component lets go of its parameters when it hears of the release, so they must still
// be there then.
TEST(Component, ParametersStillExistWhenTheReleaseIsHeard) {
  attached a;
  // Stays at -1 if the release event never arrives, which the check for 5 then reports.
  int32_t count_at_release = -1;
  a.component->on_event = [&](const host_event& e) {
    if (e.event_type == event_host_released) count_at_release = a.component->get_parameter_count();
  };
  a.component->release_host();
  EXPECT_EQ(count_at_release, 5);
  EXPECT_EQ(a.component->get_parameter_count(), 0);
}

// A component made of the parameters a test lists, in that order.
class listed_component : public ccomponent_v1 {
 public:
  using maker = std::function<std::shared_ptr<iparameter_v1>(std::weak_ptr<icomponent_v1>)>;
  explicit listed_component(std::vector<maker> makers) : makers_(std::move(makers)) {}
  void create_parameters() override {
    // Parameters get a weak pointer to their owner, and weak_from_this() is empty until a
    // shared_ptr holds the component. That is why the factories are stored by the constructor and
    // run here, during set_host.
    for (const auto& make : makers_) add_parameter(make(weak_from_this()));
  }

 private:
  std::vector<maker> makers_;
};

// Returns exactly the given flags, so a test can set the hidden and the bypass bit independently;
// bypass_switch in the fixtures has both.
template <uint32_t Flags>
struct flagged_boolean : cparameter_boolean_v1 {
  using cparameter_boolean_v1::cparameter_boolean_v1;
  uint32_t get_flags() const override { return Flags; }
};

// The component must be owned by a shared_ptr before set_host, since create_parameters needs
// weak_from_this(). The host is a temporary here, so the caller gets no handle to it.
std::shared_ptr<listed_component> attach(std::vector<listed_component::maker> makers) {
  auto c = std::make_shared<listed_component>(std::move(makers));
  c->set_host(std::make_shared<chost_v1>(c));
  return c;
}

// The two twins differ in type but share a name and therefore an identifier. "Other" stands before
// them, so a lookup that merely returned the first parameter would fail too.
TEST(Component, LookupsFindTheFirstOfASharedName) {
  auto c = attach({[](auto o) { return std::make_shared<cparameter_continuous_v1>(o, "Other", 0.f, 1.f, 0.f); },
                   [](auto o) { return std::make_shared<cparameter_continuous_v1>(o, "Twin", 0.f, 1.f, 0.f); },
                   [](auto o) { return std::make_shared<cparameter_integral_v1>(o, "Twin", 0, 9, 0); }});
  EXPECT_EQ(c->find_parameter("Twin"), c->get_parameter(1));
  EXPECT_EQ(c->find_parameter(fnv1a_id("Twin")), c->get_parameter(1));
  EXPECT_EQ(c->find_parameter("Other"), c->get_parameter(0));
}

// The bypass is the parameter with the bypass bit, whatever else is hidden.
TEST(Component, BypassIsFoundByItsOwnFlag) {
  // The hidden parameter comes first on purpose: a search that accepts either bit would stop at it
  // and never reach "Switch".
  auto c = attach({[](auto o) { return std::make_shared<flagged_boolean<flag_hidden>>(o, "Hidden", false); },
                   [](auto o) { return std::make_shared<flagged_boolean<flag_bypass>>(o, "Switch", false); }});
  EXPECT_TRUE(c->has_bypass());
  c->set_bypass(true);
  EXPECT_TRUE(c->find_parameter("Switch")->get_value().value_b());
  EXPECT_FALSE(c->find_parameter("Hidden")->get_value().value_b());
  EXPECT_TRUE(c->is_bypassed());
  // Now the two values are swapped, hidden one true and bypass false, so reading the wrong
  // parameter would report a bypass.
  c->find_parameter("Hidden")->set_value(value_record::make_boolean(true, false), false);
  c->find_parameter("Switch")->set_value(value_record::make_boolean(false, false), false);
  EXPECT_FALSE(c->is_bypassed());

  auto hidden_only =
      attach({[](auto o) { return std::make_shared<flagged_boolean<flag_hidden>>(o, "Hidden", false); }});
  EXPECT_FALSE(hidden_only->has_bypass());
}

TEST(Component, Lookups) {
  attached a;
  auto& c = *a.component;
  EXPECT_EQ(c.find_parameter("Steps"), c.get_parameter(1));
  EXPECT_EQ(c.find_parameter(fnv1a_id("Tint")), c.get_parameter(3));
  EXPECT_EQ(c.find_parameter("Nothing"), nullptr);
  // Valid indices run from 0 to count - 1, here 0 to 4. Both neighbours, -1 and 5, give null
  // rather than reading outside the list.
  EXPECT_EQ(c.get_parameter(-1), nullptr);
  EXPECT_EQ(c.get_parameter(c.get_parameter_count()), nullptr);
}

TEST(Component, IdentityAndQueryInterface) {
  test_component c;
  EXPECT_EQ(c.get_name(), "Velvane");
  EXPECT_EQ(c.get_vendor(), "Lumentra");
  EXPECT_EQ(c.get_version(), (std::array<int32_t, 4>{3, 5, 0, 0}));
  EXPECT_EQ(c.get_bundle_id(), maker_prefix() + ".velvanetest");
  void* out = nullptr;
  EXPECT_TRUE(c.query_interface("ccomponent_v1", &out));
  // Both sides are compared as void*, so this holds while the ccomponent_v1 base lies at the very
  // start of test_component. A further base class placed before it would shift the address.
  EXPECT_EQ(out, static_cast<void*>(&c));
  EXPECT_FALSE(c.query_interface("cview_v1", &out));
  // test_component does not override create_view, so this is the base class answer: a component
  // without an editor.
  EXPECT_EQ(c.create_view(), nullptr);
}

TEST(Component, Bypass) {
  attached a;
  EXPECT_TRUE(a.component->has_bypass());
  EXPECT_FALSE(a.component->is_bypassed());
  a.component->set_bypass(true);
  EXPECT_TRUE(a.component->is_bypassed());
  // Setting the bypass is an ordinary parameter edit to the host, which gets the changed event
  // with the identifier hashed from the parameter's name.
  EXPECT_EQ(a.host->events.back(), (recorded_event{event_parameter_changed, fnv1a_id("Bypass")}));

  test_component bare;  // no parameters: no bypass
  EXPECT_FALSE(bare.has_bypass());
  bare.set_bypass(true);
  EXPECT_FALSE(bare.is_bypassed());
}

TEST(Component, ResetAndRevert) {
  attached a;
  a.component->amount->set_typed_value(90.0f, false);
  // Goes back to the state recorded at attach, which holds the default of 50, and needs no
  // snapshot.
  EXPECT_TRUE(a.component->reset_to_initial_state());
  EXPECT_EQ(a.component->amount->get_typed_value(), 50.0f);

  // Before any snapshot: the empty blob is refused, the revert event is sent anyway.
  a.host->events.clear();
  EXPECT_FALSE(a.component->revert_to_snapshot());
  ASSERT_EQ(a.host->events.size(), 1u);
  EXPECT_EQ(a.host->events[0].type, event_revert);

  // Steps defaults to 1, is saved as 4 and then set to 0. Three different values make sure that
  // the 4 found later comes from the snapshot and not from a reset.
  a.component->steps->set_typed_value(4, false);
  a.component->save_snapshot();
  a.component->steps->set_typed_value(0, false);
  a.host->events.clear();
  EXPECT_TRUE(a.component->revert_to_snapshot());
  EXPECT_EQ(a.component->steps->get_typed_value(), 4);
  // The revert is announced before the snapshot's values arrive.
  ASSERT_FALSE(a.host->events.empty());
  EXPECT_EQ(a.host->events[0].type, event_revert);
  // One revert event plus one change per parameter, 1 + 5 = 6, although Steps is the only value
  // that differs from the snapshot.
  EXPECT_EQ(a.host->events.size(), 1u + static_cast<size_t>(a.component->get_parameter_count()));
}

// Stands in for the utilities and keeps the addresses it is given, so no browser opens during the
// tests.
class url_recorder : public testing::stub_utils {
 public:
  void open_url(const std::string& url) override { opened.push_back(url); }
  std::vector<std::string> opened;
};

TEST(Component, OpenTutorialsGoesThroughUtilities) {
  url_recorder rec;
  iutils* previous = replace_utils(&rec);
  test_component c;
  c.open_tutorials();
  // `rec` lives on the stack, so the previous utilities must be back before it goes away. The
  // restore also has to precede the ASSERT, which leaves the function at once when it fails.
  replace_utils(previous);
  ASSERT_EQ(rec.opened.size(), 1u);
  EXPECT_EQ(rec.opened[0], "https://" + maker_site() + "/products/tutorials.php?id=19");
}

TEST(Host, DefaultsAndFlags) {
  auto c = std::make_shared<test_component>();
  auto h = std::make_shared<chost_v1>(c);
  EXPECT_EQ(h->get_host_kind(), host_kind::default_host);
  EXPECT_EQ(h->get_name(), "LX Default Host V1");
  EXPECT_EQ(h->get_vendor(), "Lumentra");
  EXPECT_EQ(h->get_host_triple(), (std::array<int32_t, 3>{0, 0, 24}));
  // An arbitrary marker that is never dereferenced. It shows that a refusal leaves the caller's
  // variable as it was.
  native_window w = reinterpret_cast<native_window>(0x1234);
  EXPECT_FALSE(h->get_parent_window(&w));
  EXPECT_EQ(w, reinterpret_cast<native_window>(0x1234));
  void* out = nullptr;
  EXPECT_TRUE(h->query_interface("chost_v1", &out));

  c->set_host(h);
  EXPECT_FALSE(h->is_dirty());
  c->amount->set_typed_value(1.0f, false);
  EXPECT_TRUE(h->is_dirty());
  h->notify(host_event(event_render_setup, invalid_id));
  EXPECT_FALSE(h->is_dirty());

  // An unknown identifier raises the flag; a new attach clears it.
  std::vector<uint8_t> blob = c->save_state();
  // An identifier that belongs to no parameter of the test component.
  uint32_t stray = 0xDEADBEEF;
  // The identifier fills the last 4 bytes of a 48-byte record. After the 8 leading bytes, that of
  // record 0 is at 8 + 44 = 52, so the record of Amount becomes a stranger. Loading still
  // succeeds; the rest of the blob is intact.
  std::memcpy(blob.data() + 8 + 44, &stray, 4);
  EXPECT_TRUE(c->load_state(blob, true));
  EXPECT_TRUE(h->has_unknown_parameter());
  EXPECT_EQ(c->unknown, std::vector<uint32_t>{stray});
  h->notify(host_event(event_host_attached, invalid_id));
  EXPECT_FALSE(h->has_unknown_parameter());
}

TEST(Host, AfterComponentIsGone) {
  auto c = std::make_shared<test_component>();
  auto h = std::make_shared<chost_v1>(c);
  // From here the host has no component to pass events to. It must still keep its own flags, for a
  // redraw request as well as for an unknown identifier.
  c.reset();
  EXPECT_TRUE(h->request_redraw());
  EXPECT_TRUE(h->is_dirty());
  h->notify(host_event(event_unknown_parameter, 7));
  EXPECT_TRUE(h->has_unknown_parameter());
}

TEST(Host, EventPayloadsAreWeak) {
  auto payload = std::make_shared<int>(3);
  host_event e(event_render, invalid_id, payload);
  host_event copy = e;
  // Two events refer to the payload, yet the count is 1: events do not keep payloads alive, so the
  // sender must hold them until the handlers are done.
  EXPECT_EQ(payload.use_count(), 1);
  EXPECT_NE(copy.payload_a.lock(), nullptr);
  payload.reset();
  EXPECT_EQ(copy.payload_a.lock(), nullptr);
  // No second payload was given, and locking the empty pointer gives null just like an expired
  // one.
  EXPECT_EQ(copy.payload_b.lock(), nullptr);
}

}  // namespace
}  // namespace lx1
