// The runner: the companion Dorbo runs over a moving ground, jumps over stones and ducks under
// bees; five clean passes in a row win. No scene starts it; it has no exit and no loss.
//
// Board `runMc`: ground tiles `b_0` to `b_19` (`b_0` the right-most), marks `v_0` to `v_4`
// with their star `stea`, the arrow `sageata` (follows the pointer: frame 1 above the board's
// y 0, a press there jumps; frame 2 below, a press there ducks until the release), the
// companion `dorbo` (1 running, 2 the jump clip, 3 the duck clip; both raise "gataSalt"; its
// `hitMc` meets the obstacles), the bee `albina` and the stone `piatra`. Board frame 2 is the
// closing trampoline jump, which raises "gataSageata".
//
// A pass claims the next mark at once and marks it when its sound ends, so two passes close
// together mark two places; the fifth claim starts the finale when its sound ends. A hit
// clears the series when its sound ends. `_nivDif` sets how the obstacles come.
#pragma once
#include <functional>
#include <memory>

#include "reusables/minigames/MiniGame.h"
#include "runtime/clip.h"
#include "runtime/sound.h"

namespace minigames {

class runGameAs : public GameHandle {
 public:
  // Starts at once; `onWin` is called when the board's trampoline jump raises "gataSageata".
  runGameAs(const rt::ClipRef& root, rt::SoundRef passSound, rt::SoundRef hitSound, std::function<void()> onWin);
};

}  // namespace minigames
