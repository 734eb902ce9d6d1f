// The pawn ring: five numbered pawns on a ring of five places around a centre place, one place
// always empty. A tapped pawn slides into the empty place when that place is next to it; the
// puzzle is solved when every ring place holds its own pawn.
//
// Board `pawnMc` on the root: ring places `p_0` to `p_4` in ring order (`p_4` next to `p_0`) and
// the centre `p_5`, next to all five. A place is occupied at alpha 1 and empty at alpha 0; an
// occupied place shows its pawn's number by its frame (1 to 5), and pawn n belongs on `p_`(n-1).
// An emptied place keeps the frame of the pawn that last left it.
//
// The deal follows `_nivDif`: 0 swaps two ring places, 1 turns three round, 2 deals any order
// (the solved one included). The win test reads the ring places' frames only, so at difficulty
// 2 a solved deal wins with the first move. No sound, timer, score or exit.
#pragma once
#include <functional>
#include <memory>

#include "reusables/minigames/MiniGame.h"
#include "runtime/clip.h"

namespace minigames {

class pawnGameAs : public GameHandle {
 public:
  // Deals and arms at once; `onWin` is called once, when the move that puts the last pawn home
  // has ended.
  pawnGameAs(const rt::ClipRef& root, std::function<void()> onWin);
};

}  // namespace minigames
