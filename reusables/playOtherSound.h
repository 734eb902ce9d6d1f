// One voice line or short effect, played once while a mouth clip talks.
//
// The line starts at construction. On every frame its volume follows VarClass::_vol, so the
// music toggle mutes or restores a line already playing within one frame. When the sound has
// ended the mouth goes back to frame 1 (closed) and the continuation runs, once. A line still
// ends at its natural length while it is silent, so scenes can chain their next step on it.
//
// A sound that cannot be played (its class missing from the library, or no channel to play
// it on) still ends, with a trace line: after its length (for a missing class, the length a
// test has set for it), or at once (on the next tick) when it has none, so no scene waits
// forever for it.
//
// The object is only a handle: the line runs to its end whether or not anybody keeps it.
// Keep it to stop the line with unloadSound.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "runtime/clip.h"
#include "runtime/sound.h"

namespace toolkit {

class playOtherSound {
 public:
  playOtherSound(const std::string& soundClass, rt::ClipRef mouth = nullptr,
                 std::function<void()> continuation = {});

  // Stops the line at once; its continuation never runs afterwards. The mouth is left as it
  // is (the caller settles it). Does nothing once the line has ended.
  void unloadSound();

  // True until the line has ended or been stopped.
  bool playing() const;
  // The line's channel; null when the sound could not be played.
  rt::ChannelRef channel() const;

 private:
  struct State;
  std::shared_ptr<State> s_;
};

}  // namespace toolkit
