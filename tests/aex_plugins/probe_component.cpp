// A component with one parameter of every kind the host parameters map, a fake editor view
// and a report of what it saw; built with the real adapter into VelvaneProbe.aex.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "effect/factory.h"
#include "lx1/component.h"
#include "lx1/image.h"
#include "lx1/view_interface.h"
#include "lx1/window.h"
#include "native/window_layer.h"
#include "probe_report.h"

namespace {

// The probe's editor windows live on the headless layer, where the fake view drives them.
const bool headless_windows = lx1::native::use_headless_layer();

// One report serves all components and views of the loaded module, so its counters add up over
// instances. It starts zeroed: the factory works, no view is made and the script is keep_edit
// until a test writes other values through probe_state.
probe_report report{};
// Guards what components record, since transform_color can run on several render threads at once.
// It is not recursive, so no code may call back into the component while holding it.
std::mutex report_mutex;

class hidden_boolean : public lx1::cparameter_boolean_v1 {
 public:
  using cparameter_boolean_v1::cparameter_boolean_v1;
  uint32_t get_flags() const override { return lx1::flag_hidden; }
};

// An editor that idles a few times, makes one edit on its second idle and closes on its fourth.
class fake_view : public lx1::iview_v1 {
 public:
  // The component keeps the view in view_, so a strong pointer back would form a cycle and neither
  // would be destroyed.
  explicit fake_view(std::weak_ptr<lx1::icomponent_v1> owner) : owner_(std::move(owner)) {}
  bool query_interface(const std::string&, void**) override { return false; }
  lx1::view_size preferred_size() override { return {640, 480}; }
  bool open_editor(std::shared_ptr<lx1::window> win) override {
    if (!win) return false;
    window_ = std::move(win);
    open_ = true;
    if (auto c = owner_.lock()) {
      // This snapshot is what reset_and_close goes back to on the third idle, so it must be taken
      // before any edit.
      c->save_snapshot();
      // With an empty history, a later undo can only reach edits made in this editor.
      c->clear_undo_history();
      lx1::native_window parent = nullptr;
      report.parent_window_known = c->get_host()->get_parent_window(&parent) ? 1 : 0;
    }
    return true;
  }
  void close_editor() override { open_ = false; }
  bool is_open() override { return open_; }
  bool is_editing() override { return false; }
  bool idle() override {
    ++report.view_idles;
    ++idles_;
    // The component may be gone by now; the idles still count, so the editor closes on time
    // without it.
    auto c = owner_.lock();
    if (c && idles_ == 2) {
      const auto host = c->get_host();
      report.can_convert_colors = host->can_convert_colors() ? 1 : 0;
      // The lookup works in place: the colour goes in as alpha, red, green, blue and the same
      // variable is copied to the report afterwards.
      lx1::float4 colour{1.0f, 0.1f, 0.1f, 0.1f};
      report.lookup_ok = host->lookup_color(colour) ? 1 : 0;
      std::memcpy(report.lookup_result, &colour, sizeof colour);
      // The cast gives null for a missing parameter or one of another type, hence the checks
      // before each edit.
      auto amount = std::dynamic_pointer_cast<lx1::cparameter_continuous_v1>(c->find_parameter(std::string("Amount")));
      if (report.view_script == keep_edit) {
        if (amount) amount->set_typed_value(25.0f, false);  // the user's edit
      } else {
        // One gesture that changes two values, then taken back.
        auto mix = std::dynamic_pointer_cast<lx1::cparameter_continuous_v1>(c->find_parameter(std::string("Mix")));
        // The true and false calls bracket both edits into one step, so a single undo takes back
        // "Amount" and "Mix" together.
        c->push_undo_step(true);
        if (amount) amount->set_typed_value(25.0f, false);
        if (mix) mix->set_typed_value(2.0f, false);
        c->push_undo_step(false);
      }
    }
    // Coming one idle after the edit, this gives the host a turn to see the edited values before
    // they are taken back. With keep_edit neither branch runs and the 25 stays.
    if (c && idles_ == 3) {
      if (report.view_script == reset_and_close) c->revert_to_snapshot();
      if (report.view_script == undo_edit) c->undo();
    }
    if (idles_ >= 4) open_ = false;
    return true;
  }
  void build_ui() override {}
  void on_parameter_changed(std::shared_ptr<lx1::iparameter_v1>, bool) override {}

 private:
  std::weak_ptr<lx1::icomponent_v1> owner_;
  std::shared_ptr<lx1::window> window_;
  bool open_ = false;
  int idles_ = 0;
};

class probe : public lx1::ccomponent_v1 {
 public:
  probe() {
    std::lock_guard<std::mutex> lock(report_mutex);
    // Serials start at 1 and follow the order of construction; release_order later names
    // components by them.
    serial_ = ++report.components_made;
  }
  ~probe() override {
    std::lock_guard<std::mutex> lock(report_mutex);
    ++report.components_destroyed;
  }

  std::string get_name() override { return "Velvane"; }
  std::string get_vendor() override { return "Lumentra"; }

  void create_parameters() override {
    // A repeated call must not add a second set, which would shift nothing but would double every
    // name.
    if (get_parameter_count() > 0) return;
    // This needs a shared pointer that already owns the object, so parameters cannot be created in
    // the constructor.
    const std::weak_ptr<lx1::icomponent_v1> self = shared_from_this();
    // The order of these calls fixes the indices: transform_color reads "Amount" as 0 and "Steps"
    // as 3, and the tests address definitions by the same order plus one.
    add_parameter(std::make_shared<lx1::cparameter_continuous_v1>(self, "Amount", -100.0f, 100.0f, 0.0f));
    add_parameter(std::make_shared<lx1::cparameter_continuous_v1>(self, "Mix", 0.0f, 10.0f, 5.0f));
    add_parameter(std::make_shared<lx1::cparameter_integral_v1>(self, "Mode", 1, 15, 3));
    add_parameter(std::make_shared<lx1::cparameter_integral_v1>(self, "Steps", 1, 16, 4));
    add_parameter(std::make_shared<lx1::cparameter_integral_v1>(self, "Choice", 0, 2, 1));
    add_parameter(std::make_shared<hidden_boolean>(self, "Hidden Flag", true));
    add_parameter(std::make_shared<lx1::cparameter_color_v1>(self, "Tint", lx1::color4{1.0f, 0.5f, 0.25f, 1.0f}));
    add_parameter(std::make_shared<lx1::cparameter_boolean_v1>(self, "Toggle", false));
  }

  void set_host(std::shared_ptr<lx1::ihost_v1> host) override {
    {
      std::lock_guard<std::mutex> lock(report_mutex);
      report.host_kind = host ? host->get_host_kind() : 0;
      const std::string name = host ? host->get_name() : "";
      // A name longer than 63 characters is cut, and the buffer is always terminated.
      std::snprintf(report.host_name, sizeof report.host_name, "%s", name.c_str());
      report.host_language = host ? host->get_language() : 0;
    }
    // Called after the lock's block has ended, so the base class may call back into methods that
    // take the mutex. The host is moved only here because the block still reads it.
    ccomponent_v1::set_host(std::move(host));
  }
  void release_host() override {
    {
      std::lock_guard<std::mutex> lock(report_mutex);
      // The array holds 16 serials; a 17th release is still counted but leaves no entry.
      if (report.released < 16) report.release_order[report.released] = serial_;
      ++report.released;
    }
    ccomponent_v1::release_host();
  }

  std::shared_ptr<lx1::iview_v1> create_view() override {
    if (!report.give_view) return {};
    ++report.views_made;
    view_ = std::make_shared<fake_view>(shared_from_this());
    return view_;
  }

  void handle_event(lx1::host_event e) override {
    {
      std::lock_guard<std::mutex> lock(report_mutex);
      // The array has 11 entries, so types outside 0..10 are not counted.
      if (e.event_type >= 0 && e.event_type <= 10) ++report.events[e.event_type];
      // A render event counts as a preview only if its result image is still alive.
      if (e.event_type == lx1::event_render && !e.payload_b.expired()) {
        ++report.previews;
        const auto b = std::static_pointer_cast<lx1::image>(e.payload_b.lock());
        report.preview_width = int32_t(b->width);
        report.preview_height = int32_t(b->height);
        report.preview_type = b->pixel_type;
      }
    }
    // Outside the lock, because changing parameters here may lead to further events on this same
    // component.
    if (e.event_type == lx1::event_parameter_changed_by_host) {
      // A host switch of "Toggle" makes the component change "Steps" and disable "Mix" itself.
      const auto toggle = find_parameter(std::string("Toggle"));
      if (toggle && e.parameter_id == toggle->get_id()) {
        const bool on = toggle->get_value().value_b();
        if (auto steps = std::dynamic_pointer_cast<lx1::cparameter_integral_v1>(find_parameter(std::string("Steps"))))
          if (on) steps->set_typed_value(7, false);
        // "Mix" follows the switch both ways, while "Steps" changes only when it goes on.
        find_parameter(std::string("Mix"))->set_enabled(!on);
      }
    }
  }

  // Identity with the lattice's cap at the top face; "Amount" lifts green; "Steps" at 16
  // answers out-of-range results, as a grading far off the scale would.
  void transform_color(int32_t x, int32_t y, const lx1::float4& in, lx1::float4& out) override {
    out = lx1::float4{in.a, std::min(in.r, 1.0f), std::min(in.g, 1.0f), std::min(in.b, 1.0f)};
    const float amount = parameters()[0]->get_value().value_f();
    // An "Amount" of 50 adds 0.5, so black comes out as 127 in 8 bits. Only the top is capped; a
    // negative amount can take green below 0.
    out.g = std::min(out.g + amount / 100.0f, 1.0f);
    if (parameters()[3]->get_value().value_i() == 16) {
      out.r = 256.0f / 255.0f;
      out.b = -1.0f / 255.0f;
    }
    // Recording one fixed pixel keeps the result independent of the order in which threads finish,
    // and takes the lock once per pass over the frame.
    if (x == 1 && y == 1) {
      std::lock_guard<std::mutex> lock(report_mutex);
      std::memcpy(report.last_in, &in, sizeof in);
    }
  }

 private:
  int32_t serial_;
};

}  // namespace

extern "C" lx1::icomponent_v1* create_ccomponent() {
  if (report.fail_factory) return nullptr;
  // The caller becomes the owner of the raw pointer; a failed allocation gives null, like the
  // forced failure above.
  return new (std::nothrow) probe();
}

// C linkage and default visibility let the tests find this by its plain name. The pointer refers
// to the module's own data and is valid only while the module stays loaded.
extern "C" __attribute__((visibility("default"))) probe_report* probe_state() { return &report; }
