// What the runtime's own units need of the run they belong to. The runtime hands itself in when
// it starts; input and the module loader reach the run through this, never through the
// runtime's header, so that nothing in the runtime includes the runtime that owns it.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "runtime/scope.h"

namespace rt {

class Stage;
class Modules;

class Host {
 public:
  virtual ~Host() = default;
  // The running host; there is one while a runtime exists.
  static Host& current();
  static bool exists();

  virtual const std::string& hostAssetsDir() const = 0;
  virtual const ScopeRef& hostRootScope() const = 0;
  virtual const std::shared_ptr<Stage>& hostStage() = 0;
  virtual Modules& hostModules() = 0;
  // A call in phase 1 of the next tick, after the current handler returns.
  virtual void hostPost(std::function<void()> fn) = 0;
  // An input delivery for phase 1 of the next tick.
  virtual void hostQueueInput(std::function<void()> fn) = 0;
  virtual void hostSetCursorHand(bool hand) = 0;
  virtual void hostSetPointerHidden(bool hidden) = 0;
  virtual void hostRequestExit() = 0;
  virtual void hostReportBroken(const std::string& reason) = 0;
  // Whether the game runs against the real clock (the window), not the virtual one alone.
  virtual bool hostRealTime() const = 0;

 protected:
  static void setCurrent(Host* host);
};

}  // namespace rt
