// Timers on the virtual clock: repeating timers, one-shot calls and their engine.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/clock.h"
#include "runtime/events.h"
#include "runtime/scope.h"

namespace rt {

class Timers;

// A timer with a delay in ms and a repeat count (0 = unlimited). Sends "timer" on each
// firing and "timerComplete" after the last. Due times are exact: start + n x delay.
//
// A timer runs on the engine and the clock of the runtime that made it; once that runtime has
// gone it never fires again.
class Timer : public EventSource, public std::enable_shared_from_this<Timer> {
 public:
  // A timer of the current runtime.
  static std::shared_ptr<Timer> make(double delayMs, int repeatCount = 0);
  Timer(std::weak_ptr<Timers> engine, ClockRef clock, double delayMs, int repeatCount);

  void start();  // does nothing while running; after stop() a full delay from now
  void stop();   // a stopped timer never fires
  void reset();  // stop and count back to 0
  void cancel() { stop(); }
  bool running() const { return running_; }
  int currentCount() const { return count_; }
  double delay() const { return delay_; }
  void setDelay(double ms) { delay_ = ms; }
  int repeatCount() const { return repeat_; }
  void setRepeatCount(int n) { repeat_ = n; }

 private:
  friend class Timers;
  double delay_;
  int repeat_;
  int count_ = 0;
  bool running_ = false;
  double due_ = 0;
  uint64_t startTick_ = 0;
  uint64_t generation_ = 0;
  uint64_t seq_ = 0;
  ScopeRef scope_;
  std::weak_ptr<Timers> engine_;
  ClockRef clock_;
};

using TimerRef = std::shared_ptr<Timer>;

// One-shot call after ms, in the scope current now. Keep the handle to cancel it.
TimerRef after(double ms, std::function<void()> fn);

// The engine: fires due timers in tick phase 4, in due-time order, ties in creation order.
class Timers : public std::enable_shared_from_this<Timers> {
 public:
  explicit Timers(ClockRef clock) : clock_(std::move(clock)) {}
  // A timer on this engine and its clock.
  std::shared_ptr<Timer> make(double delayMs, int repeatCount = 0);
  void fireDue();
  size_t runningCount() const { return running_.size(); }

 private:
  friend class Timer;
  void add(const std::shared_ptr<Timer>& t);
  ClockRef clock_;
  std::vector<std::shared_ptr<Timer>> running_;
  uint64_t seq_ = 0;
};

}  // namespace rt
