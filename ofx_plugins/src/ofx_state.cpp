/*
 * Carries the component's saved state to and from a host string parameter as Base64 text. Writing
 * encodes the bytes from save_state and offers them to paramSetValue; reading fetches the text,
 * decodes it and passes the bytes to load_state. When the component has an OpenFX host object, a
 * write that does not go through leaves its text there as deferred state, and a later successful
 * write drops it.
 */
#include "ofx_state.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "lx1/log.h"
#include "ofx_host_interface.h"

namespace lx1 {
namespace {

const ofx_suites& suites() { return ofx_host_suites(); }

}  // namespace

std::string encode_state(const std::vector<uint8_t>& bytes) {
  // The length includes the terminating zero that sodium_bin2base64 writes: 4 bytes give 9, which
  // is 8 characters and the zero. The resize below cuts that zero off again.
  const size_t n = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string text(n, '\0');
  sodium_bin2base64(text.data(), n, bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(std::strlen(text.c_str()));
  return text;
}

namespace {

bool in_base64_alphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
}

}  // namespace

bool decode_state(const std::string& text, std::vector<uint8_t>& out) {
  // libsodium's decoder reads bytes 0x80-0xFF as digits: one damaged character would load
  // other values and report success. Anything outside the alphabet refuses the whole text.
  if (!std::all_of(text.begin(), text.end(), in_base64_alphabet)) {
    out.clear();
    return false;
  }
  // Four characters carry at most three bytes, so this is an upper bound: "AQ==" reserves 3 bytes
  // and decodes to 1. Text shorter than four characters reserves nothing and is refused below.
  out.assign(text.size() / 4 * 3, 0);
  size_t length = 0;
  if (out.empty() ||
      sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length == 0) {
    out.clear();
    return false;
  }
  out.resize(length);
  return true;
}

OfxStatus SetStateVectorInComponent(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component) {
  const auto* ps = suites().param;
  OfxParamSetHandle set = nullptr;
  OfxStatus status = suites().effect->getParamSet(handle, &set);
  if (status != kOfxStatOK) return status;
  OfxParamHandle ph = nullptr;
  OfxPropertySetHandle props = nullptr;
  status = ps->paramGetHandle(set, ofx_state_param_name, &ph, &props);
  if (status != kOfxStatOK) return status;
  status = ps->paramGetPropertySet(ph, &props);
  if (status != kOfxStatOK) return status;
  char* value = nullptr;
  status = ps->paramGetValue(ph, &value);
  if (status != kOfxStatOK) return status;
  // A null string counts as nothing stored: the component stays as it is and the call succeeds.
  if (!value) return kOfxStatOK;
  // The host's string lives only until our next OpenFX call: copy it first.
  const std::string text(value);
  std::vector<uint8_t> blob;
  if (!decode_state(text, blob)) return kOfxStatErrUnknown;
  if (!component->load_state(blob, true)) {
    // A cut or damaged state loads nothing; the host's own parameters still carry the values.
    log("The stored state ({0} bytes) is not a whole state of this plug-in; it is not loaded", blob.size());
    return kOfxStatErrUnknown;
  }
  return kOfxStatOK;
}

OfxStatus write_state_param(OfxImageEffectHandle handle, const std::shared_ptr<icomponent_v1>& component) {
  const auto* ps = suites().param;
  OfxParamSetHandle set = nullptr;
  OfxStatus status = suites().effect->getParamSet(handle, &set);
  if (status != kOfxStatOK) return status;
  OfxParamHandle ph = nullptr;
  status = ps->paramGetHandle(set, ofx_state_param_name, &ph, nullptr);
  if (status != kOfxStatOK) return status;
  std::string text = encode_state(component->save_state());
  auto* host = dynamic_cast<ofx_host_interface*>(component->get_host().get());
  std::unique_lock<std::recursive_mutex> writing;
  // Never waits: if another thread holds the mutex, the host is not called and the text is
  // deferred with kOfxStatFailed. Without a host object there is no lock and no deferral.
  if (host) writing = std::unique_lock<std::recursive_mutex>(host->write_mutex(), std::try_to_lock);
  status = host && !writing ? kOfxStatFailed : ps->paramSetValue(ph, text.c_str());
  if (host) {
    if (status == kOfxStatOK) {
      // Text deferred earlier is older than what the host has just accepted.
      host->drop_deferred_state();
    } else {
      log("The host refused the state (status {0}); it is written again when the host allows", status);
      host->defer_state(std::move(text));
    }
  }
  return status;
}

}  // namespace lx1
