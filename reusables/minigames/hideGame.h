// The hide game, a bury-and-dig memory game. Objects of different kinds stand over a row of
// holes, drop into them and are covered; the heroine's thought bubble then rolls to the kind she
// wants, and the player digs the hole that holds it. Three right digs in a row win; a wrong dig
// starts the series again.
//
// Board `hideMc` on the root: the heroine `mcZorelle` (frame 1 at rest, 2 while the bubble
// rolls; her mouth `gura` says the voice line `j8_2`), objects `ob_0` to `ob_4` (kind = frame),
// holes `gr_0` to `gr_4` (1 open; 2 the covering clip, "gataAcoperit" when covered; 3 the
// digging clip, "gataSapat" when dug), marks `v_0` to `v_2`, the bubble `bula` (alpha 1 shown)
// with its strip `mc` (its y decides the kind in the bubble), the shovel `sapa` (follows the
// pointer while a hole may be dug, else parked at x 500). `_nivDif` decides how many holes are
// in play (3, 4 or 5). The board's exit button is the caller's.
#pragma once
#include <functional>
#include <memory>

#include "reusables/minigames/MiniGame.h"
#include "runtime/clip.h"
#include "runtime/sound.h"

namespace minigames {

class hideGame : public GameHandle {
 public:
  // Deals and starts the first turn at once. `onWin` is called once the right sound of the
  // third right dig in a row has ended.
  hideGame(const rt::ClipRef& root, rt::SoundRef rightSound, rt::SoundRef wrongSound,
           std::function<void()> onWin);

  // Closes the game where it stands: timers, tweens, the waits for the holes' clips, the voice
  // line and a pending sound's continuation stop; nothing is called back. The argument, an
  // event when wired to a button, is ignored.
  void inchideJoc();
  void inchideJoc(rt::Event&) { inchideJoc(); }
};

}  // namespace minigames
