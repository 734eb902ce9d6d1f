/*
 * Records each listener, timer, tween, frame handler and sound end as it is registered, so that
 * end() can undo them. The second safeguard is token_: bound calls hold it weakly and do nothing
 * once it is false or gone, which also covers a call already queued when the life ends. The
 * records hold nodes and channels weakly, so a Lifetime never keeps them alive.
 */
#include "reusables/Lifetime.h"

#include <algorithm>

#include "runtime/input.h"
#include "runtime/runtime.h"

namespace toolkit {

Lifetime::Lifetime(const void* owner) : owner_(owner), token_(std::make_shared<bool>(true)) {}

Lifetime::~Lifetime() { end(); }

void Lifetime::renew() {
  end();
  // A fresh token, not the old one set back to true: calls bound in the earlier life still look at
  // the old token and stay dead.
  token_ = std::make_shared<bool>(true);
}

void Lifetime::end() {
  if (ended() && heard_.empty() && timers_.empty() && tweens_.empty() && frames_.empty() &&
      channels_.empty() && !tilt_)
    return;
  *token_ = false;
  // Each list is moved to a local before it is walked, so a cancel that leads back into this
  // object cannot change the list under the loop.
  auto heard = std::move(heard_);
  heard_.clear();
  for (auto& h : heard)
    if (auto n = h.node.lock()) n->removeListener(h.type, key(h.tag));
  auto timers = std::move(timers_);
  timers_.clear();
  for (auto& t : timers) t->cancel();
  auto tweens = std::move(tweens_);
  tweens_.clear();
  for (auto& t : tweens) t->kill();
  auto frames = std::move(frames_);
  frames_.clear();
  // The owner may go after the runtime has, and then there is no frame queue to leave.
  if (rt::Runtime::exists())
    for (auto& tag : frames) rt::R().offEnterFrame(key(tag));
  dropSoundEnds();
  unlistenTilt();
}

void Lifetime::listen(const rt::NodeRef& node, const std::string& type, std::function<void(rt::Event&)> fn,
                      const std::string& tag) {
  if (!node || ended()) return;
  node->addListener(type, key(tag), bind(std::move(fn)));
  // Listening again with the same node, type and tag keeps the one record, as a single removal by
  // key undoes it.
  for (auto& h : heard_)
    if (h.type == type && h.tag == tag && h.node.lock() == node) return;
  // Records of nodes that have died are swept out here, so the list does not grow through a long
  // life.
  std::erase_if(heard_, [](const Heard& h) { return h.node.expired(); });
  heard_.push_back({node, type, tag});
}

void Lifetime::unlisten(const rt::NodeRef& node, const std::string& type, const std::string& tag) {
  if (!node) return;
  node->removeListener(type, key(tag));
  std::erase_if(heard_, [&](const Heard& h) {
    auto n = h.node.lock();
    return !n || (n == node && h.type == type && h.tag == tag);
  });
}

void Lifetime::once(const rt::NodeRef& node, const std::string& type, std::function<void()> then,
                    const std::string& tag) {
  if (!node || ended()) return;
  // The listener lives on the node, so a strong capture would make the node hold itself.
  std::weak_ptr<rt::DisplayObject> weakNode = node;
  unlisten(node, type, tag);
  // The wait is taken off before `then` runs, so `then` can start a new wait with the same node,
  // type and tag without losing it.
  listen(node, type, [this, weakNode, type, tag, then](rt::Event&) {
    if (auto n = weakNode.lock()) unlisten(n, type, tag);
    if (then) then();
  }, tag);
}

rt::TimerRef Lifetime::after(double ms, std::function<void()> fn) {
  std::erase_if(timers_, [](const rt::TimerRef& t) { return !t->running(); });
  auto t = rt::after(ms, bind(std::move(fn)));
  // After the end the caller still gets a timer, already cancelled, and so needs no null check.
  if (ended()) {
    t->cancel();
    return t;
  }
  timers_.push_back(t);
  return t;
}

rt::TweenRef Lifetime::tween(const rt::NodeRef& node, double seconds, const rt::TweenProps& props,
                             rt::TweenOptions opts) {
  std::erase_if(tweens_, [](const rt::TweenRef& t) { return !t->active(); });
  // An unset callback must stay unset: wrapped by bind it would look set, and calling it would
  // throw std::bad_function_call.
  if (opts.onUpdate) opts.onUpdate = bind(std::move(opts.onUpdate));
  if (opts.onComplete) opts.onComplete = bind(std::move(opts.onComplete));
  auto t = rt::tween::to(node, seconds, props, std::move(opts));
  if (t && !ended()) tweens_.push_back(t);
  return t;
}

void Lifetime::everyFrame(const std::string& tag, std::function<void()> fn) {
  if (ended()) return;
  rt::R().onEnterFrame(key(tag), bind(std::move(fn)));
  if (std::find(frames_.begin(), frames_.end(), tag) == frames_.end()) frames_.push_back(tag);
}

void Lifetime::stopFrame(const std::string& tag) {
  if (rt::Runtime::exists()) rt::R().offEnterFrame(key(tag));
  std::erase(frames_, tag);
}

rt::ChannelRef Lifetime::playOnce(const rt::SoundRef& sound, double volume, std::function<void(rt::Event&)> then) {
  if (!sound) {
    if (then) {
      auto fn = bind(std::move(then));
      // Posted, not called directly, so that `then` never runs before playOnce has returned. It
      // gets a made-up sound-complete event and needs no separate path for a missing sound.
      rt::post([fn]() mutable {
        rt::Event e(rt::ev::kSoundComplete);
        fn(e);
      });
    }
    return nullptr;
  }
  auto channel = sound->play(0, 1, volume, 0);
  // The sound plays on without a record when nobody waits for its end.
  if (!then || !channel || ended()) return channel;
  std::erase_if(channels_, [](const Channel& c) {
    auto ch = c.channel.lock();
    return !ch || !ch->playing();
  });
  std::weak_ptr<rt::Channel> weakChannel = channel;
  channel->addListener(rt::ev::kSoundComplete, key("sound"),
                       bind([this, weakChannel, then = std::move(then)](rt::Event& e) {
                         if (auto c = weakChannel.lock()) c->removeListener(rt::ev::kSoundComplete, key("sound"));
                         then(e);
                       }));
  channels_.push_back({channel});
  return channel;
}

// Takes off the end listeners without stopping the sounds themselves.
void Lifetime::dropSoundEnds() {
  auto channels = std::move(channels_);
  channels_.clear();
  for (auto& c : channels)
    if (auto ch = c.channel.lock()) ch->removeListener(rt::ev::kSoundComplete, key("sound"));
}

void Lifetime::listenTilt(std::function<void(double)> fn) {
  if (ended()) return;
  rt::R().input().accelerometer().addListener(rt::Accelerometer::kUpdate, key("tilt"),
                                              bind([fn = std::move(fn)](rt::Event& e) { fn(e.value); }));
  tilt_ = true;
}

void Lifetime::unlistenTilt() {
  if (!tilt_ || !rt::Runtime::exists()) return;
  rt::R().input().accelerometer().removeListener(rt::Accelerometer::kUpdate, key("tilt"));
  tilt_ = false;
}

void Lifetime::post(std::function<void()> fn) { rt::post(bind(std::move(fn))); }

}  // namespace toolkit
