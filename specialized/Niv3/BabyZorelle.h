// The school module's main class: the episode boot on the school root (frame 1 the scene map,
// 2-7 the library with its comic, Tower of Hanoi and catch game, 8-10 the lockers hallway with
// the pawn ring, 11-15 the playground with the shooting, hide and shape games).
//
// The boot loads the eleven packaged pictures first; the map's holder `main` shows the map
// picture (file 3) from the first return from a scene on.
#pragma once
#include "specialized/Niv1/scene/SceneMap.h"

namespace school {

// The episode as this boot runs it: the school's, with the picture preload.
struct BootEpisode {
  BootEpisode();
  scene::Episode bootEpisode_;
};

class BabyZorelle : private BootEpisode, public scene::EpisodeBoot {
 public:
  explicit BabyZorelle(const rt::ClipRef& root);
};

}  // namespace school
