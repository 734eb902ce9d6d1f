/*
 * Plays the music as a chain of channels, each started by the constructor, by the toggle or by the
 * end of the one before. The state lives in a shared object that the channel and button callbacks
 * hold only weakly, so they do nothing once it is gone. The toggle also sets VarClass::_vol, and
 * it does so even when the music class is missing.
 */
#include "reusables/playSoundB.h"

#include "reusables/VarClass.h"
#include "runtime/scope.h"
#include "runtime/trace.h"

namespace toolkit {

struct playSoundB::State : std::enable_shared_from_this<playSoundB::State> {
  rt::SoundRef _soundB;
  rt::ChannelRef _myChannel;
  double lastPosition = 0;
  bool _playBol = true;
  rt::ClipRef _mcB;
  std::unique_ptr<ButtonClass> bt_;
  // The music's channels and their listeners belong to the scope it was made in, whoever
  // presses the toggle.
  rt::ScopeRef scope_;

  // Plays from the start, looping; its end (after many passes) starts the loop again.
  void playLoop() {
    if (!_soundB) return;
    rt::ScopeGuard g(scope_);
    _myChannel = _soundB->play(0, kLoopPasses);
    listenForEnd(_myChannel, "loop");
  }

  // The pass resumed by the toggle; at its end the loop starts over.
  void playResumed() {
    // One pass from the stored position: stopped at 42 s of a 60 s piece, it plays the last 18 s
    // and then playLoop starts from 0.
    if (!_soundB) return;
    rt::ScopeGuard g(scope_);
    _myChannel = _soundB->play(lastPosition, 1);
    listenForEnd(_myChannel, "resume");
  }

  void listenForEnd(const rt::ChannelRef& channel, const char* tag) {
    std::weak_ptr<State> weak = weak_from_this();
    // The channel owns this listener, so a strong reference to the channel inside it would keep
    // the channel alive through itself.
    std::weak_ptr<rt::Channel> weakChannel = channel;
    channel->addListener(rt::ev::kSoundComplete, rt::ListenerKey(this, tag),
                         [weak, weakChannel, tag = std::string(tag)](rt::Event&) {
                           auto self = weak.lock();
                           if (!self) return;
                           if (auto c = weakChannel.lock()) {
                             c->removeListener(rt::ev::kSoundComplete,
                                               rt::ListenerKey(self.get(), tag));
                             c->stop();
                           }
                           self->playLoop();
                         });
  }

  void toggle() {
    if (_playBol) {
      if (_mcB) _mcB->gotoAndStop(2);
      _playBol = false;
      if (_myChannel) {
        // The position is read before the channel is stopped. The listeners go first too, so
        // nothing raised by the stop can be taken for the music's end and restart the loop.
        lastPosition = _myChannel->position();
        _myChannel->removeListenersOf(this);
        _myChannel->stop();
      }
      VarClass::_vol = 0;
    } else {
      if (_mcB) _mcB->gotoAndStop(1);
      _playBol = true;
      playResumed();
      VarClass::_vol = 1;
    }
  }
};

playSoundB::playSoundB(const std::string& snd, rt::ClipRef mcB) : s_(std::make_shared<State>()) {
  // The scope has to be stored before playLoop, which enters it to create the channel.
  s_->scope_ = rt::Scope::current();
  s_->_mcB = std::move(mcB);
  s_->_soundB = rt::Sound::fromLibrary(snd);
  if (!s_->_soundB) rt::trace("[playSoundB] no music: sound class " + snd + " is missing");
  s_->playLoop();
  if (s_->_mcB) {
    // The state owns the button, so the button's callback must not own the state in return.
    std::weak_ptr<State> weak = s_;
    s_->bt_ = std::make_unique<ButtonClass>(
        s_->_mcB,
        [weak](rt::Event&) {
          if (auto self = weak.lock()) self->toggle();
        },
        false, true);
  }
  VarClass::_vol = 1;
}

playSoundB::~playSoundB() {
  if (s_->bt_) s_->bt_->removeAll();
  // The channel is not stopped here; with its listener removed, its end no longer starts the loop
  // again.
  if (s_->_myChannel) s_->_myChannel->removeListenersOf(s_.get());
}

void playSoundB::toggle() { s_->toggle(); }
bool playSoundB::musicOn() const { return s_->_playBol; }
rt::ChannelRef playSoundB::channel() const { return s_->_myChannel; }
double playSoundB::lastPosition() const { return s_->lastPosition; }

}  // namespace toolkit
