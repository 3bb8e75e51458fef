#pragma once
// The editor session that a render action runs after "Open GUI": the editor window on the
// render thread and a preview worker that grades reduced copies of the source frame.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "lx1/component.h"
#include "lx1/image.h"
#include "ofx_globals.h"

namespace lx1 {

// The host's source frame as the framework reads it.
struct ofx_source_description {
  uint8_t* data = nullptr;  // the first row in memory
  uint64_t width = 0;
  uint64_t height = 0;
  uint64_t row_bytes = 0;
  int32_t pixel_type = -1;  // rgba8, rgba16 or rgba32f
  int32_t bottom_up = 1;    // OpenFX rows run upwards unless the host stores them top-down
};

// Reduced source and two images for its grading: a pass grades into result and hands it to
// the editor as it is; the next pass takes the other one while that hand-over is pending.
struct ofx_preview_set {
  std::shared_ptr<image> source;
  std::shared_ptr<image> result;
  std::shared_ptr<image> display;
  bool complete() const { return source && result && display && !source->empty(); }
};

inline constexpr uint64_t ofx_full_preview_limit = 3840;
inline constexpr int64_t ofx_interactive_pass_ms = 60;

struct ofx_editor_session {
  ofx_source_description source;
  ofx_preview_set full_set;         // made by the worker at its start
  ofx_preview_set interactive_set;  // made after the first timed full-quality pass
  // Touched by the worker only.
  std::shared_ptr<image> current_source;
  std::shared_ptr<image> current_result;

  std::atomic<bool> stop{false};
  std::atomic<bool> render_requested{false};
  std::atomic<bool> interactive{false};
  std::atomic<bool> full_quality{false};
  // The window thread sets stop and render_requested only under this mutex, so the worker's
  // wait never misses a wake-up.
  std::mutex request_mutex;
  std::condition_variable request_cv;

  // Guards display_image, task_queue and handed.
  std::mutex display_mutex;
  std::shared_ptr<image> display_image;
  std::deque<std::function<void()>> task_queue;
  // Results handed to the editor as they are (no copy) whose hand-over has not run yet: no
  // pass grades into them meanwhile.
  std::vector<const image*> handed;

  // Parameter values and the lattice have no lock of their own: the window thread holds
  // edit_mutex while the editor may change values (idle, hand-overs), the worker while it
  // rebuilds the lattice from them. worker_waiting makes the window thread step aside, so
  // the worker is not starved by a loop that takes the lock again at once.
  std::mutex edit_mutex;
  std::condition_variable edit_cv;
  std::atomic<bool> worker_waiting{false};

  std::shared_ptr<icomponent_v1> component;
  std::shared_ptr<ihost_v1> host;
};

// Runs one editor session on the calling (render) thread and returns when the window has
// closed. The output image is not used. Throws std::system_error when the worker thread
// cannot start.
void ofx_run_editor(OfxPropertySetHandle source_image, OfxPropertySetHandle output_image,
                    const std::shared_ptr<icomponent_v1>& component);

// The body of the worker thread.
void ofx_preview_worker(ofx_editor_session& session);
// (Re)makes one preview set from the source with its long side at most limit.
void prepare_preview_images(const ofx_source_description& source, ofx_preview_set& set, uint64_t limit);
// Runs the tasks the worker queued, on the window thread.
void run_main_thread_tasks(ofx_editor_session& session);
// Hands one finished preview to the editor (a queued task).
void notify_preview_rendered(ofx_editor_session& session, const std::shared_ptr<image>& source,
                             const std::shared_ptr<image>& display);

// One pass of the worker's grading: every pixel of a preview source (float4 cells) graded
// into its result, whole rows through the lattice where the component has one.
void ofx_grade_preview(const image& source, image& result, icomponent_v1& component);

// The long-side limit of the interactive preview after a full-quality pass of pass_ms over a
// width x height preview; 0 when the full-quality preview is fast enough to serve itself.
uint64_t interactive_preview_limit(uint64_t width, uint64_t height, int64_t pass_ms);

}  // namespace lx1
