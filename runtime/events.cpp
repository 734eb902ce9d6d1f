/*
 * Keeps listeners in one list per event type and calls them in the order they were added. A
 * registration holds the scope that was current when it was added: its handler runs inside that
 * scope, and once the scope is dead the next delivery of that type skips and drops it. Removal
 * flags a record as well as erasing it, because a delivery in progress walks its own copy of the
 * list, which shares the records.
 */
#include "runtime/events.h"

#include <algorithm>

namespace rt {

void EventSource::addListener(const std::string& type, ListenerKey key, Handler fn) {
  auto& list = listeners_[type];
  for (auto& l : list)
    if (!l->removed && l->key == key) return;
  auto l = std::make_shared<Listener>();
  l->key = std::move(key);
  l->fn = std::move(fn);
  l->scope = Scope::current();
  list.push_back(std::move(l));
}

void EventSource::removeListener(const std::string& type, const ListenerKey& key) {
  auto it = listeners_.find(type);
  if (it == listeners_.end()) return;
  auto& list = it->second;
  for (auto& l : list)
    if (l->key == key) l->removed = true;
  list.erase(std::remove_if(list.begin(), list.end(), [](auto& l) { return l->removed; }),
             list.end());
}

void EventSource::removeListenersOf(const void* owner) {
  for (auto& [type, list] : listeners_) {
    for (auto& l : list)
      if (l->key.owner == owner) l->removed = true;
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& l) { return l->removed; }),
               list.end());
  }
}

void EventSource::removeAllListeners() {
  // Clearing the map alone would not stop a running delivery, whose snapshot keeps the records
  // alive.
  for (auto& [type, list] : listeners_)
    for (auto& l : list) l->removed = true;
  listeners_.clear();
}

bool EventSource::hasListener(const std::string& type) const { return listenerCount(type) > 0; }

size_t EventSource::listenerCount(const std::string& type) const {
  auto it = listeners_.find(type);
  if (it == listeners_.end()) return 0;
  size_t n = 0;
  // Listeners of a dead scope can stay listed until the next delivery, so they are not counted.
  for (auto& l : it->second)
    if (!l->removed && l->scope->alive()) ++n;
  return n;
}

void EventSource::deliverHere(Event& e) {
  auto it = listeners_.find(e.type);
  if (it == listeners_.end()) return;
  // A snapshot: listeners added now wait for the next event; removed ones are skipped.
  auto snapshot = it->second;
  for (auto& l : snapshot) {
    if (l->removed) continue;
    if (!l->scope->alive()) {
      l->removed = true;
      continue;
    }
    {
      ScopeGuard g(l->scope);
      auto fn = l->fn;
      fn(e);
    }
    // Leaves only the loop, so the cleanup below still runs.
    if (e.immediateStopped()) break;
  }
  // Drop dead registrations (removed, or of a cancelled scope). The map entry may be gone if
  // a handler cleared every listener.
  it = listeners_.find(e.type);
  if (it != listeners_.end()) {
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](auto& l) { return l->removed || !l->scope->alive(); }),
               list.end());
  }
}

void EventSource::dispatch(Event& e) {
  e.target = this;
  e.currentTarget = this;
  deliverHere(e);
}

}  // namespace rt
