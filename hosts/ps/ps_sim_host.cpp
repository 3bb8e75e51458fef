/*
 * Plays Photoshop's side of the filter interface on in-memory data, so a filter module can be
 * loaded, driven through its selectors and checked for misuse. Loading reads the module's PiPL and
 * terminology and finds its entry point; each selector call then rebuilds the records, enters the
 * filter and afterwards looks for locks and suites still held. The C callbacks carry no host
 * pointer, so they reach the host through one global, which allows a single live host at a time.
 * Objects given to the filter are recorded in sets, by which later callbacks tell real tokens from
 * stray ones and leaks are found. Broken rules are reported as violations, while the failure
 * settings make chosen calls fail on purpose.
 */
#include "ps_sim_host.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#ifndef LX_PS_PLUGIN_PATH
#define LX_PS_PLUGIN_PATH ""
#endif

namespace lx1::sim {

// What a ps::handle points to in this host. One record serves both kinds of handle: plain memory
// uses the bytes, while a descriptor handle has no bytes and carries its items in desc. A null
// desc is therefore how the descriptor callbacks recognise a handle of the wrong kind.
struct ps_host::handle_rec {
  std::vector<char> bytes;
  // Counts nested locks; it must be back at zero when a selector returns and when the handle is
  // disposed of.
  int locks = 0;
  std::shared_ptr<ps_descriptor> desc;  // a scripting descriptor handle
};

namespace {

// Set by the constructor and cleared by the destructor. The callbacks dereference it without a
// test, so a host must exist whenever the filter can call back.
ps_host* g_active = nullptr;

// Photoshop keeps a filter's data slot for the life of the process, even past unloading it;
// the filter never frees what it keeps there.
std::vector<intptr_t>& retired_data_slots() {
  static auto* slots = new std::vector<intptr_t>;  // never destroyed, so still reachable at exit
  return *slots;
}

// The target of a ps::channel_port. It holds an index and no samples, so the ports can be static
// and a read looks up the current document each time.
struct port_rec {
  int channel = 0;  // -1: the selection
};
// One port for each channel index, which limits a document to eight channels: the channel
// descriptions take the address of the entry with their own index.
port_rec g_ports[8] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}};
port_rec g_selection_port{-1};

struct action_rec {
  std::map<ps::four_cc, std::vector<uint8_t>> data;
};
// Items collected between opening and closing a write descriptor; closing moves them into a new
// handle.
struct writer_rec {
  ps_descriptor items;
};
// A read in progress over its own copy of the items. The copy doesn't change after opening, so
// current may point into it, and next is already one past current once a key has been fetched.
struct reader_rec {
  ps_descriptor items;
  size_t next = 0;
  const ps_item* current = nullptr;
  std::vector<ps::four_cc> expected;
};

constexpr ps::sp_err suite_not_found = 0x53214664;  // 'S!Fd'
constexpr ps::sp_err bad_parameter = -50;

// Spells a code from its highest byte down, whatever the machine's byte order: 0x53214664 is
// shifted by 24, 16, 8 and 0 bits and gives "S!Fd".
std::string code_text(ps::four_cc c) {
  std::string s;
  for (int i = 3; i >= 0; --i) s.push_back(char((c >> (8 * i)) & 0xFF));
  return s;
}

ps_host& H() { return *g_active; }

}  // namespace

// The C callbacks Photoshop hands the filter.
struct ps_callbacks {
  using hr = ps_host::handle_rec;

  // Looks the pointer up in the set of live handles before anything reads through it, so a null,
  // foreign or already disposed handle ends in a violation and a null result instead of an access
  // to freed memory. The word passed in names the operation in the message.
  static hr* check(ps::handle h, const char* what) {
    auto* r = reinterpret_cast<hr*>(h);
    if (!r || !H().handles_.count(r)) {
      H().violation(fmt::format("{0} of a handle the host never made", what));
      return nullptr;
    }
    return r;
  }
  // The bytes start as zeros. The record belongs to the host's set until it is disposed of, taken
  // over at the end of a run, or deleted with the host.
  static ps::handle make_handle(size_t size) {
    auto* r = new hr;
    r->bytes.resize(size);
    H().handles_.insert(r);
    return reinterpret_cast<ps::handle>(r);
  }

  // --- handles --------------------------------------------------------------------------
  static ps::handle new_handle(int32_t size) {
    if (size < 0) H().violation("negative handle size");
    // The forced failure returns null without a violation, since running out of memory is
    // something a filter has to cope with; a negative size is reported as well.
    if (H().fail.new_handle_fails || size < 0) return nullptr;
    return make_handle(size_t(size));
  }
  static void dispose_handle(ps::handle h) {
    if (auto* r = check(h, "dispose")) {
      // A locked handle is reported but still freed, so the same mistake doesn't show up again as
      // a leak or as a lock left after the selector.
      if (r->locks) H().violation("dispose of a locked handle");
      H().handles_.erase(r);
      delete r;
    }
  }
  static int32_t get_size(ps::handle h) {
    auto* r = check(h, "size");
    return r ? int32_t(r->bytes.size()) : 0;
  }
  static ps::os_err set_size(ps::handle h, int32_t size) {
    auto* r = check(h, "resize");
    if (!r || size < 0) return -108;
    r->bytes.resize(size_t(size));
    return 0;
  }
  // The address is that of the vector's storage, so a later resize may move it and the filter has
  // to lock again to get the new one. The second argument has no effect here.
  static char* lock_handle(ps::handle h, uint8_t) {
    auto* r = check(h, "lock");
    if (!r) return nullptr;
    ++r->locks;
    return r->bytes.data();
  }
  static void unlock_handle(ps::handle h) {
    if (auto* r = check(h, "unlock")) {
      // The count stays at zero on a surplus unlock; going negative would make the check after the
      // selector report a lock that doesn't exist.
      if (r->locks == 0)
        H().violation("unlock of a handle that is not locked");
      else
        --r->locks;
    }
  }

  // --- SPBasic ----------------------------------------------------------------------------
  static ps::sp_err acquire_suite(const char* name, int32_t version, const void** suite);
  // Counts are kept by name alone, so the version matters only for the message. An entry that
  // drops to zero stays in the map, which is why zero is tested as well as absence.
  static ps::sp_err release_suite(const char* name, int32_t version) {
    auto it = H().suites_held_.find(name ? name : "");
    if (it == H().suites_held_.end() || it->second == 0) {
      H().violation(fmt::format("release of {0} v{1}, which is not held", name ? name : "(none)", version));
      return bad_parameter;
    }
    --it->second;
    return 0;
  }

  // Adds the time of a channel transfer to the host's sum when it goes out of scope.
  struct transfer_timer {
    // Taken when the object is constructed, so in the transfer callbacks it also covers calls that
    // return early with an error.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~transfer_timer() {
      H().channel_transfer_ns +=
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    }
  };

  // Photoshop calls back only on the thread that called the filter, and expects the same.
  static void on_calling_thread(const char* what) {
    if (std::this_thread::get_id() != H().calling_thread_)
      H().violation(fmt::format("{0} called from another thread than the selector's", what));
  }

  // --- channel ports ----------------------------------------------------------------------
  static port_rec* port_of(ps::channel_port p) { return reinterpret_cast<port_rec*>(p); }
  static ps::sp_err can_read(ps::channel_port p, uint8_t* can) {
    on_calling_thread("CanRead");
    if (!p || !can) return bad_parameter;
    // The forced error leaves the answer unwritten, while an unreadable port is a successful call
    // that answers no. The filter has to handle these two cases separately.
    if (H().fail.can_read_error) return H().fail.can_read_error;
    *can = H().fail.port_unreadable ? 0 : 1;
    return 0;
  }
  static ps::sp_err can_write(ps::channel_port p, uint8_t* can) {
    on_calling_thread("CanWrite");
    if (!p || !can) return bad_parameter;
    // The selection has a negative index and so is never writable. A single channel can also be
    // refused while the others stay writable.
    const int ch = port_of(p)->channel;
    *can = H().fail.port_unwritable || ch < 0 || ch == H().fail.unwritable_channel ? 0 : 1;
    return 0;
  }
  // Accepts only tightly packed samples: the column step equals the depth and there is no bit
  // offset. Rows may be padded but not short; 100 samples of 16 bits need at least 1600 row bits.
  // The width is that of the rectangle moved, not of the document.
  static bool memory_ok(const ps::pixel_memory_desc* m, int32_t width, int32_t depth) {
    if (!m || !m->data || m->depth != depth || m->col_bits != depth || m->bit_offset != 0 ||
        m->row_bits < width * depth) {
      H().violation("a pixel memory description that does not fit the read");
      return false;
    }
    return true;
  }
  // Photoshop hands a plug-in whole buffers: rows of samples move as rows, and a 16-bit row of
  // the document is the memory row byte for byte.
  static uint8_t* memory_row(const ps::pixel_memory_desc* m, int32_t y) {
    return static_cast<uint8_t*>(m->data) + size_t(y) * size_t(m->row_bits / 8);
  }
  // The document keeps each sample in 16 bits at either depth, so 8-bit data is narrowed sample by
  // sample, while 16-bit data has the same layout on both sides and can be copied whole.
  static void put_row(const uint16_t* from, uint8_t* to, int32_t n, int32_t depth) {
    if (depth == 8) {
      for (int32_t x = 0; x < n; ++x) to[x] = uint8_t(from[x]);
    } else {
      std::memcpy(to, from, size_t(n) * 2);
    }
  }
  // The samples of one row of a channel (-1: the selection) from column x on.
  static const uint16_t* document_row(int channel, int32_t x, int32_t y) {
    ps_document& d = H().document;
    const size_t at = size_t(y) * size_t(d.width) + size_t(x);
    return channel < 0 ? d.selection.data() + at : d.channels[size_t(channel)].data() + at;
  }
  // A negative channel in the failure settings makes the error apply to all reads, the selection's
  // included; otherwise only the channel with that number fails.
  static ps::sp_err read_error_for(int channel) {
    const auto& f = H().fail;
    if (!f.read_error) return 0;
    return f.read_error_on_channel < 0 || f.read_error_on_channel == channel ? f.read_error : 0;
  }
  static ps::sp_err read_pixels(ps::channel_port p, int32_t level, ps::rect32* rect, const ps::pixel_memory_desc* m) {
    on_calling_thread("ReadPixelsFromLevel");
    const transfer_timer timed;
    ps_document& d = H().document;
    if (!p || !rect || level != 0) return bad_parameter;
    const int ch = port_of(p)->channel;
    // Counted before the forced error and the rectangle check, so a failed attempt counts as a
    // read too.
    if (ch >= 0) ++H().channel_reads_[ch];
    if (ps::sp_err e = read_error_for(ch)) return e;
    // An empty rectangle is refused along with one that reaches outside. This has to come before
    // the copy, which indexes the document without further tests.
    if (rect->left < 0 || rect->top < 0 || rect->right > d.width || rect->bottom > d.height ||
        rect->right <= rect->left || rect->bottom <= rect->top) {
      H().violation("a read outside the document");
      return bad_parameter;
    }
    // The selection has a depth of its own, which may differ from that of the document's channels.
    const int32_t depth = ch < 0 ? d.selection_depth : d.depth;
    if (!memory_ok(m, rect->right - rect->left, depth)) return bad_parameter;
    for (int32_t y = rect->top; y < rect->bottom; ++y)
      put_row(document_row(ch, rect->left, y), memory_row(m, y - rect->top), rect->right - rect->left, depth);
    return 0;
  }
  static ps::sp_err read_scaled(ps::channel_port p, ps::rect32* rect, const ps::ps_scaling* s,
                                const ps::pixel_memory_desc* m) {
    on_calling_thread("ReadScaledPixels");
    const transfer_timer timed;
    ps_document& d = H().document;
    if (!p || !rect || !s) return bad_parameter;
    const int ch = port_of(p)->channel;
    if (ch >= 0)
      ++H().channel_reads_[ch];
    else
      ++H().selection_reads_;
    if (ps::sp_err e = read_error_for(ch)) return e;
    const ps::rect32 src = s->source, dst = s->destination;
    const int32_t sw = src.right - src.left, sh = src.bottom - src.top;
    const int32_t dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    // Besides catching misuse, this rules out a division by zero in the sampling below and keeps
    // the computed source positions inside the document. The destination is tested only for being
    // non-empty, since only its size is used.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || src.left < 0 || src.top < 0 || src.right > d.width ||
        src.bottom > d.height) {
      H().violation("a scaled read with an empty or outside rectangle");
      return bad_parameter;
    }
    const int32_t depth = ch < 0 ? d.selection_depth : d.depth;
    if (!memory_ok(m, dw, depth)) return bad_parameter;
    if (ch >= 0) H().last_scaled_read = {dw, dh};
    // Nearest sample of the source for each destination pixel; at the source's own size, rows.
    std::vector<uint16_t> scaled(sw == dw ? 0 : size_t(dw));
    for (int32_t y = 0; y < dh; ++y) {
      // Rounds down to the source row: with 10 source rows and 4 wanted, rows 0, 2, 5 and 7 are
      // taken. The result stays below sh because y is below dh. The product is 64-bit, as 50000
      // times 50000 no longer fits in 32 bits.
      const int32_t sy = src.top + int32_t(int64_t(y) * sh / dh);
      const uint16_t* from = document_row(ch, src.left, sy);
      if (sw != dw) {
        // The column is relative to the source rectangle, because the row pointer already starts
        // at its left edge.
        for (int32_t x = 0; x < dw; ++x) scaled[size_t(x)] = from[int64_t(x) * sw / dw];
        from = scaled.data();
      }
      put_row(from, memory_row(m, y), dw, depth);
    }
    return 0;
  }
  static ps::sp_err write_pixels(ps::channel_port p, ps::rect32* rect, const ps::pixel_memory_desc* m) {
    on_calling_thread("WritePixelsToBaseLevel");
    const transfer_timer timed;
    ps_document& d = H().document;
    if (!p || !rect) return bad_parameter;
    const int ch = port_of(p)->channel;
    // Must come before the channel index is used below, since the selection's -1 would index
    // outside the channels.
    if (ch < 0) {
      H().violation("a write to the selection");
      return bad_parameter;
    }
    if (H().fail.write_error) return H().fail.write_error;
    // Unlike a read, a write may be empty: it passes here, counts as a write and changes nothing.
    if (rect->left < 0 || rect->top < 0 || rect->right > d.width || rect->bottom > d.height) {
      H().violation("a write outside the document");
      return bad_parameter;
    }
    if (!memory_ok(m, rect->right - rect->left, d.depth)) return bad_parameter;
    ++H().channel_writes_[ch];
    const int32_t n = rect->right - rect->left;
    // The test on n keeps an empty rectangle at the right edge from asking for a sample one past
    // the row.
    for (int32_t y = rect->top; y < rect->bottom && n > 0; ++y) {
      const uint8_t* row = memory_row(m, y - rect->top);
      uint16_t* to = &d.at(ch, rect->left, y);
      if (d.depth == 8) {
        for (int32_t x = 0; x < n; ++x) to[x] = row[x];
        continue;
      }
      std::memcpy(to, row, size_t(n) * 2);
      // Photoshop's 16-bit samples run from 0 to 32768, not to 65535. The row's maximum is found
      // first, so a valid row costs one simple pass and only a bad row is gone through again, with
      // one violation for each sample that is too large. The samples are in the document by then
      // either way.
      uint16_t top = 0;
      for (int32_t x = 0; x < n; ++x) top = std::max(top, to[x]);
      if (top > 32768)
        for (int32_t x = 0; x < n; ++x)
          if (to[x] > 32768) H().violation("a 16-bit sample above 32768");
    }
    return 0;
  }

  // --- buffer, property, colour space -----------------------------------------------------
  static char* new_buffer(uint32_t*, uint32_t) {
    H().violation("the buffer suite was used");
    return nullptr;
  }
  static void dispose_buffer(char**) { H().violation("the buffer suite was used"); }
  // The forced error comes first, so a test can make even the one known property fail. Only the
  // host version can be asked for, and the index argument is ignored.
  static ps::sp_err get_property(ps::four_cc sig, ps::four_cc key, int32_t, intptr_t* simple, ps::handle*) {
    if (H().fail.property_error) return H().fail.property_error;
    if (sig != ps::signature_photoshop || key != ps::property_version || !simple) {
      H().violation(fmt::format("unknown property {0}/{1}", code_text(sig), code_text(key)));
      return bad_parameter;
    }
    *simple = H().host_version;
    return 0;
  }
  // Hands colours back unchanged, as if the monitor's space were the document's. Each colour takes
  // four bytes, so a count of 3 copies 12.
  static ps::sp_err to_monitor_rgb(int16_t, const uint8_t* in, uint8_t* out, uint32_t count) {
    if (!in || !out) return bad_parameter;
    std::memcpy(out, in, size_t(count) * 4);
    return 0;
  }

  // --- registry and action descriptors ----------------------------------------------------
  static action_rec* action(ps::action_descriptor d) {
    if (!d || !H().descriptors_.count(d)) {
      H().violation("an action descriptor the host never made");
      return nullptr;
    }
    return reinterpret_cast<action_rec*>(d);
  }
  static ps::sp_err make(ps::action_descriptor* out) {
    if (!out) return bad_parameter;
    auto* a = new action_rec;
    H().descriptors_.insert(a);
    *out = reinterpret_cast<ps::action_descriptor>(a);
    return 0;
  }
  static ps::sp_err free_desc(ps::action_descriptor d) {
    if (auto* a = action(d)) {
      H().descriptors_.erase(a);
      delete a;
      return 0;
    }
    return bad_parameter;
  }
  // Replaces what the key held before. A length of zero is valid even with null data and stores an
  // empty entry, which differs from a missing key when it is read back.
  static ps::sp_err put_data(ps::action_descriptor d, ps::four_cc key, int32_t length, const void* data) {
    auto* a = action(d);
    if (!a || length < 0 || (length > 0 && !data)) return bad_parameter;
    const auto* p = static_cast<const uint8_t*>(data);
    a->data[key] = std::vector<uint8_t>(p, p + length);
    return 0;
  }
  static ps::sp_err get_data_length(ps::action_descriptor d, ps::four_cc key, int32_t* length) {
    auto* a = action(d);
    if (!a || !length) return bad_parameter;
    auto it = a->data.find(key);
    if (it == a->data.end()) return ps::err::no_such_key;
    *length = int32_t(it->second.size());
    return 0;
  }
  // Copies the whole entry without knowing the buffer's size, so the filter has to ask for the
  // length first and provide at least that much room.
  static ps::sp_err get_data(ps::action_descriptor d, ps::four_cc key, void* data) {
    auto* a = action(d);
    if (!a || !data) return bad_parameter;
    auto it = a->data.find(key);
    if (it == a->data.end()) return ps::err::no_such_key;
    std::memcpy(data, it->second.data(), it->second.size());
    return 0;
  }
  static ps::sp_err register_desc(const char* key, ps::action_descriptor d, uint8_t persistent) {
    auto* a = action(d);
    if (!a || !key) return bad_parameter;
    if (H().fail.registry_register_error) return H().fail.registry_register_error;
    // Stores a copy of the data, so the filter still owns its descriptor and has to free it. An
    // earlier entry under the key is replaced, and the persistent flag decides whether the new one
    // outlives a restart.
    H().registry[key] = {a->data, persistent != 0};
    return 0;
  }
  static ps::sp_err registry_get(const char* key, ps::action_descriptor* out) {
    if (!key || !out) return bad_parameter;
    if (H().fail.registry_get_error) return H().fail.registry_get_error;
    *out = nullptr;
    auto it = H().registry.find(key);
    // An unknown key is no error: the call succeeds and the descriptor stays null, so the filter
    // has to test the pointer as well as the result.
    if (it == H().registry.end()) return 0;
    // Each successful lookup makes a fresh descriptor that the filter must free; until then it
    // counts as a leak. Changes to it don't reach the registry unless it is registered again.
    make(out);
    reinterpret_cast<action_rec*>(*out)->data = it->second.data;
    return 0;
  }

  // --- write descriptor -------------------------------------------------------------------
  static writer_rec* writer(ps::write_descriptor t) {
    if (!t || !H().writers_.count(t)) {
      H().violation("a write descriptor token the host never made");
      return nullptr;
    }
    return reinterpret_cast<writer_rec*>(t);
  }
  static ps::write_descriptor w_open() {
    auto* w = new writer_rec;
    H().writers_.insert(w);
    return reinterpret_cast<ps::write_descriptor>(w);
  }
  // Ends the token's life and turns its items into a descriptor handle owned by the filter. On a
  // bad token or a null result pointer nothing is closed.
  static ps::os_err w_close(ps::write_descriptor t, ps::handle* out) {
    auto* w = writer(t);
    if (!w || !out) return bad_parameter;
    auto* r = reinterpret_cast<hr*>(make_handle(0));
    r->desc = std::make_shared<ps_descriptor>(std::move(w->items));
    *out = reinterpret_cast<ps::handle>(r);
    H().writers_.erase(w);
    delete w;
    return 0;
  }
  // Shared end of the typed writers. A repeated key is reported but still appended, so the record
  // shows what the filter really wrote, in its order.
  static ps::os_err put(ps::write_descriptor t, ps_item item) {
    auto* w = writer(t);
    if (!w) return bad_parameter;
    for (const auto& i : w->items)
      if (i.key == item.key) H().violation(fmt::format("key {0} written twice", code_text(item.key)));
    w->items.push_back(std::move(item));
    return 0;
  }
  static ps::os_err w_integer(ps::write_descriptor t, ps::four_cc key, int32_t v) {
    ps_item i;
    i.key = key, i.type = ps::desc_type::integer, i.i = v;
    return put(t, i);
  }
  static ps::os_err w_float(ps::write_descriptor t, ps::four_cc key, const double* v) {
    if (!v) return bad_parameter;
    ps_item i;
    i.key = key, i.type = ps::desc_type::float_, i.f = *v;
    return put(t, i);
  }
  static ps::os_err w_boolean(ps::write_descriptor t, ps::four_cc key, uint8_t v) {
    ps_item i;
    i.key = key, i.type = ps::desc_type::boolean, i.b = v != 0;
    return put(t, i);
  }
  // Copies the bytes as they are, a closing 0 included, and leaves the handle with the filter,
  // which still has to dispose of it.
  static ps::os_err w_text(ps::write_descriptor t, ps::four_cc key, ps::handle h) {
    auto* r = check(h, "text item");
    if (!r) return bad_parameter;
    ps_item i;
    i.key = key, i.type = ps::desc_type::text;
    i.text.assign(r->bytes.begin(), r->bytes.end());
    return put(t, i);
  }
  static ps::os_err w_enumerated(ps::write_descriptor t, ps::four_cc key, ps::four_cc type, ps::four_cc v) {
    ps_item i;
    i.key = key, i.type = ps::desc_type::enumerated, i.enum_type = type, i.enum_value = v;
    return put(t, i);
  }
  static ps::os_err w_object(ps::write_descriptor t, ps::four_cc key, ps::four_cc cls, ps::handle h) {
    auto* r = check(h, "object item");
    // A plain memory handle has no items and is refused; only a handle made by closing a write
    // descriptor, or one handed out by the host for reading, will do.
    if (!r || !r->desc) return bad_parameter;
    ps_item i;
    // The nested items are copied by value, so the filter may dispose of the handle right after
    // this call.
    i.key = key, i.type = ps::desc_type::object, i.object_class = cls, i.object = *r->desc;
    return put(t, i);
  }
  static ps::os_err w_unused() {
    H().violation("a descriptor procedure the filter has no use for");
    return bad_parameter;
  }

  // --- read descriptor --------------------------------------------------------------------
  static reader_rec* reader(ps::read_descriptor t) {
    if (!t || !H().readers_.count(t)) {
      H().violation("a read descriptor token the host never made");
      return nullptr;
    }
    return reinterpret_cast<reader_rec*>(t);
  }
  // The keys are a list ended by a zero code, and may be null when nothing is expected. The items
  // are copied, so the reader doesn't depend on the handle staying alive. A null handle just gives
  // a null token, without a violation.
  static ps::read_descriptor r_open(ps::handle h, const ps::four_cc* keys) {
    if (!h) return nullptr;
    auto* r = check(h, "reading");
    if (!r || !r->desc) return nullptr;
    auto* rd = new reader_rec;
    rd->items = *r->desc;
    for (const ps::four_cc* k = keys; k && *k; ++k) rd->expected.push_back(*k);
    H().readers_.insert(rd);
    return reinterpret_cast<ps::read_descriptor>(rd);
  }
  static ps::os_err r_close(ps::read_descriptor t) {
    auto* r = reader(t);
    if (!r) return bad_parameter;
    // Looks for the expected keys among the items present, whether or not the filter fetched them.
    // The check has to precede the delete, as both lists live in the reader. The token is gone
    // even when a key is missing and an error is returned.
    bool missing = false;
    for (ps::four_cc k : r->expected)
      missing = missing || std::none_of(r->items.begin(), r->items.end(), [&](const ps_item& i) { return i.key == k; });
    H().readers_.erase(r);
    delete r;
    return missing ? ps::err::no_such_key : 0;
  }
  // Steps to the next item and makes it current for the typed getters. Returning 0 ends the
  // filter's loop, both at the end of the items and on a bad token.
  static uint8_t r_key(ps::read_descriptor t, ps::four_cc* key, ps::four_cc* type, int32_t* flags) {
    auto* r = reader(t);
    if (!r || !key || !type || !flags || r->next >= r->items.size()) return 0;
    r->current = &r->items[r->next++];
    *key = r->current->key;
    *type = r->current->type;
    *flags = 0;
    return 1;
  }
  // Shared start of the typed getters: yields the current item if it has the wanted type,
  // otherwise null with the error in e. It doesn't advance, so an item can be read again until the
  // next key is fetched. Before the first key there is no current item and the call fails.
  static const ps_item* item(ps::read_descriptor t, ps::four_cc type, ps::os_err& e) {
    auto* r = reader(t);
    e = bad_parameter;
    if (!r || !r->current) return nullptr;
    // The setting counts items from 0, but next has already moved on: to fail item 2, the test has
    // to match when next is 3. A negative setting turns this off.
    if (H().fail.read_error_on_item >= 0 && size_t(H().fail.read_error_on_item) + 1 == r->next) {
      e = H().fail.read_item_error;
      return nullptr;
    }
    if (r->current->type != type) {
      e = -1716;  // the item has another type
      return nullptr;
    }
    e = 0;
    return r->current;
  }
  static ps::os_err r_integer(ps::read_descriptor t, int32_t* v) {
    ps::os_err e;
    if (const ps_item* i = item(t, ps::desc_type::integer, e)) *v = i->i;
    return e;
  }
  static ps::os_err r_float(ps::read_descriptor t, double* v) {
    ps::os_err e;
    if (const ps_item* i = item(t, ps::desc_type::float_, e)) *v = i->f;
    return e;
  }
  static ps::os_err r_boolean(ps::read_descriptor t, uint8_t* v) {
    ps::os_err e;
    if (const ps_item* i = item(t, ps::desc_type::boolean, e)) *v = i->b ? 1 : 0;
    return e;
  }
  static ps::os_err r_text(ps::read_descriptor t, ps::handle* out) {
    ps::os_err e;
    if (const ps_item* i = item(t, ps::desc_type::text, e)) {
      // Photoshop hands the text back without the closing 0 byte the filter wrote.
      size_t n = i->text.size();
      // Removes one closing 0 at most, so the 4 bytes of "abc" with its terminator come back as 3.
      // The filter can't rely on a terminator and must take the length from the handle.
      if (n && i->text[n - 1] == 0) --n;
      auto* r = reinterpret_cast<hr*>(make_handle(n));
      std::copy(i->text.begin(), i->text.begin() + std::ptrdiff_t(n), r->bytes.begin());
      *out = reinterpret_cast<ps::handle>(r);
    }
    return e;
  }
  static ps::os_err r_enumerated(ps::read_descriptor t, ps::four_cc* v) {
    ps::os_err e;
    if (const ps_item* i = item(t, ps::desc_type::enumerated, e)) *v = i->enum_value;
    return e;
  }
  static ps::os_err r_object(ps::read_descriptor t, ps::four_cc* cls, ps::handle* out) {
    ps::os_err e;
    if (const ps_item* i = item(t, ps::desc_type::object, e)) {
      // Each read of an object makes a new descriptor handle, which the filter opens with its own
      // reader and must dispose of.
      auto* r = reinterpret_cast<hr*>(make_handle(0));
      r->desc = std::make_shared<ps_descriptor>(i->object);
      *cls = i->object_class;
      *out = reinterpret_cast<ps::handle>(r);
    }
    return e;
  }
  static ps::os_err r_unused() {
    H().violation("a descriptor procedure the filter has no use for");
    return bad_parameter;
  }

  static void progress(int32_t done, int32_t total) {
    on_calling_thread("progress");
    H().progress_calls.emplace_back(done, total);
  }
  // The editor's loop polls this, so it stands in for the user: each poll is a pass, counted from
  // 1, and the scripted user acts during it and answers whether to abort. With no scripted user
  // the first poll aborts.
  static uint8_t abort_proc() {
    ps_host& h = H();
    const int pass = ++h.editor_passes;
    if (pass > ps_host::max_editor_passes) {
      // Reported on the first pass over the limit only, although later polls keep answering abort;
      // a loop that ignores the answer would otherwise flood the list.
      if (pass == ps_host::max_editor_passes + 1) h.violation("the editor loop ran on past its pass limit");
      return 1;
    }
    return !h.editor_user || h.editor_user(pass) ? 1 : 0;
  }
};

namespace {

const ps::handle_procs g_handle_procs{0,
                                      6,
                                      ps_callbacks::new_handle,
                                      ps_callbacks::dispose_handle,
                                      ps_callbacks::get_size,
                                      ps_callbacks::set_size,
                                      ps_callbacks::lock_handle,
                                      ps_callbacks::unlock_handle};
// The filter gets just this suite directly and obtains the others through it by name and version.
const ps::sp_basic_suite g_sp_basic{ps_callbacks::acquire_suite, ps_callbacks::release_suite};
const ps::channel_ports_suite g_channel_ports{ps_callbacks::can_read, ps_callbacks::can_write,
                                              ps_callbacks::read_pixels, ps_callbacks::write_pixels,
                                              ps_callbacks::read_scaled};
const ps::buffer_suite g_buffer{ps_callbacks::new_buffer, ps_callbacks::dispose_buffer};
const ps::property_suite g_property{ps_callbacks::get_property};
const ps::color_space_suite g_color_space{ps_callbacks::to_monitor_rgb};
const ps::descriptor_registry_suite g_registry{ps_callbacks::register_desc, ps_callbacks::registry_get};
const ps::action_descriptor_suite g_actions{ps_callbacks::make, ps_callbacks::free_desc, ps_callbacks::put_data,
                                            ps_callbacks::get_data_length, ps_callbacks::get_data};

// Fills a slot the filter should not use. Each slot has its own signature, so the template is
// instantiated with that slot's types to fit without a cast, and a stray call ends in a violation
// rather than a jump through null.
template <typename R, typename... A>
R unused_write(A...) {
  return ps_callbacks::w_unused();
}
template <typename R, typename... A>
R unused_read(A...) {
  return ps_callbacks::r_unused();
}

// Entries are matched by position, so the order must be that of the structure's slots, with unused
// ones filled in rather than left out.
ps::write_descriptor_procs g_write_procs{
    0,
    ps::write_descriptor_procs_count,
    ps_callbacks::w_open,
    ps_callbacks::w_close,
    ps_callbacks::w_integer,
    ps_callbacks::w_float,
    unused_write<ps::os_err, ps::write_descriptor, ps::four_cc, ps::four_cc, const double*>,
    ps_callbacks::w_boolean,
    ps_callbacks::w_text,
    unused_write<ps::os_err, ps::write_descriptor, ps::four_cc, ps::handle>,
    ps_callbacks::w_enumerated,
    unused_write<ps::os_err, ps::write_descriptor, ps::four_cc, ps::four_cc>,
    unused_write<ps::os_err, ps::write_descriptor, ps::four_cc, const void*>,
    ps_callbacks::w_object,
    unused_write<ps::os_err, ps::write_descriptor, ps::four_cc, uint32_t>,
    unused_write<ps::os_err, ps::write_descriptor, ps::four_cc, const unsigned char*>,
    unused_write<ps::os_err, ps::write_descriptor, ps::four_cc, ps::four_cc>,
    unused_write<ps::os_err, ps::write_descriptor, ps::four_cc, ps::four_cc, ps::handle>};
ps::read_descriptor_procs g_read_procs{
    0,
    ps::read_descriptor_procs_count,
    ps_callbacks::r_open,
    ps_callbacks::r_close,
    ps_callbacks::r_key,
    ps_callbacks::r_integer,
    ps_callbacks::r_float,
    unused_read<ps::os_err, ps::read_descriptor, ps::four_cc*, double*>,
    ps_callbacks::r_boolean,
    ps_callbacks::r_text,
    unused_read<ps::os_err, ps::read_descriptor, ps::handle*>,
    ps_callbacks::r_enumerated,
    unused_read<ps::os_err, ps::read_descriptor, ps::four_cc*>,
    unused_read<ps::os_err, ps::read_descriptor, void*>,
    ps_callbacks::r_object,
    unused_read<ps::os_err, ps::read_descriptor, uint32_t*>,
    unused_read<ps::os_err, ps::read_descriptor, unsigned char*>,
    unused_read<ps::os_err, ps::read_descriptor, int32_t, int32_t, int32_t*>,
    unused_read<ps::os_err, ps::read_descriptor, const double*, const double*, double*>,
    unused_read<ps::os_err, ps::read_descriptor, const double*, const double*, ps::four_cc*, double*>};

struct suite_entry {
  const char* name;
  int32_t version;
  const void* suite;
};
// Lookup needs both name and version to match exactly. A suite added here can be acquired at once,
// but must be released before the selector returns unless it is also listed as kept for life.
const suite_entry g_suites[] = {
    {ps::channel_ports_suite_name, ps::channel_ports_suite_version, &g_channel_ports},
    {ps::buffer_suite_name, ps::buffer_suite_version, &g_buffer},
    {ps::property_suite_name, ps::property_suite_version, &g_property},
    {ps::color_space_suite_name, ps::color_space_suite_version, &g_color_space},
    {ps::descriptor_registry_suite_name, ps::descriptor_registry_suite_version, &g_registry},
    {ps::action_descriptor_suite_name, ps::action_descriptor_suite_version, &g_actions},
};

// Suites the filter keeps for as long as it is loaded.
bool kept_for_life(const std::string& name) {
  return name == ps::channel_ports_suite_name || name == ps::buffer_suite_name || name == ps::property_suite_name;
}

}  // namespace

ps::sp_err ps_callbacks::acquire_suite(const char* name, int32_t version, const void** suite) {
  if (!name || !suite) return bad_parameter;
  *suite = nullptr;
  for (const auto& s : g_suites) {
    if (std::strcmp(s.name, name) != 0 || s.version != version) continue;
    // A suite the test has withdrawn is refused without a violation, as asking for it is
    // legitimate; asking for one that isn't in the table is reported.
    if (H().fail.missing_suites.count(name)) return suite_not_found;
    *suite = s.suite;
    ++H().suites_held_[name];
    return 0;
  }
  H().violation(fmt::format("unknown suite {0} v{1}", name, version));
  return suite_not_found;
}

// --- the host ---------------------------------------------------------------------------------

ps_document ps_document::make(int32_t width, int32_t height, int32_t depth) {
  ps_document d;
  d.width = width;
  d.height = height;
  d.depth = depth;
  d.mode = depth == 16 ? 16 : 3;
  d.channels.assign(3, std::vector<uint16_t>(size_t(width) * size_t(height), 0));
  return d;
}

ps_host::ps_host() {
  // The newer host takes over the callbacks even after this violation.
  if (g_active) violation("two simulated hosts at once");
  g_active = this;
}

ps_host::~ps_host() {
  // Keeps the filter's pointer findable after the host is gone, because the filter's own memory
  // isn't freed here.
  if (data_slot_) retired_data_slots().push_back(data_slot_);
  // The module is unloaded while the host is still active and its tables are intact, so a callback
  // made during unloading would still find them. The leftover objects go after that.
  module_.close();
  for (auto* h : handles_) delete h;
  for (void* d : descriptors_) delete static_cast<action_rec*>(d);
  for (void* w : writers_) delete static_cast<writer_rec*>(w);
  for (void* r : readers_) delete static_cast<reader_rec*>(r);
  // If another host has taken over since, its pointer must stay.
  if (g_active == this) g_active = nullptr;
}

ps_host* ps_host::active() { return g_active; }

// Steps run in order and the first failure sets the load error and stops. An empty path means the
// one built in. The module stays open after a later step fails.
bool ps_host::load(const std::string& path) {
  path_ = path.empty() ? std::string(LX_PS_PLUGIN_PATH) : path;
  if (!module_.open(path_)) {
    load_error_ = module_.error();
    return false;
  }
  auto resource = reinterpret_cast<ps::plugin_resource_proc>(module_.symbol(ps::plugin_resource_export));
  uint32_t size = 0;
  const uint8_t* pipl = resource ? resource("PIPL", ps::pipl_resource_id, &size) : nullptr;
  if (!pipl || !ps::pipl_from_bytes(pipl, size, pipl_)) {
    load_error_ = "no readable PiPL";
    return false;
  }
  // No null test is needed for the resource function here: without it there would have been no
  // PiPL and the load would have stopped above.
  const uint8_t* aete = resource("AETE", ps::aete_resource_id, &size);
  if (!aete || !ps::aete_from_bytes(aete, size, aete_)) {
    load_error_ = "no readable terminology";
    return false;
  }
  // The entry point is the one the PiPL names for 64-bit code.
  std::string entry;
  for (const auto& p : pipl_)
    if (p.key == ps::make_four_cc("8664")) entry = reinterpret_cast<const char*>(p.data.data());
  main_ = reinterpret_cast<ps::plugin_main_proc>(module_.symbol(entry.c_str()));
  if (!main_) {
    load_error_ = "the PiPL's entry point \"" + entry + "\" is not exported";
    return false;
  }
  return true;
}

// Imitates quitting and starting Photoshop again: only persistent registry entries survive, and
// the module is loaded afresh from the same path. The parameters handle goes through the normal
// dispose callback, so one left locked is reported.
bool ps_host::restart() {
  for (auto it = registry.begin(); it != registry.end();)
    it = it->second.persistent ? std::next(it) : registry.erase(it);
  if (filter_.parameters) ps_callbacks::dispose_handle(filter_.parameters);
  filter_.parameters = nullptr;
  if (data_slot_) retired_data_slots().push_back(data_slot_);
  // The reloaded module must find an empty slot, as in a new process; the old value would point at
  // data of the unloaded one.
  data_slot_ = 0;
  module_.close();
  main_ = nullptr;
  return load(path_);
}

void ps_host::sync_document_desc() {
  // The list gets its full size before any link is set, since growing it later would move the
  // entries and break the next pointers. Three channels link as 0 to 1 to 2 to null.
  channel_descs_.assign(document.channels.size(), {});
  for (size_t i = 0; i < channel_descs_.size(); ++i) {
    auto& c = channel_descs_[i];
    c.next = i + 1 < channel_descs_.size() ? &channel_descs_[i + 1] : nullptr;
    c.port = reinterpret_cast<ps::channel_port>(&g_ports[i]);
    c.bounds = {0, 0, document.height, document.width};
    c.depth = document.depth;
    // A document that lists no type for a channel gets its position counted from 1, so the first
    // three become 1, 2 and 3.
    c.channel_type = i < document.channel_types.size() ? document.channel_types[i] : int16_t(i + 1);
    c.name = "channel";
  }
  selection_desc_ = {
      nullptr,    reinterpret_cast<ps::channel_port>(&g_selection_port), {0, 0, document.height, document.width},
      document.selection_depth, 0, "selection"};
  doc_desc_ = {0,
               1,
               document.mode,
               document.depth,
               {0, 0, document.height, document.width},
               channel_descs_.empty() ? nullptr : channel_descs_.data(),
               document.has_selection ? &selection_desc_ : nullptr};
}

// Runs before each selector, so a change to the document between two calls is seen by the next
// one. Fields not set here, such as the parameters handle, keep what the filter left in them.
void ps_host::build_records() {
  sync_document_desc();
  filter_.handles = &g_handle_procs;
  filter_.sp_basic = &g_sp_basic;
  filter_.document_info = &doc_desc_;
  filter_.progress = ps_callbacks::progress;
  filter_.abort = ps_callbacks::abort_proc;
  filter_.platform = &platform_;
  filter_.max_space = 1 << 30;
}

// The about selector gets its own small record in place of the filter record, and no data slot. It
// also skips the checks for locks and suites that follow the other selectors.
int16_t ps_host::about() {
  about_ = {&platform_, &g_sp_basic};
  int16_t result = 0;
  main_(ps::selector::about, &about_, nullptr, &result);
  return result;
}

int16_t ps_host::call(int16_t selector) {
  build_records();
  int16_t result = 0x7777;  // the filter must set it
  // Must be noted before the filter is entered, as the callbacks compare against it.
  calling_thread_ = std::this_thread::get_id();
  main_(selector, &filter_, &data_slot_, &result);
  // Locks and suites are checked after failed selectors too, so a filter has to tidy up on its
  // error paths as well.
  for (auto* h : handles_)
    if (h->locks) violation(fmt::format("a handle left locked after selector {0}", selector));
  for (const auto& [name, count] : suites_held_)
    if (count && !kept_for_life(name)) violation(fmt::format("{0} still held after selector {1}", name, selector));
  return result;
}

// Plays one use of the filter: optionally the parameters selector, then prepare, start and finish.
// The first nonzero result stops the sequence and is returned with its selector, so finish is
// reached only when all before it succeeded.
ps_outcome ps_host::run(const ps_run& how) {
  ps_outcome out;
  descriptor_ = {0, how.play_info, 0, nullptr, &g_write_procs, &g_read_procs};
  filter_.descriptor = how.descriptor ? &descriptor_ : nullptr;
  // Replaying an action means handing the filter a handle with the recorded items. Without it the
  // handle is null and the filter has nothing to read.
  if (how.descriptor && how.replay) {
    auto* r = reinterpret_cast<handle_rec*>(ps_callbacks::make_handle(0));
    r->desc = std::make_shared<ps_descriptor>(*how.replay);
    descriptor_.descriptor = reinterpret_cast<ps::handle>(r);
  }
  std::vector<int16_t> steps;
  if (how.parameters_selector) steps.push_back(ps::selector::parameters);
  steps.insert(steps.end(), {ps::selector::prepare, ps::selector::start});
  for (int16_t s : steps) {
    const int16_t r = call(s);
    if (r != 0) {
      out.result = r;
      out.failed_selector = s;
      break;
    }
  }
  if (out.result == 0) {
    if (const int16_t r = call(ps::selector::finish)) {
      out.result = r;
      out.failed_selector = ps::selector::finish;
    }
    // Tells that finish was called, whatever it returned; its own error is in the result.
    out.finished = true;
  }
  // Photoshop takes over what the filter left in the descriptor parameters.
  if (descriptor_.descriptor) {
    auto* r = reinterpret_cast<handle_rec*>(descriptor_.descriptor);
    if (handles_.count(r)) {
      if (out.finished && r->desc) out.recorded = *r->desc;
      handles_.erase(r);
      delete r;
    } else {
      violation("the descriptor parameters hold a handle the host never made");
    }
    descriptor_.descriptor = nullptr;
  }
  filter_.descriptor = nullptr;
  return out;
}

// Lists what the filter has made and not given back. The parameters handle is left out because it
// is meant to outlast a run and is disposed of on restart. A descriptor handle appears as one of 0
// bytes.
std::vector<std::string> ps_host::leaks() const {
  std::vector<std::string> out;
  for (auto* h : handles_)
    if (reinterpret_cast<ps::handle>(h) != filter_.parameters)
      out.push_back(fmt::format("a handle of {0} bytes", h->bytes.size()));
  if (!descriptors_.empty()) out.push_back(fmt::format("{0} action descriptors", descriptors_.size()));
  if (!writers_.empty()) out.push_back(fmt::format("{0} write descriptors", writers_.size()));
  if (!readers_.empty()) out.push_back(fmt::format("{0} read descriptors", readers_.size()));
  return out;
}

}  // namespace lx1::sim
