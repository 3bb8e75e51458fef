#pragma once
// Process-wide state of the OpenFX adapter: the host's suites, the describing component and
// the registry that ties each OpenFX instance to its component.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "lx1/component.h"
#include "lx1/instance_registry.h"
#include "ofx/ofx_image_effect.h"
#include "ofx/ofx_interact.h"
#include "ofx/ofx_memory.h"
#include "ofx/ofx_message.h"
#include "ofx/ofx_multithread.h"
#include "ofx/ofx_param.h"
#include "ofx/ofx_property.h"

namespace lx1 {

// The suites fetched by the load action. Written on the host's main thread before any
// instance exists; read by every later action.
struct ofx_suites {
  OfxHost* host = nullptr;
  const OfxImageEffectSuiteV1* effect = nullptr;
  const OfxPropertySuiteV1* prop = nullptr;
  const OfxParameterSuiteV1* param = nullptr;
  const OfxMemorySuiteV1* memory = nullptr;
  const OfxMultiThreadSuiteV1* thread = nullptr;
  const OfxMessageSuiteV1* message = nullptr;
  const OfxInteractSuiteV1* interact = nullptr;
};
ofx_suites& ofx_host_suites();

// What the module recorded when it was loaded.
void* ofx_module_handle();
int64_t ofx_process_id();

// The host keeps the address of this as the instance's "OfxPropInstanceData".
struct ofx_instance_data {
  uint64_t token = 0;
  // Set by a press of "Open GUI" on the main thread, taken up by the next render.
  std::atomic<bool> open_gui_requested{false};
  // The reasons (ofx_refusal bits) for refused renders that the user has been told of.
  std::atomic<uint32_t> refusals_told{0};
};

struct ofx_instance {
  std::shared_ptr<ofx_instance_data> data;
  std::shared_ptr<icomponent_v1> component;
  explicit operator bool() const { return data && component; }
};

// Render threads look instances up while the main thread creates and destroys them: every
// step holds the one mutex, and a lookup hands out shared references that keep the
// instance alive after the lock is gone.
class ofx_instance_registry {
 public:
  // Draws a token unique among the live instances, stores it in the data and inserts the
  // entry, all in one locked step. Returns the token.
  uint64_t insert(const std::shared_ptr<ofx_instance_data>& data, const std::shared_ptr<icomponent_v1>& component);
  // The entry whose instance data lives at this address; nothing for an address the
  // registry did not hand out (the pointer is never dereferenced before that check).
  ofx_instance find(const void* instance_data) const;
  // Erases the entry of this instance-data address; false when there is none.
  bool erase(const void* instance_data);
  bool erase_token(uint64_t token);

 private:
  instance_registry<ofx_instance> entries_;
};
ofx_instance_registry& ofx_registry();

// The one component that answers the describe actions.
std::shared_ptr<icomponent_v1>& ofx_describing_component();

}  // namespace lx1
