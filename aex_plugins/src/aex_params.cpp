// Host parameters: publishing the component's parameters, pulling host values into it,
// pushing its own changes back, and hiding the controls of disabled parameters.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "aex_entry.h"
#include "aex_globals.h"
#include "aex_host_interface.h"
#include "lx1/log.h"

namespace lx1 {
namespace {

// The name of an extra slider that only Premiere gets. It carries a checksum of the component's
// saved state and sits after the component's own parameters.
constexpr const char* state_hash_name = "ComponentStateHash";

// Setup, push and the UI update each branch on this: Premiere gets the checksum slider and its own
// way of hiding controls, After Effects gets the options button and the custom UI events.
bool in_premiere(const PF_InData* in_data) { return in_data->appl_id == PF_APPL_ID_PREMIERE; }

// Truncates rather than rounds: 0.5 gives 127.5 and so 127, and only 1.0 reaches 255.
uint8_t to_byte(float channel) { return static_cast<uint8_t>(static_cast<int32_t>(channel * 255.0f)); }

// The name is cut first so that it fits the 32-byte field with its terminator. The text matters
// beyond display, because aex_pull_into finds a parameter by hashing the name in the host's
// definition.
void copy_name(const PF_InData* in_data, char (&field)[32], const std::string& name) {
  std::string cut = name.substr(0, PF_MAX_EFFECT_PARAM_NAME_LEN);
  if (in_data->utils && in_data->utils->ansi.strcpy)
    in_data->utils->ansi.strcpy(field, cut.c_str());
  else
    std::memcpy(field, cut.c_str(), cut.size() + 1);
}

// The host definition of framework parameter i; false for a type the host cannot show.
bool describe(const PF_InData* in_data, iparameter_v1& p, int32_t i, PF_ParamDef& d, std::string& choices) {
  // Clearing the whole definition first lets callers pass an uninitialised one and leaves nothing
  // behind in the union from another parameter type.
  d = PF_ParamDef{};
  d.id = i;
  copy_name(in_data, d.name, p.get_name());
  // Supervision makes the host report each user change of this parameter to the plug-in.
  d.flags = PF_ParamFlag_SUPERVISE;
  d.ui_flags = (p.get_flags() & flag_hidden) ? PF_PUI_NO_ECW_UI : 0;
  const value_record r = p.get_value();
  switch (p.get_type()) {
    case vtype::continuous: {
      d.param_type = PF_Param_FLOAT_SLIDER;
      auto& f = d.u.fs_d;
      f.value = r.default_f();
      f.valid_min = f.slider_min = r.min_f();
      f.valid_max = f.slider_max = r.max_f();
      f.dephault = r.default_f();
      // Wide ranges show fewer decimals: 0 to 100 shows one, 0 to 1 shows two.
      f.precision = (r.max_f() - r.min_f() >= 100.0f) ? 1 : 2;
      f.curve_tolerance = 0.05f;
      return true;
    }
    case vtype::integral: {
      // Counted in 64 bits, since a range such as the full int32 one would overflow. Both ends
      // belong to the range, hence the + 1.
      const int64_t span = int64_t(r.max_i()) - int64_t(r.min_i()) + 1;
      // Short ranges become a list of named choices, longer ones a slider: 0 to 14 spans 15 and is
      // a popup, 0 to 15 spans 16 and is a slider.
      if (std::llabs(span) <= 15) {
        d.param_type = PF_Param_POPUP;
        choices.clear();
        for (int32_t v = r.min_i(); v <= r.max_i(); ++v) {
          // The copy keeps the range of r and changes only the value, so each step can be turned
          // into text without touching the parameter itself.
          value_record choice = r;
          choice.set_value_i(v);
          std::string text;
          if (!p.value_to_text(choice, text, 2)) continue;
          choices += text;
          if (!text.empty() && v != r.max_i()) choices += "|";
        }
        d.u.pd.num_choices = static_cast<int16_t>(span);
        // Host popups count from 1, so values are shifted by the minimum: with a minimum of -2, a
        // default of 0 becomes choice 3. aex_pull_into and aex_push_parameters must use the same
        // shift.
        d.u.pd.value = d.u.pd.dephault = static_cast<int16_t>(r.default_i() - r.min_i() + 1);
        // This points into the caller's string, which must stay alive and unchanged until
        // add_param has returned.
        d.u.pd.namesptr = choices.c_str();
      } else {
        d.param_type = PF_Param_SLIDER;
        auto& s = d.u.sd;
        s.value = s.dephault = r.default_i();
        s.valid_min = s.slider_min = r.min_i();
        s.valid_max = s.slider_max = r.max_i();
      }
      return true;
    }
    case vtype::boolean:
      d.param_type = PF_Param_CHECKBOX;
      d.u.bd.value = d.u.bd.dephault = r.default_b() ? 1 : 0;
      d.u.bd.nameptr = "On";
      return true;
    case vtype::color: {
      d.param_type = PF_Param_COLOR;
      const color4 c = r.default_c();
      // Colours are ordered alpha, red, green, blue, so index 0 is skipped here and the default is
      // always opaque.
      d.u.cd.value = d.u.cd.dephault = PF_Pixel{255, to_byte(c[1]), to_byte(c[2]), to_byte(c[3])};
      return true;
    }
    default: return false;
  }
}

// Byte sum of the saved state, as the hidden Premiere slider carries it.
int32_t state_hash(icomponent_v1& component) {
  uint32_t sum = 0;
  for (uint8_t b : component.save_state()) sum += b;
  // The mask keeps the sum within 0 to 32767, the range the slider is given in aex_params_setup: a
  // sum of 40000 becomes 7232.
  return int32_t(sum & 0x7FFF);
}

// The instance's component and its After Effects host object, when both exist.
struct instance {
  std::shared_ptr<icomponent_v1> component;
  std::shared_ptr<aex_host_interface> host;
};
// Either member may stay null, for example a component whose host object is of another class, so
// callers test both before use.
instance find_instance(aex_suite_cache& suites, PF_InData* in_data) {
  instance found;
  if (!in_data->sequence_data) return found;
  found.component = aex_component_of(suites, in_data->sequence_data);
  if (found.component) found.host = std::dynamic_pointer_cast<aex_host_interface>(found.component->get_host());
  return found;
}

// Owns an effect handle for the command and disposes it with the named suite version.
class effect_handle {
 public:
  // The caller picks the suite version used for disposal: aex_push_parameters passes 1,
  // aex_update_params_ui passes 2.
  effect_handle(aex_suite_cache& suites, PF_InData* in_data, int32_t dispose_version)
      : suites_(suites), dispose_version_(dispose_version) {
    const auto& pf = suites.get<AEGP_PFInterfaceSuite1>(kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1);
    if (pf.AEGP_GetNewEffectForEffect) error_ = pf.AEGP_GetNewEffectForEffect(0, in_data->effect_ref, &effect_);
    else error_ = PF_Err_INVALID_CALLBACK;
    // A failed call must not leave a handle behind, or the destructor would try to dispose it.
    if (error_) effect_ = nullptr;
  }
  ~effect_handle() {
    if (effect_) dispose();
  }
  // Clears the handle, so a caller can dispose early to get the error code and the destructor then
  // does nothing.
  PF_Err dispose() {
    PF_Err err = PF_Err_NONE;
    if (effect_) {
      if (const void* s = suites_.try_get(kAEGPEffectSuite, dispose_version_))
        err = static_cast<const AEGP_EffectSuite*>(s)->AEGP_DisposeEffect(effect_);
    }
    effect_ = nullptr;
    return err;
  }
  effect_handle(const effect_handle&) = delete;
  effect_handle& operator=(const effect_handle&) = delete;
  AEGP_EffectRefH get() const { return effect_; }
  PF_Err error() const { return error_; }

 private:
  aex_suite_cache& suites_;
  int32_t dispose_version_;
  AEGP_EffectRefH effect_ = nullptr;
  PF_Err error_ = PF_Err_NONE;
};

// A stream of one host parameter, disposed when the owner goes.
class stream_handle {
 public:
  // Keeps a reference to the suite, which must outlive this object. On failure the stream is null,
  // and users test get() before using it.
  stream_handle(const AEGP_StreamSuite& suite, AEGP_EffectRefH effect, int32_t index) : suite_(suite) {
    if (suite_.AEGP_GetNewEffectStreamByIndex(0, effect, index, &stream_) != 0) stream_ = nullptr;
  }
  ~stream_handle() {
    if (stream_) suite_.AEGP_DisposeStream(stream_);
  }
  stream_handle(const stream_handle&) = delete;
  stream_handle& operator=(const stream_handle&) = delete;
  AEGP_StreamRefH get() const { return stream_; }

 private:
  const AEGP_StreamSuite& suite_;
  AEGP_StreamRefH stream_ = nullptr;
};

}  // namespace

PF_Err aex_params_setup(PF_InData* in_data, PF_OutData* out_data) {
  aex_suite_cache suites(in_data);
  // This component exists only to describe its parameters; it is not tied to any effect instance
  // and goes away when setup returns.
  const auto component = aex_make_component();
  if (!component) return PF_Err_OUT_OF_MEMORY;
  const auto host = std::make_shared<aex_host_interface>(component);
  component->set_host(host);
  // Detaches the host on every return path, including the early error returns below. Being
  // declared after the component, the guard runs while the component still exists.
  struct release_at_end {
    icomponent_v1& c;
    ~release_at_end() { c.release_host(); }
  } release{*component};

  const bool premiere = in_premiere(in_data);
  if (!premiere) {
    const void* s = suites.try_get(kPFEffectUISuite, kPFEffectUISuiteVersion1);
    if (!s) {
      out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
      std::strcpy(out_data->return_msg, "Couldn't load Effect UI suite.");
    } else {
      static_cast<const PF_EffectUISuite1*>(s)->PF_SetOptionsButtonName(in_data->effect_ref, "Open GUI");
      if (!suites.release(kPFEffectUISuite, kPFEffectUISuiteVersion1)) {
        out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
        std::strcpy(out_data->return_msg, "Couldn't unload Effect UI suite.");
      }
    }
  }
  if (!in_data->inter.add_param) return PF_Err_BAD_CALLBACK_PARAM;
  const int32_t count = component->get_parameter_count();
  std::string choices;  // the host copies a popup's choices while it adds the parameter
  // Parameters are added in order after the input layer, which the host keeps at index 0. That is
  // why the other functions address parameter i as params[i + 1].
  for (int32_t i = 0; i < count; ++i) {
    const auto p = component->get_parameter(i);
    if (!p) continue;
    PF_ParamDef d;
    if (!describe(in_data, *p, i, d, choices)) continue;
    // An index of -1 appends the parameter at the end of the list.
    if (const PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &d)) return err;
  }
  if (!premiere) {
    if (in_data->inter.register_ui) {
      PF_CustomUIInfo ui{};
      ui.events = PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER | PF_CustomEFlag_EFFECT;
      in_data->inter.register_ui(in_data->effect_ref, &ui);
    }
    // The extra one is the input layer: 20 parameters give 21.
    out_data->num_params = count + 1;
    return PF_Err_NONE;
  }
  // Premiere's checksum slider, kept out of the effect controls. Its minimum and default stay 0
  // from the zeroed definition, and it lands at index count + 1, where aex_push_parameters looks
  // for it.
  PF_ParamDef d{};
  d.id = count;
  copy_name(in_data, d.name, state_hash_name);
  d.param_type = PF_Param_SLIDER;
  d.flags = PF_ParamFlag_SUPERVISE;
  d.ui_flags = PF_PUI_NO_ECW_UI;
  d.u.sd.valid_max = d.u.sd.slider_max = 32767;
  if (const PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &d)) return err;
  // Counts the input layer and the checksum slider as well: 20 parameters give 22.
  out_data->num_params = count + 2;
  return PF_Err_NONE;
}

PF_Err aex_pull_parameter(PF_InData* in_data, const PF_ParamDef* d) {
  aex_suite_cache suites(in_data);
  if (!in_data->sequence_data) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  const auto component = aex_component_of(suites, in_data->sequence_data);
  if (!component) return PF_Err_INTERNAL_STRUCT_DAMAGED;
  aex_pull_into(*component, d);
  return PF_Err_NONE;
}

// Shared by the parameter pull, which feeds the instance's component, and by rendering, which
// feeds a borrowed grader. A null definition or a name the component doesn't know is ignored.
void aex_pull_into(icomponent_v1& component, const PF_ParamDef* d) {
  if (!d) return;
  // The bounded length keeps the read inside the field even if no terminator is found.
  const std::string name(d->name, strnlen(d->name, sizeof d->name));
  const auto p = component.find_parameter(fnv1a_id(name));
  if (!p) return;
  switch (d->param_type) {
    case PF_Param_SLIDER:
    case PF_Param_FIX_SLIDER:
    case PF_Param_POPUP:
      // In each case the cast checks that the component's parameter has the type the host control
      // implies; on a mismatch the value is left alone.
      if (auto ip = std::dynamic_pointer_cast<cparameter_integral_v1>(p)) {
        int32_t v = d->param_type == PF_Param_SLIDER ? d->u.sd.value
                    : d->param_type == PF_Param_FIX_SLIDER ? d->u.fd.value
                                                           : int32_t(int64_t(d->u.pd.value) + ip->get_value().min_i() - 1);
        ip->set_typed_value(v, true);
      }
      break;
    case PF_Param_CHECKBOX:
      if (auto bp = std::dynamic_pointer_cast<cparameter_boolean_v1>(p)) bp->set_typed_value(d->u.bd.value != 0, true);
      break;
    case PF_Param_COLOR:
      if (auto cp = std::dynamic_pointer_cast<cparameter_color_v1>(p)) {
        const PF_Pixel& px = d->u.cd.value;
        // Divided as double and then narrowed to float. The colour comparison in
        // aex_push_parameters repeats exactly this arithmetic, so the two must change together.
        cp->set_typed_value({float(px.alpha / 255.0), float(px.red / 255.0), float(px.green / 255.0), float(px.blue / 255.0)}, true);
      }
      break;
    case PF_Param_FLOAT_SLIDER:
      if (auto fp = std::dynamic_pointer_cast<cparameter_continuous_v1>(p)) {
        fp->set_typed_value(static_cast<float>(d->u.fs_d.value), true);
      }
      break;
    default: break;
  }
}

// Drains the host object's queue of changed parameters and writes each differing value twice: to
// the host's stream, when one can be opened, and to the definition in params. Values that already
// match are skipped, so they cause no stream write and no redraw.
PF_Err aex_push_parameters(PF_InData* in_data, PF_OutData*, PF_ParamDef* params[]) {
  aex_suite_cache suites(in_data);
  const instance inst = find_instance(suites, in_data);
  if (!inst.component || !inst.host || !params) return PF_Err_NONE;
  effect_handle effect(suites, in_data, 1);
  // Without an effect handle no streams are opened, but the definitions in params are still
  // updated.
  const bool streams = effect.get() != nullptr;
  const AEGP_StreamSuite* stream_suite = streams ? &suites.get<AEGP_StreamSuite>(kAEGPStreamSuite, 9) : nullptr;
  PF_Err last = PF_Err_NONE;
  // Takes the value by copy, so adding the stream handle leaves the caller's value unchanged. A
  // null stream makes this a no-op.
  auto write_stream = [&](AEGP_StreamRefH stream, AEGP_StreamValue2 value) {
    if (!stream) return;
    value.streamH = stream;
    last = stream_suite->AEGP_SetStreamValue(0, stream, &value);
  };
  const int32_t count = inst.component->get_parameter_count();
  // Each pop removes an index and the smallest comes first, so the loop ends at -1 with the queue
  // empty.
  for (int32_t i = inst.host->pop_changed_parameter(); i != -1; i = inst.host->pop_changed_parameter()) {
    const auto p = inst.component->get_parameter(i);
    if (!p || i >= count || !params[i + 1]) continue;
    PF_ParamDef& d = *params[i + 1];
    const value_record r = p->get_value();
    // Lives for one pass of the loop, so each stream is disposed before the next one opens and
    // before the effect handle goes.
    std::optional<stream_handle> stream;
    if (streams) stream.emplace(*stream_suite, effect.get(), i + 1);
    AEGP_StreamRefH s = stream ? stream->get() : nullptr;
    AEGP_StreamValue2 value{};
    bool changed = false;
    switch (d.param_type) {
      case PF_Param_SLIDER:
      case PF_Param_FIX_SLIDER: {
        int32_t& host_value = d.param_type == PF_Param_SLIDER ? d.u.sd.value : d.u.fd.value;
        if (host_value == r.value_i()) break;
        value.val.one_d = r.value_i();
        write_stream(s, value);
        host_value = r.value_i();
        changed = true;
        break;
      }
      case PF_Param_CHECKBOX:
        if (r.value_b() == (d.u.bd.value != 0)) break;
        // On is sent as a number from 1 to 256 and off as 0. The definition itself receives a
        // plain 1 or 0.
        value.val.one_d = r.value_b() ? double((std::rand() & 0xFF) + 1) : 0.0;
        write_stream(s, value);
        d.u.bd.value = r.value_b() ? 1 : 0;
        changed = true;
        break;
      case PF_Param_COLOR: {
        const color4 c = r.value_c();
        const PF_Pixel px{to_byte(c[0]), to_byte(c[1]), to_byte(c[2]), to_byte(c[3])};
        const PF_Pixel& old = d.u.cd.value;
        // Compared as bytes. A colour taken from the host and returned unchanged gives the same
        // bytes again, for example 128 becomes about 0.50196 and then 128, so it stops here.
        if (px.alpha == old.alpha && px.red == old.red && px.green == old.green && px.blue == old.blue) break;
        const bool floats_differ = c[0] != float(old.alpha / 255.0) || c[1] != float(old.red / 255.0) ||
                                   c[2] != float(old.green / 255.0) || c[3] != float(old.blue / 255.0);
        if (floats_differ) {
          value.val.color = AEGP_ColorVal{c[0], c[1], c[2], c[3]};
          write_stream(s, value);
        }
        d.u.cd.value = px;
        changed = true;
        break;
      }
      case PF_Param_POPUP: {
        // The inverse of the shift in aex_pull_into: with a minimum of -2, value 0 is choice 3.
        const int32_t v = int32_t(int64_t(r.value_i()) - r.min_i() + 1);
        if (d.u.pd.value == v) break;
        value.val.one_d = v;
        write_stream(s, value);
        d.u.pd.value = v;
        changed = true;
        break;
      }
      case PF_Param_FLOAT_SLIDER:
        // Compared as the component reads the host's double (see aex_pull_into): a float
        // taken from the host and given back unchanged (reset, undo) is not written, so the
        // host keeps its exact value (0.1 written back as a float became 0.10000000149011612)
        // and an animated parameter gets no key.
        if (static_cast<float>(d.u.fs_d.value) == r.value_f()) break;
        value.val.one_d = r.value_f();
        write_stream(s, value);
        d.u.fs_d.value = r.value_f();
        changed = true;
        break;
      default: break;
    }
    if (changed) {
      // The flag tells the host that this definition was modified by the plug-in.
      d.change_flags = PF_ChangeFlag_CHANGED_VALUE;
      inst.host->request_redraw();
    }
  }
  // The checksum covers the whole saved state, so the host also sees a changed value when the
  // state differs in something none of the parameters above shows.
  if (in_premiere(in_data) && params[count + 1]) {
    PF_ParamDef& d = *params[count + 1];
    std::optional<stream_handle> stream;
    if (streams) stream.emplace(*stream_suite, effect.get(), count + 1);
    const int32_t h = state_hash(*inst.component);
    if (d.u.sd.value != h) {
      AEGP_StreamValue2 value{};
      value.val.one_d = h;
      write_stream(stream ? stream->get() : nullptr, value);
      d.u.sd.value = h;
      d.change_flags = PF_ChangeFlag_CHANGED_VALUE;
      inst.host->request_redraw();
    }
  }
  // Disposed only now, after all the streams opened from it are gone.
  effect.dispose();
  return last;
}

PF_Err aex_update_params_ui(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]) {
  // Set before the checks below, so the refresh is requested even when there is no instance to
  // update.
  out_data->out_flags |= PF_OutFlag_REFRESH_UI;
  aex_suite_cache suites(in_data);
  const instance inst = find_instance(suites, in_data);
  if (!inst.component || !inst.host || !params) return PF_Err_NONE;
  const std::vector<bool> bits = inst.host->enabled_bits();
  PF_Err last = PF_Err_NONE;
  const bool premiere = in_premiere(in_data);
  for (size_t i = 0; i < bits.size(); ++i) {
    const bool hidden = !bits[i];
    const int32_t index = int32_t(i + 1);
    if (premiere) {
      if (!params[index]) continue;
      PF_ParamDef& d = *params[index];
      // Flips the bit only when it disagrees with the wanted state: a visible control that should
      // be hidden gains the flag, an already hidden one keeps it.
      if (((d.ui_flags & PF_PUI_INVISIBLE) != 0) != hidden) d.ui_flags ^= PF_PUI_INVISIBLE;
      const auto& utils = suites.get<PF_ParamUtilsSuite3>(kPFParamUtilsSuite, kPFParamUtilsSuiteVersion3);
      last = utils.PF_UpdateParamUI(in_data->effect_ref, index, &d);
    } else {
      // Outside Premiere, visibility is a flag on the parameter's stream, so each parameter opens
      // its own effect handle and stream.
      effect_handle effect(suites, in_data, 2);
      if (!effect.get()) {
        last = effect.error();
        continue;
      }
      const auto& stream_suite = suites.get<AEGP_StreamSuite>(kAEGPStreamSuite, 7);
      const auto& dynamic = suites.get<AEGP_DynamicStreamSuite5>(kAEGPDynamicStreamSuite, kAEGPDynamicStreamSuiteVersion5);
      {
        stream_handle stream(stream_suite, effect.get(), index);
        // The 0 keeps the change out of the undo history; the last argument sets or clears the
        // hidden flag.
        if (stream.get()) dynamic.AEGP_SetDynamicStreamFlag(stream.get(), AEGP_DynStreamFlag_HIDDEN, 0, hidden ? 1 : 0);
      }
      last = effect.dispose();
    }
  }
  return last;
}

}  // namespace lx1
