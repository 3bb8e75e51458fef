#pragma once
// A font by family name, size and style; drawn through the system's font matching, so that
// "Arial" finds its metric-compatible free twin (Liberation Sans).
#include <string>

#include "kit/base.h"

namespace lx1::kit {

enum CTxtFace : int32_t {
  kNormalFace = 0,
  kBoldFace = 1 << 1,
  kItalicFace = 1 << 2,
  kUnderlineFace = 1 << 3,
  kStrikethroughFace = 1 << 4,
};

class CFontDesc : public CBaseObject {
 public:
  CFontDesc(std::string name = "Arial", double size = 12, int32_t style = kNormalFace)
      : name_(std::move(name)), size_(size), style_(style) {}

  const std::string& getName() const { return name_; }
  double getSize() const { return size_; }
  int32_t getStyle() const { return style_; }
  void setName(std::string name) { name_ = std::move(name); }
  void setSize(double size) { size_ = size; }
  void setStyle(int32_t style) { style_ = style; }

  // The family the system draws for this font's name and style ("Liberation Sans" for "Arial").
  std::string getResolvedFamily() const;

 private:
  std::string name_;
  double size_;
  int32_t style_;
};

using CFontRef = CFontDesc*;

}  // namespace lx1::kit
