#include "ofx_editor.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "compat/editor_libraries.h"
#include "effect/row_kernel.h"
#include "lx1/log.h"
#include "lx1/utils.h"
#include "lx1/window.h"
#include "ofx_render.h"

namespace lx1 {
namespace {

int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int32_t pixel_type_of(int bits) {
  switch (bits) {
    case 8:
      return rgba8;
    case 16:
      return rgba16;
    case 32:
      return rgba32f;
    default:
      return -1;
  }
}

// The host frame as a framework image, honouring its row bytes: with negative row bytes the
// top row comes first in memory.
bool describe_source(OfxPropertySetHandle handle, ofx_source_description& out) {
  if (!handle) return false;
  ofx_image_view view;
  if (ofx_describe_image(handle, view) != ofx_image_check::usable) return false;
  out.pixel_type = pixel_type_of(view.bits);
  if (out.pixel_type < 0) return false;
  const int64_t w = int64_t{view.bounds.x2} - view.bounds.x1, h = int64_t{view.bounds.y2} - view.bounds.y1;
  if (w <= 0 || h <= 0) return false;
  out.width = static_cast<uint64_t>(w);
  out.height = static_cast<uint64_t>(h);
  if (view.row_bytes >= 0) {
    out.data = view.data;
    out.row_bytes = static_cast<uint64_t>(view.row_bytes);
    out.bottom_up = 1;
  } else {
    out.data = view.data + static_cast<ptrdiff_t>(h - 1) * view.row_bytes;
    out.row_bytes = static_cast<uint64_t>(-view.row_bytes);
    out.bottom_up = 0;
  }
  return true;
}

// The window thread's hold on parameter values and the lattice; it steps aside while the
// worker waits to rebuild.
class edit_hold {
 public:
  explicit edit_hold(ofx_editor_session& s) : lock_(s.edit_mutex) {
    s.edit_cv.wait(lock_, [&s] { return !s.worker_waiting.load(); });
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

struct wake_on_exit {
  explicit wake_on_exit(std::condition_variable& cv) : cv_(cv) {}
  wake_on_exit(const wake_on_exit&) = delete;
  wake_on_exit& operator=(const wake_on_exit&) = delete;
  ~wake_on_exit() { cv_.notify_all(); }

 private:
  std::condition_variable& cv_;
};

void request_pass(ofx_editor_session& s) {
  {
    std::lock_guard<std::mutex> lock(s.request_mutex);
    s.render_requested.store(true);
  }
  s.request_cv.notify_one();
}

// The shared end of every editor run, also when the run leaves by an exception: the worker
// is stopped and joined before the window and the view go.
class session_end {
 public:
  session_end(ofx_editor_session& s, std::thread& worker, std::shared_ptr<window>& win, std::shared_ptr<iview_v1>& view)
      : s_(s), worker_(worker), win_(win), view_(view) {}
  void opened() { opened_ = true; }
  session_end(const session_end&) = delete;
  session_end& operator=(const session_end&) = delete;
  ~session_end() {
    {
      std::lock_guard<std::mutex> lock(s_.request_mutex);
      s_.stop.store(true);
    }
    s_.request_cv.notify_all();
    if (worker_.joinable()) worker_.join();
    if (win_) win_->clear_user_data();
    try {
      if (view_ && opened_) view_->close_editor();
    } catch (...) {
      log("Exception while closing the editor");
    }
    // Hand-overs still queued are dropped unrun.
    std::lock_guard<std::mutex> lock(s_.display_mutex);
    s_.task_queue.clear();
  }

 private:
  ofx_editor_session& s_;
  std::thread& worker_;
  std::shared_ptr<window>& win_;
  std::shared_ptr<iview_v1>& view_;
  bool opened_ = false;
};

// The user pressed "Open GUI" and waits for a window: the host's message suite says why none
// comes.
void tell_editor_cannot_open(ihost_v1& host, bool libraries) {
  const OfxMessageSuiteV1* messages = ofx_host_suites().message;
  if (!messages || !messages->message) return;
  const char* text =
      libraries ? "{en:The Velvane editor cannot open: this machine has no display. The frame is graded without it.}"
                  "{de:Der Velvane-Editor kann nicht geöffnet werden: Dieser Rechner hat keine Anzeige. Das Bild wird "
                  "ohne ihn bearbeitet.}"
                : "{en:The Velvane editor cannot open: the X11 and cairo libraries are not installed on this machine. "
                  "The frame is graded without it.}"
                  "{de:Der Velvane-Editor kann nicht geöffnet werden: Die Bibliotheken X11 und cairo sind auf diesem "
                  "Rechner nicht installiert. Das Bild wird ohne ihn bearbeitet.}";
  const std::string shown = get_utils().localize(host.get_language(), text);
  messages->message(nullptr, kOfxMessageWarning, "", "%s", shown.c_str());
}

// The set's result for the next pass: one whose hand-over is still pending is left alone,
// the set's other image is taken, or a new one when both wait.
void choose_result(ofx_editor_session& s, ofx_preview_set& set) {
  std::lock_guard<std::mutex> lock(s.display_mutex);
  const auto waiting = [&s](const std::shared_ptr<image>& i) {
    return std::find(s.handed.begin(), s.handed.end(), i.get()) != s.handed.end();
  };
  if (!waiting(set.result)) return;
  std::swap(set.result, set.display);
  if (!waiting(set.result)) return;
  set.result = std::make_shared<image>();
  set.result->copy_from(*set.source);
}

// One pass over the current images.
void grade_preview(ofx_editor_session& s) { ofx_grade_preview(*s.current_source, *s.current_result, *s.component); }

void worker_body(ofx_editor_session& s) {
  prepare_preview_images(s.source, s.full_set, ofx_full_preview_limit);
  if (s.stop.load()) return;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(s.request_mutex);
      s.request_cv.wait(lock, [&s] { return s.render_requested.load() || s.stop.load(); });
      if (s.stop.load()) return;
    }
    ofx_preview_set* set = nullptr;
    if (s.interactive.load() && s.interactive_set.complete())
      set = &s.interactive_set;
    else if (s.full_quality.load() && s.full_set.complete())
      set = &s.full_set;
    if (set) {
      choose_result(s, *set);
      s.current_source = set->source;
      s.current_result = set->result;
      const int64_t t0 = steady_ns();
      {
        // The window thread waits for this wake-up also when the rebuild throws.
        const wake_on_exit wake(s.edit_cv);
        s.worker_waiting.store(true);
        std::lock_guard<std::mutex> lock(s.edit_mutex);
        s.worker_waiting.store(false);
        s.host->notify(host_event(event_render_setup, invalid_id, s.current_source));
      }
      grade_preview(s);
      const int64_t t1 = steady_ns();
      {
        // The pass's own result goes to the editor, which copies it once.
        std::lock_guard<std::mutex> lock(s.display_mutex);
        s.display_image = s.current_result;
        s.handed.push_back(s.display_image.get());
        std::shared_ptr<image> source = s.current_source, display = s.display_image;
        s.task_queue.emplace_back([&s, source, display] { notify_preview_rendered(s, source, display); });
      }
      if (set == &s.full_set && !s.interactive_set.complete()) {
        const uint64_t limit =
            interactive_preview_limit(s.full_set.source->width, s.full_set.source->height, (t1 - t0) / 1000000);
        if (limit > 0)
          prepare_preview_images(s.source, s.interactive_set, limit);
        else
          s.interactive_set = s.full_set;
      }
    }
    s.render_requested.exchange(false);
    if (s.stop.load()) return;
  }
}

}  // namespace

void ofx_grade_preview(const image& source, image& result, icomponent_v1& component) {
  // The engine's own component hands its lattice to the row kernel, whole rows at a time;
  // any other component grades pixel by pixel.
  const lut_grid* lattice = find_lattice(component);
  static constexpr row_formats cells{};  // float4 in and out, unclamped: transform_color's lookup
  for (uint64_t y = 0; y < source.height; ++y) {
    const uint8_t* in = source.row(y);
    uint8_t* out = result.row(y);
    if (!in || !out) break;
    if (lattice) {
      grade_row(*lattice, in, out, static_cast<size_t>(std::min(source.width, result.width)), cells);
      continue;
    }
    for (uint64_t x = 0; x < source.width; ++x) {
      float4 c;
      std::memcpy(&c, in + 16 * x, sizeof c);
      component.transform_color(static_cast<int32_t>(x), static_cast<int32_t>(y), c,
                                *reinterpret_cast<float4*>(out + 16 * x));
    }
  }
}

uint64_t interactive_preview_limit(uint64_t width, uint64_t height, int64_t pass_ms) {
  const double f = std::max(static_cast<double>(pass_ms) / static_cast<double>(ofx_interactive_pass_ms), 1.0);
  if (!(f > 1.0)) return 0;
  const auto target = static_cast<uint64_t>(std::max(static_cast<double>(height) / f, static_cast<double>(width) / f));
  uint64_t side = std::max(width, height);
  while (side > target) side /= 2;
  const uint64_t limit = side < target ? 2 * side : side;
  // A pass so slow that the halving reached nothing still leaves one pixel to show.
  return std::max<uint64_t>(limit, 1);
}

void prepare_preview_images(const ofx_source_description& source, ofx_preview_set& set, uint64_t limit) {
  image host_frame;  // wraps the host's pixels, never owns them
  host_frame.data = source.data;
  host_frame.width = source.width;
  host_frame.height = source.height;
  host_frame.row_bytes = source.row_bytes;
  host_frame.pixel_type = source.pixel_type;
  host_frame.bottom_up = source.bottom_up;
  host_frame.owns_data = false;
  ofx_preview_set made;
  made.source = std::make_shared<image>();
  made.source->downscale_from(host_frame, limit);
  made.result = std::make_shared<image>();
  made.result->copy_from(*made.source);
  made.display = std::make_shared<image>();
  made.display->copy_from(*made.source);
  set = std::move(made);
}

void run_main_thread_tasks(ofx_editor_session& session) {
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> lock(session.display_mutex);
    tasks.swap(session.task_queue);
  }
  for (auto& task : tasks) task();
}

void notify_preview_rendered(ofx_editor_session& session, const std::shared_ptr<image>& source,
                             const std::shared_ptr<image>& display) {
  log("even render.");
  {
    std::lock_guard<std::mutex> lock(session.display_mutex);
    session.host->notify(host_event(event_render, invalid_id, source, display));
    auto& handed = session.handed;
    if (const auto it = std::find(handed.begin(), handed.end(), display.get()); it != handed.end()) handed.erase(it);
  }
  session.host->notify(host_event(event_render_setdown, invalid_id));
}

void ofx_preview_worker(ofx_editor_session& session) {
  // Nothing may leave a thread's body; a failed worker only means no more previews.
  try {
    worker_body(session);
  } catch (const std::exception& e) {
    log("Exception in the preview worker: {0}", e.what());
  } catch (...) {
    log("Exception in the preview worker");
  }
}

void ofx_run_editor(OfxPropertySetHandle source_image, OfxPropertySetHandle /*output_image*/,
                    const std::shared_ptr<icomponent_v1>& component) {
  if (!component) return;
  std::shared_ptr<ihost_v1> host = component->get_host();
  if (!host) return;
  // A render node: the editor's libraries are missing, or there is no display to show it on.
  const bool libraries = !lx_editor_libraries_loadable || lx_editor_libraries_loadable();
  if (!libraries || !windows_can_be_shown()) {
    if (libraries)
      log("No display: the editor cannot open; the frame is rendered without it.");
    else
      log("The editor's libraries (X11, cairo) cannot be loaded: the editor cannot open.");
    tell_editor_cannot_open(*host, libraries);
    return;
  }
  ofx_source_description source;
  if (!describe_source(source_image, source)) {
    log("Unsupported source image type!");
    return;
  }
  const std::string title = component->get_vendor() + " - " + component->get_name();
  // No host window is searched for on this platform: without one the editor is centred on
  // the primary screen.
  native_window parent = nullptr;
  if (!host->get_parent_window(&parent)) {
    parent = nullptr;
    log("No parent window handle: the editor opens on the screen.");
  }
  std::shared_ptr<iview_v1> view = component->create_view();
  if (!view) {
    log("No view window handle.");
    return;
  }
  const view_size size = view->preferred_size();
  log("Obtained size: {0}, {1}", size.width, size.height);
  std::shared_ptr<window> win = get_window_class("lx_icon").create_window(size, title, parent);
  if (!win || !win->is_window()) {
    log("No window created.");
    return;
  }

  ofx_editor_session session;
  session.source = source;
  session.component = component;
  session.host = host;
  std::thread worker;
  session_end end(session, worker, win, view);
  worker = std::thread(ofx_preview_worker, std::ref(session));

  log("GUI window: before open.");
  {
    edit_hold hold(session);
    end.opened();
    view->open_editor(win);
  }
  log("GUI window: open.");
  win->after_open();
  log("GUI window: begin modal.");
  bool first = true;
  while (view->is_open()) {
    if (first) {
      first = false;
      session.full_quality.store(true);
      request_pass(session);
    } else if (host->is_dirty() || (session.interactive.load() && !session.render_requested.load())) {
      const bool editing = view->is_editing();
      session.full_quality.store(!editing);
      session.interactive.store(editing);
      request_pass(session);
    }
    edit_hold hold(session);
    run_main_thread_tasks(session);
    view->idle();
  }
  // Leaving the scope: stop, wake, join, clear the window's user data, close the view.
}

}  // namespace lx1
