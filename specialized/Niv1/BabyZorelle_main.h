// The castle's scene map (root frame 1): scene 1 is always open; entering scene 3 starts its
// room afresh (a new code, no ingredient counted, nothing done, the mouths closed).
#pragma once
#include "specialized/Niv1/scene/SceneMap.h"

namespace castle {

class BabyZorelle_main : public scene::SceneMap {
 public:
  BabyZorelle_main();

 protected:
  void prepareScene(int scene) override;
};

}  // namespace castle
