// The castle module's main class: the episode boot on the castle root (frame 1 the scene map,
// frames 2-5 scene 1, 6-7 scene 2, 8-10 scene 3 with the safe close-up and the
// spot-the-difference).
#pragma once
#include "specialized/Niv1/scene/SceneMap.h"

namespace castle {

class BabyZorelle : public scene::EpisodeBoot {
 public:
  explicit BabyZorelle(const rt::ClipRef& root);
};

}  // namespace castle
