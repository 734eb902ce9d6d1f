// The school's scene map (root frame 1): the banner shows while it waits; entering a scene
// sets that scene's first-entry state (scene 1 its empty shape lock, scene 2 its stain, mop
// and stain digit, scene 3 nothing but its flag) and closes the room's mouths.
#pragma once
#include "specialized/Niv1/scene/SceneMap.h"

namespace school {

class BabyZorelle_main : public scene::SceneMap {
 public:
  BabyZorelle_main();

 protected:
  void prepareScene(int scene) override;
};

}  // namespace school
