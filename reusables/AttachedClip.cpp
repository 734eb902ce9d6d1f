#include "reusables/AttachedClip.h"

namespace toolkit {

AttachedClip::AttachedClip() {
  // A controller draws nothing and is never a pointer target.
  setMouseEnabled(false);
  setMouseChildren(false);
  addListener(rt::ev::kAddedToStage, rt::ListenerKey(this, "attach"), [this](rt::Event&) {
    if (setUp_) return;
    auto* p = parent();
    auto clip = p ? std::dynamic_pointer_cast<rt::Clip>(p->shared_from_this()) : nullptr;
    if (!clip) return;
    setUp_ = true;
    root_ = clip;
    removeListener(rt::ev::kAddedToStage, rt::ListenerKey(this, "attach"));
    onAttached();
  });
}

}  // namespace toolkit
