// Owner scopes. Every listener, timer, tween, channel, per-frame subscription, deferred call,
// pending load and display object belongs to the scope that was current when it was made.
// Cancelling a scope (unloading its module) makes sure none of its callbacks runs again.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class Scope;
class Library;
using ScopeRef = std::shared_ptr<Scope>;

class Scope {
 public:
  explicit Scope(std::string name) : name_(std::move(name)) {}
  static ScopeRef make(std::string name) { return std::make_shared<Scope>(std::move(name)); }

  const std::string& name() const { return name_; }
  bool alive() const { return alive_; }

  // A hook run when the scope is cancelled (stop a channel, end a drag, ...). Returns an id.
  uint64_t onCancel(std::function<void()> fn);
  void removeOnCancel(uint64_t id);
  // Runs the hooks newest first and marks the scope dead. Idempotent.
  void cancel();

  // The clip library of the scope's module: class names are looked up there.
  const std::shared_ptr<Library>& library() const { return library_; }
  void setLibrary(std::shared_ptr<Library> lib) { library_ = std::move(lib); }

  // The scope of the code that runs now (never null: falls back to the process scope).
  static ScopeRef current();
  // The process-wide fallback scope (the root module's scope while the runtime lives).
  static ScopeRef process();
  static void setProcess(ScopeRef s);

 private:
  std::string name_;
  bool alive_ = true;
  uint64_t nextId_ = 1;
  std::vector<std::pair<uint64_t, std::function<void()>>> hooks_;
  std::shared_ptr<Library> library_;
};

// Makes a scope current for the lifetime of the guard.
class ScopeGuard {
 public:
  explicit ScopeGuard(ScopeRef s);
  ~ScopeGuard();
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;

 private:
  ScopeRef prev_;
};

// A callback bound to the scope current at its creation: it runs in that scope, and not at
// all once the scope is cancelled.
template <class... Args>
class Bound {
 public:
  Bound() = default;
  Bound(std::function<void(Args...)> fn) : fn_(std::move(fn)), scope_(Scope::current()) {}
  explicit operator bool() const { return static_cast<bool>(fn_); }
  bool live() const { return fn_ && scope_ && scope_->alive(); }
  const ScopeRef& scope() const { return scope_; }
  void operator()(Args... args) const {
    if (!live()) return;
    ScopeGuard g(scope_);
    auto keep = fn_;  // the callback may replace itself
    keep(args...);
  }

 private:
  std::function<void(Args...)> fn_;
  ScopeRef scope_;
};

}  // namespace rt
