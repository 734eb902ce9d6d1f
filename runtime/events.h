// Named events on display objects and plain event sources.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/scope.h"

namespace rt {

class EventSource;
class DisplayObject;

// Event types the runtime itself sends.
namespace ev {
inline const std::string kPointerDown = "pointerDown";
inline const std::string kPointerUp = "pointerUp";
inline const std::string kClick = "click";
inline const std::string kRollOver = "rollOver";
inline const std::string kRollOut = "rollOut";
inline const std::string kPointerMove = "pointerMove";
inline const std::string kAddedToStage = "addedToStage";
inline const std::string kRemovedFromStage = "removedFromStage";
inline const std::string kKeyDown = "keyDown";
inline const std::string kActivate = "activate";
inline const std::string kDeactivate = "deactivate";
inline const std::string kComplete = "complete";
inline const std::string kIoError = "ioError";
inline const std::string kTimer = "timer";
inline const std::string kTimerComplete = "timerComplete";
inline const std::string kSoundComplete = "soundComplete";
}  // namespace ev

inline constexpr int KEY_BACK = 0x01000016;
inline constexpr int KEY_ESCAPE = 27;

struct Event {
  Event() = default;
  explicit Event(std::string t, bool bub = false) : type(std::move(t)), bubbles(bub) {}

  std::string type;
  bool bubbles = false;
  EventSource* target = nullptr;
  EventSource* currentTarget = nullptr;

  // Pointer events: stage position and the position in the current target's space.
  double stageX = 0, stageY = 0;
  double localX = 0, localY = 0;
  // Key events.
  int keyCode = 0;
  // Text data: a download's body, an error text.
  std::string text;
  // Other data (a sound channel, a reading ...).
  std::shared_ptr<void> payload;
  double value = 0;

  void stopPropagation() { stopped_ = true; }
  void stopImmediatePropagation() { stopped_ = stoppedNow_ = true; }
  void preventDefault() { prevented_ = true; }
  bool defaultPrevented() const { return prevented_; }
  bool propagationStopped() const { return stopped_; }
  bool immediateStopped() const { return stoppedNow_; }

  // The display objects behind target and currentTarget (null for plain sources).
  DisplayObject* targetObject() const;
  DisplayObject* currentObject() const;
  // currentTarget's instance name ("" for plain sources).
  const std::string& currentName() const;
  const std::string& targetName() const;

 private:
  bool stopped_ = false, stoppedNow_ = false, prevented_ = false;
};

using Handler = std::function<void(Event&)>;

// Who registered a listener: an owning object and a tag. Adding the same key again for the
// same type keeps the one registration.
struct ListenerKey {
  const void* owner = nullptr;
  std::string tag;
  ListenerKey() = default;
  ListenerKey(const void* o) : owner(o) {}
  ListenerKey(const void* o, std::string t) : owner(o), tag(std::move(t)) {}
  bool operator==(const ListenerKey& k) const { return owner == k.owner && tag == k.tag; }
};

class EventSource {
 public:
  EventSource() = default;
  EventSource(const EventSource&) = delete;
  EventSource& operator=(const EventSource&) = delete;
  virtual ~EventSource() = default;

  void addListener(const std::string& type, ListenerKey key, Handler fn);
  void removeListener(const std::string& type, const ListenerKey& key);
  void removeListenersOf(const void* owner);
  void removeAllListeners();
  bool hasListener(const std::string& type) const;
  size_t listenerCount(const std::string& type) const;

  // Sends the event. Plain sources never bubble; display objects override this to bubble.
  virtual void dispatch(Event& e);
  void dispatch(const std::string& type) {
    Event e(type);
    dispatch(e);
  }

  // Runs this node's listeners for e (target and currentTarget must be set by the caller).
  void deliverHere(Event& e);

 private:
  struct Listener {
    ListenerKey key;
    Handler fn;
    ScopeRef scope;
    bool removed = false;
  };
  std::map<std::string, std::vector<std::shared_ptr<Listener>>> listeners_;
};

}  // namespace rt
