#pragma once
// A control listener for the tests of the kit's controls and of the editor's.
#include <string>
#include <vector>

#include "kit/control.h"

namespace lx1::testing {

// Records each callback as "begin", "changed" or "end" together with the value at the time.
class recording_listener : public kit::IControlListener {
 public:
  void valueChanged(kit::CControl* c) override { record("changed", c); }
  void controlBeginEdit(kit::CControl* c) override { record("begin", c); }
  void controlEndEdit(kit::CControl* c) override { record("end", c); }
  int count(const std::string& what) const {
    int n = 0;
    for (auto& e : events)
      if (e == what) ++n;
    return n;
  }
  std::string sequence() const {
    std::string s;
    for (auto& e : events) s += (s.empty() ? "" : " ") + e;
    return s;
  }
  void clear() {
    events.clear();
    values.clear();
  }
  std::vector<std::string> events;
  std::vector<float> values;

 private:
  void record(const char* what, kit::CControl* c) {
    events.emplace_back(what);
    values.push_back(c->getValue());
  }
};

}  // namespace lx1::testing
