/*
 * Readies a scene on entry from the map, raising first-entry flags and closing mouths for scenes 2
 * and 3.
 */
#include "specialized/Niv2/BabyZorelle_main.h"

#include "reusables/VarClass.h"
#include "specialized/Niv2/Episode.h"

using toolkit::VarClass;

namespace goldmine {

BabyZorelle_main::BabyZorelle_main() : SceneMap(goldmine::episode()) {}

void BabyZorelle_main::prepareScene(int scene) {
  if (scene == 2) VarClass::_firstBolS2 = true;
  if (scene == 3) VarClass::_firstBolS3 = true;
  if (scene == 2 || scene == 3) {
    // Gives paths from the root such as sc_2.mcZorelle.gura; a mouth that is not found is skipped.
    const std::string room = "sc_" + std::to_string(scene);
    for (const char* m : {".mcZorelle.gura", ".mcZorelle.dorbo.gura"})
      if (auto mouth = rootChild(room + m)) mouth->gotoAndStop(1);
  }
}

}  // namespace goldmine
