// The packaged picture preload of the gold mine and the school: before its scene map, an
// episode loads its room, map and comic pictures one after another into holders that the game
// state keeps for the whole run, so that every later visit shows them at once.
//
// Picture n (from 1) comes from the file prefix + n + ".png" of the episode's package into a
// new holder of the library class holderPrefix + n, which is `VarClass::_arrMC[n - 1]`;
// `VarClass::_incarcate` counts the pictures loaded. A picture that fails is asked for again at
// once, up to `attempts` tries in all; after the last one a trace line says so and the preload
// goes on with the next picture, its holder left empty, so that a missing file cannot keep the
// episode from starting. Nothing of it runs once its module is unloaded.
#pragma once
#include <functional>
#include <string>

#include "runtime/clip.h"

namespace scene {

struct PreloadValues {
  std::string filePrefix;            // "png/img"
  int count = 0;                     // pictures 1..count
  std::string holderPrefix = "img";  // library holder classes img1..imgN
  int attempts = 3;                  // tries per picture before it is skipped
};

// Starts the preload; `done` runs once every picture has loaded or been skipped.
void preloadPictures(const PreloadValues& values, std::function<void()> done);

// The preload as an episode's boot runs it.
std::function<void(std::function<void()>)> picturePreload(PreloadValues values);

// Puts the holder of preloaded picture n into `container` (taking it off where it stood
// before). False, with nothing changed, when there is no such picture or no container.
bool putPicture(int n, const rt::ClipRef& container);

}  // namespace scene
