/*
 * Arms a clip with hover and press listeners that share one Armed record, and later takes them off
 * by the same key. The listeners own the record, so they go on working after the ButtonClass is
 * gone.
 */
#include "reusables/ButtonClass.h"

#include "reusables/VarClass.h"
#include "runtime/trace.h"

namespace toolkit {

// The listeners hold this, not the ButtonClass, so that a button outlives its helper. Its
// address is the listeners' key.
struct ButtonClass::Armed {
  // Weak, because the clip's listeners own this record: a strong reference would close a cycle and
  // keep the clip alive for ever.
  std::weak_ptr<rt::Clip> clip_;
  Action fct;
  bool butBol, glowBol;
};

ButtonClass::ButtonClass(rt::ClipRef mcButton, Action fctDown, bool butBol, bool glowBol)
    : _mcButton(std::move(mcButton)) {
  if (!_mcButton) {
    rt::trace("[ButtonClass] no clip to make a button of");
    return;
  }
  armed_ = std::make_shared<Armed>(Armed{_mcButton, std::move(fctDown), butBol, glowBol});
  const rt::ListenerKey key(armed_.get(), "button");
  auto armed = armed_;
  _mcButton->addListener(rt::ev::kRollOver, key, [armed](rt::Event&) {
    auto clip = armed->clip_.lock();
    if (!clip) return;
    if (armed->butBol) clip->gotoAndStop(2);
    if (armed->glowBol) clip->setFilters({VarClass::GLOWS.glowsSelect});
  });
  _mcButton->addListener(rt::ev::kRollOut, key, [armed](rt::Event&) {
    auto clip = armed->clip_.lock();
    if (!clip) return;
    if (armed->butBol) clip->gotoAndStop(1);
    if (armed->glowBol) clip->setFilters({});
  });
  _mcButton->addListener(rt::ev::kPointerDown, key, [armed](rt::Event& e) {
    if (armed->fct) armed->fct(e);
  });
  _mcButton->setHandCursor(true);
}

void ButtonClass::removeAll() {
  // A second call, or one on a helper made without a clip, ends here. The record is let go last,
  // since its address is needed for the key.
  if (!_mcButton || !armed_) return;
  const rt::ListenerKey key(armed_.get(), "button");
  _mcButton->removeListener(rt::ev::kRollOver, key);
  _mcButton->removeListener(rt::ev::kRollOut, key);
  _mcButton->removeListener(rt::ev::kPointerDown, key);
  _mcButton->setHandCursor(false);
  armed_.reset();
}

}  // namespace toolkit
