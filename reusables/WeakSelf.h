// Callbacks a controller hands out (button actions, listeners, tween and timer ends) hold it
// weakly: they run while the controller lives and do nothing once it is gone. Controllers are
// made and dropped many times per visit, and what they armed may outlive them (a button's
// listeners live on its clip), so no callback may keep a raw `this`.
//
//   playButton_ = std::make_unique<ButtonClass>(rootChild("btn_play"), whileAlive(this, &Title::play));
//   tile->addListener("DA", key, whileAlive(this, [](Title& self, rt::Event& e) { ... }));
//
// `fn` is a member function or a callable taking the controller first; the callback's own
// arguments (an event, say) follow when `fn` takes them and are dropped when it does not.
#pragma once
#include <functional>
#include <memory>
#include <type_traits>

namespace toolkit {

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

}  // namespace toolkit
