// The shape sorter: twelve shapes lie on the board and a layout of outlines, each wanting one
// kind of shape, waits to be filled; the player drags each wanted shape onto its outline.
// Shapes no outline wants are decoys. Every outline filled wins; the third wrong drop loses.
//
// Board `shapeMc` on the root: shapes `drag_0` to `drag_11` (`drag_`i is of kind i + 1); the
// layouts `forme`, one frame per difficulty (frame `_nivDif` + 1: 6, 9 or 12 outlines), whose
// outlines `drop_` + difficulty digit + index want the kind of their frame, with the drop area
// `mcHit` and, as their lowest child, the fill (frame 1 empty, 2 while the right sound plays,
// 3 filled); the wrong-drop marks `v_0` to `v_2`.
//
// A drop is judged by the first outline, in index order, whose `mcHit` box overlaps the
// shape's box; a filled outline keeps its area, so a drop on it is wrong. No shape can be
// dragged while a sound plays. No timer and no exit.
#pragma once
#include <functional>
#include <memory>

#include "reusables/minigames/MiniGame.h"
#include "runtime/clip.h"
#include "runtime/sound.h"

namespace minigames {

class shapeGameAs : public GameHandle {
 public:
  // Deals and arms at once. `onLose` is called when the wrong sound of the third wrong drop has
  // ended, `onWin` when the right sound of the last outline has ended.
  shapeGameAs(const rt::ClipRef& root, rt::SoundRef rightSound, rt::SoundRef wrongSound,
              std::function<void()> onLose, std::function<void()> onWin);
};

}  // namespace minigames
