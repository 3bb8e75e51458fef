#pragma once
// A simulated OpenFX host: loads a built plug-in bundle with dlopen and drives it as a host
// would. It is strict about what the plug-in asks (unknown property names, wrong types,
// dimensions or handles are recorded as violations and answered with an error), checks that
// fetched images, memory and mutexes are balanced, and can inject the failures a host may
// report. One host is active per process at a time.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ofx/module.h"
#include "ofx/ofx_image_effect.h"
#include "ofx/ofx_interact.h"
#include "ofx/ofx_memory.h"
#include "ofx/ofx_message.h"
#include "ofx/ofx_multithread.h"
#include "ofx/ofx_param.h"
#include "ofx/ofx_property.h"

namespace lx1::sim {

class ofx_host;

enum class ptype { pointer, string, real, integer };

struct property {
  ptype type = ptype::integer;
  int dim = 1;  // -1: any number of values
  bool plugin_writes = true;
  std::vector<void*> p;
  std::vector<std::string> s;
  std::vector<double> d;
  std::vector<int> i;
  size_t size() const;
};

// A property set as the host keeps it; its address is the OpenFX handle.
class property_set {
 public:
  explicit property_set(std::string kind) : kind_(std::move(kind)) {}
  const std::string& kind() const { return kind_; }
  OfxPropertySetHandle handle() { return reinterpret_cast<OfxPropertySetHandle>(this); }

  // Host side: declare and fill, with no checks.
  property_set& add(const std::string& name, ptype type, int dim, bool plugin_writes = true);
  property_set& set_string(const std::string& name, const std::string& v, int index = 0);
  property_set& set_int(const std::string& name, int v, int index = 0);
  property_set& set_double(const std::string& name, double v, int index = 0);
  property_set& set_pointer(const std::string& name, void* v, int index = 0);
  bool has(const std::string& name) const { return props_.count(name) != 0; }
  std::string get_string(const std::string& name, int index = 0) const;
  int get_int(const std::string& name, int index = 0) const;
  double get_double(const std::string& name, int index = 0) const;
  void* get_pointer(const std::string& name, int index = 0) const;
  int dimension(const std::string& name) const;
  // Names the plug-in has set, in the order first set.
  const std::vector<std::string>& set_by_plugin() const { return set_order_; }

  property* find(const std::string& name);
  void note_plugin_set(const std::string& name);

 private:
  std::string kind_;
  std::map<std::string, property> props_;
  std::vector<std::string> set_order_;
};

// Pixels the host hands out: RGBA of one depth, with canary bytes around and between rows.
struct image_buffer {
  static constexpr unsigned char canary = 0xA5;
  std::string depth = kOfxBitDepthFloat;
  std::string components = kOfxImageComponentRGBA;
  std::string premultiplication = kOfxImageUnPreMultiplied;
  OfxRectI bounds{0, 0, 0, 0};
  ptrdiff_t row_bytes = 0;  // negative: rows stored top-down
  std::vector<unsigned char> storage;
  unsigned char* data = nullptr;  // the bottom-left pixel
  ptrdiff_t padding = 0;
  static constexpr ptrdiff_t guard = 64;

  // padding: extra bytes after each row; top_down: negative row bytes.
  static std::shared_ptr<image_buffer> make(const std::string& depth, OfxRectI bounds, ptrdiff_t padding = 0,
                                            bool top_down = false);
  int bytes_per_sample() const;
  ptrdiff_t bytes_per_pixel() const { return 4 * bytes_per_sample(); }
  int width() const { return bounds.x2 - bounds.x1; }
  int height() const { return bounds.y2 - bounds.y1; }
  unsigned char* at(int x, int y) const;
  // Sample c (0 r, 1 g, 2 b, 3 a) of pixel (x, y) as float (integer depths divided by full scale).
  float get(int x, int y, int c) const;
  void set(int x, int y, int c, float v);
  void fill(float r, float g, float b, float a);
  // True when every byte outside the pixels still holds the canary.
  bool canaries_intact() const;
};

struct param {
  std::string name;
  std::string type;
  std::shared_ptr<property_set> props;
  std::vector<double> value;  // numbers; bool and int as whole numbers
  std::string text;           // custom and string parameters
  std::map<double, std::vector<double>> keys;
  int writes = 0;
  int writes_at_time = 0;
  int dimension() const;
  std::vector<double> value_at(double time) const;
};

struct clip {
  std::string name;
  std::shared_ptr<property_set> props;
  std::shared_ptr<image_buffer> image;  // what clipGetImage hands out; null: no image
  struct effect* owner = nullptr;
};

struct effect {
  std::string kind;  // "descriptor", "context descriptor", "instance"
  std::shared_ptr<property_set> props;
  std::shared_ptr<property_set> param_set_props;
  std::vector<std::shared_ptr<param>> params;  // in definition order
  std::vector<std::shared_ptr<clip>> clips;
  int images_out = 0;  // fetched and not yet released
  bool rendering = false;
  int writes_during_render = 0;
  int writes_refused = 0;  // by a strict host, during renders
  OfxImageEffectHandle handle() { return reinterpret_cast<OfxImageEffectHandle>(this); }
  OfxParamSetHandle param_set() { return reinterpret_cast<OfxParamSetHandle>(this); }
  std::shared_ptr<param> find_param(const std::string& name) const;
  std::shared_ptr<clip> find_clip(const std::string& name) const;
};

struct host_options {
  std::set<std::string> omitted_suites;  // suite names the host does not offer
  bool null_host = false;                // hand the plug-in no host structure at all
  bool null_fetch = false;               // a host structure without its fetch function
  // Follows the standard to the letter: refuses parameter writes during renders (they are
  // allowed only in create instance, the instance-changed actions, sync private data and
  // interacts), refuses EvaluateOnChange on a push button, and brackets each instance change
  // with begin and end instance changed.
  bool strict = false;
};

// The parameter values a host keeps in a saved project.
struct saved_project {
  std::vector<param> params;
};

class ofx_host {
 public:
  explicit ofx_host(host_options options = {});
  ~ofx_host();
  ofx_host(const ofx_host&) = delete;
  ofx_host& operator=(const ofx_host&) = delete;

  // Opens the binary, checks its exports and record, and hands it the host. False with
  // error() set when the binary is not a usable OpenFX plug-in.
  bool open(const std::string& binary);
  // Drives a plug-in linked into the test program instead of a loaded binary.
  bool attach(OfxPlugin* plugin);
  const std::string& error() const { return error_; }
  OfxPlugin* plugin() const { return plugin_; }
  // The host structure the plug-in gets (its fetch function and descriptor).
  OfxHost* host_struct() { return &host_; }
  shared_module& module() { return module_; }

  // Actions, each followed by the balance checks.
  OfxStatus call(const char* action, const void* handle, property_set* in_args, property_set* out_args);
  OfxStatus load();
  OfxStatus describe();
  OfxStatus describe_in_context(const std::string& context = kOfxImageEffectContextFilter);
  // Load, describe and describe in context; false on any failure.
  bool start();
  // A new instance from the filter-context descriptor. Values set on the returned instance
  // before create() are what the host restores (a stored project).
  std::shared_ptr<effect> new_instance();
  OfxStatus create(const std::shared_ptr<effect>& instance);
  OfxStatus instance_changed(const std::shared_ptr<effect>& instance, const std::string& name,
                             const std::string& type = kOfxTypeParameter,
                             const std::string& reason = kOfxChangeUserEdited);
  OfxStatus render(const std::shared_ptr<effect>& instance, double time, OfxRectI window);
  OfxStatus destroy(const std::shared_ptr<effect>& instance);
  OfxStatus sync_private_data(const std::shared_ptr<effect>& instance);
  // Saves the instance's parameters as a host saves a project: sync private data first.
  saved_project save(const std::shared_ptr<effect>& instance);
  // A new, created instance with the saved values, as a host reopens a project.
  std::shared_ptr<effect> restore(const saved_project& project);
  bool strict() const { return options_.strict; }
  OfxStatus unload();

  // Failure injection: the next `times` calls matching key return status (times < 0: every
  // call). Keys: a suite function name, optionally with "/" and the object's name, e.g.
  // "clipGetImage/Source", "paramSetValue/Master Hue", "propSetPointer/OfxPropInstanceData",
  // "getParamSet".
  void inject(const std::string& key, OfxStatus status, int times = -1);
  // The next call matching key throws through the plug-in (what a host written in C++
  // might do); the plug-in must turn it into a status.
  void inject_throw(const std::string& key, std::function<void()> thrower);
  void clear_injections();
  std::optional<OfxStatus> injected(const std::string& fn, const std::string& object = {});

  std::vector<std::string> violations() const;
  void clear_violations();
  void violation(const std::string& what);
  std::vector<std::string> messages() const;
  // Fetched images, memory blocks and mutexes the plug-in still holds.
  std::vector<std::string> unbalanced() const;

  effect& descriptor() { return *descriptor_; }
  effect& context_descriptor() { return *context_; }
  property_set& host_props() { return *host_props_; }
  void set_aborting(bool on) { aborting_ = on; }
  bool aborting() const { return aborting_; }
  double current_time = 0.0;
  unsigned int cpus = 0;                   // what multiThreadNumCPUs answers; 0 for the machine's count
  std::atomic<int> multi_thread_calls{0};  // multiThread calls that ran their threads
  int suite_fetches(const std::string& name) const;
  bool offers_suite(const std::string& name) const { return options_.omitted_suites.count(name) == 0; }

  // Internals the suite functions use.
  std::recursive_mutex mutex;
  property_set* checked_props(OfxPropertySetHandle h, const char* fn);
  effect* checked_effect(const void* h, const char* fn);
  param* checked_param(OfxParamHandle h, const char* fn);
  clip* checked_clip(OfxImageClipHandle h, const char* fn);
  std::set<property_set*> live_props;
  std::set<effect*> live_effects;
  std::set<param*> live_params;
  std::set<clip*> live_clips;
  struct fetched_image {
    effect* owner;
    std::thread::id thread;  // the images of an action are those fetched on its thread
    std::shared_ptr<property_set> props;
  };
  std::map<property_set*, fetched_image> images_out;
  std::map<void*, size_t> memory_out;
  std::set<void*> mutexes_out;
  std::vector<std::string> messages_;
  std::map<std::string, int> fetch_counts;
  void register_props(const std::shared_ptr<property_set>& p) {
    std::lock_guard<std::recursive_mutex> lock(mutex);
    live_props.insert(p.get());
  }
  std::shared_ptr<property_set> make_param_props(const std::string& type, const std::string& name, bool instance);

 private:
  host_options options_;
  shared_module module_;
  std::string error_;
  OfxPlugin* plugin_ = nullptr;
  OfxHost host_{};
  std::shared_ptr<property_set> host_props_;
  std::shared_ptr<effect> descriptor_;
  std::shared_ptr<effect> context_;
  std::vector<std::shared_ptr<effect>> instances_;
  std::vector<std::string> violations_;
  struct injection {
    OfxStatus status;
    int times;
  };
  std::map<std::string, injection> injections_;
  std::map<std::string, std::function<void()>> throwers_;
  std::atomic<bool> aborting_{false};
};

// The active host (the suites have no other way to find it).
ofx_host* active_host();

// The path of the built bundle's binary, from the build.
std::string built_plugin_path();

}  // namespace lx1::sim
