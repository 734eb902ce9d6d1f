// The gold mine module's main class: the episode boot on the gold mine root (frame 1 the scene
// map, frames 2-6 scene 1 with its comic and the mine's inside, 7-10 scene 2 with the catapult
// room, the cut-scene and the jigsaw, 11-12 scene 3 with the catch game).
#pragma once
#include "specialized/Niv1/scene/SceneMap.h"

namespace goldmine {

class BabyZorelle : public scene::EpisodeBoot {
 public:
  explicit BabyZorelle(const rt::ClipRef& root);
};

}  // namespace goldmine
