// The two tilt catch games. Ten objects fall one after another from their places at the top of
// the board `gameMc`; the player tilts the device (on a desktop: holds the arrow keys) to move a
// carrier sideways under them, and an object that touches the carrier's `hitMc` is caught and
// judged by its kind (its frame).
//
// `catchGame` (the gold mine): the cart `vagon` with its counter `nr` (frame = good catches + 1)
// and three lives `v_0` to `v_2`. Kinds 1 to 4 are treasure, 5 to 8 are not; each good catch is
// counted aloud by the next voice class. Ten good catches win (once the tenth voice has ended;
// the cart rolls on until then), three bad ones lose (once the bad sound has ended).
//
// `catchGameSchool` (the school): the basket `cos`, whose frame shows the kind wanted, and five
// markers `v_0` to `v_4`. Five right catches win; one wrong catch loses; `inchideJoc` stops the
// game at any moment without calling back.
//
// Both read `_nivDif` at every drop for the drop interval and the fall time, and play their
// sounds once at `_vol`. The tilt listener goes when the carrier stops moving and at
// `inchideJoc`; a re-dropped object's new fall replaces its old one.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reusables/minigames/MiniGame.h"
#include "runtime/clip.h"
#include "runtime/events.h"
#include "runtime/sound.h"

namespace minigames {

class catchGame : public GameHandle {
 public:
  // `objects`: the ten falling clips `pica_0` to `pica_9`; `lives`: `v_0` to `v_2`; `voices`:
  // the ten voice classes, one per good catch. `catchSound` is kept and not played. `onLose`
  // is handed the bad sound's end notice.
  catchGame(std::vector<rt::ClipRef> objects, std::vector<rt::ClipRef> lives, const rt::ClipRef& root,
            rt::SoundRef catchSound, rt::SoundRef badSound, std::vector<std::string> voices,
            std::function<void()> onWin, std::function<void(rt::Event&)> onLose);
};

class catchGameSchool : public GameHandle {
 public:
  // `objects`: the ten falling clips; `marks`: `v_0` to `v_4`. `onWrong` is handed the wrong
  // sound's end notice; `onClose` is kept and not called.
  catchGameSchool(std::vector<rt::ClipRef> objects, std::vector<rt::ClipRef> marks,
                  const rt::ClipRef& root, rt::SoundRef rightSound, rt::SoundRef wrongSound,
                  std::function<void()> onWin, std::function<void(rt::Event&)> onWrong,
                  std::function<void()> onClose = {});

  // Stops the game where it stands: falls, carrier, the drop timer (the first one included),
  // the tilt listener and a won or lost report still waiting for its sound. Nothing is called.
  // The argument, an event when wired to a button, is ignored.
  void inchideJoc();
  void inchideJoc(rt::Event&) { inchideJoc(); }
};

}  // namespace minigames
