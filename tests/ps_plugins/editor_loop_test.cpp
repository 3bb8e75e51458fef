// The modal editor's loop with a stand-in view (one preview before the first pass, a re-grade
// only after an edit, the cancel flag) and with the product's own view on the headless window
// layer (the window's close box and the toolbar's close).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "editor/toolbar.h"
#include "editor/velvane_ui.h"
#include "effect/factory.h"

#include "lx1/component.h"
#include "lx1/parameter.h"
#include "lx1/view_interface.h"
#include "native/window_layer.h"
#include "ps_editor.h"
#include "ps_host_interface.h"
#include "ps_pixels.h"

extern "C" void PluginMain(int16_t selector, void* record, intptr_t* data, int16_t* result);

namespace lx1 {
namespace {

class fake_view : public iview_v1 {
 public:
  explicit fake_view(std::weak_ptr<icomponent_v1> owner) : owner_(std::move(owner)) {}
  bool query_interface(const std::string&, void** out) override {
    if (out) *out = nullptr;
    return false;
  }
  view_size preferred_size() override { return {320, 200}; }
  bool open_editor(std::shared_ptr<window>) override {
    open_ = opens;
    return opens;
  }
  void close_editor() override {
    open_ = false;
    ++closes;
  }
  bool is_open() override { return open_; }
  bool is_editing() override { return false; }
  bool idle() override {
    ++idles;
    auto c = owner_.lock();
    if (idles == edit_at) {
      auto p = c->get_parameter(0);
      value_record r = p->get_value();
      r.set_value_f(r.value_f() + 1.0f);
      p->set_value(r, false);
    }
    if (idles == cancel_at) c->revert_to_snapshot();
    if (idles >= close_at) open_ = false;
    return true;
  }
  void build_ui() override {}
  void on_parameter_changed(std::shared_ptr<iparameter_v1>, bool) override {}

  int idles = 0, closes = 0;
  int edit_at = 2, cancel_at = -1, close_at = 5;
  bool opens = true;

 private:
  std::weak_ptr<icomponent_v1> owner_;
  bool open_ = false;
};

class fake_component : public ccomponent_v1 {
 public:
  void create_parameters() override {
    add_parameter(std::make_shared<cparameter_continuous_v1>(weak_from_this(), "Gain", 0.0f, 10.0f, 1.0f));
  }
  std::shared_ptr<iview_v1> create_view() override {
    view = std::make_shared<fake_view>(weak_from_this());
    view->cancel_at = cancel_at;
    view->opens = view_opens;
    view_ = view;
    return view;
  }
  void handle_event(host_event e) override {
    if (e.event_type == event_render_setup) ++setups;
    if (e.event_type == event_render) {
      rendered_input = e.payload_a.lock();
      rendered_output = e.payload_b.lock();
    }
  }
  void transform_color(int32_t x, int32_t y, const float4& in, float4& out) override {
    out = in;
    if (by_place) out.r = float((3 * x + 7 * y) % 251) / 255.0f;
  }

  std::shared_ptr<fake_view> view;
  int cancel_at = -1;
  bool view_opens = true;
  bool by_place = false;  // red graded from the pixel's column and row alone
  int setups = 0;
  std::shared_ptr<void> rendered_input, rendered_output;  // what the last pass showed the editor
};

// A 4 x 3 document of one 8-bit channel that reads as zeros.
ps::sp_err yes(ps::channel_port, uint8_t* can) {
  *can = 1;
  return 0;
}
ps::sp_err read(ps::channel_port, int32_t, ps::rect32*, const ps::pixel_memory_desc* m) {
  std::memset(m->data, 0, size_t(m->row_bits / 8) * 3);
  return 0;
}
// The same document with sample 10 x + 20 y + 3 at column x, row y.
ps::sp_err read_pattern(ps::channel_port, int32_t, ps::rect32*, const ps::pixel_memory_desc* m) {
  auto* row = static_cast<uint8_t*>(m->data);
  for (int y = 0; y < 3; ++y, row += m->row_bits / 8)
    for (int x = 0; x < 4; ++x) row[x] = uint8_t(10 * x + 20 * y + 3);
  return 0;
}
ps::sp_err scaled(ps::channel_port, ps::rect32*, const ps::ps_scaling*, const ps::pixel_memory_desc*) { return 0; }
ps::sp_err write(ps::channel_port, ps::rect32*, const ps::pixel_memory_desc*) { return 0; }

struct editor_loop : ::testing::Test {
  void SetUp() override {
    component = std::make_shared<fake_component>();
    host = std::make_shared<ps_host_interface>(component);
    component->set_host(host);
    channel = {nullptr, nullptr, {0, 0, 3, 4}, 8, 1, "red"};
    document = {0, 1, 3, 8, {0, 0, 3, 4}, &channel, nullptr};
    globals.result = &result;
    globals.filter = &filter;
    globals.document = &document;
    globals.channel_ports = &ports;
  }

  std::shared_ptr<fake_component> component;
  std::shared_ptr<ps_host_interface> host;
  ps::read_channel_desc channel{};
  ps::read_image_document_desc document{};
  ps::channel_ports_suite ports{yes, yes, read, write, scaled};
  ps::filter_record filter{};
  plugin_globals globals;
  int16_t result = 0x7777;
};

TEST_F(editor_loop, PreviewsOnceThenOnlyAfterAnEdit) {
  ASSERT_TRUE(ps_editor_session(globals, *component, *host));
  EXPECT_EQ(result, 0);
  ASSERT_TRUE(component->view);
  EXPECT_EQ(component->view->idles, 5);
  EXPECT_EQ(component->view->closes, 1);
  EXPECT_EQ(component->setups, 2);  // the opening preview and the one after the edit
  EXPECT_EQ(host->input_image()->width, 4u);
  EXPECT_FALSE(host->take_cancel_flag());
}

// An editor that cannot open fails the run: grading the document with settings the user
// never saw would report success for a run the user could not steer.
TEST_F(editor_loop, AnEditorThatCannotOpenFailsTheRun) {
  component->view_opens = false;
  EXPECT_FALSE(ps_editor_session(globals, *component, *host));
  EXPECT_EQ(result, ps::err::nil_handle);
  ASSERT_TRUE(component->view);
  EXPECT_EQ(component->view->idles, 0);
  EXPECT_EQ(component->setups, 0);  // nothing previewed or graded
}

// A full-size pass grades the document's samples without working images; an editor that is
// open all the same is shown the document as images, as a preview pass would show it.
TEST_F(editor_loop, AFullSizePassMakesImagesOnlyForAnOpenEditor) {
  ports.read_pixels_from_level = read_pattern;
  result = 0;
  for (bool open : {false, true}) {
    if (open) {
      ASSERT_TRUE(component->create_view()->open_editor(nullptr));
    }
    ASSERT_TRUE(host->read_input(globals, false));
    EXPECT_FALSE(host->input_image());
    host->request_redraw();
    host->render(globals, false);
    if (!open) {
      EXPECT_FALSE(component->rendered_input);
      EXPECT_FALSE(host->input_image() || host->output_image());
      continue;
    }
    ASSERT_TRUE(component->rendered_input && component->rendered_output);
    const auto* in = static_cast<const image*>(component->rendered_input.get());
    const auto* out = static_cast<const image*>(component->rendered_output.get());
    ASSERT_EQ(in, host->input_image().get());
    ASSERT_EQ(in->width, 4u);
    ASSERT_EQ(in->height, 3u);
    for (uint64_t y = 0; y < 3; ++y)
      for (uint64_t x = 0; x < 4; ++x) {
        const float4 p = reinterpret_cast<const float4*>(in->row(y))[x];
        EXPECT_EQ(p.r, float(10 * x + 20 * y + 3) / 255.0f);
        EXPECT_EQ(p.a, 1.0f);
        EXPECT_EQ(reinterpret_cast<const float4*>(out->row(y))[x].r, p.r);  // the stand-in grades as identity
      }
  }
}

// A component without a lattice grades a full-size pass pixel by pixel through
// transform_color, each pixel at its own column and row, also past the first run of a row.
std::vector<uint8_t> written_red;
TEST_F(editor_loop, AFullSizePassWithoutALatticeGradesEachPixelAtItsPlace) {
  constexpr int32_t w = 300, h = 2;
  channel.bounds = {0, 0, h, w};
  document.bounds = {0, 0, h, w};
  ports.read_pixels_from_level = [](ps::channel_port, int32_t, ps::rect32*, const ps::pixel_memory_desc* m) {
    auto* row = static_cast<uint8_t*>(m->data);
    for (int32_t y = 0; y < h; ++y, row += m->row_bits / 8)
      for (int32_t x = 0; x < w; ++x) row[x] = uint8_t(x + y);
    return ps::sp_err(0);
  };
  ports.write_pixels_to_base_level = [](ps::channel_port, ps::rect32*, const ps::pixel_memory_desc* m) {
    written_red.clear();
    const auto* row = static_cast<const uint8_t*>(m->data);
    for (int32_t y = 0; y < h; ++y, row += m->row_bits / 8) written_red.insert(written_red.end(), row, row + w);
    return ps::sp_err(0);
  };
  component->by_place = true;
  result = 0;
  ASSERT_TRUE(host->read_input(globals, false));
  host->request_redraw();
  host->render(globals, false);
  ASSERT_TRUE(host->write_output(globals));
  ASSERT_EQ(written_red.size(), size_t(w * h));
  size_t wrong = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const float in = ps_sample_value(uint32_t(x + y) % 256, 8), graded = float((3 * x + 7 * y) % 251) / 255.0f;
      wrong += written_red[size_t(y * w + x)] != ps_value_sample((graded - in) + in, 8);
    }
  EXPECT_EQ(wrong, 0u);
}

TEST_F(editor_loop, CancelRaisesTheFlagTheStartTurnsIntoUserCancelled) {
  component->cancel_at = 3;
  ASSERT_TRUE(ps_editor_session(globals, *component, *host));
  EXPECT_TRUE(host->take_cancel_flag());
  EXPECT_FALSE(host->take_cancel_flag());
}

// --- the product's view ---------------------------------------------------------------

// The loop's turn for the host (the filter record's abort procedure), numbered from 1.
std::function<bool(int)> on_pass;
int passes = 0;
uint8_t abort_turn() {
  ++passes;
  return on_pass && on_pass(passes) ? 1 : 0;
}

// Scaled reads of a mid-grey 8-bit channel.
ps::sp_err grey(ps::channel_port, ps::rect32* area, const ps::ps_scaling*, const ps::pixel_memory_desc* m) {
  std::memset(m->data, 128, size_t(m->row_bits / 8) * size_t(area->bottom - area->top));
  return 0;
}

void set_user_value(icomponent_v1& c, const std::string& name, float v) {
  auto p = c.find_parameter(name);
  ASSERT_TRUE(p) << name;
  value_record r = p->get_value();
  r.set_value_f(v);
  p->set_value(r, false);
}

struct product_editor : ::testing::Test {
  static void SetUpTestSuite() { native::use_headless_layer(); }
  void SetUp() override {
    component.reset(create_ccomponent());
    host = std::make_shared<ps_host_interface>(component);
    component->set_host(host);
    // A 3000 x 30 document: the preview is 1400 x 14.
    channel = {nullptr, nullptr, {0, 0, 30, 3000}, 8, 1, "red"};
    document = {0, 1, 3, 8, {0, 0, 30, 3000}, &channel, nullptr};
    filter.abort = abort_turn;
    globals.result = &result;
    globals.filter = &filter;
    globals.document = &document;
    globals.channel_ports = &ports;
    passes = 0;
  }
  void TearDown() override { on_pass = nullptr; }
  velvane_ui* ui() { return dynamic_cast<velvane_ui*>(component->get_view().get()); }
  float value(const std::string& name) { return component->find_parameter(name)->get_value().value_f(); }

  std::shared_ptr<icomponent_v1> component;
  std::shared_ptr<ps_host_interface> host;
  ps::read_channel_desc channel{};
  ps::read_image_document_desc document{};
  ps::channel_ports_suite ports{yes, yes, read, write, grey};
  ps::filter_record filter{};
  plugin_globals globals;
  int16_t result = 0x7777;
};

TEST_F(product_editor, CloseBoxKeepsTheEditsAndLivePreviewsFollowThem) {
  float first = -1, edited = -1;
  on_pass = [&](int pass) {
    velvane_ui* view = ui();
    const image& shown = view->get_preview()->getImage();
    if (pass == 1) {
      EXPECT_EQ(shown.pixel_type, argb32f);
      EXPECT_EQ(shown.width, 1400u);
      EXPECT_EQ(shown.height, 14u);
      first = reinterpret_cast<const float4*>(shown.row(0))[0].r;
      set_user_value(*component, "Master Hue", 40.0f);
      set_user_value(*component, "Master Chroma", 50.0f);
    }
    if (pass == 3) {
      edited = reinterpret_cast<const float4*>(shown.row(0))[0].r;
      native::headless::post_close(view->get_window()->get_handle());
    }
    return false;
  };
  ASSERT_TRUE(ps_editor_session(globals, *component, *host));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(passes, 3);  // the close box ends the loop at the next pass
  ASSERT_TRUE(ui());
  EXPECT_FALSE(ui()->is_open());
  EXPECT_NE(first, edited);
  EXPECT_EQ(value("Master Chroma"), 50.0f);
  EXPECT_FALSE(host->take_cancel_flag());
}

TEST_F(product_editor, ToolbarCloseRevertsAndRaisesTheCancelFlag) {
  const float opening = value("Master Chroma");
  on_pass = [&](int pass) {
    if (pass == 1) set_user_value(*component, "Master Chroma", 50.0f);
    if (pass == 2) {
      CLXButton* close = ui()->get_toolbar()->getCloseButton();
      close->setValue(1.0f);
      ui()->get_toolbar()->valueChanged(close);
    }
    return false;
  };
  ASSERT_TRUE(ps_editor_session(globals, *component, *host));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(passes, 2);
  EXPECT_FALSE(ui()->is_open());
  EXPECT_EQ(value("Master Chroma"), opening);
  EXPECT_TRUE(host->take_cancel_flag());  // the start turns it into "user cancelled"
}

TEST_F(product_editor, AbortAnswerClosesTheWindowLikeItsCloseBox) {
  on_pass = [&](int pass) {
    if (pass == 1) set_user_value(*component, "Master Chroma", 50.0f);
    return pass == 2;
  };
  ASSERT_TRUE(ps_editor_session(globals, *component, *host));
  EXPECT_EQ(passes, 2);
  EXPECT_FALSE(ui()->is_open());
  EXPECT_EQ(value("Master Chroma"), 50.0f);
  EXPECT_FALSE(host->take_cancel_flag());
}

}  // namespace
}  // namespace lx1

namespace lx1 {
namespace {

// The preview's colour services through an identity ColorSpace suite.
ps::sp_err identity_rgb(int16_t, const uint8_t* in, uint8_t* out, uint32_t count) {
  std::memcpy(out, in, size_t(count) * 4);
  return 0;
}
const ps::color_space_suite colour_space{identity_rgb};
int held = 0;
ps::sp_err acquire(const char* name, int32_t version, const void** suite) {
  if (std::strcmp(name, ps::color_space_suite_name) != 0 || version != 1) return -1;
  *suite = &colour_space;
  ++held;
  return 0;
}
ps::sp_err release(const char*, int32_t) {
  --held;
  return 0;
}
const ps::sp_basic_suite sp_basic{acquire, release};

TEST(colour_services, LookupSnapsToTheConvertedGridAndConversionKeepsPixels) {
  // An about call is how the filter learns the host's SPBasic outside a filter run.
  ps::about_record about{nullptr, &sp_basic};
  int16_t result = 0;
  PluginMain(ps::selector::about, &about, nullptr, &result);
  auto c = std::make_shared<fake_component>();
  auto host = std::make_shared<ps_host_interface>(c);
  c->set_host(host);

  float4 black{0.5f, 0, 0, 0};
  ASSERT_TRUE(host->lookup_color(black));
  EXPECT_EQ(black.a, 0.5f);
  EXPECT_EQ(black.r, 0.0f);
  float4 near{1, 31.0f / 255, 100.0f / 255, 1.0f};
  ASSERT_TRUE(host->lookup_color(near));
  EXPECT_EQ(near.r, 30.0f / 255);
  EXPECT_EQ(near.g, 105.0f / 255);
  EXPECT_EQ(near.b, 1.0f);

  auto im = ps_make_image(3, 2, argb32f);
  reinterpret_cast<float4*>(im->row(1))[2] = {1.0f, 0.2f, 0.6f, 1.0f};
  ASSERT_TRUE(host->convert_image_colors(*im));
  const float4 p = reinterpret_cast<float4*>(im->row(1))[2];
  EXPECT_EQ(p.r, float(uint8_t(0.2f * 255.0f)) / 255.0f);
  EXPECT_EQ(p.b, 1.0f);
  EXPECT_EQ(held, 0);
}

}  // namespace
}  // namespace lx1
