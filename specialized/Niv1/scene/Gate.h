// An input gate: the set of handlers a scene registers when its input goes on, all taken away
// again at once when it goes off. Arming the same member for the same event twice keeps one
// registration, and closing removes everything that was armed, whatever state the members
// are in by then.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "runtime/display.h"
#include "runtime/events.h"

namespace scene {

class Gate {
 public:
  explicit Gate(const void* owner, std::string tag = "gate") : owner_(owner), tag_(std::move(tag)) {}
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  // Armed members show the hand cursor while armed.
  void setHandCursor(bool on) { handCursor_ = on; }

  // Registers `fn` for `type` on `node` until the gate closes.
  void arm(const rt::NodeRef& node, const std::string& type, rt::Handler fn);
  void click(const rt::NodeRef& node, rt::Handler fn) { arm(node, rt::ev::kClick, std::move(fn)); }
  void press(const rt::NodeRef& node, rt::Handler fn) { arm(node, rt::ev::kPointerDown, std::move(fn)); }
  // Takes one member's handler of `type` away before the gate closes.
  void disarm(const rt::NodeRef& node, const std::string& type);
  // Takes every handler away.
  void disarmAll();

  // Is `node` armed for `type` now?
  bool armed(const rt::DisplayObject* node, const std::string& type) const;
  size_t size() const { return armed_.size(); }

 private:
  struct Member {
    std::weak_ptr<rt::DisplayObject> node;
    std::string type;
    bool handCursor;
  };
  rt::ListenerKey key() const { return rt::ListenerKey(owner_, tag_); }

  const void* owner_;
  std::string tag_;
  bool handCursor_ = false;
  std::vector<Member> armed_;
};

}  // namespace scene
