/*
 * Keeps two process-wide slots, the fallback scope and the current one, and runs a scope's cancel
 * hooks. A guard saves the current slot and puts it back, so nested guards must end in reverse
 * order. While the slot is empty, current() answers with the fallback.
 */
#include "runtime/scope.h"

#include <algorithm>

namespace rt {
namespace {
ScopeRef& processScope() {
  static ScopeRef s = Scope::make("process");
  return s;
}
ScopeRef& currentSlot() {
  static ScopeRef s;
  return s;
}
}  // namespace

uint64_t Scope::onCancel(std::function<void()> fn) {
  uint64_t id = nextId_++;
  if (!alive_) return id;  // a dead scope owns nothing new
  hooks_.emplace_back(id, std::move(fn));
  return id;
}

void Scope::removeOnCancel(uint64_t id) {
  auto it = std::find_if(hooks_.begin(), hooks_.end(), [id](auto& h) { return h.first == id; });
  if (it != hooks_.end()) hooks_.erase(it);
}

void Scope::cancel() {
  if (!alive_) return;
  alive_ = false;
  // Moved out first, so a hook may call removeOnCancel on this scope without upsetting the walk.
  auto hooks = std::move(hooks_);
  hooks_.clear();
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) it->second();
}

ScopeRef Scope::current() {
  auto& c = currentSlot();
  return c ? c : processScope();
}
ScopeRef Scope::process() { return processScope(); }
void Scope::setProcess(ScopeRef s) { processScope() = std::move(s); }

ScopeGuard::ScopeGuard(ScopeRef s) : prev_(currentSlot()) { currentSlot() = std::move(s); }
ScopeGuard::~ScopeGuard() { currentSlot() = std::move(prev_); }

}  // namespace rt
