// The gold mine module's main class: the episode boot on the gold mine root (frame 1 the scene
// map, frames 2-6 scene 1 with its comic and the mine's inside, 7-10 scene 2 with the catapult
// room, the cut-scene and the jigsaw, 11-12 scene 3 with the catch game).
//
// The boot loads the ten packaged pictures first, then shows the map picture (file 3) in the
// map's holder `main` before the first map is attached, as every later map shows it.
#pragma once
#include "specialized/Niv1/scene/SceneMap.h"

namespace goldmine {

// The episode as this boot runs it: the gold mine's, with the preload bound to the root.
struct BootEpisode {
  explicit BootEpisode(const rt::ClipRef& root);
  scene::Episode bootEpisode_;
};

class BabyZorelle : private BootEpisode, public scene::EpisodeBoot {
 public:
  explicit BabyZorelle(const rt::ClipRef& root);
};

}  // namespace goldmine
