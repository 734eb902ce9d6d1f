/*
 * Steps a clip through two notice-driven stages and staggers filter tweens over a list of clips.
 * The state lives apart from the animClass object and the armed listener holds it strongly, so a
 * caller may drop the object at once and the stages still run. Control passes from start() to
 * firstDone() to secondDone(), the last two first taking off the listener that called them.
 */
#include "reusables/animClass.h"

#include "runtime/trace.h"
#include "runtime/tween.h"

namespace toolkit {

struct animClass::State : std::enable_shared_from_this<animClass::State> {
  rt::ClipRef clip_;
  std::function<void()> first_, second_;

  rt::ListenerKey key() const { return rt::ListenerKey(this, "anim"); }

  void start() {
    clip_->gotoAndStop(1);
    clip_->setVisible(true);
    auto self = shared_from_this();
    clip_->addListener("gataAnim1", key(), [self](rt::Event&) { self->firstDone(); });
    if (auto child = std::dynamic_pointer_cast<rt::Clip>(clip_->getChildAt(0)))
      child->play();
    else
      rt::trace("[animClass] " + clip_->name() + " has no animation clip as its lowest child");
  }

  void firstDone() {
    clip_->removeListener("gataAnim1", key());
    // The frame changes before the callback, so `first_` finds the clip already on its second
    // stage.
    clip_->gotoAndStop(2);
    if (first_) first_();
    auto self = shared_from_this();
    clip_->addListener("gataAnim2", key(), [self](rt::Event&) { self->secondDone(); });
  }

  void secondDone() {
    clip_->removeListener("gataAnim2", key());
    if (second_) second_();
  }
};

animClass::animClass(rt::ClipRef clip, std::function<void()> first, std::function<void()> second)
    : s_(std::make_shared<State>()) {
  // With a null clip nothing is armed and neither callback runs.
  if (!clip) return;
  s_->clip_ = std::move(clip);
  s_->first_ = std::move(first);
  s_->second_ = std::move(second);
  s_->start();
}

rt::Filter Glow_bevelOb::glow(uint32_t colour) { return rt::Filter::glow(colour, 1, 10, 10, 4, 5); }

rt::Filter Glow_bevelOb::bevel() {
  return rt::Filter::bevel(10, 25, 0xFFFFFF, 1, 0x000000, 1, 10, 10, 3, 1);
}

Glow_bevelOb::Glow_bevelOb(const std::vector<rt::NodeRef>& clips, double seconds,
                           const std::string& kind, std::function<void()> callback,
                           uint32_t colour) {
  // A kind other than "glow" gives the bevel, and `colour` is then ignored.
  const bool isGlow = kind == "glow";
  const rt::Filter filter = isGlow ? glow(colour) : bevel();
  for (size_t i = 0; i < clips.size(); ++i) {
    if (!clips[i]) continue;
    rt::FilterTweenOptions opts;
    opts.onComplete = callback;
    if (isGlow) opts.ease = rt::Ease::CubicInOut;
    // The delay goes by list index, so a null entry still uses up its slot: for {a, null, c} the
    // glows start at 0 and 1.0 s, the bevels at 0 and 0.4 s.
    opts.delay = (isGlow ? 0.5 : 0.2) * static_cast<double>(i);
    rt::tween::filterTween(clips[i], seconds, filter, opts);
  }
}

}  // namespace toolkit
