#include "reusables/playOtherSound.h"

#include <cmath>

#include "reusables/VarClass.h"
#include "runtime/runtime.h"
#include "runtime/timer.h"
#include "runtime/trace.h"

namespace toolkit {

struct playOtherSound::State {
  rt::SoundRef sound;
  rt::ChannelRef channel;
  rt::ClipRef mouth;
  std::function<void()> fct;
  rt::TimerRef stand_in;  // ends a line that could not be played
  bool done = false;

  rt::ListenerKey key() const { return rt::ListenerKey(this, "line"); }

  void detach() {
    done = true;
    if (channel) channel->removeListener(rt::ev::kSoundComplete, key());
    rt::R().offEnterFrame(key());
    if (stand_in) stand_in->cancel();
    stand_in.reset();
  }

  // The sound has ended (or its stand-in has run out).
  void ended() {
    if (done) return;
    detach();
    if (mouth) mouth->gotoAndStop(1);
    auto f = std::move(fct);
    fct = nullptr;
    if (f) f();
  }
};

playOtherSound::playOtherSound(const std::string& soundClass, rt::ClipRef mouth,
                               std::function<void()> continuation)
    : s_(std::make_shared<State>()) {
  auto s = s_;
  s->sound = rt::Sound::fromLibrary(soundClass);
  s->fct = std::move(continuation);
  s->mouth = std::move(mouth);
  if (s->mouth) s->mouth->play();

  if (s->sound) {
    s->channel = s->sound->play(0, 1, VarClass::_vol, 0);
    if (s->channel) {
      // The per-frame handler keeps the line alive while it plays; the channel only knows
      // it weakly, so a channel and its line never hold each other.
      rt::R().onEnterFrame(s->key(), [s] {
        if (s->channel && s->channel->volume() != VarClass::_vol)
          s->channel->setVolume(VarClass::_vol);
      });
      std::weak_ptr<State> weak = s;
      s->channel->addListener(rt::ev::kSoundComplete, s->key(), [weak](rt::Event&) {
        if (auto line = weak.lock()) line->ended();
      });
      return;
    }
  }

  // Nothing to play: the line still lasts as long as the sound would have (the length a test
  // gave a missing class), or ends on the next tick when no length is known.
  double length = 0;
  if (s->sound) length = s->sound->lengthMs();
  else if (auto o = rt::R().sound().lengthOverride(soundClass)) length = *o;
  const bool timed = std::isfinite(length) && length > 0;
  rt::trace("[playOtherSound] sound " + soundClass + " cannot be played; it ends " +
            (timed ? "after " + std::to_string(static_cast<long long>(length)) + " ms"
                   : std::string("at once")));
  if (timed) {
    s->stand_in = rt::after(length, [s] { s->ended(); });
  } else {
    rt::post([s] { s->ended(); });
  }
}

void playOtherSound::unloadSound() {
  if (s_->done) return;
  s_->detach();
  s_->fct = nullptr;
  if (s_->channel) s_->channel->stop();
}

bool playOtherSound::playing() const { return !s_->done; }

rt::ChannelRef playOtherSound::channel() const { return s_->channel; }

}  // namespace toolkit
