#pragma once
// A periodic timer on the thread that made it; due timers run from the frame's idle (and from
// any loop that calls fireDueTimers), so a timer never runs on another thread.
#include <chrono>
#include <cstdint>
#include <functional>

#include "kit/base.h"

namespace lx1::kit {

class CVSTGUITimer : public CBaseObject {
 public:
  // Sends kMsgTimer to the target every period; the target must outlive the running timer.
  CVSTGUITimer(CBaseObject* target, uint32_t periodMs, bool doStart = true);
  CVSTGUITimer(std::function<void(CVSTGUITimer*)> callback, uint32_t periodMs, bool doStart = true);
  ~CVSTGUITimer() override;

  bool start();
  bool stop();
  bool isRunning() const { return running_; }
  void setFireTime(uint32_t periodMs);
  uint32_t getFireTime() const { return period_; }

  // Runs every due timer of the calling thread once; answers how many ran.
  static int32_t fireDueTimers();
  // Milliseconds until the calling thread's next timer is due (-1 when none runs).
  static int32_t msUntilNextTimer();

 private:
  void fire();
  CBaseObject* target_ = nullptr;
  std::function<void(CVSTGUITimer*)> callback_;
  uint32_t period_;
  bool running_ = false;
  std::chrono::steady_clock::time_point due_;
};

}  // namespace lx1::kit
