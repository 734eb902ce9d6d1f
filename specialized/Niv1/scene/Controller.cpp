#include "specialized/Niv1/scene/Controller.h"

#include "reusables/VarClass.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"

using toolkit::VarClass;
using toolkit::playOtherSound;

namespace scene {

void Controller::handOver() { handedOver_ = true; }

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
  if (!next->episode_) next->episode_ = &episode;
  attach(root, next);
  return next;
}

ControllerRef Controller::handOn(const SceneId& id, const Route& how) {
  handOver();
  auto r = root();
  if (!episode_ || !r) {
    rt::trace("[scene] a controller outside an episode cannot hand on to \"" + id + "\"");
    return nullptr;
  }
  return enter(*episode_, r, id, how);
}

void Controller::standOn(const SceneId& id) {
  const SceneRow* row = episode_ ? episode_->row(id) : nullptr;
  auto r = root();
  if (row && r && !row->label.empty()) r->gotoAndStop(row->label);
}

void Controller::once(const rt::NodeRef& node, const std::string& type, std::function<void()> then,
                      const std::string& tag) {
  if (!node) {
    rt::trace("[scene] no clip to wait for \"" + type + "\" on");
    return;
  }
  std::weak_ptr<rt::DisplayObject> weakNode = node;
  const rt::ListenerKey key(this, tag);
  node->removeListener(type, key);
  node->addListener(type, key, weak([weakNode, type, key, then](rt::Event&) {
    if (auto n = weakNode.lock()) n->removeListener(type, key);
    if (then) then();
  }));
}

void Controller::stopWaiting(const rt::NodeRef& node, const std::string& type, const std::string& tag) {
  if (node) node->removeListener(type, rt::ListenerKey(this, tag));
}

rt::TimerRef Controller::later(double ms, std::function<void()> then) {
  return rt::after(ms, weak([then] {
    if (then) then();
  }));
}

rt::ChannelRef Controller::effect(const std::string& soundClass, std::function<void()> then) {
  auto sound = rt::Sound::fromLibrary(soundClass);
  if (!sound) {
    // A sound the library lacks still ends, so the flow after it goes on.
    if (then) rt::post(weak([then] { then(); }));
    return nullptr;
  }
  auto channel = sound->play(0, 1, VarClass::_vol, 0);
  _myChannel = channel;
  if (then) {
    std::weak_ptr<rt::Channel> weakChannel = channel;
    const rt::ListenerKey key(this, "effect");
    channel->addListener(rt::ev::kSoundComplete, key, weak([weakChannel, key, then](rt::Event&) {
      if (auto c = weakChannel.lock()) c->removeListener(rt::ev::kSoundComplete, key);
      then();
    }));
  }
  return channel;
}

std::shared_ptr<playOtherSound> Controller::say(const std::string& soundClass, rt::ClipRef mouth,
                                                std::function<void()> then) {
  std::function<void()> next;
  if (then) next = weak([then] { then(); });
  return std::make_shared<playOtherSound>(soundClass, std::move(mouth), std::move(next));
}

rt::TweenRef Controller::tweenTo(const rt::NodeRef& node, double seconds, const rt::TweenProps& props,
                                 rt::Ease ease, std::function<void()> then,
                                 std::function<void()> step) {
  if (!node) {
    rt::trace("[scene] no clip to move");
    if (then) rt::post(weak([then] { then(); }));
    return nullptr;
  }
  rt::TweenOptions opts;
  opts.ease = ease;
  if (then) opts.onComplete = weak([then] { then(); });
  if (step) opts.onUpdate = weak([step] { step(); });
  return rt::tween::to(node, seconds, props, opts);
}

rt::TweenRef Controller::throwTween(const rt::NodeRef& node, double seconds,
                                    const rt::PhysicsMotion& motion, std::function<void()> step,
                                    std::function<void()> then) {
  if (!node) {
    rt::trace("[scene] nothing to throw");
    if (then) rt::post(weak([then] { then(); }));
    return nullptr;
  }
  std::function<void()> onStep, onEnd;
  if (step) onStep = weak([step] { step(); });
  if (then) onEnd = weak([then] { then(); });
  return rt::tween::physics(node, seconds, motion, std::move(onStep), std::move(onEnd));
}

std::function<void()> Controller::forThisAttempt(std::function<void()> fn) {
  const int made = attempt_;
  return weak([this, made, fn] {
    if (attempt_ == made && fn) fn();
  });
}

}  // namespace scene
