#pragma once
// A simulated Photoshop: loads the built filter with dlopen, finds its entry point through
// its PiPL, and runs the selectors as Photoshop does on an 8- or 16-bit RGB document with an
// optional selection, a Descriptor Registry and recorded actions. It is strict about what the
// filter asks (unknown suites, foreign handles, unbalanced locks, suites, descriptors and
// readers are recorded as violations) and can inject the failures the host may report. One
// host is active per process at a time.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ofx/module.h"
#include "ps/ps_filter.h"
#include "ps/ps_resources.h"

namespace lx1::sim {

// An item of a scripting descriptor as the host keeps it.
struct ps_item {
  ps::four_cc key = 0;
  ps::four_cc type = 0;  // ps::desc_type
  double f = 0;
  int32_t i = 0;
  bool b = false;
  ps::four_cc enum_type = 0, enum_value = 0;
  std::vector<uint8_t> text;  // the handle's bytes as the filter gave them
  ps::four_cc object_class = 0;
  std::vector<ps_item> object;
};
using ps_descriptor = std::vector<ps_item>;

struct ps_document {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 8;                            // 8 or 16; 16-bit white is 32768
  int32_t mode = 3;                             // 3 RGB colour, 16 RGB 48-bit
  std::vector<std::vector<uint16_t>> channels;  // red, green, blue samples, row by row
  std::vector<int16_t> channel_types{1, 2, 3};
  bool has_selection = false;
  int32_t selection_depth = 8;      // 8 (white 255) or 16 (white 32768)
  std::vector<uint16_t> selection;  // selection weights, row by row

  static ps_document make(int32_t width, int32_t height, int32_t depth);
  uint16_t& at(int channel, int32_t x, int32_t y) {
    return channels[size_t(channel)][size_t(y) * size_t(width) + size_t(x)];
  }
};

// Failures the host can report.
struct ps_failures {
  std::set<std::string> missing_suites;  // by name
  ps::sp_err property_error = 0;
  ps::sp_err can_read_error = 0;
  bool port_unreadable = false;
  bool port_unwritable = false;
  int unwritable_channel = -1;  // only this target channel answers CanWrite with false (-1: none)
  ps::sp_err read_error = 0;       // ReadPixelsFromLevel and ReadScaledPixels
  int read_error_on_channel = -1;  // only this target channel's reads (-1: every read)
  ps::sp_err write_error = 0;
  ps::sp_err registry_get_error = 0;
  ps::sp_err registry_register_error = 0;
  bool new_handle_fails = false;
  int read_error_on_item = -1;  // a descriptor read fails on this item (-1: none)
  ps::os_err read_item_error = -1716;
};

// How Photoshop offers the scripting descriptor to one run.
struct ps_run {
  bool parameters_selector = false;  // Photoshop asks for the dialog
  bool descriptor = false;           // descriptor parameters are offered
  int16_t play_info = ps::play::dialog_dont_display;
  const ps_descriptor* replay = nullptr;  // the recorded action being played
};

struct ps_outcome {
  int16_t result = 0;  // the first selector result that was not 0 (finish's too)
  int16_t failed_selector = -1;
  bool finished = false;   // finish ran
  ps_descriptor recorded;  // what the filter wrote at finish
};

class ps_host {
 public:
  ps_host();
  ~ps_host();
  ps_host(const ps_host&) = delete;
  ps_host& operator=(const ps_host&) = delete;

  // Loads the filter (VELVANE_PS_BINARY by default) and reads its resources; false on failure.
  bool load(const std::string& path = "");
  const std::string& load_error() const { return load_error_; }
  const std::vector<ps::pipl_property>& pipl() const { return pipl_; }
  const ps::aete_suite& aete() const { return aete_; }
  void* symbol(const char* name) const { return module_.symbol(name); }

  int16_t about();
  // One selector with the filter record (as Photoshop would call it).
  int16_t call(int16_t selector);
  // A whole run: [parameters], prepare, start, and finish after a successful start.
  ps_outcome run(const ps_run& how = {});

  ps_document document;
  ps_failures fail;
  int32_t host_version = (22 << 16) | (1 << 8) | 0;
  std::vector<std::pair<int32_t, int32_t>> progress_calls;
  // Time spent inside the channel-port reads and writes (the host's own copying), summed.
  int64_t channel_transfer_ns = 0;

  // The user at the filter's editor: asked once per pass of its loop (through the abort
  // procedure, which is the host's turn on Linux) with the pass number from 1; true closes
  // the editor's window as its close box does. Unset, the user closes it at the first pass.
  // A loop still running after max_editor_passes is a violation and is closed, so no test
  // waits for ever.
  std::function<bool(int pass)> editor_user;
  int editor_passes = 0;
  static constexpr int max_editor_passes = 200000;

  // The Descriptor Registry: key -> data items; persistent entries survive restart().
  struct registry_entry {
    std::map<ps::four_cc, std::vector<uint8_t>> data;
    bool persistent = false;
  };
  std::map<std::string, registry_entry> registry;
  // Photoshop quits and starts again: non-persistent registry entries go, the filter is
  // unloaded and loaded again, its globals and parameters handle are gone.
  bool restart();

  // What the filter did wrong; empty for a well-behaved filter.
  std::vector<std::string> violations;
  // Host handles, descriptors and readers the filter still holds (besides the parameters
  // handle and the scripting descriptor, which the host owns).
  std::vector<std::string> leaks() const;
  int reads_of(int channel) const { return channel_reads_[size_t(channel)]; }
  int writes_of(int channel) const { return channel_writes_[size_t(channel)]; }
  int scaled_selection_reads() const { return selection_reads_; }
  // Width and height of the last scaled read of a target channel.
  std::pair<int32_t, int32_t> last_scaled_read{0, 0};

  // --- what the C callbacks reach -------------------------------------------------------
  struct handle_rec;
  static ps_host* active();
  void violation(const std::string& what) { violations.push_back(what); }

 private:
  friend struct ps_callbacks;
  void build_records();
  void sync_document_desc();

  lx1::shared_module module_;
  ps::plugin_main_proc main_ = nullptr;
  std::string path_;
  std::string load_error_;
  std::vector<ps::pipl_property> pipl_;
  ps::aete_suite aete_;

  intptr_t data_slot_ = 0;
  ps::filter_record filter_{};
  ps::about_record about_{};
  ps::platform_data platform_{};
  ps::read_image_document_desc doc_desc_{};
  std::vector<ps::read_channel_desc> channel_descs_;
  ps::read_channel_desc selection_desc_{};
  ps::descriptor_parameters descriptor_{};

 public:
  // Host-side state the callbacks keep (not for tests).
  std::set<handle_rec*> handles_;
  std::set<void*> descriptors_, writers_, readers_;
  std::map<std::string, int> suites_held_;
  int channel_reads_[8] = {};
  int channel_writes_[8] = {};
  int selection_reads_ = 0;
  std::thread::id calling_thread_;  // the thread of the selector being called
};

}  // namespace lx1::sim
