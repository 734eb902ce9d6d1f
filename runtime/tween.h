// Tweens: property tweens, filter tweens and physics tweens, stepped once per tick.
//
//   rt::tween::to(node, 0.5, {.x = 100, .alpha = 0},
//                 {.ease = rt::Ease::BackInOut, .onComplete = [this] { done(); }});
//   rt::tween::filterTween(node, 1.0, rt::Filter::glow(0xFFFF00, 1, 10, 10, 4, 5));
//   rt::tween::physics(ball, 1.0, {.x = {.v = 900, .a = 1100, .f = 0.04},
//                                  .y = {.v = -160, .a = 4000, .f = 0.07}}, onStep, onLanded);
//
// Timing works on the virtual clock in whole units of 1/60000 s, so that one tick is exactly
// 1000 units and elapsed times, delays and the "has it started yet" tests never suffer from
// rounding. A tween is never stepped in the tick it was made in; its first step comes in the
// next tick. Tweens step in creation order.
//
// Every tween belongs to the scope current when it was made: its callbacks run in that scope,
// and cancelling the scope kills the tween at once. A tween holds its target until it ends.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/clock.h"
#include "runtime/display.h"
#include "runtime/ease.h"
#include "runtime/scope.h"

namespace rt {

// End values of a property tween. Designated initialisers must follow this order.
// `scale` sets both axes (an explicit scaleX / scaleY wins over it). `custom` names numeric
// entries of the node's property bag; they are read as numbers and written back as double.
struct TweenProps {
  std::optional<double> x, y, scaleX, scaleY, scale, alpha, rotation;
  std::map<std::string, double> custom;
};

struct TweenOptions {
  Ease ease = Ease::QuadOut;
  double delay = 0;                  // seconds before the tween starts
  std::function<void()> onUpdate;    // after every step, the last one included
  std::function<void()> onComplete;  // after the last step
  bool overwrite = true;             // kill older tweens of the same target and properties
};

struct FilterTweenOptions {
  Ease ease = Ease::QuadOut;
  double delay = 0;
  std::function<void()> onComplete;  // after the filter has been taken off again
};

// One axis of a physics tween: velocity (px/s), acceleration (px/s^2) and friction (share of
// the velocity lost per step).
struct PhysicsAxis {
  double v = 0, a = 0, f = 0;
};
struct PhysicsMotion {
  PhysicsAxis x, y;
};

class TweenEngine;

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  enum class Kind { Property, Filter, Physics };

  // No further steps and no further callbacks; safe inside the tween's own callbacks. A filter
  // tween takes its filter off the node. Does nothing on a tween that has ended.
  void kill();
  void stop() { kill(); }
  // While paused the tween is not stepped and its elapsed time stays frozen; a pause during the
  // delay lengthens the delay by the same time.
  void pause();
  void resume();
  bool paused() const { return paused_; }
  // True from creation until the tween completes or is killed (waiting or paused included).
  bool active() const { return !ended_; }
  // True once the last step and the completion callback have run.
  bool completed() const { return completed_; }

  // Elapsed time as of the tween's last step (0 before its first one), and the duration.
  double elapsed() const { return static_cast<double>(elapsed_) / kUnitsPerSecond; }
  double duration() const { return static_cast<double>(duration_) / kUnitsPerSecond; }
  // Whole elapsed milliseconds, exact (60 ticks are exactly 1000).
  int64_t elapsedMs() const { return elapsed_ / (kUnitsPerSecond / 1000); }

  Kind kind() const { return kind_; }
  // The tween's target; null once the tween has ended.
  const NodeRef& target() const { return target_; }
  const ScopeRef& scope() const { return scope_; }

  static constexpr int64_t kUnitsPerSecond = 60000;
  static constexpr int64_t kUnitsPerTick = 1000;

  // Made by the engine only.
  explicit Tween(Kind kind) : kind_(kind) {}

 private:
  friend class TweenEngine;

  // A property being tweened. Built-in ones are flags; custom ones use `key`.
  enum Prop : uint8_t { kX = 1, kY = 2, kScaleX = 4, kScaleY = 8, kAlpha = 16, kRotation = 32,
                        kCustom = 64 };
  struct Channel {
    Prop prop;
    std::string key;
    double to = 0;
    double from = 0;
  };

  void begin();                   // delay over: read start values or put the filter on
  void applyAt(int64_t e);        // write the values for elapsed time e (units)
  void stepPhysics();
  void finish(bool complete);     // end the tween; `complete` runs the completion callback
  void release();                 // let go of target, callbacks and the scope hook
  void runCallback(const std::function<void()>& fn);
  bool overlaps(uint8_t mask, const std::vector<std::string>& keys) const;

  Kind kind_;
  NodeRef target_;
  ScopeRef scope_;
  ClockRef clock_;  // the clock of the engine that made it
  uint64_t cancelHook_ = 0;
  bool hooked_ = false;
  int inCallback_ = 0;      // depth of our own callbacks running now
  uint64_t madeTick_ = 0;

  bool started_ = false;    // start values read (or filter put on)
  bool paused_ = false;
  bool ended_ = false;
  bool completed_ = false;
  int64_t start_ = 0;       // units: when elapsed time 0 is
  int64_t duration_ = 0;    // units
  int64_t elapsed_ = 0;     // units, as of the last step
  int64_t pausedAt_ = 0;

  Ease ease_ = Ease::QuadOut;
  std::function<void()> onUpdate_, onComplete_;

  // Property tweens.
  std::vector<Channel> channels_;
  uint8_t mask_ = 0;

  // Filter tweens: the filter as given, and as last written into the node's list.
  Filter filter_;
  Filter shown_;
  bool filterOn_ = false;

  // Physics tweens.
  PhysicsMotion motion_;
  int steps_ = 0, stepsDone_ = 0;
};

using TweenRef = std::shared_ptr<Tween>;

// The engine owned by the runtime; stepped in tick phase 5.
class TweenEngine {
 public:
  explicit TweenEngine(ClockRef clock) : clock_(std::move(clock)) {}
  ~TweenEngine();
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // Animate properties of `target` from their current values to `props` over `seconds`.
  TweenRef to(NodeRef target, double seconds, const TweenProps& props, TweenOptions opts = {});
  // Put `filter` onto the target, fade its glow alpha (bevel: strength) to 0, take it off.
  TweenRef filterTween(NodeRef target, double seconds, const Filter& filter,
                       FilterTweenOptions opts = {});
  // Move the target from where it is by velocity, acceleration and friction: one step per
  // tick, round(seconds x 60) steps.
  TweenRef physics(NodeRef target, double seconds, const PhysicsMotion& motion,
                   std::function<void()> onUpdate = {}, std::function<void()> onComplete = {});
  // Kill every tween of the target (property, filter and physics).
  void killTweensOf(const DisplayObject* target);
  void killTweensOf(const NodeRef& target) { killTweensOf(target.get()); }

  // Tweens not yet ended.
  size_t activeCount() const;

  void step();

 private:
  TweenRef make(Tween::Kind kind, NodeRef target);
  ClockRef clock_;
  std::vector<TweenRef> list_;
};

// Shorthands on the current runtime's engine.
namespace tween {
TweenRef to(NodeRef target, double seconds, const TweenProps& props, TweenOptions opts = {});
TweenRef filterTween(NodeRef target, double seconds, const Filter& filter,
                     FilterTweenOptions opts = {});
TweenRef physics(NodeRef target, double seconds, const PhysicsMotion& motion,
                 std::function<void()> onUpdate = {}, std::function<void()> onComplete = {});
void killTweensOf(const NodeRef& target);
}  // namespace tween

}  // namespace rt
