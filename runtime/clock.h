// The virtual clock of one runtime: tick k is at exactly k * 1000 / 60 ms, boot at tick 0.
// Timers, tweens, channels and clips keep the clock of the runtime that built them and read
// the time from it, never from whatever runtime is current later; a clock stays readable, and
// stands still, once its runtime has gone.
#pragma once
#include <cmath>
#include <cstdint>
#include <memory>

namespace rt {

class Clock {
 public:
  uint64_t tickCount() const { return tick_; }
  double now() const { return static_cast<double>(tick_) * 1000.0 / 60.0; }
  int64_t millis() const { return static_cast<int64_t>(tick_ * 1000 / 60); }

 private:
  friend class Runtime;
  uint64_t tick_ = 0;
};

using ClockRef = std::shared_ptr<const Clock>;

// The ticks that cover `ms` of game time (none for ms <= 0). The small slack keeps values that
// are whole ticks in exact arithmetic (500 ms = 30 ticks) from rounding up once more.
inline uint64_t ticksCovering(double ms) {
  if (!(ms > 0)) return 0;
  return static_cast<uint64_t>(std::ceil(ms * 60.0 / 1000.0 - 1e-9));
}

// The clock of the current runtime, or one that never moves when there is none.
ClockRef currentClock();

}  // namespace rt
