#include "lx1/state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "fixtures.h"

namespace lx1 {
namespace {

using testing::attached;
using testing::test_component;

// Thirty-three parameters, as the product has.
class wide_component : public ccomponent_v1 {
 public:
  void create_parameters() override {
    for (int i = 0; i < 33; ++i)
      add_parameter(std::make_shared<cparameter_continuous_v1>(weak_from_this(), "P" + std::to_string(i), 0.0f, 100.0f,
                                                               float(i)));
  }
};

TEST(StateBlob, LayoutOfThirtyThreeParameters) {
  auto c = std::make_shared<wide_component>();
  c->set_host(std::make_shared<chost_v1>(c));
  const auto blob = c->save_state();
  ASSERT_EQ(blob.size(), 1592u);
  EXPECT_EQ(c->get_state_size(), 1592u);
  const uint8_t head[] = {0x73, 0x31, 0x76, 0x63, 0x21, 0x00, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(blob.data(), head, 8), 0);
  // Record 2: type 0, value 2.0f, default 2.0f, min 0, max 100, then the id.
  const state_record r = read_state_record(blob, 2);
  EXPECT_EQ(r.record.value_type, vtype::continuous);
  EXPECT_EQ(r.record.value_f(), 2.0f);
  EXPECT_EQ(r.record.max_f(), 100.0f);
  EXPECT_EQ(r.id, fnv1a_id("P2"));
  uint32_t id_bytes;
  std::memcpy(&id_bytes, blob.data() + 52 + 48 * 2, 4);
  EXPECT_EQ(id_bytes, fnv1a_id("P2"));
}

TEST(StateBlob, RoundTrip) {
  attached a;
  a.component->amount->set_typed_value(12.5f, false);
  a.component->steps->set_typed_value(4, false);
  a.component->enabled->set_typed_value(false, false);
  a.component->tint->set_typed_value({0.25f, 0.5f, 0.75f, 1.0f}, false);
  const auto blob = a.component->save_state();

  attached b;
  EXPECT_TRUE(b.component->load_state(blob, true));
  EXPECT_EQ(b.component->save_state(), blob);
  // Events arrive in blob order, as host changes.
  ASSERT_EQ(b.host->events.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(b.host->events[i].type, event_parameter_changed_by_host);
    EXPECT_EQ(b.host->events[i].id, b.component->get_parameter(int32_t(i))->get_id());
  }
}

TEST(StateBlob, Refusals) {
  attached a;
  const auto good = a.component->save_state();
  std::vector<uint8_t> eight(good.begin(), good.begin() + 8);
  std::vector<uint8_t> other_magic = good;
  other_magic[0] = 'x';
  a.component->amount->set_typed_value(99.0f, false);
  EXPECT_FALSE(a.component->load_state({}, true));
  EXPECT_FALSE(a.component->load_state(eight, true));
  EXPECT_FALSE(a.component->load_state(other_magic, true));
  EXPECT_EQ(a.component->amount->get_typed_value(), 99.0f);

  test_component bare;  // no parameters
  EXPECT_FALSE(bare.load_state(good, true));
}

TEST(StateBlob, OutOfRangeValuesAreClamped) {
  attached a;
  auto blob = a.component->save_state();
  // Record 0 (Amount) holds 500 and claims a range up to 1000: the parameter's own range wins.
  const float big = 500.0f, wide = 1000.0f;
  std::memcpy(blob.data() + 8 + 4, &big, 4);
  std::memcpy(blob.data() + 8 + 40, &wide, 4);
  EXPECT_TRUE(a.component->load_state(blob, false));
  EXPECT_EQ(a.component->amount->get_typed_value(), 100.0f);
  EXPECT_EQ(a.component->amount->get_value().max_f(), 100.0f);
}

// A record that its parameter cannot take refuses the whole blob: applying the rest would
// leave that parameter as it was, and the next save would store the mixture as whole.
TEST(StateBlob, RecordsTheirParameterCannotTakeRefuseTheBlob) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct damage {
    const char* name;
    size_t record;
    size_t offset;  // within the record
    std::vector<uint8_t> bytes;
  };
  const auto bytes_of = [](auto v) {
    std::vector<uint8_t> b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
  };
  const damage cases[] = {
      {"integer stored as a float", 1, 0, bytes_of(int32_t(vtype::continuous))},
      {"float stored as a boolean", 0, 0, bytes_of(int32_t(vtype::boolean))},
      {"unknown type", 2, 0, bytes_of(int32_t(7))},
      {"NaN value", 0, 4, bytes_of(nan)},
      {"NaN colour component", 3, 4 + 8, bytes_of(nan)},
      {"colour component above 1", 3, 4, bytes_of(1.5f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    attached a;
    a.component->amount->set_typed_value(12.5f, false);
    a.component->steps->set_typed_value(4, false);
    auto blob = a.component->save_state();
    a.component->amount->set_typed_value(99.0f, false);
    a.component->steps->set_typed_value(2, false);
    const auto before = a.component->save_state();
    std::copy(c.bytes.begin(), c.bytes.end(), blob.begin() + long(8 + 48 * c.record + c.offset));
    a.host->events.clear();
    EXPECT_FALSE(a.component->load_state(blob, true));
    EXPECT_FALSE(a.component->load_state(blob, false));
    EXPECT_EQ(a.component->save_state(), before);
    EXPECT_TRUE(a.host->events.empty());
  }
}

TEST(StateBlob, BooleanStoredAsAnyNonZeroByte) {
  attached a;
  a.component->enabled->set_typed_value(false, false);
  auto blob = a.component->save_state();
  blob[8 + 48 * 2 + 4] = 0xFF;
  EXPECT_TRUE(a.component->load_state(blob, true));
  EXPECT_EQ(a.component->enabled->get_value().value[0], 1);
}

// A stored record carries its value in the bytes its type uses; whatever else a blob holds
// there must not reach the parameters, or every later save (and a host's hash of it) would
// differ from one made by the same values.
TEST(StateBlob, LoadedRecordsAreCanonical) {
  attached a;
  a.component->amount->set_typed_value(12.5f, false);
  a.component->enabled->set_typed_value(false, false);
  const auto clean = a.component->save_state();
  auto dirty = clean;
  // Value bytes from first_unused to 15 are unused by the record's type.
  struct junk_case {
    size_t record, first_unused;
  } cases[] = {{0, 4}, {1, 4}, {2, 1}, {4, 1}};  // Amount, Steps, Enabled, Bypass
  for (const auto& c : cases)
    for (size_t k = c.first_unused; k < 16; ++k) dirty[8 + 48 * c.record + 4 + k] = uint8_t(0xA0 + k);
  ASSERT_NE(dirty, clean);

  attached b;
  EXPECT_TRUE(b.component->load_state(dirty, true));
  EXPECT_EQ(b.component->save_state(), clean);
  EXPECT_TRUE(a.component->load_state(dirty, false));
  EXPECT_EQ(a.component->save_state(), clean);
}

// Only a whole blob loads: its count above 0 and exactly that many records. Anything else
// changes nothing and sends no event, and nothing past the end is read (ASan watches the
// exact-size copy).
TEST(StateBlob, BlobsThatAreNotWholeChangeNothing) {
  attached src;
  src.component->amount->set_typed_value(10.0f, false);
  src.component->steps->set_typed_value(3, false);
  const auto full = src.component->save_state();
  struct lie {
    int32_t count;
    size_t keep_bytes;
  } cases[] = {
      {1000, full.size()},           // count far too large
      {5, 8 + 48 + 20},              // cut inside record 1
      {5, 8 + 48 * 3},               // cut after record 2
      {4, full.size()},              // one record more than the count
      {-3, full.size()},             // negative
      {0, full.size()},              // zero
      {2147483647, 8 + 47},          // not even one whole record
      {5, 9},                        // the header and one byte
      {5, full.size() + 1},          // one byte of padding
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " records in " << c.keep_bytes << " bytes");
    attached dst;
    dst.component->amount->set_typed_value(70.0f, false);
    const auto before = dst.component->save_state();
    std::vector<uint8_t> blob(full.begin(), full.begin() + static_cast<long>(std::min(c.keep_bytes, full.size())));
    blob.resize(c.keep_bytes);
    std::memcpy(blob.data() + 4, &c.count, 4);
    blob.shrink_to_fit();
    dst.host->events.clear();
    EXPECT_FALSE(dst.component->load_state(blob, true));
    EXPECT_FALSE(dst.component->load_state(blob, false));
    EXPECT_EQ(dst.component->save_state(), before);
    EXPECT_TRUE(dst.host->events.empty());
  }
}

struct undo_fixture : ::testing::Test {
  attached a;
  std::shared_ptr<testing::fake_view> view = a.component->attach_view();

  // One committed gesture that sets Amount.
  void gesture(float v) {
    a.component->push_undo_step(true);
    a.component->amount->set_typed_value(v, false);
    a.component->push_undo_step(false);
  }
  float amount() const { return a.component->amount->get_typed_value(); }
};

TEST_F(undo_fixture, NothingRecordedWhileClosed) {
  view->open = false;
  EXPECT_EQ(a.component->push_undo_step(true), 0);
  a.component->amount->set_typed_value(5.0f, false);
  a.component->undo();
  EXPECT_EQ(amount(), 5.0f);
}

TEST_F(undo_fixture, FortyGesturesKeepThirtyOneSteps) {
  for (int i = 1; i <= 40; ++i) gesture(float(i));
  EXPECT_EQ(amount(), 40.0f);
  for (int i = 0; i < 50; ++i) a.component->undo();
  EXPECT_EQ(amount(), 9.0f);  // position 9 = 40 - 31 holds the value after gesture 9
  for (int i = 0; i < 50; ++i) a.component->redo();
  EXPECT_EQ(amount(), 40.0f);
}

TEST_F(undo_fixture, NewGestureDropsRedo) {
  gesture(10);
  gesture(20);
  a.component->undo();
  EXPECT_EQ(amount(), 10.0f);
  gesture(30);
  a.component->redo();
  EXPECT_EQ(amount(), 30.0f);
  a.component->undo();
  EXPECT_EQ(amount(), 10.0f);
}

// A load during undo or redo reaches the view, whose controls bracket the change like a
// gesture; those brackets must record nothing.
TEST_F(undo_fixture, UndoAndRedoLoadsRecordNoSteps) {
  gesture(10);
  gesture(20);
  view->on_heard = [this] {
    a.component->push_undo_step(true);
    a.component->push_undo_step(false);
  };
  a.component->undo();
  EXPECT_EQ(amount(), 10.0f);
  a.component->redo();
  EXPECT_EQ(amount(), 20.0f);  // an undo that recorded a step would have dropped the redo
  a.component->undo();
  EXPECT_EQ(amount(), 10.0f);  // a redo that recorded a step would have stored 20 here
  a.component->go_to_undo_step(0);
  EXPECT_EQ(amount(), 50.0f);
  a.component->go_to_undo_step(2);
  EXPECT_EQ(amount(), 20.0f);
  a.component->go_to_undo_step(1);
  EXPECT_EQ(amount(), 10.0f);
}

// After some undos a new gesture lowers top; the ring entries of the discarded branch above
// it were overwritten by the positions below and must stay out of reach.
TEST_F(undo_fixture, DiscardedRedoBranchNeverComesBack) {
  for (int i = 1; i <= 40; ++i) gesture(float(i));
  for (int i = 0; i < 5; ++i) a.component->undo();
  ASSERT_EQ(amount(), 35.0f);
  gesture(99);
  a.component->go_to_undo_step(5);  // below the oldest kept position: nothing
  EXPECT_EQ(amount(), 99.0f);
  std::vector<float> seen, expected;
  for (int i = 0; i < 40; ++i) {
    a.component->undo();
    seen.push_back(amount());
  }
  for (int v = 35; v >= 9; --v) expected.push_back(float(v));
  expected.resize(40, 9.0f);
  EXPECT_EQ(seen, expected);
}

// A clear after the ring wrapped starts a history of its own, reachable down to the clear.
TEST_F(undo_fixture, ClearAfterAWrappedRing) {
  for (int i = 1; i <= 40; ++i) gesture(float(i));
  a.component->clear_undo_history();
  a.component->redo();
  EXPECT_EQ(amount(), 40.0f);
  gesture(70);
  gesture(80);
  a.component->undo();
  EXPECT_EQ(amount(), 70.0f);
  a.component->undo();
  EXPECT_EQ(amount(), 40.0f);
  a.component->undo();
  EXPECT_EQ(amount(), 40.0f);
  a.component->go_to_undo_step(2);
  EXPECT_EQ(amount(), 80.0f);
  a.component->go_to_undo_step(9);  // a position of the old history: nothing
  EXPECT_EQ(amount(), 80.0f);
}

TEST_F(undo_fixture, GoToStep) {
  gesture(10);
  gesture(20);
  gesture(30);
  a.host->events.clear();
  a.component->go_to_undo_step(3);  // the current position: nothing loaded
  EXPECT_TRUE(a.host->events.empty());
  a.component->go_to_undo_step(1);
  EXPECT_EQ(amount(), 10.0f);
  a.component->go_to_undo_step(3);
  EXPECT_EQ(amount(), 30.0f);
  a.component->go_to_undo_step(7);  // beyond top: nothing
  EXPECT_EQ(amount(), 30.0f);
}

TEST_F(undo_fixture, ClearedHistoryCannotBringOldStatesBack) {
  gesture(10);
  gesture(20);
  a.component->clear_undo_history();
  a.component->amount->set_typed_value(77.0f, false);
  a.component->undo();
  a.component->redo();
  a.component->go_to_undo_step(1);
  EXPECT_EQ(amount(), 77.0f);
}

TEST_F(undo_fixture, UnclosedGestureCannotRestoreStaleState) {
  gesture(10);  // ring[0] = 50, ring[1] = 10
  a.component->clear_undo_history();
  for (int i = 0; i < 32; ++i) gesture(float(60 + i));  // positions 0..32, ring reused
  // A gesture begins and never ends: its position holds a state from 32 steps ago.
  a.component->push_undo_step(true);
  a.component->amount->set_typed_value(5.0f, false);
  a.component->undo();
  EXPECT_EQ(amount(), 91.0f);
  a.component->redo();
  EXPECT_EQ(amount(), 5.0f);  // the state when the gesture was left, not a stale one
}

}  // namespace
}  // namespace lx1
