#include <deque>
#include "runtime/runtime.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdlib>
#include <deque>

#include "runtime/clip.h"
#include "runtime/input.h"
#include "runtime/module.h"
#include "runtime/random.h"
#include "runtime/render_detail.h"
#include "runtime/sound.h"
#include "runtime/store.h"
#include "runtime/timer.h"
#include "runtime/trace.h"
#include "runtime/tween.h"

namespace rt {

namespace {
Runtime* gRuntime = nullptr;
Host* gHost = nullptr;
}  // namespace

Host& Host::current() {
  assert(gHost && "no runtime");
  return *gHost;
}
bool Host::exists() { return gHost != nullptr; }
void Host::setCurrent(Host* host) { gHost = host; }

void Runtime::hostSetCursorHand(bool hand) { platform().setCursorHand(hand); }
void Runtime::hostSetPointerHidden(bool hidden) { platform().setPointerHidden(hidden); }

bool linkAllowed(const std::string& url) {
  if (url.size() > kMaxLinkBytes) return false;
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return false;
  const size_t colon = url.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https" || scheme == "market";
}

bool Platform::permitLink(const std::string& url) {
  if (linkAllowed(url)) return true;
  std::string shown;
  for (char c : url.substr(0, 200))
    shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  if (url.size() > 200) shown += "...";
  if (url.size() > kMaxLinkBytes)
    shown += " (" + std::to_string(url.size()) + " bytes, at most " + std::to_string(kMaxLinkBytes) + ")";
  trace("[runtime] link refused: " + shown);
  return false;
}

bool Platform::openLink(const std::string& url) {
  if (!permitLink(url)) return false;
  openedLinks.push_back(url);
  return true;
}

ClockRef currentClock() {
  static const ClockRef stopped = std::make_shared<Clock>();
  return Runtime::exists() ? ClockRef(Runtime::get().clock()) : stopped;
}

Runtime& Runtime::get() {
  assert(gRuntime && "no runtime");
  return *gRuntime;
}
bool Runtime::exists() { return gRuntime != nullptr; }

Runtime::Runtime(RuntimeOptions opts) : opts_(std::move(opts)) {
  gRuntime = this;
  setCurrent(this);
  Art::setCoverage(&render_detail::artCoverage);
  if (opts_.assetsDir.empty()) opts_.assetsDir.push_back('.');  // the working folder
  rootScope_ = Scope::make("root");
  Scope::setProcess(rootScope_);
  stage_ = std::make_shared<Stage>();
  timers_ = std::make_shared<Timers>(clock_);
  tweens_ = std::make_shared<TweenEngine>(clock_);
  sound_ = std::make_shared<SoundSystem>(clock_);
  random_ = std::make_unique<Random>(opts_.seed);
  input_ = std::make_unique<Input>();
  stores_ = std::make_unique<StoreSystem>(
      opts_.dataDir.empty() ? StoreSystem::defaultDataDir(opts_.appName) : opts_.dataDir);
  modules_ = std::make_unique<Modules>();
  platform_ = std::make_unique<Platform>();
}

Runtime::~Runtime() {
  if (stores_) stores_->flushAll();
  rootScope_->cancel();
  // Tear down in a safe order while the runtime is still reachable.
  stage_->removeAllChildren();
  frameSubs_.clear();
  queue_.clear();
  beforeTick_ = nullptr;
  modules_.reset();
  tweens_.reset();
  sound_.reset();
  timers_.reset();
  input_.reset();
  stage_.reset();
  Scope::setProcess(Scope::make("process"));
  gRuntime = nullptr;
  setCurrent(nullptr);
}

void Runtime::post(std::function<void()> fn) { queue_.push_back({Scope::current(), std::move(fn)}); }

void Runtime::postFromWorker(ScopeRef scope, std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(workerMutex_);
  workerQueue_.push_back({std::move(scope), std::move(fn)});
}

void Runtime::queueInput(std::function<void()> fn) { queue_.push_back({rootScope_, std::move(fn)}); }

void Runtime::onEnterFrame(ListenerKey key, std::function<void()> fn) {
  for (auto& s : frameSubs_)
    if (!s->removed && s->key == key) return;
  frameSubs_.push_back(std::make_shared<FrameSub>(FrameSub{std::move(key), std::move(fn),
                                                           Scope::current(), tickCount(), false}));
}

void Runtime::offEnterFrame(const ListenerKey& key) {
  for (auto& s : frameSubs_)
    if (s->key == key) s->removed = true;
}

bool Runtime::hasEnterFrame(const ListenerKey& key) const {
  for (auto& s : frameSubs_)
    if (!s->removed && s->key == key && s->scope->alive()) return true;
  return false;
}

void Runtime::reportBroken(const std::string& reason) {
  trace("[runtime] broken: " + reason);
  if (broken_.empty()) broken_ = reason.empty() ? std::string("a packaged module is broken") : reason;
}

void Runtime::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (!active) stores_->flushAll();
  Event e(active ? ev::kActivate : ev::kDeactivate);
  stage_->EventSource::dispatch(e);
}

namespace {
// The snapshots of the walk below, one per depth of the walk in progress, kept from tick to
// tick so that a still tree allocates nothing. A deque: a deeper level added while a shallower
// one is in use leaves the shallower one where it is.
thread_local std::deque<std::vector<NodeRef>> gWalkLevels;
thread_local size_t gWalkDepth = 0;

struct WalkLevel {
  std::vector<NodeRef>& kids;
  WalkLevel() : kids(level()) { ++gWalkDepth; }
  ~WalkLevel() {
    --gWalkDepth;
    kids.clear();  // what was removed meanwhile goes now, as it went with the snapshot
  }
  static std::vector<NodeRef>& level() {
    if (gWalkLevels.size() <= gWalkDepth) gWalkLevels.emplace_back();
    return gWalkLevels[gWalkDepth];
  }
};

void advanceTree(Container& c) {
  if (c.kind() == NodeKind::Clip) static_cast<Clip&>(c).advance();
  // Container children bottom to top, from a snapshot taken now (the others have nothing to
  // advance); a leaf needs no snapshot at all.
  const auto& now = c.children();
  if (std::none_of(now.begin(), now.end(), [](const NodeRef& k) { return k->isContainer(); }))
    return;
  WalkLevel level;
  for (const NodeRef& k : now)
    if (k->isContainer()) level.kids.push_back(k);
  for (const NodeRef& k : level.kids) {
    if (k->parent() != &c) continue;
    advanceTree(*static_cast<Container*>(k.get()));
  }
}
}  // namespace

void Runtime::advanceClips() { advanceTree(*stage_); }

void Runtime::enterFramePhase() {
  // Subscriptions made during this tick (appended past `n`) wait for the next one.
  const size_t n = frameSubs_.size();
  for (size_t i = 0; i < n; ++i) {
    auto s = frameSubs_[i];  // held: the callback may add subscriptions and move the list
    if (s->removed || s->madeTick == tickCount()) continue;
    if (!s->scope->alive()) {
      s->removed = true;
      continue;
    }
    ScopeGuard g(s->scope);
    auto fn = s->fn;
    fn();
  }
  frameSubs_.erase(std::remove_if(frameSubs_.begin(), frameSubs_.end(),
                                  [](auto& s) { return s->removed || !s->scope->alive(); }),
                   frameSubs_.end());
}

void Runtime::step() {
  ++clock_->tick_;
  if (beforeTick_) beforeTick_();
  // Phase 1: the queue as it stands now (what is posted meanwhile waits for the next tick).
  {
    std::lock_guard<std::mutex> lock(workerMutex_);
    for (auto& d : workerQueue_) queue_.push_back(std::move(d));
    workerQueue_.clear();
  }
  std::vector<Deferred> batch;
  batch.swap(queue_);
  for (auto& d : batch) {
    if (!d.scope->alive()) continue;
    ScopeGuard g(d.scope);
    d.fn();
  }
  input_->endOfDelivery();
  // Phase 2: clips.
  advanceClips();
  // Phase 3: per-frame subscribers.
  enterFramePhase();
  // Phase 4: timers.
  timers_->fireDue();
  // Phase 5: tweens.
  tweens_->step();
  // Phase 6: sound ends.
  sound_->fireDue();
  // Any store changed in this tick is written now.
  stores_->flushChanged();
}

// ---------------------------------------------------------------------------------------------
// The shorthands game code reaches the current run's subsystems through. They are the runtime's
// own: a subsystem never reaches back to the runtime that owns it.

std::shared_ptr<Timer> Timer::make(double delayMs, int repeatCount) {
  return Runtime::get().timers().make(delayMs, repeatCount);
}

Store& Store::open(const std::string& name) { return Runtime::get().stores().open(name); }

Sound::Sound(std::shared_ptr<SoundAsset> asset)
    : asset_(std::move(asset)), system_(Runtime::exists() ? Runtime::get().soundRef() : nullptr) {}

namespace tween {
TweenRef to(NodeRef target, double seconds, const TweenProps& props, TweenOptions opts) {
  return Runtime::get().tweens().to(std::move(target), seconds, props, std::move(opts));
}
TweenRef filterTween(NodeRef target, double seconds, const Filter& filter,
                     FilterTweenOptions opts) {
  return Runtime::get().tweens().filterTween(std::move(target), seconds, filter, std::move(opts));
}
TweenRef physics(NodeRef target, double seconds, const PhysicsMotion& motion,
                 std::function<void()> onUpdate, std::function<void()> onComplete) {
  return Runtime::get().tweens().physics(std::move(target), seconds, motion, std::move(onUpdate),
                                         std::move(onComplete));
}
void killTweensOf(const NodeRef& target) { Runtime::get().tweens().killTweensOf(target.get()); }
}  // namespace tween

void startDrag(const NodeRef& node, bool lockCentre, std::optional<Rect> bounds) {
  Runtime::get().input().startDrag(node, lockCentre, bounds);
}
void stopDrag() { Runtime::get().input().stopDrag(); }

}  // namespace rt
