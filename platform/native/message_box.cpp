#include "native/message_box.h"

#include <memory>
#include <mutex>

namespace lx1::native {
namespace {

struct provider_slot {
  std::mutex lock;
  std::shared_ptr<message_box_provider> provider;  // shared, so a provider keeps its state
};

provider_slot& slot() {
  static provider_slot s;
  return s;
}

}  // namespace

message_box_provider set_message_box_provider(message_box_provider provider) {
  provider_slot& s = slot();
  std::lock_guard<std::mutex> hold(s.lock);
  std::shared_ptr<message_box_provider> previous = std::move(s.provider);
  if (provider) s.provider = std::make_shared<message_box_provider>(std::move(provider));
  return previous ? *previous : message_box_provider();
}

message_box_answer show_message_box(const message_box_request& request) {
  std::shared_ptr<message_box_provider> provider;
  {
    // A copy, so a box that stays open does not hold the lock.
    provider_slot& s = slot();
    std::lock_guard<std::mutex> hold(s.lock);
    provider = s.provider;
  }
  if (!provider) return message_box_answer::not_shown;
  return (*provider)(request);
}

}  // namespace lx1::native
