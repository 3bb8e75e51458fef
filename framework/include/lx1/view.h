#pragma once
// The editor view base: the window link, the size rule, opening and closing, the message
// pump, the broadcast of parameter changes to listeners, and one undo step per control gesture.
#include <memory>
#include <set>
#include <string>

#include "kit/control.h"
#include "lx1/view_interface.h"
#include "lx1/window.h"

namespace lx1 {

class icomponent_v1;

class cview_v1 : public iview_v1, public kit::IControlListener {
 public:
  explicit cview_v1(std::weak_ptr<icomponent_v1> owner);
  ~cview_v1() override;

  bool query_interface(const std::string& name, void** out) override;
  view_size preferred_size() override;
  bool open_editor(std::shared_ptr<window> win) override;
  void close_editor() override;
  bool is_open() override;
  bool is_editing() override { return editing_; }
  bool idle() override;
  void build_ui() override {}
  void on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool from_host) override;

  virtual void refresh_parameters(bool from_host);
  virtual void add_listener(iparameter_change_listener_v1* listener);
  virtual void remove_listener(iparameter_change_listener_v1* listener);

  // The kit's listener: a gesture on a control bound to a parameter is one undo step.
  void valueChanged(kit::CControl* control) override;
  void controlBeginEdit(kit::CControl* control) override;
  void controlEndEdit(kit::CControl* control) override;

  const std::shared_ptr<window>& get_window() const { return window_; }
  std::shared_ptr<icomponent_v1> get_owner() const { return owner_.lock(); }

  // How long idle waits for a message before it pumps, so an editor loop does not spin.
  static constexpr int32_t idle_wait_ms = 4;

 protected:
  std::weak_ptr<icomponent_v1> owner_;
  std::shared_ptr<window> window_;
  std::set<iparameter_change_listener_v1*> listeners_;
  bool editing_ = false;

 private:
  void bracket(kit::CControl* control, bool begin);
};

// The editor's size for a screen: at least 1024 wide, 90 % of the screen, and 528 high below
// a width of 1280, else the 988 : 528 shape within 90 % of the screen's height.
view_size preferred_size_for_screen(int32_t screen_width, int32_t screen_height);

}  // namespace lx1
