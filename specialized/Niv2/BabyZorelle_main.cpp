#include "specialized/Niv2/BabyZorelle_main.h"

#include "reusables/VarClass.h"
#include "specialized/Niv1/scene/PicturePreload.h"
#include "specialized/Niv1/scene/Scene.h"
#include "specialized/Niv2/Episode.h"

using toolkit::VarClass;

namespace goldmine {

BabyZorelle_main::BabyZorelle_main() : SceneMap(goldmine::episode()) {}

void BabyZorelle_main::prepareScene(int scene) {
  auto holder = [this](const std::string& path) { return rootChildAs<rt::Clip>(path); };
  if (scene == 1) {
    scene::putPicture(kComicPictures[0], holder("cadru1.mc"));
    scene::putPicture(kComicPictures[1], holder("cadru2.mc"));
    scene::putPicture(kRoomPictures[0], holder("sc_1.p11.mc"));
    return;
  }
  const std::string room = "sc_" + std::to_string(scene);
  scene::Scene::firstEntryFlag(scene) = true;
  for (const char* m : {".mcZorelle.gura", ".mcZorelle.dorbo.gura"})
    if (auto mouth = rootChild(room + m)) mouth->gotoAndStop(1);
  scene::putPicture(kRoomPictures[scene - 1], holder(room + ".p1" + std::to_string(scene) + ".mc"));
}

}  // namespace goldmine
