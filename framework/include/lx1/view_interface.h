#pragma once
// The editor view as the component and the adapters see it. The kit-based base class
// cview_v1 lives in view.h.
#include <cstdint>
#include <memory>

#include "lx1/object.h"

namespace lx1 {

class iparameter_v1;
class window;

struct view_size {
  int32_t width = 0;
  int32_t height = 0;
};

class iparameter_change_listener_v1 {
 public:
  virtual void on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool from_host) = 0;

 protected:
  ~iparameter_change_listener_v1() = default;  // never deleted through this interface
};

class iview_v1 : public iobject, public std::enable_shared_from_this<iview_v1> {
 public:
  virtual view_size preferred_size() = 0;
  virtual bool open_editor(std::shared_ptr<window> win) = 0;
  virtual void close_editor() = 0;
  virtual bool is_open() = 0;
  virtual bool is_editing() = 0;
  virtual bool idle() = 0;
  virtual void build_ui() = 0;
  virtual void on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool from_host) = 0;
};

}  // namespace lx1
