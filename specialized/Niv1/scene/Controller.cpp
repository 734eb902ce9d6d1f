/*
 * Passes control from one controller to the next and ties what each one starts to its own life.
 * handOn marks the controller as over and ends its life; enter then finds the row, moves the root,
 * runs the set-up, and makes and attaches the next controller. The helpers for waits, timers,
 * sounds and tweens work through life_, which is why ending it silences them together.
 */
#include "specialized/Niv1/scene/Controller.h"

#include "reusables/VarClass.h"
#include "runtime/library.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"

using toolkit::VarClass;
using toolkit::playOtherSound;

namespace scene {

void Controller::handOver() { handedOver_ = true; }

Controller::~Controller() { letGoOfLines(); }

void Controller::holdLines(const std::vector<std::string>& names) {
  auto lib = rt::Library::current();
  if (!lib) return;
  for (auto& name : names)
    if (lib->sound(name))
      if (auto line = rt::Sound::fromLibrary(name)) {
        line->prepare();
        lines_.push_back(std::move(line));
      }
}

// For scene3 the loop stops at n = 2 and returns the list in scenes[2]. An id outside sceneIds,
// such as the castle's map, gives null. The pointer leads into the episode's own values, so
// callers must not keep it longer than those.
const std::vector<std::string>* Controller::linesOfRoom(const SceneId& room) const {
  if (!episode_) return nullptr;
  for (size_t n = 0; n < episode_->values.sceneIds.size(); ++n)
    if (episode_->values.sceneIds[n] == room) return &episode_->values.scenes[n].voiceLines;
  return nullptr;
}

void Controller::letGoOfLines() {
  for (auto& line : lines_) line->release();
  lines_.clear();
}

void Controller::attach(const rt::ClipRef& root, const ControllerRef& next) {
  if (!root || !next) {
    rt::trace("[scene] nothing to attach a controller to");
    return;
  }
  root->addChild(next);
}

const SceneRow* Episode::row(const SceneId& id) const {
  for (auto& r : rows)
    if (r.id == id) return &r;
  return nullptr;
}

ControllerRef Controller::enter(const Episode& episode, const rt::ClipRef& root, const SceneId& id,
                                const Route& how) {
  const SceneRow* row = episode.row(id);
  if (!row || !root) {
    rt::trace("[scene] no scene \"" + id + "\" to go to");
    return nullptr;
  }
  if (!how.through.empty()) root->gotoAndStop(how.through);
  if (!row->label.empty()) root->gotoAndStop(row->label);
  if (how.setUp) how.setUp();
  ControllerRef next = row->make ? row->make() : nullptr;
  if (!next) {
    rt::trace("[scene] scene \"" + id + "\" made no controller");
    return nullptr;
  }
  // A controller built without an episode adopts this one. It has to happen before attach, because
  // addStage can run inside that call and linesOfRoom reads episode_.
  if (!next->episode_) next->episode_ = &episode;
  attach(root, next);
  return next;
}

ControllerRef Controller::handOn(const SceneId& id, const Route& how) {
  // The id should have a row in the table: this controller is over from here on, even when enter
  // returns null.
  handOver();
  // What this controller still waits for is cancelled: its part is over.
  life_.end();
  auto r = root();
  if (!episode_ || !r) {
    rt::trace("[scene] a controller outside an episode cannot hand on to \"" + id + "\"");
    return nullptr;
  }
  // If the set-up dropped the last other reference to this controller, letGoOfLines below would
  // work on a destroyed object.
  auto keep = shared_from_this();  // whatever the next controller's set-up does
  ControllerRef next = enter(*episode_, r, id, how);
  letGoOfLines();  // after the next one has made its own ready
  return next;
}

void Controller::standOn(const SceneId& id) {
  const SceneRow* row = episode_ ? episode_->row(id) : nullptr;
  auto r = root();
  if (row && r && !row->label.empty()) r->gotoAndStop(row->label);
}

void Controller::once(const rt::NodeRef& node, const std::string& type, std::function<void()> then,
                      const std::string& tag) {
  // Without a node `then` never runs, unlike in tweenTo, so a step that must happen cannot rely on
  // a clip that may be absent.
  if (!node) {
    rt::trace("[scene] no clip to wait for \"" + type + "\" on");
    return;
  }
  life_.once(node, type, std::move(then), tag);
}

void Controller::stopWaiting(const rt::NodeRef& node, const std::string& type, const std::string& tag) {
  life_.unlisten(node, type, tag);
}

rt::TimerRef Controller::later(double ms, std::function<void()> then) {
  return life_.after(ms, [then] {
    if (then) then();
  });
}

rt::ChannelRef Controller::effect(const std::string& soundClass, std::function<void()> then) {
  std::function<void(rt::Event&)> end;
  if (then) end = [then](rt::Event&) { then(); };
  auto channel = life_.playOnce(rt::Sound::fromLibrary(soundClass), VarClass::_vol, std::move(end));
  // When no channel comes back, the previous effect's channel stays in place.
  if (channel) _myChannel = channel;
  return channel;
}

std::shared_ptr<playOtherSound> Controller::say(const std::string& soundClass, rt::ClipRef mouth,
                                                std::function<void()> then) {
  std::function<void()> next;
  if (then) next = life_.bindCall(std::move(then));
  return std::make_shared<playOtherSound>(soundClass, std::move(mouth), std::move(next));
}

rt::TweenRef Controller::tweenTo(const rt::NodeRef& node, double seconds, const rt::TweenProps& props,
                                 rt::Ease ease, std::function<void()> then,
                                 std::function<void()> step) {
  if (!node) {
    rt::trace("[scene] no clip to move");
    // A missing clip must not stall the scene, so the follow-up still runs: the safe opens even if
    // usaSeif.mc is not found.
    if (then) life_.post(std::move(then));
    return nullptr;
  }
  rt::TweenOptions opts;
  opts.ease = ease;
  if (then) opts.onComplete = std::move(then);
  if (step) opts.onUpdate = std::move(step);
  return life_.tween(node, seconds, props, std::move(opts));
}

rt::TweenRef Controller::throwTween(const rt::NodeRef& node, double seconds,
                                    const rt::PhysicsMotion& motion, std::function<void()> step,
                                    std::function<void()> then) {
  if (!node) {
    rt::trace("[scene] nothing to throw");
    if (then) life_.post(std::move(then));
    return nullptr;
  }
  std::function<void()> onStep, onEnd;
  // The physics tween starts directly on the runtime and not through life_, so both callbacks are
  // bound by hand to fall silent after the hand-on.
  if (step) onStep = life_.bindCall(std::move(step));
  if (then) onEnd = life_.bindCall(std::move(then));
  return rt::tween::physics(node, seconds, motion, std::move(onStep), std::move(onEnd));
}

std::function<void()> Controller::forThisAttempt(std::function<void()> fn) {
  // The number is copied now and compared when the step runs: a step made in attempt 2 finds
  // attempt_ at 3 after newAttempt and does nothing.
  const int made = attempt_;
  return life_.bind([this, made, fn] {
    if (attempt_ == made && fn) fn();
  });
}

}  // namespace scene
