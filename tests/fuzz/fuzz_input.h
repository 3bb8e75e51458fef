#pragma once
// Takes typed values off the front of a fuzz input; past its end every value reads as 0.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lx1/component.h"

namespace lx1::fuzz {

class input {
 public:
  input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  template <typename T>
  T take() {
    T v{};
    const size_t n = std::min(sizeof v, size_ - at_);
    if (n) std::memcpy(&v, data_ + at_, n);
    at_ += n;
    return v;
  }
  std::vector<uint8_t> rest() {
    std::vector<uint8_t> r(data_ + at_, data_ + size_);
    at_ = size_;
    return r;
  }
  size_t left() const { return size_ - at_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace lx1::fuzz
