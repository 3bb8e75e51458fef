// The OpenFX entry points: discovery, the main entry with its exception boundary, and the
// describe, create, instance-changed and destroy actions.
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "effect/factory.h"
#include "lx1/log.h"
#include "ofx_globals.h"
#include "ofx_host_interface.h"
#include "ofx_params.h"
#include "ofx_state.h"
#include "ofx_render.h"

// C linkage keeps the exported names unmangled and default visibility keeps them in the dynamic
// symbol table even when the module is built with hidden symbols, because the host looks these
// functions up by name.
#define LX_OFX_EXPORT extern "C" __attribute__((visibility("default")))

namespace lx1 {
namespace {

// --- constants --------------------------------------------------------------------------

constexpr int wrapper_version = 4;

const ofx_suites& suites() { return ofx_host_suites(); }

// True once the three suites that the actions here cannot do without are present. The memory,
// thread, message and interact suites play no part, so any of them may be null while this returns
// true.
bool suites_ready() {
  const auto& s = suites();
  return s.effect && s.prop && s.param;
}

// The identifier text and the record stay unchanged while the module is loaded.
std::string& plugin_identifier() {
  static std::string id;
  return id;
}

// Declared ahead because plugin_record stores the addresses of both functions, whose bodies stand
// further down.
void ofx_set_host(OfxHost* host);
OfxStatus ofx_main_entry(const char* action, const void* handle, OfxPropertySetHandle in_args,
                         OfxPropertySetHandle out_args);

// The record is a function-local static, so the address that OfxGetPlugin returns stays valid
// after the call. Its identifier stays empty and its version 0.0 until OfxGetPlugin fills them in
// from the component.
OfxPlugin& plugin_record() {
  static OfxPlugin record{
      kOfxImageEffectPluginApi, kOfxImageEffectPluginApiVersion, "", 0, 0, ofx_set_host, ofx_main_entry};
  return record;
}

std::shared_ptr<icomponent_v1> make_component() { return std::shared_ptr<icomponent_v1>(create_ccomponent()); }

// --- instance lookup --------------------------------------------------------------------

void* instance_data_of(OfxImageEffectHandle handle) {
  OfxPropertySetHandle props = nullptr;
  void* data = nullptr;
  // The second call runs only when the first succeeded, so props is set before it is read. A
  // failure of either gives null, which the registry's find answers with an empty instance.
  if (suites().effect->getPropertySet(handle, &props) != kOfxStatOK ||
      suites().prop->propGetPointer(props, kOfxPropInstanceData, 0, &data) != kOfxStatOK)
    return nullptr;
  return data;
}

// --- load -------------------------------------------------------------------------------

template <typename Suite>
const Suite* fetch(const char* name) {
  OfxHost* host = suites().host;
  // The cast is unchecked: the template argument has to be the struct that belongs to this suite
  // name at version 1.
  return static_cast<const Suite*>(host->fetchSuite(host->host, name, 1));
}

OfxStatus ofx_load() {
  auto& s = ofx_host_suites();
  // ofx_set_host leaves the host pointer here, so it has to run before the load action.
  if (!s.host || !s.host->fetchSuite) return kOfxStatErrMissingHostFeature;
  s.effect = fetch<OfxImageEffectSuiteV1>(kOfxImageEffectSuite);
  s.prop = fetch<OfxPropertySuiteV1>(kOfxPropertySuite);
  s.param = fetch<OfxParameterSuiteV1>(kOfxParameterSuite);
  s.memory = fetch<OfxMemorySuiteV1>(kOfxMemorySuite);
  s.thread = fetch<OfxMultiThreadSuiteV1>(kOfxMultiThreadSuite);
  s.message = fetch<OfxMessageSuiteV1>(kOfxMessageSuite);
  s.interact = fetch<OfxInteractSuiteV1>(kOfxInteractSuite);
  // Load succeeds only with the effect, property and parameter suites; a null in any of the other
  // four is accepted.
  if (!s.effect) return kOfxStatErrMissingHostFeature;
  return s.prop && s.param ? kOfxStatOK : kOfxStatErrMissingHostFeature;
}

// --- describe ---------------------------------------------------------------------------

OfxStatus ofx_describe(OfxImageEffectHandle handle) {
  // OfxGetPlugin creates this component, so a describe action that comes before it fails here.
  auto& component = ofx_describing_component();
  if (!component) return kOfxStatFailed;
  // Every describe attaches a new host object; the component keeps its one parameter list.
  component->set_host(std::make_shared<ofx_host_interface>(component));
  const auto* pr = suites().prop;
  OfxPropertySetHandle props = nullptr;
  if (suites().effect->getPropertySet(handle, &props) != kOfxStatOK) return kOfxStatOK;
  // Local copies keep the text alive while the c_str() pointers below are in the host's hands.
  const std::string name = component->get_name();
  const std::string vendor = component->get_vendor();
  pr->propSetInt(props, kOfxImageEffectPropSupportsMultipleClipDepths, 0, 0);
  pr->propSetString(props, kOfxImageEffectPropSupportedPixelDepths, 0, kOfxBitDepthFloat);
  pr->propSetString(props, kOfxPropLabel, 0, name.c_str());
  pr->propSetString(props, kOfxImageEffectPluginPropGrouping, 0, vendor.c_str());
  pr->propSetString(props, kOfxImageEffectPropSupportedContexts, 0, kOfxImageEffectContextFilter);
  return kOfxStatOK;
}

void define_clip(OfxImageEffectHandle handle, const char* name) {
  OfxPropertySetHandle props = nullptr;
  if (suites().effect->clipDefine(handle, name, &props) == kOfxStatOK)
    suites().prop->propSetString(props, kOfxImageEffectPropSupportedComponents, 0, kOfxImageComponentRGBA);
}

void define_parameter(OfxParamSetHandle set, const std::shared_ptr<iparameter_v1>& p) {
  const auto* pr = suites().prop;
  const value_record r = p->get_value();
  // The name is the key of the host's parameter: ofx_params.cpp looks the handle up by the same
  // get_name() text, and drop_superseded_write compares against it. An instance whose component
  // reported another name would no longer reach the parameter defined here.
  const std::string name = p->get_name();
  const bool secret = (p->get_flags() & flag_hidden) != 0;
  OfxPropertySetHandle props = nullptr;
  // Captures props by reference, so it must be called after paramDefine has filled in the handle.
  auto common = [&](bool with_secret) {
    pr->propSetString(props, kOfxParamPropScriptName, 0, name.c_str());
    pr->propSetString(props, kOfxPropLabel, 0, name.c_str());
    if (with_secret && secret) pr->propSetInt(props, kOfxParamPropSecret, 0, 1);
  };
  switch (r.value_type) {
    case vtype::continuous:
      // A refused definition leaves out this one parameter; ofx_describe_in_context goes on with
      // the next.
      if (suites().param->paramDefine(set, kOfxParamTypeDouble, name.c_str(), &props) != kOfxStatOK) return;
      pr->propSetDouble(props, kOfxParamPropDefault, 0, r.default_f());
      pr->propSetDouble(props, kOfxParamPropMin, 0, r.min_f());
      pr->propSetDouble(props, kOfxParamPropMax, 0, r.max_f());
      // The display range equals the hard range, so the host's slider covers every value the
      // parameter accepts.
      pr->propSetDouble(props, kOfxParamPropDisplayMin, 0, r.min_f());
      pr->propSetDouble(props, kOfxParamPropDisplayMax, 0, r.max_f());
      common(true);
      break;
    case vtype::integral:
      if (suites().param->paramDefine(set, kOfxParamTypeInteger, name.c_str(), &props) != kOfxStatOK) return;
      pr->propSetInt(props, kOfxParamPropDefault, 0, r.default_i());
      pr->propSetInt(props, kOfxParamPropMin, 0, r.min_i());
      pr->propSetInt(props, kOfxParamPropMax, 0, r.max_i());
      pr->propSetInt(props, kOfxParamPropDisplayMin, 0, r.min_i());
      pr->propSetInt(props, kOfxParamPropDisplayMax, 0, r.max_i());
      common(true);
      break;
    case vtype::boolean:
      if (suites().param->paramDefine(set, kOfxParamTypeBoolean, name.c_str(), &props) != kOfxStatOK) return;
      pr->propSetInt(props, kOfxParamPropDefault, 0, r.default_b() ? 1 : 0);
      common(true);
      break;
    case vtype::color: {
      if (suites().param->paramDefine(set, kOfxParamTypeRGBA, name.c_str(), &props) != kOfxStatOK) return;
      const color4 d = r.default_c();  // alpha, red, green, blue
      // The record keeps alpha first and OpenFX expects it last. A default of {1.0, 0.2, 0.4, 0.6}
      // becomes {0.2, 0.4, 0.6, 1.0}, an opaque colour with red 0.2.
      const double rgba[4] = {d[1], d[2], d[3], d[0]};
      pr->propSetDoubleN(props, kOfxParamPropDefault, 4, rgba);
      common(false);
      break;
    }
    default:
      break;
  }
}

OfxStatus ofx_describe_in_context(OfxImageEffectHandle handle) {
  define_clip(handle, kOfxImageEffectOutputClipName);
  define_clip(handle, kOfxImageEffectSimpleSourceClipName);
  auto& component = ofx_describing_component();
  if (!component) return kOfxStatFailed;
  const auto* pr = suites().prop;
  const auto* ps = suites().param;
  const int32_t n = component->get_parameter_count();
  OfxParamSetHandle set = nullptr;
  // The clips are already defined at this point, so an effect without a parameter set is still
  // described, just without parameters.
  if (suites().effect->getParamSet(handle, &set) != kOfxStatOK) return kOfxStatOK;
  OfxPropertySetHandle props = nullptr;
  // The editor opens at the next render, whatever causes it; the press alone asks for none.
  if (ps->paramDefine(set, kOfxParamTypePushButton, ofx_open_gui_name, &props) == kOfxStatOK)
    pr->propSetInt(props, kOfxParamPropEvaluateOnChange, 0, 0);
  props = nullptr;
  // This custom parameter holds the state text that send_deferred in ofx_params.cpp writes. Secret
  // keeps it out of the host's panel, and the persistent flag has the host save it with the
  // project.
  if (ps->paramDefine(set, kOfxParamTypeCustom, ofx_state_param_name, &props) == kOfxStatOK) {
    pr->propSetInt(props, kOfxParamPropSecret, 0, 1);
    pr->propSetInt(props, kOfxParamPropPersistant, 0, 1);
  }
  for (int32_t i = 0; i < n; ++i)
    if (auto p = component->get_parameter(i)) define_parameter(set, p);
  return kOfxStatOK;
}

// --- instances --------------------------------------------------------------------------

OfxStatus ofx_create_instance(OfxImageEffectHandle handle) {
  std::shared_ptr<icomponent_v1> component = make_component();
  std::shared_ptr<ofx_host_interface> host;
  // The host object holds the component through a weak_ptr, so the two do not keep each other
  // alive in a cycle.
  if (component) host = std::make_shared<ofx_host_interface>(component);
  if (!component || !host) {
    log("Cannot create component.");
    return kOfxStatFailed;
  }
  // The three steps have separate try blocks: one that throws is logged and the next still runs,
  // so the instance is created with whatever could be set up. The host object has to be attached
  // first, because SetAllParamsToComponent finds it through get_host().
  try {
    component->set_host(host);
  } catch (...) {
    log("Exception in InitComponent");
  }
  try {
    SetStateVectorInComponent(handle, component);
  } catch (...) {
    log("Exception in SetStateVectorInComponent");
  }
  try {
    // Runs after the state step, so a parameter value read from the host replaces what the
    // component held until then. NaN asks for the current values instead of those at a frame.
    SetAllParamsToComponent(handle, component, std::nan(""));
  } catch (...) {
    log("Exception in SetAllParamsToComponent");
  }
  auto data = std::make_shared<ofx_instance_data>();
  // The registry's entry shares ownership of the data. Without it the raw pointer given to the
  // host below would dangle as soon as this function returns.
  const uint64_t token = ofx_registry().insert(data, component);
  log("New component token is {0}", token);
  OfxPropertySetHandle props = nullptr;
  if (suites().effect->getPropertySet(handle, &props) != kOfxStatOK ||
      suites().prop->propSetPointer(props, kOfxPropInstanceData, 0, data.get()) != kOfxStatOK) {
    // The host could not keep the pointer: no later action could find the instance.
    log("Cannot store the instance data of token {0}", token);
    // Erased by token, which needs nothing from the host. This drops the registry's references, so
    // the data and the component are not kept for an instance that failed.
    ofx_registry().erase_token(token);
    return kOfxStatFailed;
  }
  return kOfxStatOK;
}

// A parameter the host itself changed (the user, an undo, a script) carries a value newer
// than any write of ours the host refused earlier: that write is dropped, not sent over it.
void drop_superseded_write(const ofx_instance& instance, OfxPropertySetHandle in_args, const char* name) {
  // An instance counts as false unless both its data and its component are there, so the component
  // can be used freely after this test.
  if (!instance || !name) return;
  auto* host = dynamic_cast<ofx_host_interface*>(instance.component->get_host().get());
  if (!host) return;
  char* reason = nullptr;
  // A change marked as plugin-edited comes from a write of our own and says nothing about a newer
  // host value, so the deferred write stays. A reason that is missing or cannot be read is treated
  // as a change by the host.
  if (suites().prop->propGetString(in_args, kOfxPropChangeReason, 0, &reason) == kOfxStatOK && reason &&
      std::strcmp(reason, kOfxChangePluginEdited) == 0)
    return;
  const int32_t n = instance.component->get_parameter_count();
  for (int32_t i = 0; i < n; ++i) {
    auto p = instance.component->get_parameter(i);
    // Deferred values are keyed by component index while the host reports a name, hence the
    // search. The first match ends it; a name that is no component parameter, such as the push
    // button's, drops nothing.
    if (p && p->get_name() == name) {
      host->drop_deferred_value(i);
      return;
    }
  }
}

OfxStatus ofx_instance_changed(OfxImageEffectHandle handle, OfxPropertySetHandle in_args) {
  // find returns shared references, so the instance stays alive to the end of this function even
  // if its registry entry is erased meanwhile.
  const ofx_instance instance = ofx_registry().find(instance_data_of(handle));
  char* name = nullptr;
  const OfxStatus status = suites().prop->propGetString(in_args, kOfxPropName, 0, &name);
  if (status == kOfxStatOK && name && std::strcmp(name, ofx_open_gui_name) == 0) {
    log("Open GUI requested!");
    if (instance) instance.data->open_gui_requested.store(true);
  }
  if (status == kOfxStatOK && name) {
    // The host's text lives only until our next call into it.
    const std::string changed(name);
    drop_superseded_write(instance, in_args, changed.c_str());
  }
  // The host allows parameter writes here: what it refused during a render goes out now.
  if (instance) write_deferred_params(handle, instance.component);
  // This is the outcome of reading the parameter name, not of the deferred writes, which stay
  // queued if the host refuses them again.
  return status;
}

// Sync private data (sent before the host saves) and the end of a batch of changes: both
// allow parameter writes, so writes refused during renders go out here.
OfxStatus ofx_send_deferred(OfxImageEffectHandle handle) {
  if (const ofx_instance instance = ofx_registry().find(instance_data_of(handle)))
    write_deferred_params(handle, instance.component);
  return kOfxStatReplyDefault;
}

OfxStatus ofx_destroy_instance(OfxImageEffectHandle handle) {
  // Erasing drops only the registry's references. A thread that got the instance from find keeps
  // it alive until its own copy goes.
  if (void* data = instance_data_of(handle)) ofx_registry().erase(data);
  return kOfxStatOK;
}

// --- the main entry ---------------------------------------------------------------------

void ofx_set_host(OfxHost* host) { ofx_host_suites().host = host; }

OfxStatus dispatch(const char* action, OfxImageEffectHandle handle, OfxPropertySetHandle in_args) {
  // Load comes before any test of the suites because it is the action that fetches them.
  if (std::strcmp(action, kOfxActionLoad) == 0) return ofx_load();
  // Without suites nothing can have been deferred, so these two actions get the default reply
  // instead of an error.
  if (std::strcmp(action, kOfxActionSyncPrivateData) == 0 || std::strcmp(action, kOfxActionEndInstanceChanged) == 0)
    return suites_ready() ? ofx_send_deferred(handle) : kOfxStatReplyDefault;
  // Sorting out the actions first lets one that is not handled here get the default reply even
  // when the suites are missing, while a handled one reports the missing feature.
  const bool trapped =
      std::strcmp(action, kOfxActionDescribe) == 0 || std::strcmp(action, kOfxActionCreateInstance) == 0 ||
      std::strcmp(action, kOfxImageEffectActionDescribeInContext) == 0 ||
      std::strcmp(action, kOfxImageEffectActionRender) == 0 || std::strcmp(action, kOfxActionInstanceChanged) == 0 ||
      std::strcmp(action, kOfxActionDestroyInstance) == 0;
  if (!trapped) return kOfxStatReplyDefault;
  // An action before a successful load would call suites the host never gave us.
  if (!suites_ready()) return kOfxStatErrMissingHostFeature;
  if (std::strcmp(action, kOfxActionDescribe) == 0) return ofx_describe(handle);
  if (std::strcmp(action, kOfxActionCreateInstance) == 0) return ofx_create_instance(handle);
  if (std::strcmp(action, kOfxImageEffectActionDescribeInContext) == 0) return ofx_describe_in_context(handle);
  if (std::strcmp(action, kOfxImageEffectActionRender) == 0) return ofx_render(handle, in_args);
  if (std::strcmp(action, kOfxActionInstanceChanged) == 0) return ofx_instance_changed(handle, in_args);
  // Destroy is the one trapped action left after the tests above. A new name added to the trapped
  // list needs its own test before this line, or it would destroy the instance.
  return ofx_destroy_instance(handle);
}

// No exception crosses into the host's C frames.
OfxStatus ofx_main_entry(const char* action, const void* handle, OfxPropertySetHandle in_args, OfxPropertySetHandle) {
  // The order of the handlers matters: std::bad_alloc derives from std::exception, so it must be
  // caught first to be reported as a memory error. A thrown int is returned to the host unchanged
  // as the status.
  try {
    if (!action) return kOfxStatReplyDefault;
    log("OFX action received: {0}", action);
    auto* effect = static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
    return dispatch(action, effect, in_args);
  } catch (const std::bad_alloc&) {
    log("OFX Plugin Memory error.");
    return kOfxStatErrMemory;
  } catch (const std::exception& e) {
    log("OFX Plugin error: {0}", e.what());
    return kOfxStatErrUnknown;
  } catch (int code) {
    log("OFX Plugin error code: {0}", code);
    return code;
  } catch (...) {
    log("OFX Plugin error (unknown)");
    return kOfxStatErrUnknown;
  }
}

}  // namespace
}  // namespace lx1

LX_OFX_EXPORT int OfxGetNumberOfPlugins(void) { return 1; }

LX_OFX_EXPORT OfxPlugin* OfxGetPlugin(int nth) {
  using namespace lx1;
  try {
    // The component is created on the first call and reused by later ones, so asking for the
    // plug-in again does not build another.
    auto& component = ofx_describing_component();
    if (!component) {
      component = make_component();
      log("Wrapper version is {0}", wrapper_version);
    }
    if (!component) return nullptr;
    OfxPlugin& record = plugin_record();
    // Assigned only while empty: assigning again could reallocate the string and leave the host
    // with a dangling pluginIdentifier.
    if (plugin_identifier().empty()) plugin_identifier() = component->get_bundle_id();
    const auto version = component->get_version();
    record.pluginIdentifier = plugin_identifier().c_str();
    record.pluginVersionMajor = static_cast<unsigned int>(version[0]);
    record.pluginVersionMinor = static_cast<unsigned int>(version[1]);
    log("Register plugin: {0}", plugin_identifier());
    // Index 0 is the single valid one, matching the count of 1 above; any other gets null.
    return nth == 0 ? &record : nullptr;
  } catch (...) {
    return nullptr;
  }
}
