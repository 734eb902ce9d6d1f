/*
 * Keeps a list of armed node and event pairs beside the listeners themselves, all registered under
 * one key, so that closing can find and remove them. Nodes are held weakly, so the list does not
 * keep a removed clip alive.
 */
#include "specialized/Niv1/scene/Gate.h"

#include <algorithm>


namespace scene {

void Gate::arm(const rt::NodeRef& node, const std::string& type, rt::Handler fn) {
  if (!node) return;
  // The first handler stays; a second `fn` for the same pair is dropped.
  if (armed(node.get(), type)) return;
  node->addListener(type, key(), std::move(fn));
  if (handCursor_) node->setHandCursor(true);
  armed_.push_back(Member{node, type, handCursor_});
}

void Gate::disarm(const rt::NodeRef& node, const std::string& type) {
  if (!node) return;
  node->removeListener(type, key());
  bool hadCursor = false, keepsCursor = false;
  std::vector<Member> kept;
  for (auto& m : armed_) {
    const bool same = m.node.lock() == node;
    if (same && m.type == type) {
      hadCursor = hadCursor || m.handCursor;
      continue;
    }
    // A node armed for both click and press keeps its hand cursor until the second of them is
    // disarmed.
    if (same && m.handCursor) keepsCursor = true;
    kept.push_back(std::move(m));
  }
  armed_ = std::move(kept);
  if (hadCursor && !keepsCursor) node->setHandCursor(false);
}

void Gate::disarmAll() {
  auto members = std::move(armed_);
  armed_.clear();
  for (auto& m : members) {
    auto n = m.node.lock();
    if (!n) continue;
    n->removeListener(m.type, key());
    if (m.handCursor) n->setHandCursor(false);
  }
}

bool Gate::armed(const rt::DisplayObject* node, const std::string& type) const {
  for (auto& m : armed_)
    if (m.node.lock().get() == node && (type.empty() || m.type == type)) return true;
  return false;
}

}  // namespace scene
