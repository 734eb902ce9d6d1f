// The gold mine's scene map (root frame 1): entering a scene puts its preloaded pictures into
// the comic panels and the room, and marks scenes 2 and 3 as entered from the map, so that their
// first-entry intro plays (a retry inside the scene runs without it).
#pragma once
#include "specialized/Niv1/scene/SceneMap.h"

namespace goldmine {

class BabyZorelle_main : public scene::SceneMap {
 public:
  BabyZorelle_main();

 protected:
  void prepareScene(int scene) override;
};

}  // namespace goldmine
