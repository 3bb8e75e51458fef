#pragma once
// Reference-counted kit objects and the shared pointer that holds them.
#include <atomic>
#include <cstdint>
#include <utility>

namespace lx1::kit {

using IdStringPtr = const char*;

enum CMessageResult { kMessageUnknown = 0, kMessageNotified = 1 };

// The message a timer sends to its target.
extern IdStringPtr kMsgTimer;

// Born with one reference, which the creator owns: makeOwned / owned() take it over.
class CBaseObject {
 public:
  CBaseObject() = default;
  CBaseObject(const CBaseObject&) : count_(1) {}
  CBaseObject& operator=(const CBaseObject&) { return *this; }
  virtual ~CBaseObject() = default;

  void remember() { count_.fetch_add(1, std::memory_order_relaxed); }
  void forget() {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  int32_t getNbReference() const { return count_.load(std::memory_order_relaxed); }

  virtual CMessageResult notify(CBaseObject* sender, IdStringPtr message) {
    (void)sender;
    (void)message;
    return kMessageUnknown;
  }

 private:
  std::atomic<int32_t> count_{1};
};

// Holds one reference. Made from a raw pointer it adds a reference; `owned` and `makeOwned`
// take over the one the object was born with.
template <typename T>
class SharedPointer {
 public:
  SharedPointer() = default;
  SharedPointer(std::nullptr_t) {}
  SharedPointer(T* p, bool remember = true) : p_(p) {
    if (p_ && remember) p_->remember();
  }
  SharedPointer(const SharedPointer& o) : SharedPointer(o.p_) {}
  SharedPointer(SharedPointer&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <typename U>
  SharedPointer(const SharedPointer<U>& o) : SharedPointer(static_cast<T*>(o.get())) {}
  template <typename U>
  SharedPointer(SharedPointer<U>&& o) noexcept : p_(static_cast<T*>(o.release())) {}
  ~SharedPointer() {
    if (p_) p_->forget();
  }
  SharedPointer& operator=(SharedPointer o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  operator T*() const { return p_; }
  // Gives up the reference without forgetting it.
  T* release() { return std::exchange(p_, nullptr); }

  template <typename U>
  SharedPointer<U> cast() const {
    return SharedPointer<U>(dynamic_cast<U*>(p_));
  }

 private:
  T* p_ = nullptr;
};

template <typename T>
SharedPointer<T> owned(T* p) {
  return SharedPointer<T>(p, false);
}

template <typename T, typename... Args>
SharedPointer<T> makeOwned(Args&&... args) {
  return SharedPointer<T>(new T(std::forward<Args>(args)...), false);
}

}  // namespace lx1::kit
