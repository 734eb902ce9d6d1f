// What every controller of an episode module shares: a controller is an invisible node
// attached to the episode root; it sets itself up once, when it joins the stage under the root,
// finds the editor-placed clips it drives by instance name there, and hands on with one call
// naming the next row of its episode's scene table (handOn). Earlier controllers are never
// taken off: they stay attached, handed over.
//
// A handed-over controller can no longer open its input, start or reset its clock or reset its
// scene, whatever sound, chime, tween or timer of its own ends later: the scene's gate and
// clock check it. Everything a controller hands out (listeners, timers, sound and tween ends)
// is bound to its life (toolkit::Lifetime): it does nothing once the controller has handed on
// or is gone, and what it registered is cancelled when it hands on.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reusables/AttachedClip.h"
#include "reusables/Lifetime.h"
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

// One row of an episode's scene table: the map, a scene or a close-up, the root frame label
// its controller stands on, how to make the controller, and what it is.
struct SceneRow {
  SceneId id;
  std::string label;
  std::function<ControllerRef()> make;
  std::string comment;
};

// An episode's values as `Make` builds them, built on first use and kept for the run.
template <EpisodeValues (*Make)()>
const EpisodeValues& madeOnce() {
  static const EpisodeValues v = Make();
  return v;
}

// A scene table row's `make`: a fresh controller of type T each time.
template <class T>
std::function<ControllerRef()> maker() {
  return [] { return std::make_shared<T>(); };
}

// One episode as the machinery sees it: its values and its scene table.
struct Episode {
  const EpisodeValues& values;
  std::vector<SceneRow> rows;
  // The boot's picture preload, run before the store defaults; calls its argument when done.
  // Empty: nothing to load.
  std::function<void(std::function<void()>)> preload;

  // The row of `id`; null when the table has none.
  const SceneRow* row(const SceneId& id) const;
};

// How a hand-on goes besides the common steps: a label the root passes through before the
// row's own (a retry that rebuilds its frame), and the caller's set-up step, run once the root
// stands on the row's label and before the new controller is attached (pictures into holders,
// mouths, first-entry flags, the screen view).
struct Route {
  std::string through;
  std::function<void()> setUp;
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
  // Moves `root` to the row of `id` and attaches a new controller of that row: through
  // `how.through` first if given, onto the row's label, then `how.setUp`, then the controller.
  // Returns the new controller (null when the episode has no such row).
  static ControllerRef enter(const Episode& episode, const rt::ClipRef& root, const SceneId& id,
                             const Route& how = {});
  // Hands this controller over and enters the row of `id` of its episode on its root. Going
  // back to the map is the same call with the map's id.
  ControllerRef handOn(const SceneId& id, const Route& how = {});
  // Only moves the root to the row's label (a leave animation that plays there before the
  // hand-on).
  void standOn(const SceneId& id);

  // The episode this controller belongs to (null for a controller made outside a table).
  const Episode* episode() const { return episode_; }

 protected:
  explicit Controller(const Episode* episode = nullptr) : episode_(episode) {}
  ~Controller() override;

  // The lines of `names` the episode's library has are made ready now (the window decodes
  // them ahead, so that none waits at its first play; nothing the game sees changes), and
  // kept past the hand-over (a closing line is often said after it) until the next
  // controller's set-up has made its own ready: a room and its close-ups share theirs. A line
  // still sounding then is kept until it ends.
  void holdLines(const std::vector<std::string>& names);
  // The lines of the scene whose room is the row `room` (1..3 on the episode's table).
  const std::vector<std::string>* linesOfRoom(const SceneId& room) const;

  // Runs once, when the controller has joined the stage under the episode root.
  virtual void addStage() = 0;
  void onAttached() override { addStage(); }

  std::shared_ptr<rt::TextField> rootText(const std::string& path) const {
    return rootChildAs<rt::TextField>(path);
  }

  // This controller's life (the toolkit's lifetime kit): `life().bind(f)` does nothing once
  // the controller has handed on or is gone, and what it registered through the helpers below
  // is cancelled then.
  toolkit::Lifetime& life() { return life_; }
  const toolkit::Lifetime& life() const { return life_; }

  // Listens once for `type` on `node` (raised there or bubbling up to it): the listener goes
  // before `then` runs. Waiting again for the same node, type and tag replaces the wait.
  void once(const rt::NodeRef& node, const std::string& type, std::function<void()> then,
            const std::string& tag = "wait");
  void stopWaiting(const rt::NodeRef& node, const std::string& type,
                   const std::string& tag = "wait");

  // A one-shot timer.
  rt::TimerRef later(double ms, std::function<void()> then);
  // A library sound played once at the volume of the moment; `then` when it has ended (also
  // when it plays silently; a sound the library lacks ends on the next tick). The channel is
  // kept as the last effect's.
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
  void letGoOfLines();
  const Episode* episode_ = nullptr;
  std::vector<rt::SoundRef> lines_;
  toolkit::Lifetime life_{this};
  bool handedOver_ = false;
  int attempt_ = 0;
};

}  // namespace scene
