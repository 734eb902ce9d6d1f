// The runtime: stage, virtual clock, the fixed order of one tick, and the subsystems.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/clock.h"
#include "runtime/display.h"
#include "runtime/events.h"
#include "runtime/host.h"
#include "runtime/scope.h"

namespace rt {

class Timers;
class TweenEngine;
class SoundSystem;
class Random;
class Input;
class StoreSystem;
class Modules;
class Services;
class Renderer;
class Platform;

// How a runtime is started. The game hands its identity and settings in here; the runtime
// itself knows no game.
struct RuntimeOptions {
  bool headless = true;
  uint64_t seed = 1;
  std::string assetsDir = "assets";  // the modules' folders (and fonts/) are in here
  std::string dataDir;    // store folder; empty = the per-user data folder of `appName`
  std::string services = "default";
  std::string promoServer;  // base address of the promotion server; empty = none
  // A packaged module that fails to load ends the run at the end of that tick (the headless
  // driver); otherwise the game handles the failure and plays on.
  bool stopWhenBroken = false;

  std::string productName;  // the window's title
  std::string appName = "game";  // short name: the per-user data folder, the network user agent
  std::string appId;        // the application id, as the platform reports it
  std::string storeName;    // the game's own store, which the harness reads and checks
  std::string defaultFont;  // for text fields that name no font
};

// Only web and store addresses are opened: http:, https: and market: (scheme compared
// without regard to case), of at most kMaxLinkBytes. Anything else, or text with control
// characters, is refused.
inline constexpr size_t kMaxLinkBytes = 2048;
bool linkAllowed(const std::string& url);

// Application services the platform provides (window, device). Headless: recorded only.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual void setKeepAwake(bool on) { keepAwake = on; }
  virtual void setQuality(const std::string& q) { quality = q; }
  // Opens a web or store page outside the application; headless runs only record it. Only
  // http:, https: and market: addresses of at most 2,048 bytes are opened; anything else is
  // refused with a trace line.
  virtual bool openLink(const std::string& url);
  virtual void setCursorHand(bool hand) { cursorHand = hand; }
  virtual void setPointerHidden(bool hidden) { pointerHidden = hidden; }
  // True in the window, where the game runs in real time: work that the game does not wait
  // for (a module's library, read while its loading card shows) may go to a worker thread and
  // arrive a few ticks later. Headless runs keep everything on its exact tick.
  virtual bool realTime() const { return false; }
  bool keepAwake = false;
  std::string quality = "high";
  bool cursorHand = false;
  bool pointerHidden = false;
  std::vector<std::string> openedLinks;

 protected:
  // True when `url` may be opened (linkAllowed); else a trace line says what was refused
  // and, for a link too long, its length.
  static bool permitLink(const std::string& url);
};

class Runtime : public Host {
 public:
  explicit Runtime(RuntimeOptions opts = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& get();
  static bool exists();

  const RuntimeOptions& options() const { return opts_; }
  const std::string& assetsDir() const { return opts_.assetsDir; }

  // Virtual clock: tick k is at exactly k * 1000 / 60 ms. Boot runs at tick 0.
  const std::shared_ptr<Clock>& clock() const { return clock_; }
  uint64_t tickCount() const { return clock_->tickCount(); }
  double now() const { return clock_->now(); }
  int64_t millis() const { return clock_->millis(); }

  Stage& stage() { return *stage_; }
  std::shared_ptr<Stage> stageRef() { return stage_; }
  const ScopeRef& rootScope() const { return rootScope_; }

  // Deferred call: after the current handler returns, in phase 1 of the next tick, in
  // posting order, in the scope current now.
  void post(std::function<void()> fn);
  // From any thread: runs in phase 1 of a later tick, in the given scope.
  void postFromWorker(ScopeRef scope, std::function<void()> fn);

  // Per-frame subscriptions (phase 3), in subscription order.
  void onEnterFrame(ListenerKey key, std::function<void()> fn);
  void offEnterFrame(const ListenerKey& key);
  bool hasEnterFrame(const ListenerKey& key) const;

  // Queue an input delivery for phase 1 (the window and the harness use this).
  void queueInput(std::function<void()> fn);

  // Runs at the start of every tick, before the queue is delivered: headless runs keep real
  // downloads in step with the ticks through it (see download.cpp).
  void setBeforeTick(std::function<void()> fn) { beforeTick_ = std::move(fn); }

  Timers& timers() { return *timers_; }
  TweenEngine& tweens() { return *tweens_; }
  SoundSystem& sound() { return *sound_; }
  const std::shared_ptr<Timers>& timersRef() const { return timers_; }
  const std::shared_ptr<SoundSystem>& soundRef() const { return sound_; }
  Random& random() { return *random_; }
  Input& input() { return *input_; }
  StoreSystem& stores() { return *stores_; }
  Modules& modules() { return *modules_; }
  Platform& platform() { return *platform_; }
  void setPlatform(std::unique_ptr<Platform> p) { platform_ = std::move(p); }

  // One tick: phases 1 to 6 (rendering is the driver's business).
  //   1. deliver the queue (input, posted completions, deferred calls), then update a drag;
  //   2. advance playing clips and run the scripts of the frames entered;
  //   3. per-frame subscribers;
  //   4. due timers;
  //   5. tweens;
  //   6. due sound-complete notices;
  //   and at the end, write any store that changed.
  void step();
  void run(int ticks) {
    for (int i = 0; i < ticks && !stopped(); ++i) step();
  }

  // Leaving the application: ends the run after the current tick (stores written first).
  void requestExit() { exitRequested_ = true; }
  bool exitRequested() const { return exitRequested_; }

  // A packaged part of the game is broken: a registered module whose library, sounds or
  // pictures do not load. The first reason is kept and traced.
  void reportBroken(const std::string& reason);
  const std::string& brokenReason() const { return broken_; }
  // No further tick runs: the game asked to leave, or it is broken and `stopWhenBroken` says
  // the run ends there.
  bool stopped() const { return exitRequested_ || (opts_.stopWhenBroken && !broken_.empty()); }

  // Application lifecycle; only changes of state are notified.
  void setActive(bool active);
  bool active() const { return active_; }

 private:
  void advanceClips();
  void enterFramePhase();

  // What the runtime's own units reach the run through.
  const std::string& hostAssetsDir() const override { return opts_.assetsDir; }
  const ScopeRef& hostRootScope() const override { return rootScope_; }
  const std::shared_ptr<Stage>& hostStage() override { return stage_; }
  Modules& hostModules() override { return *modules_; }
  void hostPost(std::function<void()> fn) override { post(std::move(fn)); }
  void hostQueueInput(std::function<void()> fn) override { queueInput(std::move(fn)); }
  void hostSetCursorHand(bool hand) override;
  void hostSetPointerHidden(bool hidden) override;
  void hostRequestExit() override { requestExit(); }
  void hostReportBroken(const std::string& reason) override { reportBroken(reason); }
  bool hostRealTime() const override { return platform_->realTime(); }

  RuntimeOptions opts_;
  std::shared_ptr<Clock> clock_ = std::make_shared<Clock>();
  bool exitRequested_ = false;
  std::string broken_;
  bool active_ = true;
  ScopeRef rootScope_;
  std::shared_ptr<Stage> stage_;

  struct Deferred {
    ScopeRef scope;
    std::function<void()> fn;
  };
  std::vector<Deferred> queue_;
  std::function<void()> beforeTick_;
  std::mutex workerMutex_;
  std::vector<Deferred> workerQueue_;

  struct FrameSub {
    ListenerKey key;
    std::function<void()> fn;
    ScopeRef scope;
    uint64_t madeTick;
    bool removed = false;
  };
  std::vector<std::shared_ptr<FrameSub>> frameSubs_;

  // Shared so that what they made can tell when the run's engine has gone.
  std::shared_ptr<Timers> timers_;
  std::shared_ptr<TweenEngine> tweens_;
  std::shared_ptr<SoundSystem> sound_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<StoreSystem> stores_;
  std::unique_ptr<Modules> modules_;
  std::unique_ptr<Platform> platform_;
};

// Shorthands for game code.
inline Runtime& R() { return Runtime::get(); }
inline int64_t millis() { return Runtime::get().millis(); }
inline void post(std::function<void()> fn) { Runtime::get().post(std::move(fn)); }

}  // namespace rt
