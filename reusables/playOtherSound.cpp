#include "reusables/playOtherSound.h"

#include <cmath>

#include "reusables/VarClass.h"
#include "runtime/runtime.h"
#include "runtime/timer.h"
#include "runtime/trace.h"

namespace toolkit {

struct playOtherSound::State {
  rt::SoundRef sound_;
  rt::ChannelRef channel_;
  rt::ClipRef mouth_;
  std::function<void()> fct;
  rt::TimerRef standIn_;  // ends a line that could not be played
  bool done_ = false;

  rt::ListenerKey key() const { return rt::ListenerKey(this, "line"); }

  void detach() {
    done_ = true;
    if (channel_) channel_->removeListener(rt::ev::kSoundComplete, key());
    rt::R().offEnterFrame(key());
    if (standIn_) standIn_->cancel();
    standIn_.reset();
  }

  // The sound has ended (or its stand-in has run out).
  void ended() {
    if (done_) return;
    detach();
    if (mouth_) mouth_->gotoAndStop(1);
    auto f = std::move(fct);
    fct = nullptr;
    if (f) f();
  }
};

playOtherSound::playOtherSound(const std::string& soundClass, rt::ClipRef mouth,
                               std::function<void()> continuation)
    : s_(std::make_shared<State>()) {
  auto s = s_;
  s->sound_ = rt::Sound::fromLibrary(soundClass);
  s->fct = std::move(continuation);
  s->mouth_ = std::move(mouth);
  if (s->mouth_) s->mouth_->play();

  if (s->sound_) {
    s->channel_ = s->sound_->play(0, 1, VarClass::_vol, 0);
    if (s->channel_) {
      // The per-frame handler keeps the line alive while it plays; the channel only knows
      // it weakly, so a channel and its line never hold each other.
      rt::R().onEnterFrame(s->key(), [s] {
        if (s->channel_ && s->channel_->volume() != VarClass::_vol)
          s->channel_->setVolume(VarClass::_vol);
      });
      std::weak_ptr<State> weak = s;
      s->channel_->addListener(rt::ev::kSoundComplete, s->key(), [weak](rt::Event&) {
        if (auto line = weak.lock()) line->ended();
      });
      return;
    }
  }

  // Nothing to play: the line still lasts as long as the sound would have (the length a test
  // gave a missing class), or ends on the next tick when no length is known.
  double length = 0;
  if (s->sound_) length = s->sound_->lengthMs();
  else if (auto o = rt::R().sound().lengthOverride(soundClass)) length = *o;
  const bool timed = std::isfinite(length) && length > 0;
  rt::trace("[playOtherSound] sound " + soundClass + " cannot be played; it ends " +
            (timed ? "after " + std::to_string(static_cast<long long>(length)) + " ms"
                   : std::string("at once")));
  if (timed) {
    s->standIn_ = rt::after(length, [s] { s->ended(); });
  } else {
    rt::post([s] { s->ended(); });
  }
}

void playOtherSound::unloadSound() {
  if (s_->done_) return;
  s_->detach();
  s_->fct = nullptr;
  if (s_->channel_) s_->channel_->stop();
}

bool playOtherSound::playing() const { return !s_->done_; }

rt::ChannelRef playOtherSound::channel() const { return s_->channel_; }

}  // namespace toolkit
