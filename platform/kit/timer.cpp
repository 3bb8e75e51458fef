#include "kit/timer.h"

#include <algorithm>
#include <vector>

namespace lx1::kit {

IdStringPtr kMsgTimer = "timer";

namespace {
using clock = std::chrono::steady_clock;
// Per thread, and without a destructor: a thread-local object with one keeps the module
// loaded until its thread ends, so a host's unload would unload nothing. The list is made
// with the thread's first running timer and freed with its last.
thread_local std::vector<CVSTGUITimer*>* running_timers = nullptr;

bool is_running(const CVSTGUITimer* t) {
  return running_timers && std::find(running_timers->begin(), running_timers->end(), t) != running_timers->end();
}
}  // namespace

CVSTGUITimer::CVSTGUITimer(CBaseObject* target, uint32_t periodMs, bool doStart)
    : target_(target), period_(std::max<uint32_t>(1, periodMs)) {
  if (doStart) start();
}

CVSTGUITimer::CVSTGUITimer(std::function<void(CVSTGUITimer*)> callback, uint32_t periodMs, bool doStart)
    : callback_(std::move(callback)), period_(std::max<uint32_t>(1, periodMs)) {
  if (doStart) start();
}

CVSTGUITimer::~CVSTGUITimer() { stop(); }

bool CVSTGUITimer::start() {
  if (running_) return false;
  running_ = true;
  due_ = clock::now() + std::chrono::milliseconds(period_);
  if (!running_timers) running_timers = new std::vector<CVSTGUITimer*>;
  running_timers->push_back(this);
  return true;
}

bool CVSTGUITimer::stop() {
  if (!running_) return false;
  running_ = false;
  if (!running_timers) return true;
  running_timers->erase(std::remove(running_timers->begin(), running_timers->end(), this), running_timers->end());
  if (running_timers->empty()) {
    delete running_timers;
    running_timers = nullptr;
  }
  return true;
}

void CVSTGUITimer::setFireTime(uint32_t periodMs) {
  period_ = std::max<uint32_t>(1, periodMs);
  if (running_) due_ = clock::now() + std::chrono::milliseconds(period_);
}

void CVSTGUITimer::fire() {
  // The callback may stop or release this timer; keep it alive for the call.
  SharedPointer<CVSTGUITimer> keep(this);
  if (callback_)
    callback_(this);
  else if (target_)
    target_->notify(this, kMsgTimer);
}

int32_t CVSTGUITimer::fireDueTimers() {
  const auto now = clock::now();
  std::vector<CVSTGUITimer*> due;
  if (running_timers)
    for (CVSTGUITimer* t : *running_timers)
      if (t->due_ <= now) due.push_back(t);
  int32_t fired = 0;
  for (CVSTGUITimer* t : due) {
    // A callback before this one may have stopped or released it.
    if (!is_running(t)) continue;
    t->due_ = now + std::chrono::milliseconds(t->period_);
    t->fire();
    ++fired;
  }
  return fired;
}

int32_t CVSTGUITimer::msUntilNextTimer() {
  if (!running_timers || running_timers->empty()) return -1;
  const auto now = clock::now();
  auto next = running_timers->front()->due_;
  for (CVSTGUITimer* t : *running_timers) next = std::min(next, t->due_);
  if (next <= now) return 0;
  return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count());
}

}  // namespace lx1::kit
