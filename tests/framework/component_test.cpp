#include <gtest/gtest.h>

#include "fixtures.h"
#include "lx1/build_info.h"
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
  EXPECT_EQ(c->get_parameter_count(), 0);
  EXPECT_EQ(c->get_host(), nullptr);

  auto h = std::make_shared<recording_host>(c);
  c->set_host(h);
  EXPECT_EQ(c->get_parameter_count(), 5);
  // The attach event comes after the parameters exist, and the initial state after it.
  ASSERT_EQ(c->handled.size(), 1u);
  EXPECT_EQ(c->handled[0], (recorded_event{event_host_attached, invalid_id}));
  EXPECT_EQ(c->initial_state().size(), 5u * 48 + 8);
}

TEST(Component, SecondSetHostKeepsOneSetAndRebindsEvents) {
  attached a;
  a.component->amount->set_typed_value(70.0f, true);
  auto second = std::make_shared<recording_host>(a.component);
  a.component->set_host(second);
  EXPECT_EQ(a.component->create_calls, 1);
  EXPECT_EQ(a.component->get_parameter_count(), 5);
  EXPECT_EQ(a.component->amount->get_typed_value(), 70.0f);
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
  EXPECT_EQ(a.host->events.back().type, event_host_released);
  a.component->release_host();  // no host: nothing happens
}

TEST(Component, Lookups) {
  attached a;
  auto& c = *a.component;
  EXPECT_EQ(c.find_parameter("Steps"), c.get_parameter(1));
  EXPECT_EQ(c.find_parameter(fnv1a_id("Tint")), c.get_parameter(3));
  EXPECT_EQ(c.find_parameter("Nothing"), nullptr);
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
  EXPECT_EQ(out, static_cast<void*>(&c));
  EXPECT_FALSE(c.query_interface("cview_v1", &out));
  EXPECT_EQ(c.create_view(), nullptr);
}

TEST(Component, Bypass) {
  attached a;
  EXPECT_TRUE(a.component->has_bypass());
  EXPECT_FALSE(a.component->is_bypassed());
  a.component->set_bypass(true);
  EXPECT_TRUE(a.component->is_bypassed());
  EXPECT_EQ(a.host->events.back(), (recorded_event{event_parameter_changed, fnv1a_id("Bypass")}));

  test_component bare;  // no parameters: no bypass
  EXPECT_FALSE(bare.has_bypass());
  bare.set_bypass(true);
  EXPECT_FALSE(bare.is_bypassed());
}

TEST(Component, ResetAndRevert) {
  attached a;
  a.component->amount->set_typed_value(90.0f, false);
  EXPECT_TRUE(a.component->reset_to_initial_state());
  EXPECT_EQ(a.component->amount->get_typed_value(), 50.0f);

  // Before any snapshot: the empty blob is refused, the revert event is sent anyway.
  a.host->events.clear();
  EXPECT_FALSE(a.component->revert_to_snapshot());
  ASSERT_EQ(a.host->events.size(), 1u);
  EXPECT_EQ(a.host->events[0].type, event_revert);

  a.component->steps->set_typed_value(4, false);
  a.component->save_snapshot();
  a.component->steps->set_typed_value(0, false);
  EXPECT_TRUE(a.component->revert_to_snapshot());
  EXPECT_EQ(a.component->steps->get_typed_value(), 4);
}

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
  uint32_t stray = 0xDEADBEEF;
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
  EXPECT_EQ(payload.use_count(), 1);
  EXPECT_NE(copy.payload_a.lock(), nullptr);
  payload.reset();
  EXPECT_EQ(copy.payload_a.lock(), nullptr);
  EXPECT_EQ(copy.payload_b.lock(), nullptr);
}

}  // namespace
}  // namespace lx1
