/*
 * Plays the host side of the OpenFX C API inside one process, so that a plug-in can be loaded,
 * driven through its actions and watched for misuse. The public methods of ofx_host send actions
 * to the plug-in through call(), and the plug-in calls back into the suite functions here, which
 * reach the host through the global g_host. Handles given to the plug-in are plain object
 * addresses, checked against the host's live sets before they are used. Misuse is recorded as a
 * violation, and chosen calls can be made to fail through injected(). The expected order is open
 * or attach, then load, describe, describe_in_context, new_instance, create, and after that
 * renders and changes. One recursive mutex guards the host's records and is let go while the
 * plug-in's own code runs.
 */
#include "ofx_sim_host.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "fmt/format.h"

namespace lx1::sim {
namespace {

// The suite functions are plain C callbacks with no host argument, so they find the host here. The
// ofx_host constructor sets it and a later host replaces an earlier one, which means that
// callbacks always go to the host built last.
ofx_host* g_host = nullptr;

// Dereferences without a test, so a suite function may run only while a host exists.
ofx_host& H() { return *g_host; }

const char* type_name(ptype t) {
  switch (t) {
    case ptype::pointer:
      return "pointer";
    case ptype::string:
      return "string";
    case ptype::real:
      return "double";
    default:
      return "int";
  }
}

// --- property suite ---------------------------------------------------------------------

// Finds the property, checks its type and index; records a violation and answers with an
// error status otherwise.
property* checked(OfxPropertySetHandle h, const char* name, ptype type, int index, bool setting, const char* fn,
                  OfxStatus& status, property_set** owner = nullptr) {
  // The tests run from the handle inwards: set, name, injected failure, existence, type, right to
  // write, index. Each later test relies on the earlier ones, since ps and p must be known before
  // their kind or type can be read. On success the status stays kOfxStatOK and the property is
  // returned; on a null result the caller hands back status as it stands.
  status = kOfxStatOK;
  property_set* ps = H().checked_props(h, fn);
  if (!ps) {
    status = kOfxStatErrBadHandle;
    return nullptr;
  }
  // The owner is filled in before the later tests, so it can be set even when the result is null.
  // prop_set uses it only after a property came back.
  if (owner) *owner = ps;
  if (!name) {
    H().violation(fmt::format("{0}: null property name", fn));
    status = kOfxStatErrUnknown;
    return nullptr;
  }
  // Injection comes before the lookup, so a failure can be injected for a property name whether or
  // not the set has it, and no violation is recorded for it.
  if (auto s = H().injected(fn, name)) {
    status = *s;
    return nullptr;
  }
  property* p = ps->find(name);
  if (!p) {
    H().violation(fmt::format("{0}: unknown property \"{1}\" on {2}", fn, name, ps->kind()));
    status = kOfxStatErrUnknown;
    return nullptr;
  }
  if (p->type != type) {
    H().violation(
        fmt::format("{0}: \"{1}\" on {2} is {3}, not {4}", fn, name, ps->kind(), type_name(p->type), type_name(type)));
    status = kOfxStatErrValue;
    return nullptr;
  }
  // The kind of a parameter's property set starts with the parameter type, as make_param_props
  // builds it, so a match at position 0 identifies a push button. The refusal is answered with a
  // status alone and adds no violation.
  if (setting && H().strict() && std::strcmp(name, kOfxParamPropEvaluateOnChange) == 0 &&
      ps->kind().rfind(kOfxParamTypePushButton, 0) == 0) {
    // A push button holds no value to evaluate: a strict host has no such property on it.
    status = kOfxStatErrUnknown;
    return nullptr;
  }
  // Applies to writes that come from the plug-in. The host's own set_string, set_int and the like
  // go through put() and do not pass this test.
  if (setting && !p->plugin_writes) {
    H().violation(fmt::format("{0}: \"{1}\" on {2} is the host's to set", fn, name, ps->kind()));
    status = kOfxStatErrValue;
    return nullptr;
  }
  // A fixed property accepts indexes below its dimension. One declared with -1 grows by appending:
  // holding 2 values it can be written at 0, 1 or 2 but not at 3, and read only at 0 or 1. This
  // keeps the values free of gaps.
  const int limit = p->dim >= 0 ? p->dim : static_cast<int>(p->size()) + (setting ? 1 : 0);
  if (index < 0 || index >= limit) {
    H().violation(fmt::format("{0}: index {1} of \"{2}\" on {3} is out of range (dimension {4})", fn, index, name,
                              ps->kind(), p->dim >= 0 ? p->dim : static_cast<int>(p->size())));
    status = kOfxStatErrBadIndex;
    return nullptr;
  }
  return p;
}

// Maps a C++ value type to the vector of a property that holds it. The general template has no
// body, so a type without a specialisation below fails to link.
template <typename T>
std::vector<T>& values(property& p);
template <>
std::vector<void*>& values(property& p) {
  return p.p;
}
template <>
std::vector<std::string>& values(property& p) {
  return p.s;
}
template <>
std::vector<double>& values(property& p) {
  return p.d;
}
template <>
std::vector<int>& values(property& p) {
  return p.i;
}

// Shared body of the single-value setters. T is the stored type and In the type passed through the
// C interface, so T(v) turns a const char* into an owned std::string and the plug-in's buffer is
// not needed afterwards.
template <typename T, typename In>
OfxStatus prop_set(OfxPropertySetHandle h, const char* name, int index, In v, ptype type, const char* fn) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  OfxStatus st;
  property_set* owner = nullptr;
  property* p = checked(h, name, type, index, true, fn, st, &owner);
  if (!p) return st;
  auto& vec = values<T>(*p);
  // Grows only for variable-length properties, by one at most, because checked() has already
  // limited the index to the current size.
  if (static_cast<int>(vec.size()) <= index) vec.resize(static_cast<size_t>(index) + 1);
  vec[static_cast<size_t>(index)] = T(v);
  // Recorded only after the write succeeded, so refused writes do not show up in the set order.
  owner->note_plugin_set(name);
  return kOfxStatOK;
}

// Writes the elements one at a time through prop_set, which is also what lets a variable-length
// property grow: index 0 is appended, then 1, and so on. If element k is refused, the elements
// before it stay written. The mutex is taken again inside prop_set, which works because it is
// recursive.
template <typename T, typename In>
OfxStatus prop_set_n(OfxPropertySetHandle h, const char* name, int count, const In* v, ptype type, const char* fn) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  if (count <= 0 || !v) {
    H().violation(fmt::format("{0}: count {1} for \"{2}\"", fn, count, name ? name : "(null)"));
    return kOfxStatErrBadIndex;
  }
  // Every element passes through injected() again, so an injection limited to a number of times is
  // used up per element and not per call.
  for (int k = 0; k < count; ++k) {
    const OfxStatus st = prop_set<T>(h, name, k, v[k], type, fn);
    if (st != kOfxStatOK) return st;
  }
  return kOfxStatOK;
}

// Shared body of the single-value getters. checked() with setting false limits the index to values
// that exist, so the vector access below needs no test of its own.
template <typename T, typename Out>
OfxStatus prop_get(OfxPropertySetHandle h, const char* name, int index, Out* out, ptype type, const char* fn) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  if (!out) {
    H().violation(fmt::format("{0}: null output for \"{1}\"", fn, name ? name : "(null)"));
    return kOfxStatErrValue;
  }
  OfxStatus st;
  property* p = checked(h, name, type, index, false, fn, st);
  if (!p) return st;
  auto& vec = values<T>(*p);
  // A string is returned as a pointer into the host's own storage, not as a copy. It holds until
  // that property is written again or its property set goes away.
  if constexpr (std::is_same_v<T, std::string>)
    *out = const_cast<char*>(vec[static_cast<size_t>(index)].c_str());
  else
    *out = vec[static_cast<size_t>(index)];
  return kOfxStatOK;
}

// Reads elements 0 to count - 1 through prop_get. Asking for more than the property holds fails at
// the first missing index, with the earlier outputs already filled in.
template <typename T, typename Out>
OfxStatus prop_get_n(OfxPropertySetHandle h, const char* name, int count, Out* out, ptype type, const char* fn) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  if (count <= 0 || !out) {
    H().violation(fmt::format("{0}: count {1} for \"{2}\"", fn, count, name ? name : "(null)"));
    return kOfxStatErrBadIndex;
  }
  for (int k = 0; k < count; ++k) {
    const OfxStatus st = prop_get<T>(h, name, k, out + k, type, fn);
    if (st != kOfxStatOK) return st;
  }
  return kOfxStatOK;
}

OfxStatus propSetPointer(OfxPropertySetHandle h, const char* n, int i, void* v) {
  return prop_set<void*>(h, n, i, v, ptype::pointer, "propSetPointer");
}
OfxStatus propSetString(OfxPropertySetHandle h, const char* n, int i, const char* v) {
  // Tested here because the shared setter builds a std::string from the pointer, which is
  // undefined for null.
  if (!v) {
    H().violation("propSetString: null value");
    return kOfxStatErrValue;
  }
  return prop_set<std::string>(h, n, i, v, ptype::string, "propSetString");
}
OfxStatus propSetDouble(OfxPropertySetHandle h, const char* n, int i, double v) {
  return prop_set<double>(h, n, i, v, ptype::real, "propSetDouble");
}
OfxStatus propSetInt(OfxPropertySetHandle h, const char* n, int i, int v) {
  return prop_set<int>(h, n, i, v, ptype::integer, "propSetInt");
}
OfxStatus propSetPointerN(OfxPropertySetHandle h, const char* n, int c, void* const* v) {
  return prop_set_n<void*>(h, n, c, v, ptype::pointer, "propSetPointerN");
}
OfxStatus propSetStringN(OfxPropertySetHandle h, const char* n, int c, const char* const* v) {
  return prop_set_n<std::string>(h, n, c, v, ptype::string, "propSetStringN");
}
OfxStatus propSetDoubleN(OfxPropertySetHandle h, const char* n, int c, const double* v) {
  return prop_set_n<double>(h, n, c, v, ptype::real, "propSetDoubleN");
}
OfxStatus propSetIntN(OfxPropertySetHandle h, const char* n, int c, const int* v) {
  return prop_set_n<int>(h, n, c, v, ptype::integer, "propSetIntN");
}
OfxStatus propGetPointer(OfxPropertySetHandle h, const char* n, int i, void** v) {
  return prop_get<void*>(h, n, i, v, ptype::pointer, "propGetPointer");
}
OfxStatus propGetString(OfxPropertySetHandle h, const char* n, int i, char** v) {
  return prop_get<std::string>(h, n, i, v, ptype::string, "propGetString");
}
OfxStatus propGetDouble(OfxPropertySetHandle h, const char* n, int i, double* v) {
  return prop_get<double>(h, n, i, v, ptype::real, "propGetDouble");
}
OfxStatus propGetInt(OfxPropertySetHandle h, const char* n, int i, int* v) {
  return prop_get<int>(h, n, i, v, ptype::integer, "propGetInt");
}
OfxStatus propGetPointerN(OfxPropertySetHandle h, const char* n, int c, void** v) {
  return prop_get_n<void*>(h, n, c, v, ptype::pointer, "propGetPointerN");
}
OfxStatus propGetStringN(OfxPropertySetHandle h, const char* n, int c, char** v) {
  return prop_get_n<std::string>(h, n, c, v, ptype::string, "propGetStringN");
}
OfxStatus propGetDoubleN(OfxPropertySetHandle h, const char* n, int c, double* v) {
  return prop_get_n<double>(h, n, c, v, ptype::real, "propGetDoubleN");
}
OfxStatus propGetIntN(OfxPropertySetHandle h, const char* n, int c, int* v) {
  return prop_get_n<int>(h, n, c, v, ptype::integer, "propGetIntN");
}
OfxStatus propReset(OfxPropertySetHandle h, const char* n) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  property_set* ps = H().checked_props(h, "propReset");
  if (!ps) return kOfxStatErrBadHandle;
  if (!n || !ps->find(n)) {
    H().violation(fmt::format("propReset: unknown property \"{0}\"", n ? n : "(null)"));
    return kOfxStatErrUnknown;
  }
  return kOfxStatOK;
}
// For a variable-length property the answer is the number of values held now: after writes at
// index 0 and 1 it is 2. For a fixed one it is the declared dimension, since add() fills that many
// values at once.
OfxStatus propGetDimension(OfxPropertySetHandle h, const char* n, int* count) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  property_set* ps = H().checked_props(h, "propGetDimension");
  if (!ps) return kOfxStatErrBadHandle;
  property* p = n ? ps->find(n) : nullptr;
  if (!p || !count) {
    H().violation(fmt::format("propGetDimension: unknown property \"{0}\"", n ? n : "(null)"));
    return kOfxStatErrUnknown;
  }
  *count = static_cast<int>(p->size());
  return kOfxStatOK;
}

// The suite tables are initialised by position, so the functions must stand in the order of the
// members in the OpenFX headers. Several entries have the same signature, and the compiler would
// accept two of those swapped.
const OfxPropertySuiteV1 property_suite = {
    propSetPointer,  propSetString,  propSetDouble,  propSetInt,    propSetPointerN, propSetStringN,
    propSetDoubleN,  propSetIntN,    propGetPointer, propGetString, propGetDouble,   propGetInt,
    propGetPointerN, propGetStringN, propGetDoubleN, propGetIntN,   propReset,       propGetDimension};

// --- image effect suite -----------------------------------------------------------------

OfxStatus getPropertySet(OfxImageEffectHandle h, OfxPropertySetHandle* out) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  // The test is for the presence of a status, not for its value: an injected kOfxStatOK also
  // returns here, without filling in the output. The same holds for the other uses of injected()
  // in the suites.
  if (auto s = H().injected("getPropertySet")) return *s;
  effect* e = H().checked_effect(h, "getPropertySet");
  if (!e || !out) return kOfxStatErrBadHandle;
  *out = e->props->handle();
  return kOfxStatOK;
}

// Links a parameter set handle, which is the address of an effect's param_set_props, back to the
// effect. It is filled in by getParamSet, so a set handle is recognised only once it has been
// handed out that way.
std::map<void*, effect*>& param_sets() {
  static std::map<void*, effect*> sets;
  return sets;
}

// Entries stay in the map after an effect is gone, so finding one is not enough: the effect must
// still be in live_effects before its pointer is given to a caller that will dereference it.
effect* effect_of_param_set(OfxParamSetHandle h, const char* fn) {
  auto it = param_sets().find(h);
  if (it == param_sets().end() || !H().live_effects.count(it->second)) {
    H().violation(fmt::format("{0}: unknown parameter set handle", fn));
    return nullptr;
  }
  return it->second;
}

OfxStatus getParamSet(OfxImageEffectHandle h, OfxParamSetHandle* out) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  if (auto s = H().injected("getParamSet")) return *s;
  effect* e = H().checked_effect(h, "getParamSet");
  if (!e || !out) return kOfxStatErrBadHandle;
  *out = reinterpret_cast<OfxParamSetHandle>(e->param_set_props.get());
  param_sets()[e->param_set_props.get()] = e;
  return kOfxStatOK;
}

// Builds the properties of a clip on a descriptor or on an instance. Passing !instance as the
// write permission lets the plug-in state its components, tile support and the like while
// describing, and makes the same properties read-only on an instance. Depth, components and
// premultiplication of the connected input exist on instances only.
std::shared_ptr<property_set> clip_props(const std::string& name, bool instance) {
  auto p = std::make_shared<property_set>(instance ? "clip instance" : "clip descriptor");
  p->add(kOfxPropType, ptype::string, 1, false).set_string(kOfxPropType, kOfxTypeClip);
  p->add(kOfxPropName, ptype::string, 1, false).set_string(kOfxPropName, name);
  p->add(kOfxPropLabel, ptype::string, 1).set_string(kOfxPropLabel, name);
  p->add(kOfxImageEffectPropSupportedComponents, ptype::string, -1, !instance);
  p->add(kOfxImageClipPropOptional, ptype::integer, 1, !instance);
  p->add(kOfxImageEffectPropSupportsTiles, ptype::integer, 1, !instance).set_int(kOfxImageEffectPropSupportsTiles, 1);
  p->add(kOfxImageEffectPropTemporalClipAccess, ptype::integer, 1, !instance);
  if (instance) {
    p->add(kOfxImageEffectPropPixelDepth, ptype::string, 1, false)
        .set_string(kOfxImageEffectPropPixelDepth, kOfxBitDepthFloat);
    p->add(kOfxImageEffectPropComponents, ptype::string, 1, false)
        .set_string(kOfxImageEffectPropComponents, kOfxImageComponentRGBA);
    p->add(kOfxImageEffectPropPreMultiplication, ptype::string, 1, false)
        .set_string(kOfxImageEffectPropPreMultiplication, kOfxImageUnPreMultiplied);
  }
  return p;
}

OfxStatus clipDefine(OfxImageEffectHandle h, const char* name, OfxPropertySetHandle* out) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  effect* e = H().checked_effect(h, "clipDefine");
  if (!e) return kOfxStatErrBadHandle;
  // Clips can be defined only while a context is being described, so neither the plain descriptor
  // nor an instance is accepted.
  if (e->kind != "context descriptor") {
    H().violation("clipDefine outside the describe-in-context action");
    return kOfxStatErrUnknown;
  }
  if (!name || e->find_clip(name)) {
    H().violation(fmt::format("clipDefine: clip \"{0}\" defined twice", name ? name : "(null)"));
    return kOfxStatErrExists;
  }
  // The effect's clips vector owns the clip through a shared pointer, while live_clips holds the
  // bare address that checked_clip compares handles with. The owner is a raw back pointer, used to
  // find the rendering flag and the image count of the effect.
  auto c = std::make_shared<clip>();
  c->name = name;
  c->props = clip_props(name, false);
  c->owner = e;
  H().register_props(c->props);
  H().live_clips.insert(c.get());
  e->clips.push_back(c);
  if (out) *out = c->props->handle();
  return kOfxStatOK;
}

OfxStatus clipGetHandle(OfxImageEffectHandle h, const char* name, OfxImageClipHandle* out,
                        OfxPropertySetHandle* props) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  effect* e = H().checked_effect(h, "clipGetHandle");
  if (!e || !out) return kOfxStatErrBadHandle;
  // An image clip handle is given out for instances alone; a descriptor's clips are reached
  // through the property set that clipDefine returns.
  if (e->kind != "instance") {
    H().violation("clipGetHandle on a descriptor");
    return kOfxStatErrBadHandle;
  }
  if (auto s = H().injected("clipGetHandle", name ? name : "")) return *s;
  auto c = name ? e->find_clip(name) : nullptr;
  if (!c) {
    H().violation(fmt::format("clipGetHandle: no clip \"{0}\"", name ? name : "(null)"));
    return kOfxStatErrUnknown;
  }
  *out = reinterpret_cast<OfxImageClipHandle>(c.get());
  if (props) *props = c->props->handle();
  return kOfxStatOK;
}

OfxStatus clipGetPropertySet(OfxImageClipHandle h, OfxPropertySetHandle* out) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  clip* c = H().checked_clip(h, "clipGetPropertySet");
  if (!c || !out) return kOfxStatErrBadHandle;
  *out = c->props->handle();
  return kOfxStatOK;
}

// Hands out the clip's current image as a new property set. The time and region arguments are
// ignored, so the full image comes back whatever was asked for. Two calls on one clip give two
// handles, and each must be released on its own.
OfxStatus clipGetImage(OfxImageClipHandle h, OfxTime, const OfxRectD*, OfxPropertySetHandle* out) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  clip* c = H().checked_clip(h, "clipGetImage");
  if (!c || !out) return kOfxStatErrBadHandle;
  // Recorded as a violation, but the call goes on and can still return an image.
  if (!c->owner->rendering) H().violation("clipGetImage outside a render action");
  if (auto s = H().injected("clipGetImage", c->name)) return *s;
  // A clip with no image connected is an ordinary failure and not a violation, so a plug-in can
  // meet it on an optional input.
  if (!c->image) return kOfxStatFailed;
  const image_buffer& b = *c->image;
  auto p = std::make_shared<property_set>("image");
  p->add(kOfxPropType, ptype::string, 1, false).set_string(kOfxPropType, kOfxTypeImage);
  p->add(kOfxImageEffectPropPixelDepth, ptype::string, 1, false).set_string(kOfxImageEffectPropPixelDepth, b.depth);
  p->add(kOfxImageEffectPropComponents, ptype::string, 1, false)
      .set_string(kOfxImageEffectPropComponents, b.components);
  p->add(kOfxImageEffectPropPreMultiplication, ptype::string, 1, false)
      .set_string(kOfxImageEffectPropPreMultiplication, b.premultiplication);
  p->add(kOfxImageEffectPropRenderScale, ptype::real, 2, false)
      .set_double(kOfxImageEffectPropRenderScale, 1.0, 0)
      .set_double(kOfxImageEffectPropRenderScale, 1.0, 1);
  p->add(kOfxImagePropPixelAspectRatio, ptype::real, 1, false).set_double(kOfxImagePropPixelAspectRatio, 1.0);
  p->add(kOfxImagePropData, ptype::pointer, 1, false).set_pointer(kOfxImagePropData, b.data);
  p->add(kOfxImagePropBounds, ptype::integer, 4, false);
  p->add(kOfxImagePropRegionOfDefinition, ptype::integer, 4, false);
  // The image covers its whole region of definition, so both rectangles get the same numbers. They
  // are in pixels, with x2 and y2 exclusive.
  const int r[4] = {b.bounds.x1, b.bounds.y1, b.bounds.x2, b.bounds.y2};
  for (int k = 0; k < 4; ++k) {
    p->set_int(kOfxImagePropBounds, r[k], k);
    p->set_int(kOfxImagePropRegionOfDefinition, r[k], k);
  }
  // Negative for a buffer made top-down: the data pointer is then at the bottom row, and adding
  // the row bytes moves up the picture but back through memory.
  p->add(kOfxImagePropRowBytes, ptype::integer, 1, false).set_int(kOfxImagePropRowBytes, static_cast<int>(b.row_bytes));
  p->add(kOfxImagePropField, ptype::string, 1, false).set_string(kOfxImagePropField, kOfxImageFieldNone);
  // The address of the property set serves as the identifier, so images held at the same time have
  // different ones, even when they show the same buffer.
  p->add(kOfxImagePropUniqueIdentifier, ptype::string, 1, false)
      .set_string(kOfxImagePropUniqueIdentifier, fmt::format("{0}", static_cast<const void*>(p.get())));
  H().register_props(p);
  // The entry holds a shared pointer, which keeps the property set alive until release. The thread
  // is stored because call() looks, at the end of an action, for images that this thread fetched
  // and did not give back.
  H().images_out[p.get()] = {c->owner, std::this_thread::get_id(), p};
  c->owner->images_out += 1;
  *out = p->handle();
  return kOfxStatOK;
}

// The handle is looked up by address before anything is read through it, so a second release of
// the same image finds no entry and is reported.
OfxStatus clipReleaseImage(OfxPropertySetHandle h) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  auto* key = reinterpret_cast<property_set*>(h);
  auto it = H().images_out.find(key);
  if (it == H().images_out.end()) {
    H().violation("clipReleaseImage: not an image this host handed out (or released twice)");
    return kOfxStatErrBadHandle;
  }
  // The owner's count is lowered through the entry before the entry is erased. Removing the
  // address from live_props makes later property calls on this handle count as stale.
  it->second.owner->images_out -= 1;
  H().live_props.erase(key);
  H().images_out.erase(it);
  return kOfxStatOK;
}

// Gives the integer bounds of the connected image as doubles, the same rectangle that clipGetImage
// reports. As there, a clip without an image gives kOfxStatFailed.
OfxStatus clipGetRegionOfDefinition(OfxImageClipHandle h, OfxTime, OfxRectD* out) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  clip* c = H().checked_clip(h, "clipGetRegionOfDefinition");
  if (!c || !out) return kOfxStatErrBadHandle;
  if (!c->image) return kOfxStatFailed;
  const auto& b = c->image->bounds;
  *out = {double(b.x1), double(b.y1), double(b.x2), double(b.y2)};
  return kOfxStatOK;
}

int abort_fn(OfxImageEffectHandle h) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  // The result is not used: a wrong handle is recorded, and the plug-in still gets the host's
  // abort answer, since this function has no way to return a status.
  H().checked_effect(h, "abort");
  return H().aborting() ? 1 : 0;
}

// What an image memory handle points at. The handle stays the same while the block is reached
// through imageMemoryLock.
struct image_memory {
  void* block = nullptr;
  int locks = 0;
};

OfxStatus imageMemoryAlloc(OfxImageEffectHandle, size_t n, OfxImageMemoryHandle* out) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  if (!out) return kOfxStatErrBadHandle;
  auto* m = new image_memory;
  // std::aligned_alloc wants a size that is a multiple of the alignment, so n is rounded up to 16
  // and another 16 bytes are added. For n = 20 that gives 32 + 16 = 48, and for n = 0 it gives 16,
  // so the request is not zero.
  m->block = std::aligned_alloc(16, (n + 15) / 16 * 16 + 16);
  // Blocks of this suite and of the memory suite share memory_out, so unbalanced() reports them as
  // one count. Here the key is the image_memory object, not the block inside it.
  H().memory_out[m] = n;
  *out = reinterpret_cast<OfxImageMemoryHandle>(m);
  return kOfxStatOK;
}
OfxStatus imageMemoryFree(OfxImageMemoryHandle h) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  auto it = H().memory_out.find(h);
  if (it == H().memory_out.end()) {
    H().violation("imageMemoryFree: unknown handle");
    return kOfxStatErrBadHandle;
  }
  auto* m = reinterpret_cast<image_memory*>(h);
  std::free(m->block);
  delete m;
  H().memory_out.erase(it);
  return kOfxStatOK;
}
OfxStatus imageMemoryLock(OfxImageMemoryHandle h, void** out) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  if (!H().memory_out.count(h) || !out) return kOfxStatErrBadHandle;
  auto* m = reinterpret_cast<image_memory*>(h);
  m->locks += 1;
  *out = m->block;
  return kOfxStatOK;
}
OfxStatus imageMemoryUnlock(OfxImageMemoryHandle h) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  if (!H().memory_out.count(h)) return kOfxStatErrBadHandle;
  reinterpret_cast<image_memory*>(h)->locks -= 1;
  return kOfxStatOK;
}

const OfxImageEffectSuiteV1 image_effect_suite = {
    getPropertySet,     getParamSet,      clipDefine,       clipGetHandle,
    clipGetPropertySet, clipGetImage,     clipReleaseImage, clipGetRegionOfDefinition,
    abort_fn,           imageMemoryAlloc, imageMemoryFree,  imageMemoryLock,
    imageMemoryUnlock};

// --- parameter suite --------------------------------------------------------------------

const std::set<std::string>& known_param_types() {
  static const std::set<std::string> types = {kOfxParamTypeInteger,   kOfxParamTypeDouble,    kOfxParamTypeBoolean,
                                              kOfxParamTypeChoice,    kOfxParamTypeRGBA,      kOfxParamTypeRGB,
                                              kOfxParamTypeDouble2D,  kOfxParamTypeInteger2D, kOfxParamTypeDouble3D,
                                              kOfxParamTypeInteger3D, kOfxParamTypeString,    kOfxParamTypeCustom,
                                              kOfxParamTypeGroup,     kOfxParamTypePage,      kOfxParamTypePushButton};
  return types;
}

// Adds a parameter to the descriptor that owns the set. The checks go from the set to the type and
// then the name, and a second definition of a name is refused, because find_param returns the
// first match and would hide the second.
OfxStatus paramDefine(OfxParamSetHandle set, const char* type, const char* name, OfxPropertySetHandle* out) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  effect* e = effect_of_param_set(set, "paramDefine");
  if (!e) return kOfxStatErrBadHandle;
  if (e->kind == "instance") {
    H().violation("paramDefine on an instance");
    return kOfxStatErrUnknown;
  }
  if (!type || !known_param_types().count(type)) {
    H().violation(fmt::format("paramDefine: unknown type \"{0}\"", type ? type : "(null)"));
    return kOfxStatErrUnknown;
  }
  if (!name) return kOfxStatErrValue;
  // Reports each byte above 127 and then carries on with the definition. An accented letter of two
  // UTF-8 bytes therefore gives two violations, and the parameter still exists afterwards.
  for (const char* c = name; *c; ++c)
    if (static_cast<unsigned char>(*c) > 127)
      H().violation(fmt::format("paramDefine: name \"{0}\" is not ASCII", name));
  if (e->find_param(name)) {
    H().violation(fmt::format("paramDefine: \"{0}\" defined twice", name));
    return kOfxStatErrExists;
  }
  if (auto s = H().injected("paramDefine", name)) return *s;
  auto p = std::make_shared<param>();
  p->name = name;
  p->type = type;
  // Kept in step by three records: the property set is registered for property calls, the bare
  // address goes into live_params for checked_param, and the params vector owns the object.
  p->props = H().make_param_props(type, name, false);
  H().register_props(p->props);
  H().live_params.insert(p.get());
  e->params.push_back(p);
  if (out) *out = p->props->handle();
  return kOfxStatOK;
}

// A missing name is answered with kOfxStatErrUnknown and no violation, unlike clipGetHandle, so a
// plug-in may probe for parameters.
OfxStatus paramGetHandle(OfxParamSetHandle set, const char* name, OfxParamHandle* out, OfxPropertySetHandle* props) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  effect* e = effect_of_param_set(set, "paramGetHandle");
  if (!e || !out) return kOfxStatErrBadHandle;
  if (auto s = H().injected("paramGetHandle", name ? name : "")) return *s;
  auto p = name ? e->find_param(name) : nullptr;
  if (!p) return kOfxStatErrUnknown;
  *out = reinterpret_cast<OfxParamHandle>(p.get());
  if (props) *props = p->props->handle();
  return kOfxStatOK;
}

OfxStatus paramSetGetPropertySet(OfxParamSetHandle set, OfxPropertySetHandle* out) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  effect* e = effect_of_param_set(set, "paramSetGetPropertySet");
  if (!e || !out) return kOfxStatErrBadHandle;
  *out = e->props->handle();
  return kOfxStatOK;
}

OfxStatus paramGetPropertySet(OfxParamHandle h, OfxPropertySetHandle* out) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  param* p = H().checked_param(h, "paramGetPropertySet");
  if (!p || !out) return kOfxStatErrBadHandle;
  if (auto s = H().injected("paramGetPropertySet", p->name)) return *s;
  *out = p->props->handle();
  return kOfxStatOK;
}

// Decides how a value travels through the variable arguments: as int for these types, as double
// for other numeric ones. get_value and set_value must agree on it, since a wrong type in va_arg
// is undefined.
bool integral(const param& p) { return p.type == kOfxParamTypeInteger || p.type == kOfxParamTypeBoolean; }
// These parameters keep their value in text and not in the vector of doubles, so they have no keys
// to interpolate and the time of a read or write is ignored.
bool textual(const param& p) { return p.type == kOfxParamTypeCustom || p.type == kOfxParamTypeString; }

// Shared body of paramGetValue and paramGetValueAtTime. The variable arguments are output
// pointers, one char** for text or one pointer per component: an RGBA parameter takes four
// double*, a boolean takes one int*. The caller owns the va_list and ends it.
OfxStatus get_value(param* p, double time, bool at_time, va_list ap, const char* fn) {
  if (auto s = H().injected(fn, p->name)) return *s;
  if (p->type == kOfxParamTypePushButton || p->type == kOfxParamTypeGroup || p->type == kOfxParamTypePage) {
    H().violation(fmt::format("{0} on \"{1}\", which has no value", fn, p->name));
    return kOfxStatErrBadHandle;
  }
  if (textual(*p)) {
    char** out = va_arg(ap, char**);
    if (!out) return kOfxStatErrValue;
    *out = const_cast<char*>(p->text.c_str());
    return kOfxStatOK;
  }
  // Without an explicit time the host's current_time is used, so an animated parameter still gives
  // the value of its curve and not the static one.
  const std::vector<double> v = p->value_at(at_time ? time : H().current_time);
  for (double x : v) {
    // Integer values are stored as doubles and can fall between two keys, so they are rounded
    // here: 1.8 is delivered as 2.
    if (integral(*p)) {
      int* out = va_arg(ap, int*);
      if (!out) return kOfxStatErrValue;
      *out = static_cast<int>(std::lround(x));
    } else {
      double* out = va_arg(ap, double*);
      if (!out) return kOfxStatErrValue;
      *out = x;
    }
  }
  return kOfxStatOK;
}

// Shared body of paramSetValue and paramSetValueAtTime. The order matters: injected failures and
// types without a value come first, then the strict refusal, and only a write that passes them is
// counted in p->writes and stored.
OfxStatus set_value(param* p, double time, bool at_time, va_list ap, const char* fn) {
  if (auto s = H().injected(fn, p->name)) return *s;
  if (p->type == kOfxParamTypePushButton || p->type == kOfxParamTypeGroup || p->type == kOfxParamTypePage) {
    H().violation(fmt::format("{0} on \"{1}\", which has no value", fn, p->name));
    return kOfxStatErrBadHandle;
  }
  // A strict host refuses writes to a parameter whose instance is rendering. The instance is found
  // by searching the live effects for the one that owns p, the refusal is counted in
  // writes_refused, and the old value stays.
  if (H().strict()) {
    for (effect* e : H().live_effects) {
      if (e->kind != "instance" || !e->rendering) continue;
      for (const auto& q : e->params)
        if (q.get() == p) {
          e->writes_refused += 1;
          return kOfxStatFailed;
        }
    }
  }
  p->writes += 1;
  if (textual(*p)) {
    const char* v = va_arg(ap, const char*);
    p->text = v ? v : "";
    return kOfxStatOK;
  }
  std::vector<double> v(static_cast<size_t>(p->dimension()));
  // Variable arguments arrive promoted, so int and double are the only types to read here. One
  // argument is taken per component, in order.
  for (double& x : v) x = integral(*p) ? static_cast<double>(va_arg(ap, int)) : va_arg(ap, double);
  // Once a parameter has keys, value_at no longer looks at the static value, so a plain write must
  // go into a key at the current time or it would have no effect. With keys at 0 and 10 and
  // current_time 5, paramSetValue adds a third key at 5. Without keys only a write at a time
  // creates one.
  if (at_time || !p->keys.empty()) {
    p->keys[at_time ? time : H().current_time] = v;
    if (at_time) p->writes_at_time += 1;
  } else {
    p->value = v;
  }
  return kOfxStatOK;
}

// Checks the handle for the value functions and counts writes made while the owning instance
// renders. The count is raised before set_value runs, so it includes writes that are later refused
// or made to fail by injection.
param* value_param(OfxParamHandle h, const char* fn, bool writing) {
  param* p = H().checked_param(h, fn);
  if (!p) return nullptr;
  for (effect* e : H().live_effects) {
    if (e->kind != "instance") continue;
    for (const auto& q : e->params)
      if (q.get() == p && writing && e->rendering) e->writes_during_render += 1;
  }
  return p;
}

// The variadic functions only unpack their arguments: they start the va_list after the last named
// parameter, pass it to the shared body and end it before returning.
OfxStatus paramGetValue(OfxParamHandle h, ...) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  param* p = value_param(h, "paramGetValue", false);
  if (!p) return kOfxStatErrBadHandle;
  va_list ap;
  va_start(ap, h);
  const OfxStatus s = get_value(p, 0, false, ap, "paramGetValue");
  va_end(ap);
  return s;
}
OfxStatus paramGetValueAtTime(OfxParamHandle h, OfxTime time, ...) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  param* p = value_param(h, "paramGetValueAtTime", false);
  if (!p) return kOfxStatErrBadHandle;
  va_list ap;
  va_start(ap, time);
  const OfxStatus s = get_value(p, time, true, ap, "paramGetValueAtTime");
  va_end(ap);
  return s;
}
// Derivatives and integrals are refused without looking at the handle, so the outputs are left
// untouched.
OfxStatus paramGetDerivative(OfxParamHandle, OfxTime, ...) { return kOfxStatErrUnsupported; }
OfxStatus paramGetIntegral(OfxParamHandle, OfxTime, OfxTime, ...) { return kOfxStatErrUnsupported; }
OfxStatus paramSetValue(OfxParamHandle h, ...) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  param* p = value_param(h, "paramSetValue", true);
  if (!p) return kOfxStatErrBadHandle;
  va_list ap;
  va_start(ap, h);
  const OfxStatus s = set_value(p, 0, false, ap, "paramSetValue");
  va_end(ap);
  return s;
}
OfxStatus paramSetValueAtTime(OfxParamHandle h, OfxTime time, ...) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  param* p = value_param(h, "paramSetValueAtTime", true);
  if (!p) return kOfxStatErrBadHandle;
  va_list ap;
  va_start(ap, time);
  const OfxStatus s = set_value(p, time, true, ap, "paramSetValueAtTime");
  va_end(ap);
  return s;
}
OfxStatus paramGetNumKeys(OfxParamHandle h, unsigned int* n) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  param* p = H().checked_param(h, "paramGetNumKeys");
  if (!p || !n) return kOfxStatErrBadHandle;
  if (auto s = H().injected("paramGetNumKeys", p->name)) return *s;
  *n = static_cast<unsigned int>(p->keys.size());
  return kOfxStatOK;
}
// Keys are kept ordered by time, so nth counts from 0 at the earliest key. An index at or beyond
// the number of keys is a bad index, which also covers a parameter with no keys.
OfxStatus paramGetKeyTime(OfxParamHandle h, unsigned int nth, OfxTime* t) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  param* p = H().checked_param(h, "paramGetKeyTime");
  if (!p || !t) return kOfxStatErrBadHandle;
  if (nth >= p->keys.size()) return kOfxStatErrBadIndex;
  *t = std::next(p->keys.begin(), nth)->first;
  return kOfxStatOK;
}
// Finds a key by time: direction 0 wants an exact match, above 0 the first key after the time,
// below 0 the last key before it. With keys at 0, 10 and 20 and time 15, the answers are none, 2
// and 1. The index is set to -1 first, and that value remains when the call fails.
OfxStatus paramGetKeyIndex(OfxParamHandle h, OfxTime time, int direction, int* index) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  param* p = H().checked_param(h, "paramGetKeyIndex");
  if (!p || !index) return kOfxStatErrBadHandle;
  int k = 0;
  *index = -1;
  for (const auto& [t, v] : p->keys) {
    if ((direction == 0 && t == time) || (direction > 0 && t > time)) {
      *index = k;
      return kOfxStatOK;
    }
    // Does not return at once: the keys come in rising order, so each earlier key overwrites the
    // last and the nearest one before the time is left at the end.
    if (direction < 0 && t < time) *index = k;
    ++k;
  }
  return *index >= 0 ? kOfxStatOK : kOfxStatFailed;
}
// The time must equal the key's time exactly; there is no tolerance. A time without a key gives
// kOfxStatErrBadIndex.
OfxStatus paramDeleteKey(OfxParamHandle h, OfxTime time) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  param* p = H().checked_param(h, "paramDeleteKey");
  if (!p) return kOfxStatErrBadHandle;
  return p->keys.erase(time) ? kOfxStatOK : kOfxStatErrBadIndex;
}
OfxStatus paramDeleteAllKeys(OfxParamHandle h) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  param* p = H().checked_param(h, "paramDeleteAllKeys");
  if (!p) return kOfxStatErrBadHandle;
  // With no keys left, value_at goes back to the static value, which was not changed by writes
  // made while there were keys.
  p->keys.clear();
  return kOfxStatOK;
}
OfxStatus paramCopy(OfxParamHandle, OfxParamHandle, OfxTime, const OfxRangeD*) { return kOfxStatErrUnsupported; }
// Edit groups are accepted and have no effect, as the host keeps no undo history.
OfxStatus paramEditBegin(OfxParamSetHandle, const char*) { return kOfxStatOK; }
OfxStatus paramEditEnd(OfxParamSetHandle) { return kOfxStatOK; }

const OfxParameterSuiteV1 parameter_suite = {paramDefine,         paramGetHandle,   paramSetGetPropertySet,
                                             paramGetPropertySet, paramGetValue,    paramGetValueAtTime,
                                             paramGetDerivative,  paramGetIntegral, paramSetValue,
                                             paramSetValueAtTime, paramGetNumKeys,  paramGetKeyTime,
                                             paramGetKeyIndex,    paramDeleteKey,   paramDeleteAllKeys,
                                             paramCopy,           paramEditBegin,   paramEditEnd};

// --- memory, multi-thread, message and interact suites ----------------------------------

OfxStatus memoryAlloc(void*, size_t n, void** out) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  if (!out) return kOfxStatErrBadHandle;
  *out = std::malloc(n ? n : 1);
  if (!*out) return kOfxStatErrMemory;
  H().memory_out[*out] = n;
  return kOfxStatOK;
}
OfxStatus memoryFree(void* block) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  // The pointer is looked up before it is freed, so a foreign block or a second free is reported
  // and does not reach std::free.
  auto it = H().memory_out.find(block);
  if (it == H().memory_out.end()) {
    H().violation("memoryFree: not a block this host allocated");
    return kOfxStatErrBadHandle;
  }
  std::free(block);
  H().memory_out.erase(it);
  return kOfxStatOK;
}
const OfxMemorySuiteV1 memory_suite = {memoryAlloc, memoryFree};

// Thread identity for multiThreadIndex and multiThreadIsSpawnedThread. Each thread has its own
// pair: threads not started by multiThread keep 0 and false, and the values set on a worker end
// with that worker, so nothing has to be reset.
thread_local unsigned int t_index = 0;
thread_local bool t_spawned = false;

// Runs func on n new threads and returns when all have finished. The host mutex is not held here:
// the workers call suite functions that take it, and waiting in join while holding it would
// deadlock. A call from a worker is refused with kOfxStatErrExists, so threads do not nest. With n
// = 0 nothing runs and the call succeeds.
OfxStatus multiThread(OfxThreadFunctionV1 func, unsigned int n, void* arg) {
  if (!func) return kOfxStatFailed;
  if (t_spawned) return kOfxStatErrExists;
  if (auto s = H().injected("multiThread")) return *s;
  ++H().multi_thread_calls;
  std::vector<std::thread> threads;
  for (unsigned int i = 0; i < n; ++i)
    threads.emplace_back([=] {
      // Set on the new thread before func runs, so the plug-in can ask for its index from its
      // first statement on.
      t_index = i;
      t_spawned = true;
      func(i, n, arg);
    });
  for (auto& t : threads) t.join();
  return kOfxStatOK;
}
// The host's cpus setting wins unless it is 0. The fallback takes at least 1, because
// hardware_concurrency may return 0 when the number is unknown.
OfxStatus multiThreadNumCPUs(unsigned int* n) {
  if (!n) return kOfxStatErrBadHandle;
  *n = H().cpus ? H().cpus : std::max(1u, std::thread::hardware_concurrency());
  return kOfxStatOK;
}
OfxStatus multiThreadIndex(unsigned int* i) {
  if (!i) return kOfxStatErrBadHandle;
  *i = t_index;
  return kOfxStatOK;
}
int multiThreadIsSpawnedThread() { return t_spawned ? 1 : 0; }
OfxStatus mutexCreate(OfxMutexHandle* m, int count) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  if (!m) return kOfxStatErrBadHandle;
  auto* mx = new std::recursive_mutex;
  // The count is the number of locks the mutex starts with, held by the calling thread. With 2,
  // that thread must unlock twice before another can get in; with 0 it starts free.
  for (int k = 0; k < count; ++k) mx->lock();
  H().mutexes_out.insert(mx);
  *m = reinterpret_cast<OfxMutexHandle>(mx);
  return kOfxStatOK;
}
// Checks a mutex handle under the host mutex, which is released again on return. mutexLock can
// then wait without holding it; otherwise the thread that owns the plug-in's mutex could not pass
// this same check in mutexUnLock, and both would wait for ever.
std::recursive_mutex* known_mutex(OfxMutexHandle m, const char* fn) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  if (!H().mutexes_out.count(m)) {
    H().violation(fmt::format("{0}: unknown mutex", fn));
    return nullptr;
  }
  return reinterpret_cast<std::recursive_mutex*>(m);
}
OfxStatus mutexDestroy(const OfxMutexHandle m) {
  auto* mx = known_mutex(m, "mutexDestroy");
  if (!mx) return kOfxStatErrBadHandle;
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  H().mutexes_out.erase(m);
  delete mx;
  return kOfxStatOK;
}
OfxStatus mutexLock(const OfxMutexHandle m) {
  auto* mx = known_mutex(m, "mutexLock");
  if (!mx) return kOfxStatErrBadHandle;
  mx->lock();
  return kOfxStatOK;
}
OfxStatus mutexUnLock(const OfxMutexHandle m) {
  auto* mx = known_mutex(m, "mutexUnLock");
  if (!mx) return kOfxStatErrBadHandle;
  mx->unlock();
  return kOfxStatOK;
}
// kOfxStatFailed means that another thread holds the mutex; it is an ordinary answer and no
// violation is recorded.
OfxStatus mutexTryLock(const OfxMutexHandle m) {
  auto* mx = known_mutex(m, "mutexTryLock");
  if (!mx) return kOfxStatErrBadHandle;
  return mx->try_lock() ? kOfxStatOK : kOfxStatFailed;
}
const OfxMultiThreadSuiteV1 multithread_suite = {
    multiThread, multiThreadNumCPUs, multiThreadIndex, multiThreadIsSpawnedThread, mutexCreate, mutexDestroy,
    mutexLock,   mutexUnLock,        mutexTryLock};

// Formats the message and adds it to the host's list as "type [id] text". The text is cut to 1023
// characters by the buffer, and a null format gives an empty text. Passing and persistent messages
// end up in the same list, and clearing a persistent message does not remove it.
OfxStatus post_message(const char* type, const char* id, const char* format, va_list ap) {
  char text[1024];
  std::vsnprintf(text, sizeof text, format ? format : "", ap);
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  H().messages_.push_back(fmt::format("{0} [{1}] {2}", type ? type : "", id ? id : "", text));
  return kOfxStatOK;
}
OfxStatus message(void*, const char* type, const char* id, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const OfxStatus s = post_message(type, id, format, ap);
  va_end(ap);
  return s;
}
OfxStatus setPersistentMessage(void*, const char* type, const char* id, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const OfxStatus s = post_message(type, id, format, ap);
  va_end(ap);
  return s;
}
OfxStatus clearPersistentMessage(void*) { return kOfxStatOK; }
const OfxMessageSuiteV2 message_suite = {message, setPersistentMessage, clearPersistentMessage};

// The interact suite can be fetched, but its functions are refused with kOfxStatErrUnsupported,
// since this host draws nothing.
OfxStatus interactSwapBuffers(OfxInteractHandle) { return kOfxStatErrUnsupported; }
OfxStatus interactRedraw(OfxInteractHandle) { return kOfxStatErrUnsupported; }
OfxStatus interactGetPropertySet(OfxInteractHandle, OfxPropertySetHandle*) { return kOfxStatErrUnsupported; }
const OfxInteractSuiteV1 interact_suite = {interactSwapBuffers, interactRedraw, interactGetPropertySet};

// The function the plug-in receives in its host record. It returns the address of a static table
// or null for a suite that is unknown, switched off or asked for in another version. The tables
// outlive the host object, but their functions need a live one.
const void* fetch_suite(OfxPropertySetHandle host, const char* name, int version) {
  std::lock_guard<std::recursive_mutex> lock(H().mutex);
  if (host != H().host_props().handle()) H().violation("fetchSuite: the first argument is not the host's handle");
  if (!name) return nullptr;
  // Counted before any refusal, so suite_fetches() includes requests that got null. Only calls
  // without a name are left out.
  H().fetch_counts[name] += 1;
  // Whatever status is injected, the result is a null suite, because this function returns a
  // pointer and has no status to give.
  if (H().injected("fetchSuite", name)) return nullptr;
  const std::string n = name;
  if (!H().offers_suite(n)) return nullptr;
  // One table serves both versions: version 2 starts with the same message entry as version 1 and
  // adds the persistent functions after it.
  if (n == kOfxMessageSuite && (version == 1 || version == 2)) return &message_suite;
  if (version != 1) return nullptr;
  if (n == kOfxPropertySuite) return &property_suite;
  if (n == kOfxImageEffectSuite) return &image_effect_suite;
  if (n == kOfxParameterSuite) return &parameter_suite;
  if (n == kOfxMemorySuite) return &memory_suite;
  if (n == kOfxMultiThreadSuite) return &multithread_suite;
  if (n == kOfxInteractSuite) return &interact_suite;
  return nullptr;
}

// Argument sets are owned by the method that builds them. They become valid handles only for the
// time of the action, because call() puts them into live_props and takes them out again.
std::shared_ptr<property_set> args(const std::string& kind) { return std::make_shared<property_set>(kind); }

}  // namespace

// --- property sets, buffers, parameters -------------------------------------------------

size_t property::size() const {
  switch (type) {
    case ptype::pointer:
      return p.size();
    case ptype::string:
      return s.size();
    case ptype::real:
      return d.size();
    default:
      return i.size();
  }
}

// Declares a property and returns the set, so that the set_ calls can be chained. A positive
// dimension is filled with defaults at once (null, empty, 0), so every index below it can be read
// before anyone writes. With -1 the property starts empty. Adding a name that is already there
// replaces it together with its values.
property_set& property_set::add(const std::string& name, ptype type, int dim, bool plugin_writes) {
  property p;
  p.type = type;
  p.dim = dim;
  p.plugin_writes = plugin_writes;
  if (dim > 0) {
    const auto n = static_cast<size_t>(dim);
    switch (type) {
      case ptype::pointer:
        p.p.assign(n, nullptr);
        break;
      case ptype::string:
        p.s.assign(n, "");
        break;
      case ptype::real:
        p.d.assign(n, 0.0);
        break;
      default:
        p.i.assign(n, 0);
        break;
    }
  }
  props_[name] = std::move(p);
  return *this;
}

namespace {
// The host's way to store a value: no check of write permission or dimension, and no entry in the
// plug-in's set order. It grows the vector as needed, so setting index 1 of an empty
// variable-length property gives two values. The type of v picks the vector, so it must match the
// type the property was added with.
template <typename T>
void put(property* p, int index, T v) {
  auto& vec = values<decltype(v)>(*p);
  if (static_cast<int>(vec.size()) <= index) vec.resize(static_cast<size_t>(index) + 1);
  vec[static_cast<size_t>(index)] = v;
}
}  // namespace

property_set& property_set::set_string(const std::string& name, const std::string& v, int index) {
  // An unknown name is ignored without a violation, so a property must be added before it is set.
  // The other setters behave the same way.
  if (auto* p = find(name)) put(p, index, v);
  return *this;
}
property_set& property_set::set_int(const std::string& name, int v, int index) {
  if (auto* p = find(name)) put(p, index, v);
  return *this;
}
property_set& property_set::set_double(const std::string& name, double v, int index) {
  if (auto* p = find(name)) put(p, index, v);
  return *this;
}
property_set& property_set::set_pointer(const std::string& name, void* v, int index) {
  if (auto* p = find(name)) put(p, index, v);
  return *this;
}
// The getters for the host's side do not record violations: a missing name, or an index past the
// end of that type's values, gives an empty string, 0 or null. An answer of 0 can thus mean absent
// as well as set to 0; dimension() tells the two apart with -1.
std::string property_set::get_string(const std::string& name, int index) const {
  auto it = props_.find(name);
  return it != props_.end() && index < static_cast<int>(it->second.s.size()) ? it->second.s[size_t(index)] : "";
}
int property_set::get_int(const std::string& name, int index) const {
  auto it = props_.find(name);
  return it != props_.end() && index < static_cast<int>(it->second.i.size()) ? it->second.i[size_t(index)] : 0;
}
double property_set::get_double(const std::string& name, int index) const {
  auto it = props_.find(name);
  return it != props_.end() && index < static_cast<int>(it->second.d.size()) ? it->second.d[size_t(index)] : 0.0;
}
void* property_set::get_pointer(const std::string& name, int index) const {
  auto it = props_.find(name);
  return it != props_.end() && index < static_cast<int>(it->second.p.size()) ? it->second.p[size_t(index)] : nullptr;
}
int property_set::dimension(const std::string& name) const {
  auto it = props_.find(name);
  return it == props_.end() ? -1 : static_cast<int>(it->second.size());
}
property* property_set::find(const std::string& name) {
  auto it = props_.find(name);
  return it == props_.end() ? nullptr : &it->second;
}
void property_set::note_plugin_set(const std::string& name) {
  // Keeps the order in which the plug-in first set its properties. Setting one again does not move
  // it or add it a second time.
  if (std::find(set_order_.begin(), set_order_.end(), name) == set_order_.end()) set_order_.push_back(name);
}

// Allocates a picture with guard bytes before and after it and optional padding at the end of each
// row, filled with the canary value so that canaries_intact() can find stray writes. Storage is
// row * rows + 2 * guard bytes: with 16 bytes per pixel, width 8, padding 32 and height 4, a row
// takes 160 bytes and the picture 640 plus the guards.
std::shared_ptr<image_buffer> image_buffer::make(const std::string& depth, OfxRectI bounds, ptrdiff_t padding,
                                                 bool top_down) {
  auto b = std::make_shared<image_buffer>();
  b->depth = depth;
  b->bounds = bounds;
  b->padding = padding;
  const ptrdiff_t row = b->bytes_per_pixel() * std::max(0, b->width()) + padding;
  const ptrdiff_t rows = std::max(0, b->height());
  b->storage.assign(static_cast<size_t>(row * rows + 2 * guard), canary);
  unsigned char* first = b->storage.data() + guard;
  // Either way data points at row y1 and row_bytes leads to y1 + 1, so at() needs no special case.
  // With rows of 160 bytes and height 4, the top-down layout puts data at first + 480 with a step
  // of -160, and y1 + 3 falls on first + 0.
  if (top_down) {
    b->row_bytes = -row;
    b->data = first + (rows - 1) * row;  // the bottom row is stored last
  } else {
    b->row_bytes = row;
    b->data = first;
  }
  // Clears the pixels and leaves the padding at the end of each row alone. Clearing whole rows
  // would wipe the canaries there and make canaries_intact() fail on an untouched buffer.
  for (int y = bounds.y1; y < bounds.y2; ++y)
    std::memset(b->at(bounds.x1, y), 0, static_cast<size_t>(b->bytes_per_pixel() * b->width()));
  return b;
}

int image_buffer::bytes_per_sample() const {
  if (depth == kOfxBitDepthByte) return 1;
  if (depth == kOfxBitDepthShort || depth == kOfxBitDepthHalf) return 2;
  return 4;
}

// Address of a pixel in the coordinates of the bounds, which need not start at 0. The row offset
// is signed, as row_bytes is negative in a top-down buffer. The caller must keep x and y inside
// the bounds, since nothing is tested here.
unsigned char* image_buffer::at(int x, int y) const {
  return data + static_cast<ptrdiff_t>(y - bounds.y1) * row_bytes +
         static_cast<ptrdiff_t>(x - bounds.x1) * bytes_per_pixel();
}

// Reads one channel as a float, scaled so that the largest integer value gives 1.0. Multi-byte
// samples are copied out with memcpy because padding can leave a row at an address that is not
// aligned for them.
float image_buffer::get(int x, int y, int c) const {
  const unsigned char* px = at(x, y);
  switch (bytes_per_sample()) {
    case 1:
      return px[c] / 255.0f;
    case 2: {
      uint16_t v;
      std::memcpy(&v, px + 2 * c, 2);
      return v / 65535.0f;
    }
    default: {
      float v;
      std::memcpy(&v, px + 4 * c, 4);
      return v;
    }
  }
}

// Integer depths are clamped to 0..1 and rounded to the nearest step: 0.5 is stored as 128 in a
// byte, and 1.7 as 255. Float samples are stored as given, so values below 0 or above 1 survive.
void image_buffer::set(int x, int y, int c, float v) {
  unsigned char* px = at(x, y);
  switch (bytes_per_sample()) {
    case 1:
      px[c] = static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
      break;
    case 2: {
      const auto s = static_cast<uint16_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f));
      std::memcpy(px + 2 * c, &s, 2);
      break;
    }
    default:
      std::memcpy(px + 4 * c, &v, 4);
      break;
  }
}

// Writes channels 0 to 3 of each pixel, so the buffer must have four samples per pixel. Padding
// and guards are not touched.
void image_buffer::fill(float r, float g, float b, float a) {
  for (int y = bounds.y1; y < bounds.y2; ++y)
    for (int x = bounds.x1; x < bounds.x2; ++x) {
      set(x, y, 0, r);
      set(x, y, 1, g);
      set(x, y, 2, b);
      set(x, y, 3, a);
    }
}

// Goes through the whole storage and tells by offset whether a byte belongs to a pixel; any other
// byte must still hold the canary. With rows of 160 bytes of which 128 are pixels, offset 130 is
// padding and is tested, and offset 160 starts the next row and is not. For an empty picture the
// range test fails first, so the division by row is not reached with 0.
bool image_buffer::canaries_intact() const {
  const unsigned char* base = storage.data();
  const ptrdiff_t row = std::abs(row_bytes);
  const ptrdiff_t used = bytes_per_pixel() * std::max(0, width());
  for (ptrdiff_t k = 0; k < static_cast<ptrdiff_t>(storage.size()); ++k) {
    const ptrdiff_t off = k - guard;
    const bool in_pixels = off >= 0 && off < row * std::max(0, height()) && off % row < used;
    if (!in_pixels && base[k] != canary) return false;
  }
  return true;
}

// The number of doubles in the value of a parameter, and so the number of variable arguments that
// a read or write takes. Text parameters give 0, as their value is in text.
int param::dimension() const {
  if (type == kOfxParamTypeRGBA) return 4;
  if (type == kOfxParamTypeDouble || type == kOfxParamTypeInteger || type == kOfxParamTypeBoolean) return 1;
  return 0;
}

// Value of the parameter at a time. Without keys it is the static value; before the first key or
// after the last it holds that key's value; in between it is linear per component. With 1 at time
// 0 and 3 at time 10, time 4 gives 1 + 0.4 * 2 = 1.8.
std::vector<double> param::value_at(double time) const {
  if (keys.empty()) return value;
  auto after = keys.lower_bound(time);
  // Covers times at or before the first key, which is also why std::prev further down has a key to
  // go back to.
  if (after == keys.begin()) return after->second;
  if (after == keys.end()) return std::prev(after)->second;
  if (after->first == time) return after->second;
  auto before = std::prev(after);
  // A boolean has nothing between its two states, so it keeps the value of the earlier key until
  // the next key is reached.
  if (type == kOfxParamTypeBoolean) return before->second;
  // The two key times differ, since map keys are unique and an exact hit has returned above, so
  // the division is not by zero.
  const double f = (time - before->first) / (after->first - before->first);
  std::vector<double> v(before->second.size());
  for (size_t k = 0; k < v.size(); ++k) v[k] = before->second[k] + f * (after->second[k] - before->second[k]);
  return v;
}

std::shared_ptr<param> effect::find_param(const std::string& name) const {
  for (const auto& p : params)
    if (p->name == name) return p;
  return {};
}

std::shared_ptr<clip> effect::find_clip(const std::string& name) const {
  for (const auto& c : clips)
    if (c->name == name) return c;
  return {};
}

// --- the host ---------------------------------------------------------------------------

ofx_host* active_host() { return g_host; }

ofx_host::ofx_host(host_options options) : options_(std::move(options)) {
  // Makes this host the one the suite functions use. It is done first, before any handle or
  // callback can reach the plug-in.
  g_host = this;
  host_props_ = std::make_shared<property_set>("host descriptor");
  auto& h = *host_props_;
  h.add(kOfxPropType, ptype::string, 1, false).set_string(kOfxPropType, kOfxTypeImageEffectHost);
  h.add(kOfxPropName, ptype::string, 1, false).set_string(kOfxPropName, "org.velvane.simhost");
  h.add(kOfxPropLabel, ptype::string, 1, false).set_string(kOfxPropLabel, "Simulated host");
  h.add(kOfxPropAPIVersion, ptype::integer, -1, false)
      .set_int(kOfxPropAPIVersion, 1, 0)
      .set_int(kOfxPropAPIVersion, 4, 1);
  h.add(kOfxPropVersion, ptype::integer, -1, false).set_int(kOfxPropVersion, 1, 0);
  h.add(kOfxImageEffectPropSupportedContexts, ptype::string, -1, false)
      .set_string(kOfxImageEffectPropSupportedContexts, kOfxImageEffectContextFilter, 0)
      .set_string(kOfxImageEffectPropSupportedContexts, kOfxImageEffectContextGeneral, 1);
  h.add(kOfxImageEffectPropSupportedPixelDepths, ptype::string, -1, false)
      .set_string(kOfxImageEffectPropSupportedPixelDepths, kOfxBitDepthFloat, 0)
      .set_string(kOfxImageEffectPropSupportedPixelDepths, kOfxBitDepthShort, 1)
      .set_string(kOfxImageEffectPropSupportedPixelDepths, kOfxBitDepthByte, 2);
  h.add(kOfxImageEffectPropSupportedComponents, ptype::string, -1, false)
      .set_string(kOfxImageEffectPropSupportedComponents, kOfxImageComponentRGBA);
  h.add(kOfxImageEffectPropSupportsMultipleClipDepths, ptype::integer, 1, false);
  h.add(kOfxImageEffectHostPropIsBackground, ptype::integer, 1, false).set_int(kOfxImageEffectHostPropIsBackground, 1);
  h.add(kOfxParamHostPropMaxParameters, ptype::integer, 1, false).set_int(kOfxParamHostPropMaxParameters, -1);
  register_props(host_props_);
  host_.host = host_props_->handle();
  // The options can withhold the fetch function here, and the whole host record in attach(), to
  // put a plug-in in front of a host that lacks them.
  host_.fetchSuite = options_.null_fetch ? nullptr : fetch_suite;
}

// Sends no action, so the caller must destroy the instances and unload the plug-in beforehand. The
// library is closed while g_host is still set, so code it runs as it closes can still reach the
// host. The pointer is cleared only if it is this host's, so that a newer host stays in place.
ofx_host::~ofx_host() {
  plugin_ = nullptr;
  module_.close();
  if (g_host == this) g_host = nullptr;
}

// Loads the binary, looks up its two exported functions and attaches the first plug-in it holds.
// Each failure leaves a text in error_ and returns false before the plug-in's setHost is called.
bool ofx_host::open(const std::string& binary) {
  if (!module_.open(binary)) {
    error_ = module_.error();
    return false;
  }
  auto count_fn = reinterpret_cast<OfxGetNumberOfPluginsFn>(module_.symbol("OfxGetNumberOfPlugins"));
  auto get_fn = reinterpret_cast<OfxGetPluginFn>(module_.symbol("OfxGetPlugin"));
  if (!count_fn || !get_fn) {
    error_ = "the binary does not export OfxGetNumberOfPlugins and OfxGetPlugin";
    return false;
  }
  if (count_fn() < 1) {
    error_ = "the binary holds no plug-in";
    return false;
  }
  return attach(get_fn(0));
}

// Accepts a plug-in record from open() or directly from the caller. The pointers are tested before
// strcmp reads the API name. On refusal plugin_ is set back to null, so call() answers
// kOfxStatFailed and does not use the record. The record is not copied and must outlive the host's
// use of it.
bool ofx_host::attach(OfxPlugin* plugin) {
  plugin_ = plugin;
  if (!plugin_ || !plugin_->pluginApi || std::strcmp(plugin_->pluginApi, kOfxImageEffectPluginApi) != 0 ||
      plugin_->apiVersion != 1 || !plugin_->mainEntry || !plugin_->setHost) {
    error_ = "the plug-in record is not an image effect of API version 1";
    plugin_ = nullptr;
    return false;
  }
  plugin_->setHost(options_.null_host ? nullptr : &host_);
  return true;
}

// The one way into the plug-in's main entry. The argument sets are registered for the time of the
// action only, so a plug-in that keeps such a handle and uses it later is reported. Without a
// plug-in it returns kOfxStatFailed and registers nothing.
OfxStatus ofx_host::call(const char* action, const void* handle, property_set* in_args, property_set* out_args) {
  if (!plugin_) return kOfxStatFailed;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (in_args) live_props.insert(in_args);
    if (out_args) live_props.insert(out_args);
  }
  // Runs without the host mutex. The plug-in may start threads that call suite functions and wait
  // for them, and they could not get the mutex if this thread held it.
  const OfxStatus status = plugin_->mainEntry(action, handle, in_args ? in_args->handle() : nullptr,
                                              out_args ? out_args->handle() : nullptr);
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (in_args) live_props.erase(in_args);
  if (out_args) live_props.erase(out_args);
  // Every image fetched in an action must be released before it returns.
  for (auto it = images_out.begin(); it != images_out.end();) {
    // Matches on the effect and on this thread, so an image that another thread is still using for
    // a parallel action is left alone. One fetched and forgotten on a worker thread is not found
    // here, but still shows up in unbalanced().
    if (it->second.owner == handle && it->second.thread == std::this_thread::get_id()) {
      violation(fmt::format("{0}: an image was not released", action));
      it->second.owner->images_out -= 1;
      live_props.erase(it->first);
      it = images_out.erase(it);
    } else {
      ++it;
    }
  }
  return status;
}

OfxStatus ofx_host::load() { return call(kOfxActionLoad, nullptr, nullptr, nullptr); }

// Builds the descriptor on the first call and sends the describe action on each. A second call
// therefore hands the plug-in the same descriptor, with the values it set before. Properties added
// with false as the last argument can be read but not set by the plug-in.
OfxStatus ofx_host::describe() {
  if (!descriptor_) {
    descriptor_ = std::make_shared<effect>();
    descriptor_->kind = "descriptor";
    auto p = std::make_shared<property_set>("effect descriptor");
    p->add(kOfxPropType, ptype::string, 1, false).set_string(kOfxPropType, kOfxTypeImageEffect);
    p->add(kOfxPropLabel, ptype::string, 1);
    p->add(kOfxImageEffectPluginPropGrouping, ptype::string, 1);
    p->add(kOfxImageEffectPropSupportedContexts, ptype::string, -1);
    p->add(kOfxImageEffectPropSupportedPixelDepths, ptype::string, -1);
    p->add(kOfxImageEffectPropSupportsMultipleClipDepths, ptype::integer, 1);
    p->add(kOfxImageEffectPluginRenderThreadSafety, ptype::string, 1)
        .set_string(kOfxImageEffectPluginRenderThreadSafety, kOfxImageEffectRenderInstanceSafe);
    p->add(kOfxImageEffectPluginPropHostFrameThreading, ptype::integer, 1)
        .set_int(kOfxImageEffectPluginPropHostFrameThreading, 1);
    p->add(kOfxImageEffectPropSupportsTiles, ptype::integer, 1).set_int(kOfxImageEffectPropSupportsTiles, 1);
    p->add(kOfxImageEffectPropSupportsMultiResolution, ptype::integer, 1)
        .set_int(kOfxImageEffectPropSupportsMultiResolution, 1);
    p->add(kOfxImageEffectPropTemporalClipAccess, ptype::integer, 1);
    p->add(kOfxImageEffectPluginPropSingleInstance, ptype::integer, 1);
    p->add(kOfxPluginPropFilePath, ptype::string, 1, false);
    p->add(kOfxPropVersion, ptype::integer, -1);
    descriptor_->props = p;
    descriptor_->param_set_props = std::make_shared<property_set>("parameter set");
    register_props(p);
    live_effects.insert(descriptor_.get());
  }
  return call(kOfxActionDescribe, descriptor_->handle(), nullptr, nullptr);
}

OfxStatus ofx_host::describe_in_context(const std::string& context) {
  if (!descriptor_) return kOfxStatFailed;
  // A fresh context descriptor each time, as hosts make one per context.
  if (context_) live_effects.erase(context_.get());
  context_ = std::make_shared<effect>();
  context_->kind = "context descriptor";
  // A deep copy: the context starts with what the plug-in set in describe(), and what it changes
  // here does not flow back into the descriptor.
  context_->props = std::make_shared<property_set>(*descriptor_->props);
  context_->props->add(kOfxImageEffectPropContext, ptype::string, 1, false)
      .set_string(kOfxImageEffectPropContext, context);
  context_->param_set_props = std::make_shared<property_set>("parameter set");
  register_props(context_->props);
  live_effects.insert(context_.get());
  auto in = args("describe-in-context arguments");
  in->add(kOfxImageEffectPropContext, ptype::string, 1, false).set_string(kOfxImageEffectPropContext, context);
  return call(kOfxImageEffectActionDescribeInContext, context_->handle(), in.get(), nullptr);
}

// Stops at the first action that does not return kOfxStatOK, so the later ones are not sent. A
// plug-in answering kOfxStatReplyDefault to one of them makes this false as well.
bool ofx_host::start() {
  return load() == kOfxStatOK && describe() == kOfxStatOK && describe_in_context() == kOfxStatOK;
}

// Builds the properties a parameter of this type has, which decides what the plug-in may set on
// it: a name that is not added here is reported as unknown. The kind text must begin with the
// type, since checked() recognises push buttons by that prefix.
std::shared_ptr<property_set> ofx_host::make_param_props(const std::string& type, const std::string& name,
                                                         bool instance) {
  auto p =
      std::make_shared<property_set>(fmt::format("{0} {1} \"{2}\"", type, instance ? "instance" : "descriptor", name));
  p->add(kOfxPropType, ptype::string, 1, false)
      .set_string(kOfxPropType, instance ? kOfxTypeParameterInstance : kOfxTypeParameter);
  p->add(kOfxPropName, ptype::string, 1, false).set_string(kOfxPropName, name);
  p->add(kOfxPropLabel, ptype::string, 1).set_string(kOfxPropLabel, name);
  p->add(kOfxParamPropScriptName, ptype::string, 1).set_string(kOfxParamPropScriptName, name);
  p->add(kOfxParamPropSecret, ptype::integer, 1);
  p->add(kOfxParamPropHint, ptype::string, 1);
  p->add(kOfxParamPropEnabled, ptype::integer, 1).set_int(kOfxParamPropEnabled, 1);
  // Push buttons evaluate nothing, but real hosts accept the property on them.
  p->add(kOfxParamPropEvaluateOnChange, ptype::integer, 1).set_int(kOfxParamPropEvaluateOnChange, 1);
  // Types without a value end here, so they have no default, range or animation property.
  if (type == kOfxParamTypePushButton || type == kOfxParamTypeGroup || type == kOfxParamTypePage) return p;
  const bool animates = type == kOfxParamTypeDouble || type == kOfxParamTypeInteger || type == kOfxParamTypeRGBA ||
                        type == kOfxParamTypeRGB;
  p->add(kOfxParamPropAnimates, ptype::integer, 1).set_int(kOfxParamPropAnimates, animates ? 1 : 0);
  p->add(kOfxParamPropPersistant, ptype::integer, 1).set_int(kOfxParamPropPersistant, 1);
  p->add(kOfxParamPropCanUndo, ptype::integer, 1).set_int(kOfxParamPropCanUndo, 1);
  if (type == kOfxParamTypeCustom || type == kOfxParamTypeString) {
    p->add(kOfxParamPropDefault, ptype::string, 1);
    return p;
  }
  if (type == kOfxParamTypeBoolean || type == kOfxParamTypeChoice) {
    p->add(kOfxParamPropDefault, ptype::integer, 1);
    return p;
  }
  // Choices and booleans have returned already, so what is left is numeric, and whatever is not
  // one of the integer types is held as doubles.
  const bool real = type != kOfxParamTypeInteger && type != kOfxParamTypeInteger2D && type != kOfxParamTypeInteger3D;
  int dim = 1;
  if (type == kOfxParamTypeRGBA) dim = 4;
  if (type == kOfxParamTypeRGB || type == kOfxParamTypeDouble3D || type == kOfxParamTypeInteger3D) dim = 3;
  if (type == kOfxParamTypeDouble2D || type == kOfxParamTypeInteger2D) dim = 2;
  const ptype t = real ? ptype::real : ptype::integer;
  // Default, range and display range have one entry per component: for RGBA that is five
  // properties of four doubles each. The defaults stay at the 0 that add() filled in.
  for (const char* n :
       {kOfxParamPropDefault, kOfxParamPropMin, kOfxParamPropMax, kOfxParamPropDisplayMin, kOfxParamPropDisplayMax})
    p->add(n, t, dim);
  // Ranges start as wide as the type allows, so a parameter has no practical limit until the
  // plug-in sets one.
  for (int k = 0; k < dim; ++k) {
    if (real) {
      p->set_double(kOfxParamPropMin, -1.7976931348623157e308, k)
          .set_double(kOfxParamPropMax, 1.7976931348623157e308, k);
      p->set_double(kOfxParamPropDisplayMin, -1.7976931348623157e308, k)
          .set_double(kOfxParamPropDisplayMax, 1.7976931348623157e308, k);
    } else {
      p->set_int(kOfxParamPropMin, INT_MIN, k).set_int(kOfxParamPropMax, INT_MAX, k);
      p->set_int(kOfxParamPropDisplayMin, INT_MIN, k).set_int(kOfxParamPropDisplayMax, INT_MAX, k);
    }
  }
  return p;
}

// Makes the host's side of an instance from the last described context, with parameter values
// taken from the defaults the plug-in declared. The plug-in hears nothing of it until create() is
// called, which leaves room to change values first, as restore() does. Empty when no context has
// been described.
std::shared_ptr<effect> ofx_host::new_instance() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (!context_) return {};
  auto e = std::make_shared<effect>();
  e->kind = "instance";
  auto p = std::make_shared<property_set>("effect instance");
  p->add(kOfxPropType, ptype::string, 1, false).set_string(kOfxPropType, kOfxTypeImageEffectInstance);
  p->add(kOfxPropLabel, ptype::string, 1, false).set_string(kOfxPropLabel, context_->props->get_string(kOfxPropLabel));
  p->add(kOfxImageEffectPropContext, ptype::string, 1, false)
      .set_string(kOfxImageEffectPropContext, context_->props->get_string(kOfxImageEffectPropContext));
  p->add(kOfxPropIsInteractive, ptype::integer, 1, false);
  p->add(kOfxPropInstanceData, ptype::pointer, 1);
  e->props = p;
  e->param_set_props = std::make_shared<property_set>("parameter set");
  register_props(p);
  for (const auto& d : context_->params) {
    auto q = std::make_shared<param>();
    q->name = d->name;
    q->type = d->type;
    // The properties are copied, so labels, hints and ranges set while describing carry over, and
    // changes on one instance reach neither the descriptor nor other instances.
    q->props = std::make_shared<property_set>(*d->props);
    q->props->set_string(kOfxPropType, kOfxTypeParameterInstance);
    if (textual(*q)) {
      q->text = d->props->get_string(kOfxParamPropDefault);
    } else {
      // One value per component, read from the vector that matches the type, as the default of an
      // integer or boolean is stored as int and that of the others as double.
      for (int k = 0; k < q->dimension(); ++k)
        q->value.push_back(integral(*q) ? d->props->get_int(kOfxParamPropDefault, k)
                                        : d->props->get_double(kOfxParamPropDefault, k));
    }
    register_props(q->props);
    live_params.insert(q.get());
    e->params.push_back(q);
  }
  for (const auto& d : context_->clips) {
    auto c = std::make_shared<clip>();
    c->name = d->name;
    c->props = clip_props(d->name, true);
    c->owner = e.get();
    register_props(c->props);
    live_clips.insert(c.get());
    e->clips.push_back(c);
  }
  live_effects.insert(e.get());
  // The host keeps a reference too, so the raw addresses in live_effects, live_params and
  // live_clips stay valid even if the caller drops the returned pointer.
  instances_.push_back(e);
  return e;
}

OfxStatus ofx_host::create(const std::shared_ptr<effect>& instance) {
  return call(kOfxActionCreateInstance, instance->handle(), nullptr, nullptr);
}

// Tells the plug-in that something named name, of the given type, changed for the given reason, at
// the host's current_time. It changes no value itself; the caller does that beforehand.
OfxStatus ofx_host::instance_changed(const std::shared_ptr<effect>& instance, const std::string& name,
                                     const std::string& type, const std::string& reason) {
  auto in = args("instance-changed arguments");
  in->add(kOfxPropType, ptype::string, 1, false).set_string(kOfxPropType, type);
  in->add(kOfxPropName, ptype::string, 1, false).set_string(kOfxPropName, name);
  in->add(kOfxPropChangeReason, ptype::string, 1, false).set_string(kOfxPropChangeReason, reason);
  in->add(kOfxPropTime, ptype::real, 1, false).set_double(kOfxPropTime, current_time);
  in->add(kOfxImageEffectPropRenderScale, ptype::real, 2, false)
      .set_double(kOfxImageEffectPropRenderScale, 1.0, 0)
      .set_double(kOfxImageEffectPropRenderScale, 1.0, 1);
  // A strict host wraps the action in a begin and an end action that carry only the reason. Their
  // status is not looked at: the result is that of the change itself, and the end action is sent
  // even if the change failed.
  if (!strict()) return call(kOfxActionInstanceChanged, instance->handle(), in.get(), nullptr);
  auto batch = args("begin/end instance-changed arguments");
  batch->add(kOfxPropChangeReason, ptype::string, 1, false).set_string(kOfxPropChangeReason, reason);
  call(kOfxActionBeginInstanceChanged, instance->handle(), batch.get(), nullptr);
  const OfxStatus s = call(kOfxActionInstanceChanged, instance->handle(), in.get(), nullptr);
  call(kOfxActionEndInstanceChanged, instance->handle(), batch.get(), nullptr);
  return s;
}

OfxStatus ofx_host::sync_private_data(const std::shared_ptr<effect>& instance) {
  return call(kOfxActionSyncPrivateData, instance->handle(), nullptr, nullptr);
}

// Asks the plug-in to write its private state into parameters before the copy is made; in the
// other order the saved values would lack it. The status of the sync is not used. Each saved param
// has its own value, text and keys, while its props pointer still shares the instance's property
// set.
saved_project ofx_host::save(const std::shared_ptr<effect>& instance) {
  sync_private_data(instance);
  std::lock_guard<std::recursive_mutex> lock(mutex);
  saved_project project;
  for (const auto& p : instance->params) project.params.push_back(*p);
  return project;
}

// Opens a saved project: the values go in before create(), so the plug-in finds them when it sets
// up the instance. Parameters are matched by name. A saved one that the context does not define is
// skipped, and one missing from the project keeps its default. Empty if there is no context or the
// plug-in refuses the instance.
std::shared_ptr<effect> ofx_host::restore(const saved_project& project) {
  auto e = new_instance();
  if (!e) return e;
  for (const auto& saved : project.params)
    if (auto p = e->find_param(saved.name)) {
      p->value = saved.value;
      p->text = saved.text;
      p->keys = saved.keys;
    }
  if (create(e) != kOfxStatOK) return {};
  return e;
}

// Sends one render action for the window, whose x2 and y2 are exclusive. The clips must have their
// images connected beforehand, since clipGetImage fails without one.
OfxStatus ofx_host::render(const std::shared_ptr<effect>& instance, double time, OfxRectI window) {
  auto in = args("render arguments");
  in->add(kOfxPropTime, ptype::real, 1, false).set_double(kOfxPropTime, time);
  in->add(kOfxImageEffectPropFieldToRender, ptype::string, 1, false)
      .set_string(kOfxImageEffectPropFieldToRender, kOfxImageFieldNone);
  in->add(kOfxImageEffectPropRenderWindow, ptype::integer, 4, false);
  const int w[4] = {window.x1, window.y1, window.x2, window.y2};
  for (int k = 0; k < 4; ++k) in->set_int(kOfxImageEffectPropRenderWindow, w[k], k);
  in->add(kOfxImageEffectPropRenderScale, ptype::real, 2, false)
      .set_double(kOfxImageEffectPropRenderScale, 1.0, 0)
      .set_double(kOfxImageEffectPropRenderScale, 1.0, 1);
  in->add(kOfxImageEffectPropSequentialRenderStatus, ptype::integer, 1, false);
  in->add(kOfxImageEffectPropInteractiveRenderStatus, ptype::integer, 1, false);
  in->add(kOfxImageEffectPropRenderQualityDraft, ptype::integer, 1, false);
  {
    // The rendering flag is what clipGetImage, value_param and set_value look at to judge calls
    // made during the action. It is set under the mutex, which is then released so that the
    // plug-in's threads can use the suites. A second render of the same instance is recorded as a
    // violation but still runs.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (instance->rendering) violation("two renders of one instance at once");
    instance->rendering = true;
  }
  const OfxStatus s = call(kOfxImageEffectActionRender, instance->handle(), in.get(), nullptr);
  std::lock_guard<std::recursive_mutex> lock(mutex);
  instance->rendering = false;
  return s;
}

// Sends the action only. The host keeps its own effect object, so its counters and parameter
// values can still be read afterwards.
OfxStatus ofx_host::destroy(const std::shared_ptr<effect>& instance) {
  return call(kOfxActionDestroyInstance, instance->handle(), nullptr, nullptr);
}

OfxStatus ofx_host::unload() { return call(kOfxActionUnload, nullptr, nullptr, nullptr); }

// Makes a suite function answer with status. The key is the function name alone, or the name, a
// slash and the object, which is a property, clip, parameter or suite name depending on the
// function. times counts the failures: 2 fails the next two matching calls, a negative number all
// of them. A second injection under the same key replaces the first.
void ofx_host::inject(const std::string& key, OfxStatus status, int times) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  injections_[key] = {status, times};
}

// Like inject(), but runs a function that may throw in the middle of a suite call. It works once
// and must be set again for another throw.
void ofx_host::inject_throw(const std::string& key, std::function<void()> thrower) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  throwers_[key] = std::move(thrower);
}

void ofx_host::clear_injections() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  injections_.clear();
  throwers_.clear();
}

// Asked by the suite functions for a planned failure. The key with the object is tried before the
// one with the function alone, so a specific injection wins over a general one. Without an object
// the first key ends in a slash and the plain name is the one to use.
std::optional<OfxStatus> ofx_host::injected(const std::string& fn, const std::string& object) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  for (const std::string& key : {fn + "/" + object, fn}) {
    auto t = throwers_.find(key);
    if (t != throwers_.end()) {
      // Moved out and erased before it is called, because an exception leaves this function at
      // once and nothing after the call would run. If it returns normally, the search goes on to
      // the status injections.
      auto thrower = std::move(t->second);
      throwers_.erase(t);
      thrower();
    }
  }
  for (const std::string& key : {fn + "/" + object, fn}) {
    auto it = injections_.find(key);
    // A used-up injection counts as absent, and the loop goes on to the more general key. With one
    // failure left on the specific key and a general one set as well, the first call gets the
    // specific status and the next the general one.
    if (it == injections_.end() || it->second.times == 0) continue;
    if (it->second.times > 0) it->second.times -= 1;
    return it->second.status;
  }
  return std::nullopt;
}

std::vector<std::string> ofx_host::violations() const {
  // The mutex member is not mutable, so the const methods cast constness away to lock it. The list
  // is returned as a copy, which stays unchanged when other threads add to the original.
  std::lock_guard<std::recursive_mutex> lock(const_cast<std::recursive_mutex&>(mutex));
  return violations_;
}

void ofx_host::clear_violations() {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  violations_.clear();
}

void ofx_host::violation(const std::string& what) {
  // Called from suite functions that already hold the mutex as well as from ones that do not,
  // which a recursive mutex allows.
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::fprintf(stderr, "OFX host: violation: %s\n", what.c_str());
  violations_.push_back(what);
}

// Lists what the plug-in has not yet given back, one line for each kind with its count, such as "2
// images not released". Empty means balanced. It looks at the present state, so it is of use after
// the instances are destroyed and the plug-in is unloaded.
std::vector<std::string> ofx_host::unbalanced() const {
  std::lock_guard<std::recursive_mutex> lock(const_cast<std::recursive_mutex&>(mutex));
  std::vector<std::string> out;
  if (!images_out.empty()) out.push_back(fmt::format("{0} images not released", images_out.size()));
  if (!memory_out.empty()) out.push_back(fmt::format("{0} memory blocks not freed", memory_out.size()));
  if (!mutexes_out.empty()) out.push_back(fmt::format("{0} mutexes not destroyed", mutexes_out.size()));
  return out;
}

std::vector<std::string> ofx_host::messages() const {
  std::lock_guard<std::recursive_mutex> lock(const_cast<std::recursive_mutex&>(mutex));
  return messages_;
}

int ofx_host::suite_fetches(const std::string& name) const {
  std::lock_guard<std::recursive_mutex> lock(const_cast<std::recursive_mutex&>(mutex));
  auto it = fetch_counts.find(name);
  return it == fetch_counts.end() ? 0 : it->second;
}

// Like the three functions after it, this compares the address with the live set and does not read
// through it first. A stale, foreign or null handle thus gives a violation and a null result, not
// a read of freed memory. The caller should hold the mutex for as long as it uses the pointer.
property_set* ofx_host::checked_props(OfxPropertySetHandle h, const char* fn) {
  auto* p = reinterpret_cast<property_set*>(h);
  if (!h || !live_props.count(p)) {
    violation(fmt::format("{0}: unknown or stale property set handle", fn));
    return nullptr;
  }
  return p;
}

// Takes a const void* because handles of both the suite type and the action type arrive here.
// Descriptors, contexts and instances all pass, so a function meant for one of them must test kind
// itself.
effect* ofx_host::checked_effect(const void* h, const char* fn) {
  auto* e = reinterpret_cast<effect*>(const_cast<void*>(h));
  if (!h || !live_effects.count(e)) {
    violation(fmt::format("{0}: unknown image-effect handle", fn));
    return nullptr;
  }
  return e;
}

param* ofx_host::checked_param(OfxParamHandle h, const char* fn) {
  auto* p = reinterpret_cast<param*>(h);
  if (!h || !live_params.count(p)) {
    violation(fmt::format("{0}: unknown parameter handle", fn));
    return nullptr;
  }
  return p;
}

clip* ofx_host::checked_clip(OfxImageClipHandle h, const char* fn) {
  auto* c = reinterpret_cast<clip*>(h);
  if (!h || !live_clips.count(c)) {
    violation(fmt::format("{0}: unknown clip handle", fn));
    return nullptr;
  }
  return c;
}

// Path of the plug-in binary to open. The environment variable wins over the path set at build
// time, so another binary can be used without rebuilding. With neither, the result is an empty
// string.
std::string built_plugin_path() {
#ifdef LX_OFX_PLUGIN_PATH
  if (const char* env = std::getenv("VELVANE_OFX_PLUGIN")) return env;
  return LX_OFX_PLUGIN_PATH;
#else
  const char* env = std::getenv("VELVANE_OFX_PLUGIN");
  return env ? env : "";
#endif
}

}  // namespace lx1::sim
