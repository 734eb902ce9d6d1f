/*
 * Resets the shared state a scene starts from and puts its pictures in place before the scene is
 * entered from the map.
 */
#include "specialized/Niv3/BabyZorelle_main.h"

#include "reusables/VarClass.h"
#include "specialized/Niv1/scene/PicturePreload.h"
#include "specialized/Niv3/Episode.h"

using toolkit::VarClass;

namespace school {

BabyZorelle_main::BabyZorelle_main() : SceneMap(school::episode()) {}

void BabyZorelle_main::prepareScene(int scene) {
  switch (scene) {
    case 1:
      VarClass::_firstBolS1 = true;
      // Five lock slots, all at 1 for empty; scene 1 writes 3 into a slot when its book arrives.
      VarClass::_arrValueCifru.assign(5, 1);
      // The library stands under the comic from its first frame on, so its picture is there
      // when the comic ends.
      scene::putPicture(4, rootChild("cadruB.mc"));
      scene::putPicture(5, rootChild("cadru1.mc"));
      scene::putPicture(8, rootChild("sc_1.p11.mc"));
      break;
    case 2:
      VarClass::_firstBolS1 = VarClass::_firstBolS2 = true;
      VarClass::_bolPata = VarClass::_bolMop = false;
      VarClass::_frame = 1;
      scene::putPicture(9, rootChild("sc_2.p12.mc"));
      break;
    case 3:
      VarClass::_firstBolS3 = true;
      scene::putPicture(10, rootChild("sc_3.p13.mc"));
      break;
    default:
      return;
  }
  // The other scenes' rooms are named after their number, so scene 2 closes sc_2.mcZorelle.gura
  // and its dorbo twin.
  if (scene == 1) return;
  const std::string room = "sc_" + std::to_string(scene);
  for (const char* m : {".mcZorelle.gura", ".mcZorelle.dorbo.gura"})
    if (auto mouth = rootChild(room + m)) mouth->gotoAndStop(1);
}

}  // namespace school
