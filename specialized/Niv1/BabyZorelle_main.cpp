/*
 * Clears the shared `VarClass` state whenever scene 3 is prepared, so that its room draws a new
 * code and counts ingredients from zero; other scene numbers leave it untouched.
 */
#include "specialized/Niv1/BabyZorelle_main.h"

#include "reusables/VarClass.h"
#include "specialized/Niv1/Episode.h"

using toolkit::VarClass;

namespace castle {

BabyZorelle_main::BabyZorelle_main() : SceneMap(castle::episode()) {}

void BabyZorelle_main::prepareScene(int scene) {
  if (scene != 3) return;
  VarClass::_firstBol = true;
  VarClass::_arrCod.clear();
  VarClass::_gasite = 0;
  VarClass::_arrElemente.assign(10, 0);
  for (const char* m : {"sc_3.mcZorelle.gura", "sc_3.mcZorelle.gura1"})
    if (auto mouth = rootChild(m)) mouth->gotoAndStop(1);
}

}  // namespace castle
