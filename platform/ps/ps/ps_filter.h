// Our own declarations of the Photoshop filter interface: only the selectors, records,
// suites and procedures the filter uses, laid out as this build's plug-in and its test host
// agree. Names follow the host's vocabulary; nothing here knows of Velvane.
#pragma once
#include <cstdint>

namespace ps {

// --- basic types ------------------------------------------------------------------------

using os_err = int16_t;    // a selector's result
using sp_err = int32_t;    // a suite function's result
using four_cc = uint32_t;  // first character in the most significant byte

constexpr four_cc make_four_cc(const char (&s)[5]) {
  return (four_cc(uint8_t(s[0])) << 24) | (four_cc(uint8_t(s[1])) << 16) | (four_cc(uint8_t(s[2])) << 8) |
         four_cc(uint8_t(s[3]));
}

struct handle_record;
using handle = handle_record*;  // a block of host memory, reached through handle_procs

struct rect32 {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
};

// --- selectors and result codes -----------------------------------------------------------

namespace selector {
inline constexpr int16_t about = 0;
inline constexpr int16_t parameters = 1;
inline constexpr int16_t prepare = 2;
inline constexpr int16_t start = 3;
inline constexpr int16_t continue_ = 4;
inline constexpr int16_t finish = 5;
}  // namespace selector

namespace err {
inline constexpr int32_t none = 0;
inline constexpr int32_t exception = -1;
inline constexpr int32_t memory_full = -108;
inline constexpr int32_t nil_handle = -109;
inline constexpr int32_t user_canceled = -128;
inline constexpr int32_t no_such_key = -1715;         // a key of the key list the descriptor lacks
inline constexpr int32_t host_insufficient = -30900;  // a missing suite or a channel-port error
inline constexpr int32_t bad_parameters = -30901;     // stored settings or script unusable
inline constexpr int32_t bad_channel = -30910;        // a channel type the filter cannot place
}  // namespace err

// --- SPBasic: suites by name and version ------------------------------------------------------

struct sp_basic_suite {
  sp_err (*acquire_suite)(const char* name, int32_t version, const void** suite);
  sp_err (*release_suite)(const char* name, int32_t version);
};

// --- handle procedures ----------------------------------------------------------------------

struct handle_procs {
  int16_t version;
  int16_t count;
  handle (*new_handle)(int32_t size);
  void (*dispose_handle)(handle h);
  int32_t (*get_size)(handle h);
  os_err (*set_size)(handle h, int32_t size);
  char* (*lock_handle)(handle h, uint8_t move_high);
  void (*unlock_handle)(handle h);
};

// --- the document ---------------------------------------------------------------------------

struct channel_port_record;
using channel_port = channel_port_record*;

// One channel of the document as the host describes it (a list through next).
struct read_channel_desc {
  const read_channel_desc* next;
  channel_port port;
  rect32 bounds;
  int32_t depth;         // bits per sample
  int16_t channel_type;  // 1..3 red, green, blue; 4 transparency; 5..7 layer-mask colours
  const char* name;
};

struct read_image_document_desc {
  int32_t min_version;
  int32_t max_version;
  int32_t image_mode;  // 3 RGB colour, 16 RGB 48-bit, ...
  int32_t depth;       // 8 or 16
  rect32 bounds;
  const read_channel_desc* target_composite_channels;
  const read_channel_desc* selection;  // none without a selection
};

// --- ChannelPorts and Buffer suites -------------------------------------------------------

inline constexpr const char* channel_ports_suite_name = "Photoshop ChannelPorts Suite for Plug-ins";
inline constexpr int32_t channel_ports_suite_version = 3;
inline constexpr const char* buffer_suite_name = "Photoshop Buffer Suite for Plug-ins";
inline constexpr int32_t buffer_suite_version = 2;

struct pixel_memory_desc {
  void* data;
  int32_t row_bits;
  int32_t col_bits;
  int32_t bit_offset;
  int32_t depth;
};

struct ps_scaling {
  rect32 source;
  rect32 destination;
};

struct channel_ports_suite {
  sp_err (*can_read)(channel_port port, uint8_t* can);
  sp_err (*can_write)(channel_port port, uint8_t* can);
  // Reads rect of the given level into memory; rect is updated to what was read.
  sp_err (*read_pixels_from_level)(channel_port port, int32_t level, rect32* rect, const pixel_memory_desc* memory);
  sp_err (*write_pixels_to_base_level)(channel_port port, rect32* rect, const pixel_memory_desc* memory);
  // Reads the scaling's source area resampled to its destination; rect is the part read.
  sp_err (*read_scaled_pixels)(channel_port port, rect32* rect, const ps_scaling* scaling,
                               const pixel_memory_desc* memory);
};

struct buffer_suite {
  char* (*new_buffer)(uint32_t* size, uint32_t minimum);
  void (*dispose_buffer)(char** buffer);
};

// --- Property suite -----------------------------------------------------------------------

inline constexpr const char* property_suite_name = "Photoshop Property Suite for Plug-ins";
inline constexpr int32_t property_suite_version = 1;
inline constexpr four_cc signature_photoshop = make_four_cc("8BIM");
inline constexpr four_cc property_version = make_four_cc("vers");  // major << 16 | minor << 8 | fix

struct property_suite {
  sp_err (*get_property)(four_cc signature, four_cc key, int32_t index, intptr_t* simple, handle* complex);
};

// --- ColorSpace suite -----------------------------------------------------------------------

inline constexpr const char* color_space_suite_name = "Photoshop ColorSpace Suite for Plug-ins";
inline constexpr int32_t color_space_suite_version = 1;

struct color_space_suite {
  // count colours of four bytes (alpha, then three components) to monitor RGB.
  sp_err (*convert_to_monitor_rgb)(int16_t space, const uint8_t* input, uint8_t* output, uint32_t count);
};

// --- Descriptor Registry and Action Descriptor suites ---------------------------------------

struct action_descriptor_record;
using action_descriptor = action_descriptor_record*;

inline constexpr const char* descriptor_registry_suite_name = "61e608b0-40fd-11d1-8da3-00c04fd5f7ee";
inline constexpr int32_t descriptor_registry_suite_version = 1;
inline constexpr const char* action_descriptor_suite_name = "df135115-c769-11d0-8079-00c04fd7ec47";
inline constexpr int32_t action_descriptor_suite_version = 5;

struct descriptor_registry_suite {
  // The registry keeps its own copy of the descriptor.
  sp_err (*register_descriptor)(const char* key, action_descriptor descriptor, uint8_t persistent);
  // A new descriptor the caller frees, or none when nothing is registered under the key.
  sp_err (*get)(const char* key, action_descriptor* descriptor);
};

struct action_descriptor_suite {
  sp_err (*make)(action_descriptor* descriptor);
  sp_err (*free)(action_descriptor descriptor);
  sp_err (*put_data)(action_descriptor descriptor, four_cc key, int32_t length, const void* data);
  sp_err (*get_data_length)(action_descriptor descriptor, four_cc key, int32_t* length);
  sp_err (*get_data)(action_descriptor descriptor, four_cc key, void* data);
};

// --- scripting: descriptor parameters and their procedures ---------------------------------

struct write_descriptor_record;
using write_descriptor = write_descriptor_record*;
struct read_descriptor_record;
using read_descriptor = read_descriptor_record*;

namespace desc_type {
inline constexpr four_cc float_ = make_four_cc("doub");
inline constexpr four_cc integer = make_four_cc("long");
inline constexpr four_cc boolean = make_four_cc("bool");
inline constexpr four_cc text = make_four_cc("TEXT");
inline constexpr four_cc enumerated = make_four_cc("enum");
inline constexpr four_cc object = make_four_cc("Objc");
}  // namespace desc_type

struct write_descriptor_procs {
  int16_t version;
  int16_t count;
  write_descriptor (*open)();
  os_err (*close)(write_descriptor token, handle* descriptor);
  os_err (*put_integer)(write_descriptor token, four_cc key, int32_t value);
  os_err (*put_float)(write_descriptor token, four_cc key, const double* value);
  os_err (*put_unit_float)(write_descriptor token, four_cc key, four_cc unit, const double* value);
  os_err (*put_boolean)(write_descriptor token, four_cc key, uint8_t value);
  os_err (*put_text)(write_descriptor token, four_cc key, handle text);
  os_err (*put_alias)(write_descriptor token, four_cc key, handle alias);
  os_err (*put_enumerated)(write_descriptor token, four_cc key, four_cc type, four_cc value);
  os_err (*put_class)(write_descriptor token, four_cc key, four_cc value);
  os_err (*put_simple_reference)(write_descriptor token, four_cc key, const void* reference);
  os_err (*put_object)(write_descriptor token, four_cc key, four_cc object_class, handle descriptor);
  os_err (*put_count)(write_descriptor token, four_cc key, uint32_t count);
  os_err (*put_string)(write_descriptor token, four_cc key, const unsigned char* pascal_string);
  os_err (*put_scoped_class)(write_descriptor token, four_cc key, four_cc value);
  os_err (*put_scoped_object)(write_descriptor token, four_cc key, four_cc object_class, handle descriptor);
};
inline constexpr int16_t write_descriptor_procs_count = 16;

struct read_descriptor_procs {
  int16_t version;
  int16_t count;
  // keys: the keys the reader expects, ending in 0.
  read_descriptor (*open)(handle descriptor, const four_cc* keys);
  os_err (*close)(read_descriptor token);
  uint8_t (*get_key)(read_descriptor token, four_cc* key, four_cc* type, int32_t* flags);
  os_err (*get_integer)(read_descriptor token, int32_t* value);
  os_err (*get_float)(read_descriptor token, double* value);
  os_err (*get_unit_float)(read_descriptor token, four_cc* unit, double* value);
  os_err (*get_boolean)(read_descriptor token, uint8_t* value);
  os_err (*get_text)(read_descriptor token, handle* text);
  os_err (*get_alias)(read_descriptor token, handle* alias);
  os_err (*get_enumerated)(read_descriptor token, four_cc* value);
  os_err (*get_class)(read_descriptor token, four_cc* value);
  os_err (*get_simple_reference)(read_descriptor token, void* reference);
  os_err (*get_object)(read_descriptor token, four_cc* object_class, handle* descriptor);
  os_err (*get_count)(read_descriptor token, uint32_t* count);
  os_err (*get_string)(read_descriptor token, unsigned char* pascal_string);
  os_err (*get_pinned_integer)(read_descriptor token, int32_t min, int32_t max, int32_t* value);
  os_err (*get_pinned_float)(read_descriptor token, const double* min, const double* max, double* value);
  os_err (*get_pinned_unit_float)(read_descriptor token, const double* min, const double* max, four_cc* unit,
                                  double* value);
};
inline constexpr int16_t read_descriptor_procs_count = 18;

namespace play {
inline constexpr int16_t dialog_dont_display = 0;
inline constexpr int16_t dialog_display = 1;
inline constexpr int16_t dialog_silent = 2;
}  // namespace play

struct descriptor_parameters {
  int16_t version;
  int16_t play_info;    // play::...
  int16_t record_info;  // 0: the dialog may show when recording
  handle descriptor;    // the action's settings; the plug-in owns what it reads and writes
  write_descriptor_procs* write_procs;
  read_descriptor_procs* read_procs;
};

// --- the records handed to the entry point ---------------------------------------------------

struct platform_data {
  intptr_t window;  // the host's main window
};

struct about_record {
  void* platform_data;
  const sp_basic_suite* sp_basic;
};

struct filter_record {
  handle parameters;  // the plug-in's own settings handle
  const ps::handle_procs* handles;
  const sp_basic_suite* sp_basic;
  const read_image_document_desc* document_info;
  ps::descriptor_parameters* descriptor;
  void (*progress)(int32_t done, int32_t total);
  uint8_t (*abort)();
  platform_data* platform;
  int32_t max_space;  // memory the host grants the filter
  int32_t buffer_space;
};

using plugin_main_proc = void (*)(int16_t selector, void* record, intptr_t* data, int16_t* result);

}  // namespace ps
