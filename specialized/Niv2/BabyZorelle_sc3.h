// Gold mine scene 3, the troll's kitchen (root frame 11, the catch game on frame 12).
#pragma once
#include "specialized/Niv1/scene/Scene.h"

namespace goldmine {

class BabyZorelle_sc3 : public scene::Scene {
 public:
  BabyZorelle_sc3();
};

}  // namespace goldmine
