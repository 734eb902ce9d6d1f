// A clip made into a button whose action runs on pointer press (not on release), with an
// optional hover look (frame 2 while the pointer is over it, frame 1 when it leaves) and an
// optional yellow select glow.
//
// The listeners live on the clip, so the button keeps working whether or not its creator
// keeps the ButtonClass; keep it to call removeAll later.
#pragma once
#include <functional>
#include <memory>

#include "runtime/clip.h"
#include "runtime/events.h"

namespace toolkit {

class ButtonClass {
 public:
  using Action = std::function<void(rt::Event&)>;

  // Arms the clip at once. `butBol`: hover frames; `glowBol`: select glow.
  ButtonClass(rt::ClipRef mcButton, Action fctDown, bool butBol = true, bool glowBol = true);
  ButtonClass(const ButtonClass&) = delete;
  ButtonClass& operator=(const ButtonClass&) = delete;

  // Disarms the clip: no more over, out or press, no hand cursor. The clip keeps the frame
  // and the filters it has now.
  void removeAll();

  const rt::ClipRef& clip() const { return _mcButton; }

 private:
  struct Armed;  // what the clip's listeners share

  rt::ClipRef _mcButton;
  std::shared_ptr<Armed> armed_;
};

}  // namespace toolkit
