// The Tower of Hanoi: five disks on three pegs, moved one top disk at a time from the first peg
// to the third, never onto a smaller disk.
//
// Board `matchMc` on the root: disk slots `drop_` + level digit + peg digit (levels 0, the
// bottom, to 4 on pegs 0 to 2); a visible slot holds the disk whose size is its frame (2 the
// biggest, 6 the smallest), a hidden slot is an empty place; each slot's child `mcHit` is the
// part of the disk tested against the pegs. Pegs `b_0` to `b_2`, whose boxes are the drop
// zones; the goal picture `modelMc`, shown for the first 3000 ms and then removed; the exit
// button `bt_exit`.
//
// Only the top disk of a peg answers the pointer. A dragged disk follows the pointer with its
// centre on it; at the release the first peg (in the order b_0, b_1, b_2) whose box overlaps its
// `mcHit` decides: the disk goes back, and a legal move onto another peg shows it in that peg's
// lowest empty slot. The exit button acts on press, not during the goal picture nor during a
// drag. No sound, score or time limit.
#pragma once
#include <functional>
#include <memory>

#include "reusables/minigames/MiniGame.h"
#include "runtime/clip.h"

namespace minigames {

class matchGameAs : public GameHandle {
 public:
  // The root stands on the board's frame already. `onWin` is called right after the legal move
  // that completes the tower on the third peg; `onClose` when the exit button is pressed.
  matchGameAs(const rt::ClipRef& root, std::function<void()> onWin, std::function<void()> onClose);
};

}  // namespace minigames
