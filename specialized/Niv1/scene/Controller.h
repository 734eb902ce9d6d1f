// What every controller of an episode module shares: a controller is an invisible node
// attached to the episode root; it sets itself up once, when it joins the stage under the root,
// finds the editor-placed clips it drives by instance name there, and hands on by attaching the
// next controller. Earlier controllers are never taken off: they stay attached, handed over.
//
// A handed-over controller can no longer open its input, start or reset its clock or reset its
// scene, whatever sound, chime, tween or timer of its own ends later: the scene's gate and
// clock check it. Everything a controller hands out (listeners, timers, sound and tween ends)
// holds it weakly, so an action of a controller that is gone does nothing.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "reusables/AttachedClip.h"
#include "reusables/playOtherSound.h"
#include "runtime/clip.h"
#include "runtime/ease.h"
#include "runtime/sound.h"
#include "runtime/timer.h"
#include "runtime/tween.h"
#include "specialized/Niv1/scene/EpisodeTable.h"

namespace scene {

class Controller;
using ControllerRef = std::shared_ptr<Controller>;

// One episode as the machinery sees it: its values and how to make its map and its scenes.
struct Episode {
  const EpisodeValues& values;
  std::function<ControllerRef()> makeMap;
  std::function<ControllerRef(int scene)> makeScene;
  // The boot's picture preload, run before the store defaults; calls its argument when done.
  // Empty: nothing to load.
  std::function<void(std::function<void()>)> preload;
};

class Controller : public toolkit::AttachedClip {
 public:
  // The episode root, once attached.
  rt::ClipRef root() const { return attachedRoot(); }

  // This controller's part is over. Idempotent.
  virtual void handOver();
  bool handedOver() const { return handedOver_; }

  // Adds `next` to the root (its set-up runs inside this call when the root is on the stage).
  static void attach(const rt::ClipRef& root, const ControllerRef& next);
  // Hands this controller over, then attaches `next` to its root.
  void handOn(const ControllerRef& next);

 protected:
  // Runs once, when the controller has joined the stage under the episode root.
  virtual void addStage() = 0;
  void onAttached() override { addStage(); }

  std::shared_ptr<rt::TextField> rootText(const std::string& path) const {
    return rootChildAs<rt::TextField>(path);
  }

  // `f` bound to this controller through a weak reference: it does nothing once the
  // controller is gone. Works for handlers with and without an event.
  template <class F>
  auto weak(F f) {
    std::weak_ptr<rt::DisplayObject> w = weak_from_this();
    return [w, f = std::move(f)](auto&&... args) {
      if (auto keep = w.lock()) f(std::forward<decltype(args)>(args)...);
    };
  }

  // Listens once for `type` on `node` (raised there or bubbling up to it): the listener goes
  // before `then` runs. Waiting again for the same node, type and tag replaces the wait.
  void once(const rt::NodeRef& node, const std::string& type, std::function<void()> then,
            const std::string& tag = "wait");
  void stopWaiting(const rt::NodeRef& node, const std::string& type,
                   const std::string& tag = "wait");

  // A one-shot timer.
  rt::TimerRef later(double ms, std::function<void()> then);
  // A library sound played once at the volume of the moment; `then` when it has ended (also
  // when it plays silently). The channel is kept as the last effect's.
  rt::ChannelRef effect(const std::string& soundClass, std::function<void()> then = {});
  // A voice line on a mouth clip; `then` when it has ended.
  std::shared_ptr<toolkit::playOtherSound> say(const std::string& soundClass, rt::ClipRef mouth,
                                      std::function<void()> then = {});
  // A property tween with `then` at its end; `step`, when given, runs after every step (the
  // last one included), before `then`.
  rt::TweenRef tweenTo(const rt::NodeRef& node, double seconds, const rt::TweenProps& props,
                       rt::Ease ease = rt::Ease::QuadOut, std::function<void()> then = {},
                       std::function<void()> step = {});
  // A thrown thing: the runtime's physics tween (one step a tick) with `step` after every step
  // and `then` when it has run its time. Stopping the tween (also from inside `step`) runs
  // neither any more.
  rt::TweenRef throwTween(const rt::NodeRef& node, double seconds, const rt::PhysicsMotion& motion,
                          std::function<void()> step, std::function<void()> then = {});

  // Attempts: a puzzle's reset starts a new attempt, and a step made for an earlier attempt
  // (a late chime, an animation's end) does nothing any more.
  void newAttempt() { ++attempt_; }
  int attempt() const { return attempt_; }
  std::function<void()> forThisAttempt(std::function<void()> fn);

  // The channel of the last effect sound.
  rt::ChannelRef _myChannel;

 private:
  friend class Countdown;
  bool handedOver_ = false;
  int attempt_ = 0;
};

}  // namespace scene
