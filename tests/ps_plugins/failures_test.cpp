// Host failures and what the filter answers: each maps to its result code, and nothing is
// written after a failed read.
#include <functional>
#include <string>

#include "fixture.h"

namespace lx1::sim {
namespace {

// One row of the fault table: inject sets up a single fault on the simulated host, and the other
// fields say what one run must then answer. The row goes through MapToResultCodes, which compares
// the result code and the selector the run failed in, and checks the pixels only where none may be
// written.
struct failure_case {
  const char* name;
  std::function<void(ps_host&)> inject;
  int16_t result;
  int16_t selector;
  // False demands untouched channels and no writes. True only skips those checks, for a run that
  // fails after its grading.
  bool pixels_written;
};

// GoogleTest builds a new fixture object for each row, so the rows run as separate tests under
// their own names.
class host_failures : public ps_test, public ::testing::WithParamInterface<failure_case> {};

TEST_P(host_failures, MapToResultCodes) {
  const auto& c = GetParam();
  const ps_document original = make_document(6, 4, 16);
  host.document = original;
  // Injected after the document is assigned, because a row may alter the document itself, as
  // foreign_channel_type does, and before the run that has to meet the fault.
  c.inject(host);
  const ps_outcome out = host.run({.descriptor = true});
  EXPECT_EQ(out.result, c.result);
  EXPECT_EQ(out.failed_selector, c.selector);
  if (!c.pixels_written) {
    // Equal samples alone would not reveal a write that put back the same values, so the write
    // count of each channel must be zero too.
    EXPECT_EQ(host.document.channels, original.channels);
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(host.writes_of(ch), 0) << "channel " << ch;
  }
}

// The last argument turns each row's name into part of the test name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    faults, host_failures,
    ::testing::Values(
        failure_case{"no_channel_ports", [](ps_host& h) { h.fail.missing_suites = {ps::channel_ports_suite_name}; },
                     ps::err::host_insufficient, ps::selector::prepare, false},
        failure_case{"no_buffer_suite", [](ps_host& h) { h.fail.missing_suites = {ps::buffer_suite_name}; },
                     ps::err::host_insufficient, ps::selector::prepare, false},
        failure_case{"no_property_suite", [](ps_host& h) { h.fail.missing_suites = {ps::property_suite_name}; },
                     ps::err::exception, ps::selector::start, false},
        failure_case{"property_error", [](ps_host& h) { h.fail.property_error = -25; }, -25, ps::selector::start,
                     false},
        failure_case{"no_registry_suite",
                     [](ps_host& h) { h.fail.missing_suites = {ps::descriptor_registry_suite_name}; },
                     ps::err::bad_parameters, ps::selector::start, false},
        failure_case{"registry_error", [](ps_host& h) { h.fail.registry_get_error = -1; }, ps::err::bad_parameters,
                     ps::selector::start, false},
        failure_case{"no_parameters_handle", [](ps_host& h) { h.fail.new_handle_fails = true; }, ps::err::memory_full,
                     ps::selector::prepare, false},
        failure_case{"can_read_error", [](ps_host& h) { h.fail.can_read_error = -1; }, ps::err::host_insufficient,
                     ps::selector::start, false},
        failure_case{"unreadable_port", [](ps_host& h) { h.fail.port_unreadable = true; }, ps::err::host_insufficient,
                     ps::selector::start, false},
        failure_case{"read_error_on_blue",
                     [](ps_host& h) {
                       // The error is limited to channel 2, blue counting from 0. Red and green
                       // stay readable, and still nothing may be written to them.
                       h.fail.read_error = -1;
                       h.fail.read_error_on_channel = 2;
                     },
                     ps::err::host_insufficient, ps::selector::start, false},
        failure_case{"unwritable_port", [](ps_host& h) { h.fail.port_unwritable = true; }, ps::err::host_insufficient,
                     ps::selector::start, false},
        // Red and green are writable: nothing of them is written either.
        failure_case{"unwritable_blue", [](ps_host& h) { h.fail.unwritable_channel = 2; }, ps::err::host_insufficient,
                     ps::selector::start, false},
        failure_case{"write_error", [](ps_host& h) { h.fail.write_error = -1; }, ps::err::host_insufficient,
                     ps::selector::start, false},
        // The run graded the document, but the next one would not start from its settings.
        failure_case{"settings_not_saved", [](ps_host& h) { h.fail.registry_register_error = -1; },
                     ps::err::bad_parameters, ps::selector::finish, true},
        failure_case{"foreign_channel_type",
                     [](ps_host& h) {
                       // Only the middle type changes. The samples stay as they were, so the
                       // comparison with the original channels still holds.
                       h.document.channel_types = {1, 9, 3};
                     },
                     ps::err::bad_channel, ps::selector::start, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ps_test, ReadErrorOfAReplayedItemFailsTheStartAndClosesTheReader) {
  host.document = make_document(4, 4, 8);
  // The first run has to succeed, as its recorded descriptor is the action replayed below; the
  // fault is therefore set only afterwards.
  const ps_descriptor action = host.run({.descriptor = true}).recorded;
  host.fail.read_error_on_item = 2;
  // Copied after the recording run, which may already have changed the pixels, so the comparison
  // covers the replay alone.
  const ps_document original = host.document;
  const ps_outcome out = host.run({.descriptor = true, .replay = &action});
  EXPECT_EQ(out.result, ps::err::bad_parameters);
  EXPECT_EQ(host.document.channels, original.channels);
  // TearDown checks that no reader or handle was left behind.
}

TEST_F(ps_test, RecoversAfterAFailedRun) {
  host.document = make_document(4, 4, 8);
  host.fail.write_error = -1;
  EXPECT_EQ(host.run().result, ps::err::host_insufficient);
  // Assigning an empty value puts every injected fault back to its default, not just the write
  // error.
  host.fail = {};
  // The second run grades what the failed one left behind, so this copy is the input its result is
  // measured against.
  const ps_document original = host.document;
  ASSERT_EQ(host.run().result, 0);
  auto probe = make_probe(host);
  expect_grading(host.document, *probe, original);
}

// A run that could only do nothing is refused, reads and writes nothing, and does not open
// the editor on it.
TEST_F(ps_test, DocumentsTheFilterCannotGradeAreRefused) {
  struct refused_case {
    const char* name;
    // Receives a valid 4 x 4 document of 8 bits and spoils it, either by changing one property or
    // by replacing it whole.
    std::function<void(ps_document&)> make;
  };
  const refused_case cases[] = {
      {"no target channels", [](ps_document& d) { d.channels.clear(); }},
      {"0 x 0", [](ps_document& d) { d = ps_document::make(0, 0, 8); }},
      {"16-bit Lab (mode 9)", [](ps_document& d) { d = make_document(4, 4, 16), d.mode = 9; }},
      {"8-bit CMYK (mode 4)", [](ps_document& d) { d.mode = 4; }},
  };
  for (const auto& c : cases) {
    // Both ways of starting are tried, since a run with the dialog could otherwise open the editor
    // before the document is refused.
    for (bool dialog : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (dialog ? " with the dialog" : ""));
      host.document = make_document(4, 4, 8);
      c.make(host.document);
      const ps_document before = host.document;
      // The editor count carries on from one run to the next, so it is compared with its value
      // just before this run, not with zero.
      const int passes = host.editor_passes;
      EXPECT_EQ(host.run({.parameters_selector = dialog}).result, ps::err::host_insufficient);
      EXPECT_EQ(host.document.channels, before.channels);
      EXPECT_EQ(host.editor_passes, passes);
      for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(host.writes_of(ch), 0);
    }
  }
}

}  // namespace
}  // namespace lx1::sim
