// The filter's entry point: the process-wide state, the globals record of an instance, the
// selectors and their result codes.
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "effect/factory.h"
#include "lx1/log.h"
#include "lx1/module.h"
#include "lx1/utils.h"
#include "ps/ps_filter.h"
#include "ps_editor.h"
#include "ps_globals.h"
#include "ps_host_interface.h"
#include "ps_params.h"
#include "ps_state.h"

#ifndef LX_PS_CREDIT_MARK
#define LX_PS_CREDIT_MARK "(c)"
#endif

namespace lx1 {
namespace {

// --- process-wide state -------------------------------------------------------------------

struct component_holder {
  std::shared_ptr<icomponent_v1> component{create_ccomponent()};
  bool host_attached = false;
};

// A function-local static is built on the first call, so the component exists for whoever asks
// first, whatever the order in which other static objects are initialised.
component_holder& holder() {
  static component_holder h;
  return h;
}

const uint32_t host_interface_id = fnv1a_id("ps_host_interface");
// Replaced on every call that brings a record, so it follows the host's current pointer; ps_start
// takes the Property suite through it.
const ps::sp_basic_suite* sp_basic = nullptr;
// The record of the latest filter call. An about call leaves it as it was.
plugin_globals* current_globals = nullptr;
std::array<int32_t, 4> host_version{1, 0, 0, 0};
const ps::property_suite* property_suite = nullptr;  // kept for the life of the process

// The component is made when the module loads.
[[maybe_unused]] const bool component_made = (holder(), true);

// --- globals ------------------------------------------------------------------------------

template <typename Suite>
const Suite* acquire(const ps::sp_basic_suite* sp, const char* name, int32_t version) {
  // A null table, a missing procedure and a refusal by the host all end as null, so callers test
  // one thing. The cast is unchecked: Suite must be the type that belongs to the name and version
  // passed in.
  const void* s = nullptr;
  if (!sp || !sp->acquire_suite || sp->acquire_suite(name, version, &s) != 0) return nullptr;
  return static_cast<const Suite*>(s);
}

// Needs g.filter and g.result set beforehand. It runs once per record; a suite missing here stays
// null, and plugin_main then answers each later selector with host_insufficient instead of
// dispatching it.
void ps_init_globals(plugin_globals& g) {
  g.document = g.filter->document_info;
  const ps::sp_basic_suite* sp = g.filter->sp_basic;
  g.channel_ports = acquire<ps::channel_ports_suite>(sp, ps::channel_ports_suite_name, ps::channel_ports_suite_version);
  if (!g.channel_ports) ps_set_result(g, ps::err::host_insufficient);
  g.buffer = acquire<ps::buffer_suite>(sp, ps::buffer_suite_name, ps::buffer_suite_version);
  if (!g.buffer) ps_set_result(g, ps::err::host_insufficient);
  ps_ensure_parameters_handle(g);
}

// --- selectors ----------------------------------------------------------------------------

void ps_about() {
  // Works without a globals record, because an about call has none. Getting the component first
  // also attaches the host object whose name and version are shown.
  icomponent_v1* c = ps_get_component();
  const std::shared_ptr<ihost_v1> host = c ? c->get_host() : nullptr;
  if (!c || !host) return;
  const native_window parent = nullptr;  // the about record carries no host window
  const auto v = c->get_version();
  const auto hv = host->get_version();
  const std::string text = fmt::format(
      "{0} v{1}.{2}.{3}.{4}\n{5} {6}\n\nHost name: {7}\nHost version: v{8}.{9}.{10}.{11}", c->get_name(), v[0], v[1],
      v[2], v[3], LX_PS_CREDIT_MARK, c->get_vendor(), host->get_name(), hv[0], hv[1], hv[2], hv[3]);
  get_utils().message_box_ok(parent, c->get_vendor() + " - " + c->get_name(), text, "");
}

// The flag raised here is what makes the next ps_start open the editor. It lives in the parameters
// handle, so the handle has to exist first.
void ps_parameters(plugin_globals& g) {
  ps_ensure_parameters_handle(g);
  ps_set_show_editor_flag(g, true);
}

void ps_prepare(plugin_globals& g) {
  set_module_handle(own_module_handle());
  ps_ensure_parameters_handle(g);
}

// An RGB document of 8 or 16 bits with target channels and pixels: what the filter grades.
// Photoshop's RGB modes are 3 (RGB colour) and 16 (RGB 48-bit).
bool gradable(const ps::read_image_document_desc* doc) {
  if (!doc || !doc->target_composite_channels) return false;
  if (doc->image_mode != 3 && doc->image_mode != 16) return false;
  if (doc->depth != 8 && doc->depth != 16) return false;
  // The bounds are widened before subtracting, as the difference of two 32-bit values can
  // overflow. Left 10 and right 10 give a width of 0, which is refused.
  const ps::rect32& b = doc->target_composite_channels->bounds;
  return int64_t(b.right) - b.left > 0 && int64_t(b.bottom) - b.top > 0;
}

void ps_start(plugin_globals& g) {
  if (!property_suite) {
    // A missing SPBasic or Property suite fails the call as an exception would.
    property_suite = acquire<ps::property_suite>(sp_basic, ps::property_suite_name, ps::property_suite_version);
    if (!property_suite || !property_suite->get_property) {
      // Back to null even when only the procedure is missing, so the next start tries again
      // instead of calling through an incomplete suite.
      property_suite = nullptr;
      ps_set_result(g, ps::err::exception);
      return;
    }
  }
  intptr_t version = 0;
  ps::handle complex = nullptr;
  if (const ps::sp_err e =
          property_suite->get_property(ps::signature_photoshop, ps::property_version, 0, &version, &complex)) {
    ps_set_result(g, e);
    return;
  }
  // The version is packed into one number: 0x00190102 unpacks to 25, 1, 2, and the fourth place is
  // always 0.
  const auto v = static_cast<uint32_t>(version);
  host_version = {int32_t(v >> 16), int32_t((v >> 8) & 255), int32_t(v & 255), 0};

  ps_ensure_parameters_handle(g);
  // The registry is read first; if that fails, the script parameters are not read at all. Both
  // come before the editor opens, so it shows the loaded settings.
  if (load_state_from_registry(g) != 0 || read_script_parameters(g) != 0) {
    ps_set_result(g, ps::err::bad_parameters);
    return;
  }
  // Taken again from the filter record, since ps_init_globals set it only when the globals were
  // made.
  g.document = g.filter->document_info;
  if (!gradable(g.document)) {
    // A run that could only do nothing must not report success.
    ps_set_result(g, ps::err::host_insufficient);
    return;
  }

  icomponent_v1* c = ps_get_component();
  auto* host = c ? dynamic_cast<ps_host_interface*>(c->get_host().get()) : nullptr;
  if (!host) {
    ps_set_result(g, ps::err::nil_handle);
    return;
  }
  // The flag is lowered whether or not the editor opened, so a later start without a parameters
  // call grades directly. The returned bool is not needed: a failed session leaves its code in the
  // result, which the next check reads.
  if (ps_show_editor_flag(g)) {
    run_modal_editor(g);
    ps_set_show_editor_flag(g, false);
  }
  if (ps_result(g) != 0) return;
  if (host->take_cancel_flag()) {
    ps_set_result(g, ps::err::user_canceled);
    return;
  }
  // Nothing is graded or written after a failed read: a partly read target would be written
  // back with missing channels.
  if (!host->read_input(g, false)) {
    if (ps_result(g) == 0) ps_set_result(g, ps::err::host_insufficient);
    return;
  }
  // render does nothing unless the change counter has been raised, so the full-size pass has to
  // ask for a redraw itself.
  host->request_redraw();
  host->render(g, false);
  host->write_output(g);
}

// A run whose settings could not be stored says so: the next run would start from older ones.
void ps_finish(plugin_globals& g) {
  // Both stores are tried before either result is looked at, so a failed script write does not
  // keep the registry from being updated.
  const int32_t scripted = write_script_parameters(g);
  const int32_t saved = save_state_to_registry(g);
  if (scripted != 0 || saved != 0) {
    log("Velvane: the settings of this run could not be stored (script {0}, registry {1})", scripted, saved);
    ps_set_result(g, ps::err::bad_parameters);
  }
}

void dispatch(int16_t selector, plugin_globals& g) {
  switch (selector) {
    case ps::selector::parameters:
      ps_parameters(g);
      break;
    case ps::selector::prepare:
      ps_prepare(g);
      break;
    case ps::selector::start:
      ps_start(g);
      break;
    case ps::selector::finish:
      ps_finish(g);
      break;
    default:
      break;  // continue and unknown selectors
  }
}

void plugin_main(int16_t selector, void* record, intptr_t* data, int16_t* result) {
  // Handled before anything else because the record has another type here; read as a filter_record
  // it would give wrong fields. The data slot is not touched.
  if (selector == ps::selector::about) {
    const auto* about = static_cast<const ps::about_record*>(record);
    sp_basic = about ? about->sp_basic : nullptr;
    ps_about();
    return;
  }
  auto* filter = static_cast<ps::filter_record*>(record);
  if (!filter || !data) {
    if (result) *result = ps::err::host_insufficient;
    return;
  }
  sp_basic = filter->sp_basic;
  // The slot keeps our pointer between selectors: zero means the first call, any other value is
  // the record made then.
  plugin_globals* g = reinterpret_cast<plugin_globals*>(*data);
  if (!g) {
    g = new (std::nothrow) plugin_globals;
    if (!g) {
      if (result) *result = ps::err::memory_full;
      return;
    }
    // Both are set before ps_init_globals, which reads the filter record and reports through the
    // result.
    g->result = result;
    g->filter = filter;
    ps_init_globals(*g);
    *data = reinterpret_cast<intptr_t>(g);
  } else {
    // The host passes these pointers anew with each call, so the ones kept from the last selector
    // are replaced.
    g->result = result;
    g->filter = filter;
  }
  // ps_start reads the result to decide whether to go on, so a code left from earlier must not
  // remain.
  if (result) *result = 0;
  current_globals = g;
  // The data slot holds our own record, not a host handle, so it is never handed to the
  // host's handle procedures.
  if (g->channel_ports && g->buffer)
    dispatch(selector, *g);
  else
    ps_set_result(*g, ps::err::host_insufficient);
}

}  // namespace

// --- shared with the host object and the stored settings -------------------------------

const ps::sp_basic_suite* ps_sp_basic() { return sp_basic; }
plugin_globals* ps_current_globals() { return current_globals; }
std::array<int32_t, 4> ps_host_version() { return host_version; }
uint32_t ps_host_interface_id() { return host_interface_id; }

icomponent_v1* ps_get_component() {
  component_holder& h = holder();
  if (!h.component) return nullptr;
  // The host object is attached on first use. The flag goes up before set_host, so a nested call
  // from there returns the component instead of attaching a second host. Callers get a plain
  // pointer and must not delete it; the holder owns the component.
  if (!h.host_attached) {
    h.host_attached = true;
    h.component->set_host(std::make_shared<ps_host_interface>(h.component));
  }
  return h.component.get();
}

// An existing handle is left alone, so a raised editor flag survives the repeated calls from the
// selectors. A new one is a single byte, set to 0 for "no editor".
void ps_ensure_parameters_handle(plugin_globals& g) {
  if (g.filter->parameters) return;
  const ps::handle_procs* procs = g.filter->handles;
  ps::handle h = procs && procs->new_handle ? procs->new_handle(1) : nullptr;
  if (!h) {
    ps_set_result(g, ps::err::memory_full);
    return;
  }
  if (procs->lock_handle && procs->unlock_handle) {
    if (char* p = procs->lock_handle(h, 0)) {
      p[0] = 0;
      procs->unlock_handle(h);
    }
  }
  g.filter->parameters = h;
}

bool ps_show_editor_flag(plugin_globals& g) {
  const ps::handle_procs* procs = g.filter ? g.filter->handles : nullptr;
  if (!g.filter || !g.filter->parameters || !procs || !procs->lock_handle || !procs->unlock_handle) return false;
  if (procs->get_size && procs->get_size(g.filter->parameters) < 1) return false;
  const char* p = procs->lock_handle(g.filter->parameters, 0);
  // Only the value 1 counts as on. A missing handle, an empty one or a failed lock reads as off,
  // so the editor stays closed.
  const bool on = p && p[0] == 1;
  if (p) procs->unlock_handle(g.filter->parameters);
  return on;
}

// Does nothing when there is no usable handle, which is why ps_parameters makes sure of one first.
void ps_set_show_editor_flag(plugin_globals& g, bool on) {
  const ps::handle_procs* procs = g.filter ? g.filter->handles : nullptr;
  if (!g.filter || !g.filter->parameters || !procs || !procs->lock_handle || !procs->unlock_handle) return;
  if (procs->get_size && procs->get_size(g.filter->parameters) < 1) return;
  if (char* p = procs->lock_handle(g.filter->parameters, 0)) {
    p[0] = on ? 1 : 0;
    procs->unlock_handle(g.filter->parameters);
  }
}

}  // namespace lx1

// The one exception boundary of the filter.
extern "C" __attribute__((visibility("default"))) void PluginMain(int16_t selector, void* record, intptr_t* data,
                                                                  int16_t* result) {
  // The host calls this through a C interface, so no exception may leave it. Only those derived
  // from std::exception have a text to log; others just set the result code.
  try {
    lx1::plugin_main(selector, record, data, result);
  } catch (const std::exception& e) {
    lx1::log("Velvane: selector {0} failed: {1}", selector, e.what());
    if (result) *result = ps::err::exception;
  } catch (...) {
    if (result) *result = ps::err::exception;
  }
}
