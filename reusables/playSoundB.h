// The one background music of the run and its on/off toggle.
//
// The music starts at once and loops for the whole run. A press on the toggle switches it off
// (toggle frame 2, VarClass::_vol 0: every effect and voice line then plays silently) and on
// again (frame 1, _vol 1); switching on resumes the music where it was switched off, finishes
// that pass and then loops from the start again. Nothing else stops it.
//
// Keep the object for the whole run: the toggle and the loop stop working once it is gone.
#pragma once
#include <memory>
#include <string>

#include "reusables/ButtonClass.h"
#include "runtime/clip.h"
#include "runtime/sound.h"

namespace toolkit {

class playSoundB {
 public:
  // `snd`: the library sound class of the music; `mcB`: the toggle clip (frame 1 music on,
  // frame 2 music off).
  playSoundB(const std::string& snd, rt::ClipRef mcB);
  ~playSoundB();
  playSoundB(const playSoundB&) = delete;
  playSoundB& operator=(const playSoundB&) = delete;

  // What the toggle's press does.
  void toggle();

  bool musicOn() const;
  // The channel playing now (or last played); null when the music class is missing.
  rt::ChannelRef channel() const;
  // Where the toggle last stopped the music, in ms within its pass.
  double lastPosition() const;

  // Passes of one looping play; when they are over the loop starts again.
  static constexpr int kLoopPasses = 10000;

 private:
  struct State;
  std::shared_ptr<State> s_;
};

}  // namespace toolkit
