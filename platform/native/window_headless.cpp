// The headless window layer: no display; every window lives in a registry and keeps its
// pixels in memory.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "native/window_headless.h"
#include "native/window_layer.h"

namespace lx1::native {

namespace {

bool is_input(window_event::kind k) {
  using K = window_event::kind;
  return k == K::mouse_down || k == K::mouse_up || k == K::mouse_move || k == K::wheel || k == K::key_down ||
         k == K::key_up;
}

// The monitors that the headless layer reports. Tests set them before the layer is made too,
// so they are the process's rather than the layer's.
struct monitor_list {
  std::mutex mutex;
  std::vector<screen_rect> list{{0, 0, 1920, 1080}};
};

monitor_list& headless_monitors() {
  static monitor_list m;
  return m;
}

class headless_layer;
// The headless layer while it is the process's one, for the test controls.
std::atomic<headless_layer*> live_layer{nullptr};

class headless_layer final : public window_layer {
 public:
  headless_layer() {
    headless_monitors();  // made first, so it outlives the layer
    live_layer.store(this);
  }
  ~headless_layer() override {
    headless_layer* self = this;
    live_layer.compare_exchange_strong(self, nullptr);
  }

  const char* name() const override { return "headless"; }

  bool register_class(const class_registration& reg) override {
    std::lock_guard lock(mutex_);
    if (registered_) return false;
    registered_ = true;
    ++registrations_;
    class_ = reg;
    return true;
  }
  void unregister_class() override {
    std::lock_guard lock(mutex_);
    registered_ = false;
    class_ = {};
  }
  int32_t registration_count() const override {
    std::lock_guard lock(mutex_);
    return registrations_;
  }
  class_registration current_class() const override {
    std::lock_guard lock(mutex_);
    return class_;
  }

  handle create(const create_spec& spec) override {
    if (spec.width <= 0 || spec.height <= 0) return nullptr;
    screen_rect mon = spec.owner ? monitor_of(spec.owner) : primary_monitor();
    std::lock_guard lock(mutex_);
    entry e;
    e.owner_thread = current_thread_id();
    e.width = spec.width;
    e.height = spec.height;
    e.title = spec.title;
    e.owner = spec.owner;
    if (spec.centre) {
      e.x = mon.left + (mon.width - spec.width) / 2;
      e.y = mon.top + (mon.height - spec.height) / 2;
    } else {
      e.x = spec.x;
      e.y = spec.y;
    }
    e.pixels.assign(static_cast<size_t>(spec.width) * static_cast<size_t>(spec.height), 0xFF000000u);
    uintptr_t id = next_id_++;
    windows_.emplace(id, std::move(e));
    return reinterpret_cast<handle>(id);
  }

  bool is_live(handle h) override {
    std::lock_guard lock(mutex_);
    return windows_.count(key_of(h)) != 0;
  }

  void destroy(handle h) override {
    event_sink dropped;
    {
      std::lock_guard lock(mutex_);
      auto it = windows_.find(key_of(h));
      if (it == windows_.end()) return;
      dropped = std::move(it->second.sink);
      for (auto& [thread, modal] : modal_)
        if (modal == h) modal = nullptr;
      windows_.erase(it);
    }
    cv_.notify_all();
    // The sink (and what it holds) is released outside the lock.
  }

  uint32_t owner_thread(handle h) override {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(key_of(h));
    return it == windows_.end() ? ~0u : it->second.owner_thread;
  }

  void pump() override {
    const uint32_t self = current_thread_id();
    for (;;) {
      handle target = nullptr;
      window_event event;
      event_sink sink;
      {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(windows_.begin(), windows_.end(),
                               [&](auto& w) { return w.second.owner_thread == self && !w.second.queue.empty(); });
        if (it == windows_.end()) return;
        target = reinterpret_cast<handle>(it->first);
        event = it->second.queue.front();
        it->second.queue.pop_front();
        handle modal = modal_[self];
        if (modal && modal != target && (is_input(event.type) || event.type == window_event::kind::close)) continue;
        sink = it->second.sink;
      }
      if (sink) sink(event);
      if (event.type == window_event::kind::close) destroy(target);
    }
  }

  void wait(int32_t timeout_ms) override {
    const uint32_t self = current_thread_id();
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::milliseconds(std::max(0, timeout_ms)), [&] {
      return std::any_of(windows_.begin(), windows_.end(),
                         [&](auto& w) { return w.second.owner_thread == self && !w.second.queue.empty(); });
    });
  }

  void set_sink(handle h, event_sink sink) override {
    event_sink old;
    {
      std::lock_guard lock(mutex_);
      auto it = windows_.find(key_of(h));
      if (it == windows_.end()) return;
      old = std::exchange(it->second.sink, std::move(sink));
    }
  }
  void send_close_request(handle h) override {
    window_event e;
    e.type = window_event::kind::close;
    post(h, e);
  }
  void set_modal(handle h) override {
    std::lock_guard lock(mutex_);
    modal_[current_thread_id()] = h;
  }
  void clear_modal(handle h) override {
    std::lock_guard lock(mutex_);
    auto& m = modal_[current_thread_id()];
    if (m == h) m = nullptr;
  }

  bool client_size(handle h, int32_t& width, int32_t& height) override {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(key_of(h));
    if (it == windows_.end()) return false;
    width = it->second.width;
    height = it->second.height;
    return true;
  }
  bool position(handle h, int32_t& x, int32_t& y) override {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(key_of(h));
    if (it == windows_.end()) return false;
    x = it->second.x;
    y = it->second.y;
    return true;
  }
  std::string title(handle h) override {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(key_of(h));
    return it == windows_.end() ? std::string() : it->second.title;
  }
  handle owner(handle h) override {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(key_of(h));
    return it == windows_.end() ? nullptr : it->second.owner;
  }

  void present(handle h, const uint32_t* pixels, int32_t stride, int32_t x, int32_t y, int32_t width,
               int32_t height) override {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(key_of(h));
    if (it == windows_.end() || !pixels) return;
    entry& e = it->second;
    const int32_t x0 = std::max(0, x), y0 = std::max(0, y);
    const int32_t x1 = std::min(e.width, x + width), y1 = std::min(e.height, y + height);
    for (int32_t row = y0; row < y1; ++row)
      for (int32_t col = x0; col < x1; ++col)
        e.pixels[static_cast<size_t>(row) * static_cast<size_t>(e.width) + static_cast<size_t>(col)] =
            pixels[static_cast<size_t>(row) * static_cast<size_t>(stride) + static_cast<size_t>(col)] | 0xFF000000u;
  }

  bool read_pixels(handle h, std::vector<uint32_t>& out, int32_t& width, int32_t& height) override {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(key_of(h));
    if (it == windows_.end()) return false;
    out = it->second.pixels;
    width = it->second.width;
    height = it->second.height;
    return true;
  }

  std::vector<screen_rect> monitors() override {
    monitor_list& m = headless_monitors();
    std::lock_guard lock(m.mutex);
    return m.list;
  }

  void post(handle h, const window_event& event) {
    {
      std::lock_guard lock(mutex_);
      auto it = windows_.find(key_of(h));
      if (it == windows_.end()) return;
      it->second.queue.push_back(event);
    }
    cv_.notify_all();
  }

 private:
  struct entry {
    uint32_t owner_thread = ~0u;
    int32_t width = 0, height = 0, x = 0, y = 0;
    std::string title;
    handle owner = nullptr;
    event_sink sink;
    std::deque<window_event> queue;
    std::vector<uint32_t> pixels;
  };
  static uintptr_t key_of(handle h) { return reinterpret_cast<uintptr_t>(h); }

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::map<uintptr_t, entry> windows_;
  std::map<uint32_t, handle> modal_;
  uintptr_t next_id_ = 0x1000;
  bool registered_ = false;
  int32_t registrations_ = 0;
  class_registration class_;
};

}  // namespace

std::unique_ptr<window_layer> make_headless_layer() { return std::make_unique<headless_layer>(); }

namespace headless {

void set_monitors(std::vector<screen_rect> monitors) {
  if (monitors.empty()) return;
  monitor_list& m = headless_monitors();
  std::lock_guard lock(m.mutex);
  m.list = std::move(monitors);
}

void post_event(handle h, const window_event& event) {
  if (auto* layer = live_layer.load()) layer->post(h, event);
}

void post_close(handle h) {
  window_event e;
  e.type = window_event::kind::close;
  post_event(h, e);
}

}  // namespace headless

}  // namespace lx1::native
