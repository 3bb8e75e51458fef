// The modal editor of the start selector: the view in a framework window on Photoshop's
// window, with a live preview of the target at reduced size.
#include "ps_editor.h"

#include <memory>
#include <string>

#include "lx1/component.h"
#include "lx1/log.h"
#include "lx1/window.h"
#include "ps/ps_filter.h"
#include "ps_host_interface.h"

namespace lx1 {

bool run_modal_editor(plugin_globals& g) {
  icomponent_v1* c = ps_get_component();
  const auto host = c ? std::dynamic_pointer_cast<ps_host_interface>(c->get_host()) : nullptr;
  if (!c || !host) {
    ps_set_result(g, ps::err::nil_handle);
    return false;
  }
  return ps_editor_session(g, *c, *host);
}

bool ps_editor_session(plugin_globals& g, icomponent_v1& component, ps_host_interface& host_object) {
  icomponent_v1* c = &component;
  ps_host_interface* host = &host_object;
  const std::string title = c->get_vendor() + " - " + c->get_name();
  const std::shared_ptr<iview_v1> view = c->create_view();
  if (!view) {
    // A build without an editor view grades with the settings as they stand.
    log("{0}: the editor is unavailable; grading with the current settings", title);
    ps_set_result(g, 0);
    return true;
  }
  native_window parent = nullptr;
  host->get_parent_window(&parent);
  const std::shared_ptr<window> win = get_window_class("lx_icon").create_window(view->preferred_size(), title, parent);
  if (!win) {
    ps_set_result(g, ps::err::nil_handle);
    return false;
  }
  if (!view->open_editor(win)) {
    // The user would never see the settings the document is then graded with.
    log("{0}: the editor could not open; the filter does not run", title);
    win->clear_user_data();
    ps_set_result(g, ps::err::nil_handle);
    return false;
  }
  win->after_open();

  host->read_input(g, true);
  host->request_redraw();
  host->render(g, true);
  // render returns at once unless an edit or a redraw request raised the change counter.
  while (view->is_open()) {
    view->idle();
    host->render(g, true);
    // Linux stand-in for the messages Photoshop's own window gets while the dialog is up: the
    // host's abort procedure is its turn, and a true answer is the user closing the window.
    if (view->is_open() && g.filter && g.filter->abort && g.filter->abort()) win->destroy();
  }
  win->clear_user_data();
  view->close_editor();
  ps_set_result(g, 0);
  return true;
}

}  // namespace lx1
