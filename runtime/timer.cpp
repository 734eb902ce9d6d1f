/*
 * Runs repeating and one-shot timers on a virtual clock. start sets a due time and hands the timer
 * to its engine, and fireDue collects what is due, sorts it and dispatches. Callbacks may stop or
 * restart timers meanwhile, which advances generation_ and makes collected entries stale.
 */
#include "runtime/timer.h"

#include <algorithm>

namespace rt {

std::shared_ptr<Timer> Timers::make(double delayMs, int repeatCount) {
  return std::make_shared<Timer>(weak_from_this(), clock_, delayMs, repeatCount);
}

Timer::Timer(std::weak_ptr<Timers> engine, ClockRef clock, double delayMs, int repeatCount)
    : delay_(delayMs),
      repeat_(repeatCount),
      scope_(Scope::current()),
      engine_(std::move(engine)),
      clock_(std::move(clock)) {}

void Timer::start() {
  if (running_) return;
  if (!scope_->alive()) return;
  auto engine = engine_.lock();
  if (!engine) return;  // its run has ended
  // Only a used-up count starts over; a timer with 3 repeats stopped after 2 has one firing left.
  if (repeat_ > 0 && count_ >= repeat_) count_ = 0;
  running_ = true;
  ++generation_;
  due_ = clock_->now() + delay_;
  startTick_ = clock_->tickCount();
  engine->add(shared_from_this());
}

void Timer::stop() {
  if (!running_) return;
  running_ = false;
  ++generation_;
}

void Timer::reset() {
  stop();
  count_ = 0;
}

TimerRef after(double ms, std::function<void()> fn) {
  auto t = Timer::make(ms, 1);
  Bound<> cb(std::move(fn));
  t->addListener(ev::kTimer, ListenerKey(t.get(), "after"), [cb](Event&) { cb(); });
  t->start();
  return t;
}

void Timers::add(const std::shared_ptr<Timer>& t) {
  t->seq_ = ++seq_;
  // A timer stopped and restarted before the next fireDue is still listed, and must not be listed
  // twice.
  if (std::find(running_.begin(), running_.end(), t) == running_.end()) running_.push_back(t);
}

void Timers::fireDue() {
  const double now = clock_->now();
  const uint64_t tick = clock_->tickCount();
  // Drop stopped timers and those of cancelled scopes.
  running_.erase(std::remove_if(running_.begin(), running_.end(),
                                [](auto& t) { return !t->running_ || !t->scope_->alive(); }),
                 running_.end());
  struct Due {
    std::shared_ptr<Timer> t;
    uint64_t gen;
  };
  std::vector<Due> due;
  // A timer started in this tick waits for a later one, even with zero delay; the 1e-9 absorbs
  // rounding in summed due times.
  for (auto& t : running_)
    if (t->startTick_ < tick && t->due_ <= now + 1e-9) due.push_back({t, t->generation_});
  std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
    if (a.t->due_ != b.t->due_) return a.t->due_ < b.t->due_;
    return a.t->seq_ < b.t->seq_;
  });
  for (auto& d : due) {
    Timer& t = *d.t;
    // Stopped, restarted or cancelled by an earlier callback of this tick.
    if (!t.running_ || t.generation_ != d.gen || !t.scope_->alive()) continue;
    ++t.count_;
    // Stepping from the due time, not from now, avoids drift: due at 50 with delay 50 but fired at
    // 60, it is next due at 100.
    t.due_ += t.delay_;
    bool last = t.repeat_ > 0 && t.count_ >= t.repeat_;
    // Marked stopped before dispatch, so a listener can already start it again.
    if (last) {
      t.running_ = false;
      ++t.generation_;
    }
    {
      ScopeGuard g(t.scope_);
      Event e(ev::kTimer);
      t.dispatch(e);
    }
    if (last && t.scope_->alive()) {
      ScopeGuard g(t.scope_);
      Event e(ev::kTimerComplete);
      t.dispatch(e);
    }
  }
}

}  // namespace rt
