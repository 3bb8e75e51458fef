// The editor session that a render runs after "Open GUI": a scripted editor view on the
// headless window layer, the preview worker, the hand-over of previews and the write-back.
// The adapter is linked in, so the instance's component can be one that makes such a view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "effect/factory.h"
#include "effect/row_kernel.h"
#include "effect/velvane.h"
#include "lx1/host.h"
#include "lx1/image.h"
#include "lx1/log.h"
#include "lx1/product_view.h"
#include "lx1/view.h"
#include "native/window_layer.h"
#include "ofx_editor.h"
#include "ofx_globals.h"
#include "ofx_host_interface.h"
#include "ofx_params.h"
#include "ofx_state.h"
#include "ofx_sim_host.h"

extern "C" OfxPlugin* OfxGetPlugin(int nth);

namespace lx1::sim {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

struct preview_seen {
  uint64_t width = 0, height = 0;
  int32_t pixel_type = -1;
  bool has_source = false;
  float4 top_left;  // logical row 0, column 0
  bool graded_here = false;  // the image is the one the pass graded its first pixel into
};

class scripted_view;

// The product component with a view that a test scripts, and a record of the previews it was
// handed.
class editor_probe : public velvane {
 public:
  std::shared_ptr<iview_v1> create_view() override;
  void handle_event(host_event event) override {
    // The render action's own event_render carries no images: only previews do.
    if (event.event_type == event_render && (!event.payload_a.expired() || !event.payload_b.expired())) {
      auto display = std::static_pointer_cast<image>(event.payload_b.lock());
      preview_seen seen;
      seen.has_source = event.payload_a.lock() != nullptr;
      if (display) {
        seen.width = display->width;
        seen.height = display->height;
        seen.pixel_type = display->pixel_type;
        if (const uint8_t* row = display->row(0)) std::memcpy(&seen.top_left, row, sizeof seen.top_left);
        seen.graded_here = display->row(0) == first_written.load();
      }
      std::lock_guard<std::mutex> lock(mutex);
      previews.push_back(seen);
    }
    const bool preview = event.event_type == event_render && !event.payload_b.expired();
    velvane::handle_event(std::move(event));
    // The product view has seen a preview: the user closes its window.
    if (preview && product_view)
      if (auto* v = dynamic_cast<cview_v1*>(get_view().get()); v && v->get_window())
        native::headless::post_close(v->get_window()->get_handle());
  }
  // While slow is set the probe grades pixel by pixel (it hands out no lattice for whole
  // rows), every pixel of a pass takes 100 microseconds, and in_pass tells that a pass has
  // started.
  bool query_interface(const std::string& name, void** out) override {
    if (slow.load() && name == lattice_interface_name) return false;
    return velvane::query_interface(name, out);
  }
  void transform_color(int32_t x, int32_t y, const float4& in, float4& out) override {
    if (slow.load()) {
      in_pass.store(true);
      if (x == 0 && y == 0) first_written.store(&out);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    velvane::transform_color(x, y, in, out);
  }
  size_t preview_count() {
    std::lock_guard<std::mutex> lock(mutex);
    return previews.size();
  }

  bool no_view = false;       // create_view makes nothing
  bool product_view = false;  // create_view makes the product's view (when the editor is linked)
  std::atomic<bool> slow{false};
  std::atomic<bool> in_pass{false};
  std::atomic<const void*> first_written{nullptr};  // where a slow pass wrote pixel (0, 0)
  std::function<void(scripted_view&, int)> script;  // run at each idle with its number
  std::shared_ptr<scripted_view> made;
  std::mutex mutex;
  std::vector<preview_seen> previews;
};

class scripted_view : public cview_v1 {
 public:
  scripted_view(std::weak_ptr<icomponent_v1> owner, editor_probe& probe) : cview_v1(std::move(owner)), probe_(probe) {}
  bool open_editor(std::shared_ptr<window> win) override {
    ++opens;
    if (win) {
      title = native::get_window_layer().title(win->get_handle());
      native::get_window_layer().client_size(win->get_handle(), width, height);
    }
    return cview_v1::open_editor(std::move(win));
  }
  void close_editor() override {
    ++closes;
    cview_v1::close_editor();
  }
  bool idle() override {
    ++idles;
    if (probe_.script) probe_.script(*this, idles);
    // A session that never ends is a failure, not a hang.
    if (idles == 5000 && window_) native::headless::post_close(window_->get_handle());
    return cview_v1::idle();
  }
  void set_editing(bool on) { editing_ = on; }
  void user_close() { native::headless::post_close(window_->get_handle()); }
  // A user change of a parameter, as a control of the editor makes it.
  void change(const std::string& name, float v) {
    auto p = get_owner()->find_parameter(name);
    value_record r = p->get_value();
    r.set_value_f(v);
    p->set_value(r, false);
  }

  int opens = 0, closes = 0, idles = 0;
  std::string title;
  int32_t width = 0, height = 0;

 private:
  editor_probe& probe_;
};

std::shared_ptr<iview_v1> editor_probe::create_view() {
  if (no_view) return {};
  if (product_view) return velvane::create_view();
  made = std::make_shared<scripted_view>(weak_from_this(), *this);
  view_ = made;
  return made;
}

class OfxEditor : public ::testing::Test {
 protected:
  explicit OfxEditor(host_options options = {}) : host(std::move(options)) {}
  static void SetUpTestSuite() { native::use_headless_layer(); }
  void SetUp() override {
    ASSERT_STREQ(native::get_window_layer().name(), "headless");
    previous_sink_ = set_diagnostics_sink([this](std::string_view line) {
      std::lock_guard<std::mutex> lock(log_mutex_);
      log_.emplace_back(line);
    });
    ASSERT_TRUE(host.attach(OfxGetPlugin(0))) << host.error();
    ASSERT_TRUE(host.start());
  }
  void TearDown() override {
    set_diagnostics_sink(previous_sink_);
    EXPECT_THAT(host.violations(), IsEmpty());
    EXPECT_THAT(host.unbalanced(), IsEmpty());
  }
  // An instance whose component is an editor probe, with a source frame of this depth and
  // bounds in which no two channels are equal.
  std::shared_ptr<effect> make_instance(const std::string& depth = kOfxBitDepthFloat, OfxRectI bounds = {0, 0, 40, 30},
                                        ptrdiff_t padding = 0, bool top_down = false) {
    auto e = host.new_instance();
    EXPECT_EQ(host.create(e), kOfxStatOK);
    auto src = image_buffer::make(depth, bounds, padding, top_down);
    for (int y = bounds.y1; y < bounds.y2; ++y)
      for (int x = bounds.x1; x < bounds.x2; ++x) {
        src->set(x, y, 0, 0.2f + 0.01f * static_cast<float>((x - bounds.x1) % 40));
        src->set(x, y, 1, 0.6f);
        src->set(x, y, 2, 0.1f + 0.02f * static_cast<float>((y - bounds.y1) % 30));
        src->set(x, y, 3, 0.8f);
      }
    e->find_clip("Source")->image = src;
    e->find_clip("Output")->image = image_buffer::make(depth, bounds);
    void* data = e->props->get_pointer(kOfxPropInstanceData);
    ofx_instance inst = ofx_registry().find(data);
    EXPECT_TRUE(inst);
    ofx_registry().erase(data);
    probe = std::make_shared<editor_probe>();
    probe->set_host(std::make_shared<ofx_host_interface>(probe));
    ofx_registry().insert(inst.data, probe);
    return e;
  }
  OfxStatus open_and_render(const std::shared_ptr<effect>& e, OfxRectI window) {
    EXPECT_EQ(host.instance_changed(e, ofx_open_gui_name), kOfxStatOK);
    return host.render(e, 0.0, window);
  }
  bool logged(const std::string& part) {
    std::lock_guard<std::mutex> lock(log_mutex_);
    for (const auto& l : log_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  ofx_host host;
  std::shared_ptr<editor_probe> probe;

 private:
  diagnostics_sink previous_sink_;
  std::mutex log_mutex_;
  std::vector<std::string> log_;
};

// The whole session at each source depth and row layout: the window is made and titled,
// previews of the graded source (top row first) reach the view, a change made in the editor
// reaches the host's parameter and state after the window closes, and the frame is graded
// with it.
TEST_F(OfxEditor, SessionPreviewsEditsAndWritesBack) {
  struct layout {
    const char* depth;
    ptrdiff_t padding;
    bool top_down;
  };
  for (const layout& l :
       {layout{kOfxBitDepthFloat, 0, false}, layout{kOfxBitDepthShort, 0, false}, layout{kOfxBitDepthByte, 0, false},
        layout{kOfxBitDepthFloat, 24, false}, layout{kOfxBitDepthByte, 8, true}}) {
    SCOPED_TRACE(std::string(l.depth) + " padding " + std::to_string(l.padding) + (l.top_down ? " top-down" : ""));
    auto e = make_instance(l.depth, {0, 0, 40, 30}, l.padding, l.top_down);
    const std::string state_before = e->find_param(ofx_state_param_name)->text;
    bool changed = false;
    probe->script = [&](scripted_view& v, int) {
      std::lock_guard<std::mutex> lock(probe->mutex);
      if (!changed && !probe->previews.empty()) {
        changed = true;
        v.change("Global Luminance", 40.0f);
      } else if (changed && probe->previews.back().top_left.r != probe->previews.front().top_left.r) {
        v.user_close();
      }
    };
    // The default grading of the top-left source pixel, which the first preview shows.
    std::shared_ptr<icomponent_v1> reference(create_ccomponent());
    reference->set_host(std::make_shared<chost_v1>(reference));
    reference->handle_event(host_event(event_render_setup, invalid_id));
    const auto& src = *e->find_clip("Source")->image;
    float4 want;
    reference->transform_color(0, 0, {src.get(0, 29, 3), src.get(0, 29, 0), src.get(0, 29, 1), src.get(0, 29, 2)},
                               want);

    ASSERT_EQ(open_and_render(e, {0, 0, 40, 30}), kOfxStatOK);
    auto& view = *probe->made;
    EXPECT_EQ(view.opens, 1);
    EXPECT_EQ(view.closes, 1);
    EXPECT_LT(view.idles, 5000) << "the window was not closed by the script";
    EXPECT_EQ(view.title, "Lumentra - Velvane");
    const view_size size = view.preferred_size();
    EXPECT_EQ(view.width, size.width);
    EXPECT_EQ(view.height, size.height);
    EXPECT_FALSE(view.is_open());

    ASSERT_GE(probe->previews.size(), 2u);
    for (const auto& p : probe->previews) {
      EXPECT_EQ(p.pixel_type, argb32f);
      EXPECT_EQ(p.width, 40u);
      EXPECT_EQ(p.height, 30u);
      EXPECT_TRUE(p.has_source);
    }
    const float4& got = probe->previews.front().top_left;
    EXPECT_NEAR(got.r, want.r, 1e-5f);
    EXPECT_NEAR(got.g, want.g, 1e-5f);
    EXPECT_NEAR(got.b, want.b, 1e-5f);
    EXPECT_NEAR(got.a, want.a, 1e-5f);

    EXPECT_EQ(e->find_param("Global Luminance")->value, std::vector<double>{40.0});
    EXPECT_NE(e->find_param(ofx_state_param_name)->text, state_before);
    // The frame is graded with the editor's value.
    float4 graded;
    probe->transform_color(0, 0, {src.get(0, 0, 3), src.get(0, 0, 0), src.get(0, 0, 1), src.get(0, 0, 2)}, graded);
    EXPECT_NEAR(e->find_clip("Output")->image->get(0, 0, 0), graded.r, 1.0f / 255.0f);
    // A second render does not open the editor again.
    ASSERT_EQ(host.render(e, 0.0, {0, 0, 40, 30}), kOfxStatOK);
    EXPECT_EQ(view.opens, 1);
    EXPECT_EQ(host.destroy(e), kOfxStatOK);
  }
  EXPECT_TRUE(logged("GUI window: begin modal."));
  EXPECT_TRUE(logged("even render."));
}

// A frame wider than 3840 pixels is previewed at 3840 on its long side.
TEST_F(OfxEditor, PreviewLongSideIsAtMost3840) {
  auto e = make_instance(kOfxBitDepthFloat, {0, 0, 4000, 6});
  probe->script = [&](scripted_view& v, int) {
    if (probe->preview_count() > 0) v.user_close();
  };
  ASSERT_EQ(open_and_render(e, {0, 0, 4000, 6}), kOfxStatOK);
  ASSERT_FALSE(probe->previews.empty());
  EXPECT_EQ(probe->previews.front().width, 3840u);
  EXPECT_EQ(probe->previews.front().height, 5u);
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

// A drag that moves a control once and then holds it keeps interactive passes coming without
// further changes; releasing it gives one full-quality pass and then none.
TEST_F(OfxEditor, DragKeepsPassesComingAndReleaseSettles) {
  auto e = make_instance();
  int phase = 0;
  size_t mark = 0;
  int since = 0;
  probe->script = [&](scripted_view& v, int) {
    const size_t n = probe->preview_count();
    switch (phase) {
      case 0:  // the first preview: grab a control, move it, hold it
        if (n > 0) v.set_editing(true), v.change("Master Hue", 10.0f), mark = n, phase = 1;
        break;
      case 1:  // passes keep coming while it is held
        if (n >= mark + 3) v.set_editing(false), phase = 2, since = 0;
        break;
      case 2:  // released: give the last passes time to arrive
        if (++since == 150) mark = n, phase = 3, since = 0;
        break;
      case 3:
        if (++since == 150) {
          EXPECT_EQ(n, mark) << "passes went on after the release";
          v.user_close();
          phase = 4;
        }
        break;
      default:
        break;
    }
  };
  ASSERT_EQ(open_and_render(e, {0, 0, 40, 30}), kOfxStatOK);
  EXPECT_EQ(phase, 4);
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

// A full-quality pass slower than 60 ms makes the interactive preview smaller; the release
// of the control brings the full-quality size back.
TEST_F(OfxEditor, SlowPassesGiveASmallerInteractivePreview) {
  auto e = make_instance(kOfxBitDepthFloat, {0, 0, 64, 32});
  int phase = 0;
  size_t mark = 0;
  probe->script = [&](scripted_view& v, int) {
    std::lock_guard<std::mutex> lock(probe->mutex);
    const size_t n = probe->previews.size();
    if (phase == 0 && n > 0) {  // the first, timed, full-quality pass is done
      v.set_editing(true), v.change("Master Hue", 10.0f), mark = n, phase = 1;
    } else if (phase == 1 && n > mark && probe->previews.back().width < 64) {
      v.set_editing(false), mark = n, phase = 2;
    } else if (phase == 2 && n > mark && probe->previews.back().width == 64) {
      phase = 3;
      v.user_close();
    }
  };
  probe->slow.store(true);
  ASSERT_EQ(open_and_render(e, {0, 0, 64, 32}), kOfxStatOK);
  probe->slow.store(false);
  EXPECT_EQ(phase, 3);
  EXPECT_EQ(probe->previews.front().width, 64u);
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

// A finished pass reaches the editor as the very image it was graded into (the editor makes
// the one copy it keeps), pass after pass, while the next pass grades into another image.
TEST_F(OfxEditor, EachPassIsHandedOverWithoutACopy) {
  auto e = make_instance(kOfxBitDepthFloat, {0, 0, 8, 4});
  size_t asked = 0;
  probe->script = [&](scripted_view& v, int) {
    const size_t n = probe->preview_count();
    if (n >= 4) return v.user_close();
    if (n > asked) asked = n, v.change("Master Hue", 10.0f * float(n));
  };
  probe->slow.store(true);
  ASSERT_EQ(open_and_render(e, {0, 0, 8, 4}), kOfxStatOK);
  probe->slow.store(false);
  ASSERT_GE(probe->previews.size(), 4u);
  for (const preview_seen& p : probe->previews) EXPECT_TRUE(p.graded_here);
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

// Closing the window while a pass runs: the pass completes, its preview is never handed over,
// and the session ends.
TEST_F(OfxEditor, CloseDuringAPassDropsItsPreview) {
  auto e = make_instance();
  size_t at_close = 0;
  probe->script = [&](scripted_view& v, int) {
    if (at_close == 0 && probe->preview_count() > 0) {
      at_close = probe->preview_count();
      probe->in_pass.store(false);
      probe->slow.store(true);
      v.change("Global Luminance", 30.0f);
    } else if (at_close > 0 && probe->in_pass.load()) {
      at_close = probe->preview_count();
      v.user_close();
    }
  };
  ASSERT_EQ(open_and_render(e, {0, 0, 40, 30}), kOfxStatOK);
  probe->slow.store(false);
  EXPECT_EQ(probe->preview_count(), at_close);
  EXPECT_EQ(probe->made->closes, 1);
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

// Every way out of a session stops and joins the worker and closes the editor: a user close
// before any preview, a view that throws, a render window that fails after the session, and
// an instance that the host destroys while its editor is open.
TEST_F(OfxEditor, EveryWayOutEndsTheSession) {
  {
    SCOPED_TRACE("closed at once");
    auto e = make_instance();
    probe->script = [](scripted_view& v, int) { v.user_close(); };
    EXPECT_EQ(open_and_render(e, {0, 0, 40, 30}), kOfxStatOK);
    EXPECT_EQ(probe->made->closes, 1);
    EXPECT_EQ(host.destroy(e), kOfxStatOK);
  }
  {
    SCOPED_TRACE("the view throws");
    auto e = make_instance();
    probe->script = [](scripted_view& v, int n) {
      if (n == 3) {
        v.change("Master Hue", 55.0f);
        throw std::runtime_error("view failed");
      }
    };
    EXPECT_EQ(open_and_render(e, {0, 0, 40, 30}), kOfxStatFailed);
    EXPECT_TRUE(logged("Exception: view failed"));
    EXPECT_EQ(probe->made->closes, 1);
    EXPECT_FALSE(probe->made->is_open());
    EXPECT_EQ(e->find_param("Master Hue")->writes, 0);
    EXPECT_EQ(host.destroy(e), kOfxStatOK);
  }
  {
    SCOPED_TRACE("the render fails after the session");
    auto e = make_instance();
    probe->script = [](scripted_view& v, int n) {
      if (n == 2) v.change("Master Hue", 66.0f), v.user_close();
    };
    EXPECT_EQ(open_and_render(e, {5, 5, 5, 5}), kOfxStatFailed);
    EXPECT_EQ(probe->made->closes, 1);
    EXPECT_EQ(e->find_param("Master Hue")->value, std::vector<double>{66.0});
    EXPECT_EQ(host.destroy(e), kOfxStatOK);
  }
  {
    SCOPED_TRACE("the host destroys the instance");
    auto e = make_instance();
    probe->script = [&](scripted_view& v, int n) {
      if (n != 2) return;
      v.change("Master Hue", 44.0f);
      std::thread main_thread([&] { EXPECT_EQ(host.destroy(e), kOfxStatOK); });
      main_thread.join();
      v.user_close();
    };
    EXPECT_EQ(open_and_render(e, {0, 0, 40, 30}), kOfxStatOK);
    EXPECT_EQ(probe->made->closes, 1);
    EXPECT_EQ(e->find_param("Master Hue")->writes, 0);
    EXPECT_TRUE(logged("destroyed while its editor was open"));
  }
}

// Without a source image there is nothing to preview, and without a view nothing to show:
// no editor, the press is consumed and the frame is still rendered.
TEST_F(OfxEditor, NoSourceOrNoViewOpensNoEditor) {
  {
    auto e = make_instance();
    e->find_clip("Source")->image = nullptr;
    EXPECT_EQ(open_and_render(e, {0, 0, 40, 30}), kOfxStatOK);
    EXPECT_FALSE(probe->made);
    EXPECT_TRUE(logged("Unsupported source image type!"));
    EXPECT_EQ(host.destroy(e), kOfxStatOK);
  }
  {
    auto e = make_instance();
    probe->no_view = true;
    e->find_clip("Source")->image->fill(0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(open_and_render(e, {0, 0, 40, 30}), kOfxStatOK);
    EXPECT_TRUE(logged("No view window handle."));
    // Nothing was edited, so nothing is written: the host would count the project changed.
    EXPECT_EQ(e->find_param(ofx_state_param_name)->writes, 0);
    EXPECT_NEAR(e->find_clip("Output")->image->get(1, 1, 0), 128.0f / 255.0f, 1e-4f);
    EXPECT_FALSE(ofx_registry().find(e->props->get_pointer(kOfxPropInstanceData)).data->open_gui_requested.load());
    EXPECT_EQ(host.destroy(e), kOfxStatOK);
  }
}

// The product's own view in the session: it opens on the headless window, is handed a
// preview, and the session ends when the user closes the window.
TEST_F(OfxEditor, ProductViewOpensShowsAPreviewAndCloses) {
  auto e = make_instance();
  probe->product_view = true;
  if (!installed_view_maker()) GTEST_SKIP() << "built without the editor view";
  EXPECT_EQ(open_and_render(e, {0, 0, 40, 30}), kOfxStatOK);
  ASSERT_FALSE(probe->previews.empty());
  EXPECT_EQ(probe->previews.front().width, 40u);
  EXPECT_TRUE(logged("GUI window: begin modal."));
  ASSERT_TRUE(probe->get_view());
  EXPECT_FALSE(probe->get_view()->is_open());
  // Nothing was edited: nothing is written, also not the bypass that closing switches off.
  for (const auto& p : e->params) EXPECT_EQ(p->writes, 0) << p->name;
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

// The user changes values in the host while the editor is open. The frame the session's
// render returns carries them, like a render right after it; where the editor changed the
// same parameter, the host's value is the newer one and stays.
TEST_F(OfxEditor, HostEditsDuringASessionReachTheFrame) {
  auto e = make_instance();
  probe->script = [&](scripted_view& v, int n) {
    if (n == 2) v.change("Master Hue", 10.0f);
    if (n != 3) return;
    std::thread main_thread([&] {
      for (const auto& [name, value] : {std::pair{"Master Chroma", 60.0}, {"Master Hue", 25.0}}) {
        {
          std::lock_guard<std::recursive_mutex> lock(host.mutex);
          e->find_param(name)->value = {value};
        }
        EXPECT_EQ(host.instance_changed(e, name), kOfxStatOK);
      }
    });
    main_thread.join();
    v.user_close();
  };
  ASSERT_EQ(open_and_render(e, {0, 0, 40, 30}), kOfxStatOK);
  const auto after_session = e->find_clip("Output")->image->storage;
  EXPECT_EQ(e->find_param("Master Hue")->value, std::vector<double>{25.0});
  EXPECT_EQ(e->find_param("Master Hue")->writes, 0);
  EXPECT_EQ(e->find_param("Master Chroma")->writes, 0);
  ASSERT_EQ(host.render(e, 0.0, {0, 0, 40, 30}), kOfxStatOK);
  EXPECT_EQ(after_session, e->find_clip("Output")->image->storage);
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

// A host that follows the standard strictly refuses every parameter write during a render,
// so the editor's write-back there fails. The instance still shows the edit, the writes go
// out when the host syncs before saving (a keyframed parameter gets its key at the time of
// the edit), and the saved project reopens to the same frame.
class OfxStrictEditor : public OfxEditor {
 protected:
  static host_options strict() {
    host_options o;
    o.strict = true;
    return o;
  }
  OfxStrictEditor() : OfxEditor(strict()) {}
};

TEST_F(OfxStrictEditor, EditsRefusedDuringRenderAreSavedWithTheProject) {
  for (const bool keyed : {false, true}) {
    SCOPED_TRACE(keyed ? "keyframed" : "not keyframed");
    auto e = make_instance();
    auto luminance = e->find_param("Global Luminance");
    if (keyed) luminance->keys[0.0] = luminance->value;
    const std::string state_before = e->find_param(ofx_state_param_name)->text;
    bool changed = false;
    probe->script = [&](scripted_view& v, int) {
      std::lock_guard<std::mutex> lock(probe->mutex);
      if (!changed && !probe->previews.empty()) {
        changed = true;
        v.change("Global Luminance", 40.0f);
      } else if (changed && probe->previews.back().top_left.r != probe->previews.front().top_left.r) {
        v.user_close();
      }
    };
    const double time = 5.0;
    ASSERT_EQ(host.instance_changed(e, ofx_open_gui_name), kOfxStatOK);
    ASSERT_EQ(host.render(e, time, {0, 0, 40, 30}), kOfxStatOK);
    ASSERT_TRUE(changed);
    EXPECT_GT(e->writes_refused, 0);
    EXPECT_EQ(luminance->writes, 0);
    // Later renders keep the edited look; the host's stale value is not read over it.
    const auto shown = *e->find_clip("Output")->image;
    ASSERT_EQ(host.render(e, time, {0, 0, 40, 30}), kOfxStatOK);
    EXPECT_EQ(e->find_clip("Output")->image->storage, shown.storage);

    const saved_project project = host.save(e);
    if (keyed) {
      ASSERT_EQ(luminance->keys.count(time), 1u);
      EXPECT_EQ(luminance->keys.at(time), std::vector<double>{40.0});
      EXPECT_EQ(luminance->writes_at_time, 1);
    } else {
      EXPECT_EQ(luminance->value, std::vector<double>{40.0});
    }
    EXPECT_NE(e->find_param(ofx_state_param_name)->text, state_before);
    // Written once: a second sync has nothing left to send.
    const int writes = luminance->writes;
    EXPECT_EQ(host.sync_private_data(e), kOfxStatReplyDefault);
    EXPECT_EQ(luminance->writes, writes);

    auto reopened = host.restore(project);
    ASSERT_TRUE(reopened);
    reopened->find_clip("Source")->image = e->find_clip("Source")->image;
    reopened->find_clip("Output")->image = image_buffer::make(kOfxBitDepthFloat, {0, 0, 40, 30});
    ASSERT_EQ(host.render(reopened, time, {0, 0, 40, 30}), kOfxStatOK);
    EXPECT_EQ(reopened->find_clip("Output")->image->storage, shown.storage);
    EXPECT_EQ(host.destroy(reopened), kOfxStatOK);
    EXPECT_EQ(host.destroy(e), kOfxStatOK);
  }
}

// Main-thread actions that may write (instance changed, sync private data) arrive while the
// editor runs inside a render and edits values: they touch nothing the session is changing,
// and the session's last value is what the host saves.
TEST_F(OfxStrictEditor, MainThreadActionsDuringASessionLeaveItsEditsIntact) {
  auto e = make_instance();
  std::atomic<bool> session_over{false};
  probe->script = [&](scripted_view& v, int n) {
    if (n <= 200) v.change("Global Luminance", 10.0f + static_cast<float>(n % 50));
    if (n == 200) v.user_close();
  };
  ASSERT_EQ(host.instance_changed(e, ofx_open_gui_name), kOfxStatOK);
  std::thread render([&] {
    EXPECT_EQ(host.render(e, 0.0, {0, 0, 40, 30}), kOfxStatOK);
    session_over = true;
  });
  int actions = 0;
  while (!session_over.load()) {
    EXPECT_EQ(host.instance_changed(e, "Master Chroma"), kOfxStatOK);
    EXPECT_EQ(host.sync_private_data(e), kOfxStatReplyDefault);
    ++actions;
  }
  render.join();
  EXPECT_GT(actions, 0);
  host.save(e);
  EXPECT_EQ(e->find_param("Global Luminance")->value, std::vector<double>{10.0 + 200 % 50});
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

// The interactive preview's long side from the duration of a full-quality pass.
// The worker's pass through the row kernel gives every preview pixel the bits of
// transform_color; a component without a lattice is graded pixel by pixel.
TEST(OfxPreviewPass, RowsMatchTransformColorBitForBit) {
  std::shared_ptr<icomponent_v1> c(create_ccomponent());
  c->set_host(std::make_shared<chost_v1>(c));
  for (const auto& [name, v] : {std::pair{"Master Hue", 50.0f},
                                {"Master Chroma", 70.0f},
                                {"Sky Strength", 60.0f},
                                {"Global Luminance", -8.0f}}) {
    auto p = c->find_parameter(std::string(name));
    value_record r = p->get_value();
    r.set_value_f(v);
    p->set_value(r, true);
  }
  c->handle_event(host_event(event_render_setup, invalid_id));
  constexpr uint64_t w = 173, h = 9;
  std::vector<float4> in(w * h), out(w * h);
  uint32_t k = 1;
  for (float4& p : in) {
    const auto next = [&k] { return float((k = k * 1664525u + 1013904223u) >> 8) / float(1u << 24); };
    p = {2.0f * next() - 0.5f, next(), next(), next()};  // alpha outside 0..1 passes as it is
  }
  const auto wrap = [](std::vector<float4>& px) {
    image im;
    im.data = reinterpret_cast<uint8_t*>(px.data());
    im.width = w, im.height = h, im.row_bytes = w * sizeof(float4), im.pixel_type = argb32f;
    return im;
  };
  const image source = wrap(in);
  image result = wrap(out);
  ofx_grade_preview(source, result, *c);
  for (size_t i = 0; i < in.size(); ++i) {
    float4 want;
    c->transform_color(0, 0, in[i], want);
    ASSERT_EQ(std::memcmp(&want, &out[i], sizeof want), 0) << "pixel " << i;
  }
}

TEST(OfxInteractivePreview, LimitFollowsThePassDuration) {
  struct row {
    uint64_t w, h;
    int64_t ms;
    uint64_t limit;
  };
  const row rows[] = {
      {3840, 2160, 250, 960},     // f 4.17, target 921: 3840 -> 480, doubled
      {1920, 1080, 100, 1920},    // f 1.67, target 1152: 960 doubled, as large as the full set
      {3840, 2160, 61, 3840},     // just over 60 ms
      {1920, 1080, 60, 0},        // fast enough: the full-quality set serves
      {1000, 500, 0, 0},          // no time at all
      {3840, 2160, 10000000, 1},  // never nothing
  };
  for (const row& r : rows)
    EXPECT_EQ(interactive_preview_limit(r.w, r.h, r.ms), r.limit) << r.w << "x" << r.h << " at " << r.ms << " ms";
}

}  // namespace
}  // namespace lx1::sim
