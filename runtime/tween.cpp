#include "runtime/tween.h"

#include <algorithm>
#include <any>
#include <cmath>

#include "runtime/trace.h"

namespace rt {
namespace {

// Seconds to clock units, never negative.
int64_t toUnits(double seconds) {
  if (!(seconds > 0)) return 0;
  return std::llround(seconds * Tween::kUnitsPerSecond);
}

int64_t unitsAt(const Clock& clock) {
  return static_cast<int64_t>(clock.tickCount()) * Tween::kUnitsPerTick;
}

// A number kept in a node's property bag, whatever numeric type game code stored it as.
double readNumber(DisplayObject& node, const std::string& key) {
  auto& bag = node.props();
  auto it = bag.find(key);
  if (it == bag.end()) return 0;
  const std::any& v = it->second;
  if (auto* d = std::any_cast<double>(&v)) return *d;
  if (auto* f = std::any_cast<float>(&v)) return *f;
  if (auto* i = std::any_cast<int>(&v)) return *i;
  if (auto* l = std::any_cast<long>(&v)) return static_cast<double>(*l);
  if (auto* ll = std::any_cast<long long>(&v)) return static_cast<double>(*ll);
  if (auto* u = std::any_cast<unsigned>(&v)) return *u;
  return 0;
}

// The faded quantity of a filter: a glow's alpha, a bevel's strength.
double& fadedValue(Filter& f) { return f.kind == Filter::Kind::Bevel ? f.strength : f.alpha; }

// Index of the last filter in the list equal to `f`, or -1.
int findFilter(const std::vector<Filter>& list, const Filter& f) {
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
    if (list[i] == f) return i;
  return -1;
}

}  // namespace

// ---- Tween ----

void Tween::kill() {
  if (ended_) return;
  finish(false);
}

void Tween::pause() {
  if (ended_ || paused_) return;
  paused_ = true;
  pausedAt_ = unitsAt(*clock_);
}

void Tween::resume() {
  if (!paused_) return;
  paused_ = false;
  if (ended_) return;
  // Shift the start by the time spent paused, so the elapsed time picks up where it stopped.
  start_ += unitsAt(*clock_) - pausedAt_;
}

bool Tween::overlaps(uint8_t mask, const std::vector<std::string>& keys) const {
  if (mask_ & mask & ~kCustom) return true;
  if (!(mask_ & mask & kCustom)) return false;
  for (auto& c : channels_)
    if (c.prop == kCustom && std::find(keys.begin(), keys.end(), c.key) != keys.end()) return true;
  return false;
}

void Tween::begin() {
  started_ = true;
  DisplayObject& n = *target_;
  if (kind_ == Kind::Property) {
    for (auto& c : channels_) {
      switch (c.prop) {
        case kX: c.from = n.x(); break;
        case kY: c.from = n.y(); break;
        case kScaleX: c.from = n.scaleX(); break;
        case kScaleY: c.from = n.scaleY(); break;
        case kAlpha: c.from = n.alpha(); break;
        case kRotation: c.from = n.rotation(); break;
        case kCustom: c.from = readNumber(n, c.key); break;
      }
    }
    // A zoom begins: its target scale can be prepared for now.
    if (mask_ & (kScaleX | kScaleY)) {
      double sx = n.scaleX(), sy = n.scaleY();
      for (auto& c : channels_) {
        if (c.prop == kScaleX) sx = c.to;
        if (c.prop == kScaleY) sy = c.to;
      }
      n.announceScale(sx, sy);
    }
  } else if (kind_ == Kind::Filter) {
    auto list = n.filters();
    list.push_back(filter_);
    n.setFilters(std::move(list));
    shown_ = filter_;
    filterOn_ = true;
  }
}

void Tween::applyAt(int64_t e) {
  elapsed_ = e;
  const bool last = e >= duration_;
  const double k = last ? 1.0 : ease(ease_, static_cast<double>(e) / static_cast<double>(duration_));
  DisplayObject& n = *target_;
  if (kind_ == Kind::Property) {
    for (auto& c : channels_) {
      // The last step writes the end value itself, free of rounding.
      const double v = last ? c.to : c.from + (c.to - c.from) * k;
      switch (c.prop) {
        case kX: n.setX(v); break;
        case kY: n.setY(v); break;
        case kScaleX: n.setScaleX(v); break;
        case kScaleY: n.setScaleY(v); break;
        case kAlpha: n.setAlpha(v); break;
        case kRotation: n.setRotation(v); break;
        case kCustom: n.setProp(c.key, v); break;
      }
    }
  } else if (kind_ == Kind::Filter && filterOn_) {
    Filter next = filter_;
    const double from = fadedValue(next);
    fadedValue(next) = last ? 0.0 : from - from * k;
    // Filters are copied when assigned: find our copy and assign the list again. If game code
    // has replaced the list meanwhile, our filter is gone and the list is left as it is.
    auto list = n.filters();
    int i = findFilter(list, shown_);
    if (i < 0) {
      filterOn_ = false;
      return;
    }
    list[i] = next;
    shown_ = next;
    n.setFilters(std::move(list));
  }
}

void Tween::stepPhysics() {
  constexpr double dt = 1.0 / 60.0;
  if (stepsDone_ < steps_) {
    DisplayObject& n = *target_;
    auto move = [dt](PhysicsAxis& ax, double p) {
      ax.v += ax.a * dt;
      ax.v *= (1 - ax.f);
      return p + ax.v * dt;
    };
    // An axis with neither velocity nor acceleration never moves: leave it untouched.
    if (motion_.x.v != 0 || motion_.x.a != 0) n.setX(move(motion_.x, n.x()));
    if (motion_.y.v != 0 || motion_.y.a != 0) n.setY(move(motion_.y, n.y()));
    ++stepsDone_;
    elapsed_ = stepsDone_ * kUnitsPerTick;
    runCallback(onUpdate_);
    if (ended_) return;
  }
  if (stepsDone_ >= steps_) finish(true);
}

void Tween::finish(bool complete) {
  ended_ = true;
  completed_ = complete;
  paused_ = false;
  if (kind_ == Kind::Filter && filterOn_ && target_) {
    filterOn_ = false;
    auto list = target_->filters();
    int i = findFilter(list, shown_);
    if (i >= 0) {
      list.erase(list.begin() + i);
      target_->setFilters(std::move(list));
    }
  }
  if (complete) runCallback(onComplete_);
  if (inCallback_ == 0) release();
}

void Tween::release() {
  if (hooked_) {
    scope_->removeOnCancel(cancelHook_);
    hooked_ = false;
  }
  // Dropping the callbacks breaks cycles through handles they capture.
  onUpdate_ = nullptr;
  onComplete_ = nullptr;
  target_.reset();
}

void Tween::runCallback(const std::function<void()>& fn) {
  if (!fn || !scope_->alive()) return;
  auto self = shared_from_this();  // the callback may drop the last handle
  struct Depth {
    Tween& t;
    explicit Depth(Tween& tw) : t(tw) { ++t.inCallback_; }
    ~Depth() {
      // A kill from inside the callback lets go of everything only once it has returned.
      if (--t.inCallback_ == 0 && t.ended_) t.release();
    }
  } depth(*this);
  ScopeGuard g(scope_);
  fn();
}

// ---- TweenEngine ----

TweenEngine::~TweenEngine() {
  auto list = std::move(list_);
  for (auto& t : list)
    if (!t->ended_) t->finish(false);
}

TweenRef TweenEngine::make(Tween::Kind kind, NodeRef target) {
  auto t = std::make_shared<Tween>(kind);
  t->scope_ = Scope::current();
  t->clock_ = clock_;
  t->madeTick_ = clock_->tickCount();
  t->start_ = unitsAt(*clock_);
  if (!target || !t->scope_->alive()) {
    // Nothing to animate, or made by a scope already torn down: a handle that never runs.
    if (!target) trace("tween: no target");
    t->ended_ = true;
    return t;
  }
  t->target_ = std::move(target);
  std::weak_ptr<Tween> weak = t;
  t->cancelHook_ = t->scope_->onCancel([weak] {
    if (auto s = weak.lock()) s->kill();
  });
  t->hooked_ = true;
  list_.push_back(t);
  return t;
}

TweenRef TweenEngine::to(NodeRef target, double seconds, const TweenProps& props,
                         TweenOptions opts) {
  std::vector<Tween::Channel> channels;
  uint8_t mask = 0;
  std::vector<std::string> keys;
  auto add = [&](Tween::Prop p, const std::optional<double>& v) {
    if (!v) return;
    channels.push_back({p, {}, *v, 0});
    mask |= p;
  };
  add(Tween::kX, props.x);
  add(Tween::kY, props.y);
  add(Tween::kScaleX, props.scaleX ? props.scaleX : props.scale);
  add(Tween::kScaleY, props.scaleY ? props.scaleY : props.scale);
  add(Tween::kAlpha, props.alpha);
  add(Tween::kRotation, props.rotation);
  for (auto& [key, v] : props.custom) {
    channels.push_back({Tween::kCustom, key, v, 0});
    mask |= Tween::kCustom;
    keys.push_back(key);
  }

  if (opts.overwrite && target && Scope::current()->alive()) {
    for (auto& old : list_)
      if (!old->ended_ && old->kind_ == Tween::Kind::Property && old->target_ == target &&
          old->overlaps(mask, keys))
        old->kill();
  }

  auto t = make(Tween::Kind::Property, std::move(target));
  if (t->ended_) return t;
  t->channels_ = std::move(channels);
  t->mask_ = mask;
  t->duration_ = toUnits(seconds);
  t->ease_ = opts.ease;
  t->onUpdate_ = std::move(opts.onUpdate);
  t->onComplete_ = std::move(opts.onComplete);
  t->start_ += toUnits(opts.delay);
  if (t->start_ <= unitsAt(*clock_)) t->begin();  // no delay: start values are read now
  return t;
}

TweenRef TweenEngine::filterTween(NodeRef target, double seconds, const Filter& filter,
                                  FilterTweenOptions opts) {
  auto t = make(Tween::Kind::Filter, std::move(target));
  if (t->ended_) return t;
  t->filter_ = filter;
  t->duration_ = toUnits(seconds);
  t->ease_ = opts.ease;
  t->onComplete_ = std::move(opts.onComplete);
  t->start_ += toUnits(opts.delay);
  if (t->start_ <= unitsAt(*clock_)) t->begin();  // no delay: the filter goes on now
  return t;
}

TweenRef TweenEngine::physics(NodeRef target, double seconds, const PhysicsMotion& motion,
                              std::function<void()> onUpdate, std::function<void()> onComplete) {
  auto t = make(Tween::Kind::Physics, std::move(target));
  if (t->ended_) return t;
  t->motion_ = motion;
  t->steps_ = seconds > 0 ? static_cast<int>(std::lround(seconds * 60)) : 0;
  t->duration_ = t->steps_ * Tween::kUnitsPerTick;
  t->onUpdate_ = std::move(onUpdate);
  t->onComplete_ = std::move(onComplete);
  t->started_ = true;
  return t;
}

void TweenEngine::killTweensOf(const DisplayObject* target) {
  if (!target) return;
  for (size_t i = 0; i < list_.size(); ++i) {
    TweenRef t = list_[i];
    if (!t->ended_ && t->target_.get() == target) t->kill();
  }
}

size_t TweenEngine::activeCount() const {
  return static_cast<size_t>(
      std::count_if(list_.begin(), list_.end(), [](const TweenRef& t) { return !t->ended_; }));
}

void TweenEngine::step() {
  const uint64_t tick = clock_->tickCount();
  const int64_t now = unitsAt(*clock_);
  // Tweens made during this step are appended past `n` and wait for the next tick.
  const size_t n = list_.size();
  for (size_t i = 0; i < n; ++i) {
    TweenRef t = list_[i];
    if (t->ended_ || t->paused_ || t->madeTick_ >= tick) continue;
    if (!t->scope_->alive()) {
      t->kill();
      continue;
    }
    if (t->kind_ == Tween::Kind::Physics) {
      t->stepPhysics();
      continue;
    }
    if (!t->started_) {
      if (now < t->start_) continue;  // still in its delay
      t->begin();
    }
    if (t->start_ >= now) continue;  // starts exactly now: first step next tick
    const int64_t e = std::min(now - t->start_, t->duration_);
    t->applyAt(e);
    t->runCallback(t->onUpdate_);
    if (t->ended_) continue;
    if (e >= t->duration_) t->finish(true);
  }
  list_.erase(std::remove_if(list_.begin(), list_.end(), [](const TweenRef& t) { return t->ended_; }),
              list_.end());
}


}  // namespace rt
