// The lifetime kit: ties callbacks to their owner's life.
//
// A module's objects come and go (controllers many times per visit), while what they armed may
// outlive them: a button's listeners live on its clip, a timer in the runtime's queue. So
//
// - a call bound to an owner is skipped once the owner is gone (or its life has ended):
//     life_.bind([this] { ... })            // an owner that keeps a Lifetime
//     whileAlive(this, &Title::play)        // a shared-owned owner, held weakly
// - what an owner registers through its Lifetime (listeners, one-shot waits, timers, tweens,
//   frame handlers, sound ends, the tilt) is cancelled at once when the life ends: when the
//   owner says so (a controller handing on, a game ending) or when the owner goes.
//
// "Play a sound, then ...": playOnce() calls `then` when the sound has ended; a sound that is
// missing ends on the next tick, so a flow never waits for ever.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/display.h"
#include "runtime/events.h"
#include "runtime/sound.h"
#include "runtime/timer.h"
#include "runtime/tween.h"

namespace toolkit {

// `fn` held for `self` weakly: it runs while `self` lives and does nothing once it is gone.
// `fn` is a member function or a callable taking the owner first; the callback's own arguments
// (an event, say) follow when `fn` takes them and are dropped when it does not.
template <class T, class Fn>
auto whileAlive(const std::shared_ptr<T>& self, Fn fn) {
  return [weak = std::weak_ptr<T>(self), fn = std::move(fn)](auto&... args) {
    auto alive = weak.lock();
    if (!alive) return;
    if constexpr (std::is_invocable_v<const Fn&, T&, decltype(args)...>)
      std::invoke(fn, *alive, args...);
    else
      std::invoke(fn, *alive);
  };
}

// For shared-owned objects that know their owner (display objects, enable_shared_from_this).
// Not from a constructor: the object is not shared-owned yet.
template <class T, class Fn>
auto whileAlive(T* self, Fn fn) {
  return whileAlive(std::static_pointer_cast<T>(self->shared_from_this()), std::move(fn));
}

class Lifetime {
 public:
  // `owner` keys the listeners registered here (with their tags).
  explicit Lifetime(const void* owner);
  ~Lifetime();
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  // Cancels everything registered so far; bound calls made before are skipped from now on.
  // Registrations after the end are refused. Safe inside one of its own callbacks.
  void end();
  bool ended() const { return !*token_; }
  // A new life after an end (a game played again by the same owner).
  void renew();

  // `fn` that does nothing once this life has ended or its owner is gone. Works for handlers
  // with and without an event (arguments `fn` does not take are dropped).
  template <class F>
  auto bind(F fn) const {
    std::weak_ptr<bool> token = token_;
    return [token, fn = std::move(fn)](auto&&... args) {
      auto alive = token.lock();
      if (!alive || !*alive) return;
      if constexpr (std::is_invocable_v<const F&, decltype(args)...>)
        fn(std::forward<decltype(args)>(args)...);
      else
        fn();
    };
  }
  std::function<void()> bindCall(std::function<void()> fn) const { return bind(std::move(fn)); }
  std::function<void(rt::Event&)> bindHandler(std::function<void(rt::Event&)> fn) const {
    return bind(std::move(fn));
  }

  rt::ListenerKey key(const std::string& tag = "") const { return rt::ListenerKey(owner_, tag); }

  // A listener for `type` on `node` under `tag`, until unlisten() or the end.
  void listen(const rt::NodeRef& node, const std::string& type, std::function<void(rt::Event&)> fn,
              const std::string& tag = "");
  void unlisten(const rt::NodeRef& node, const std::string& type, const std::string& tag = "");
  // Listens once for `type` on `node` (raised there or bubbling up to it): the listener goes
  // before `then` runs. Waiting again for the same node, type and tag replaces the wait.
  void once(const rt::NodeRef& node, const std::string& type, std::function<void()> then,
            const std::string& tag = "wait");
  // A one-shot timer; its handle can be cancelled early.
  rt::TimerRef after(double ms, std::function<void()> fn);
  // A property tween whose callbacks run only while this life lasts.
  rt::TweenRef tween(const rt::NodeRef& node, double seconds, const rt::TweenProps& props,
                     rt::TweenOptions opts = {});
  // A per-frame handler under `tag`, until stopFrame(tag) or the end.
  void everyFrame(const std::string& tag, std::function<void()> fn);
  void stopFrame(const std::string& tag);
  // Plays `sound` once at `volume`; `then` when it has ended. A missing sound ends on the next
  // tick. Returns the channel (null for a missing sound).
  rt::ChannelRef playOnce(const rt::SoundRef& sound, double volume, std::function<void(rt::Event&)> then = {});
  // The ends of sounds still playing are never heard.
  void dropSoundEnds();
  // The latest sideways tilt, in g, until unlistenTilt() or the end.
  void listenTilt(std::function<void(double)> fn);
  void unlistenTilt();
  // Calls `fn` on the next tick, while this life lasts.
  void post(std::function<void()> fn);

 private:
  struct Heard {
    std::weak_ptr<rt::DisplayObject> node;
    std::string type, tag;
  };
  struct Channel {
    std::weak_ptr<rt::Channel> channel;
  };

  const void* owner_;
  std::shared_ptr<bool> token_;
  std::vector<Heard> heard_;
  std::vector<rt::TimerRef> timers_;
  std::vector<rt::TweenRef> tweens_;
  std::vector<std::string> frames_;
  std::vector<Channel> channels_;
  bool tilt_ = false;
};

}  // namespace toolkit
