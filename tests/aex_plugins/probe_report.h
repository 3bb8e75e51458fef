#pragma once
// What the probe component inside VelvaneProbe.aex saw, read by the tests through the
// module's exported `probe_state`.
#include <cstdint>

struct probe_report {
  int32_t components_made;
  int32_t components_destroyed;
  int32_t host_kind;              // of the last host object attached
  char host_name[64];             // of the last host object attached
  int32_t host_language;
  int32_t released;               // release_host calls
  int32_t release_order[16];      // serial numbers (1, 2, ...) of the components released, in order
  int32_t events[11];             // handle_event calls by event type
  int32_t previews;               // event_render with a result image
  int32_t preview_width, preview_height, preview_type;
  int32_t views_made;
  int32_t view_idles;
  int32_t parent_window_known;    // the editor's host gave a parent window
  int32_t fail_factory;           // set by a test: create_ccomponent returns null
  int32_t give_view;              // set by a test: create_view makes the fake editor view
  float last_in[4];               // a transform_color input of the last render
  int32_t can_convert_colors;     // while the editor was open
  int32_t lookup_ok;
  float lookup_result[4];         // lookup_color of {1, 0.1, 0.1, 0.1} while the editor was open
  int32_t view_script;            // set by a test: what the fake editor's user does after the edit
};

// What the fake editor's user does after editing "Amount" and "Mix": keeps the edit, takes
// the toolbar's "Reset and close" (back to the snapshot of the opening), or undoes the edit.
enum probe_view_script : int32_t { keep_edit = 0, reset_and_close = 1, undo_edit = 2 };

using probe_state_fn = probe_report* (*)();
