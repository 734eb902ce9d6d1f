// Leaving the room for a board on another root frame and coming back, with the room kept on
// the root or built afresh for a new controller.
#include "reusables/VarClass.h"
#include "runtime/library.h"
#include "runtime/trace.h"
#include "specialized/Niv1/scene/Scene.h"

namespace scene {

void Scene::leaveForBoard(int frame) {
  setArrows(false, false);
  hintShutdown();
  boardFrame_ = frame;
  if (auto r = root()) r->gotoAndStop(frame);
}

void Scene::backFromBoard(int roomFrame) {
  boardFrame_ = 0;
  const int frame = roomFrame > 0 ? roomFrame : values_.roomFrame;
  if (auto r = root(); r && frame > 0) r->gotoAndStop(frame);
  showArrowsForView();
  showTotal();
  startHintPolling();
}

void Scene::backToNewRoom(const SceneId& id, int outcome, const Route& how) {
  boardFrame_ = 0;
  if (!root()) {
    rt::trace("[scene] no room to come back to");
    return;
  }
  // Taken by the next scene controller that joins the stage: the one handed on to here.
  outcomeForNextScene() = outcome;
  handOn(id, how);
  outcomeForNextScene() = 0;
}

int& Scene::outcomeForNextScene() {
  static int outcome = 0;
  return outcome;
}

rt::SoundRef Scene::effectSound(const std::string& soundClass) const {
  for (auto& s : sounds_)
    if (s && s->className() == soundClass) return s;
  return rt::Sound::fromLibrary(soundClass);
}

}  // namespace scene

namespace scene {

using toolkit::VarClass;

void Scene::armObject(Gate& gate, const rt::NodeRef& object, rt::Handler fn) {
  if (!object) return;
  gate.click(object, life().bind([this, fn = std::move(fn)](rt::Event& e) {
    takeRoomSnapshot();
    if (fn) fn(e);
  }));
}

void Scene::takeRoomSnapshot() {
  takeSnapshot(snapshotLists());
  saveRoomState();
}

void Scene::rebuildRoom(const std::shared_ptr<Scene>& next, int outcome, const rt::NodeRef& picture,
                        const std::string& holderPath, int roomFrame) {
  VarClass::_gameInd = outcome;
  auto r = root();
  if (!r) return;
  const int frame = roomFrame > 0 ? roomFrame : values_.roomFrame;
  if (frame > 0) r->gotoAndStop(frame);
  if (auto holder = roomClip(holderPath); holder && picture) holder->addChild(picture);
  if (!next) {
    rt::trace("[scene] no room to come back to");
    return;
  }
  // The room's frame is not its row's label (a scene that opens with a comic): the new
  // controller joins the rebuilt room directly, knowing how the board ended.
  boardFrame_ = 0;
  handOver();
  life().end();
  outcomeForNextScene() = outcome;
  attach(r, next);
  outcomeForNextScene() = 0;
}

}  // namespace scene
