// Gold mine scene 1: the comic of three pages (root frames 2-4), then the entrance to the mine
// (frame 5), a room three views wide with the broken plank bridge, the sand over the lever, the
// tin in the water and the boarded mine; and the mine's inside (frame 6) with the painting that
// the three pieces complete.
//
// The bridge: the eight planks found in the room wait in the inventory bar; each is carried
// onto its own spot on the bridge. A drop on another plank's spot costs a life (lost from the
// right), the third one 50 points and the whole bridge; eight in place give 100 points and the
// heroine walks across.
#pragma once
#include <array>

#include "specialized/Niv1/scene/LivesRow.h"
#include "specialized/Niv1/scene/Scene.h"

namespace goldmine {

class BabyZorelle_sc1 : public scene::Scene {
 public:
  BabyZorelle_sc1();

  // For tests and scripts: the bridge's state.
  int planksInPlace() const { return _puse; }
  int wrongDrops() const { return _gresit; }
  bool bridgeDone() const { return _bolPod; }
  bool plankInHand() const { return !_dragBol; }

 protected:
  void opening() override;
  void fillLists() override;
  void roomOpening() override;
  void armGate(scene::Gate& gate) override;
  scene::HintGoal hintGoal() override;
  void recordPickUp(int index) override;
  void afterPickUp(int index) override;
  void downLoc(rt::Event& e) override;
  rt::ClipRef mouthOfView(bool companion) const override;

 private:
  // The comic.
  void comicPage3();
  void comicLastPage();
  void comicEnd();
  // The room.
  void pick(int index);
  void tapObject(int index);
  void tapSand();
  void tapTin();
  void tapMine();
  void tapBridge();
  void enterMine();
  void leaveMine();
  void tapPainting();
  void remarkOnArrival();
  // The bridge.
  void takePlank(int index);
  void dropPlank(rt::Event& e);
  void putBack(const rt::ClipRef& plank);
  void resetBridge();
  void walkAcross();
  rt::ClipRef nearSide(const std::string& mouth) const;

  std::vector<rt::ClipRef> _arrDrag, _arrDrop, _arrVieti;
  scene::LivesRow lives_;
  std::array<bool, 13> picked_{};
  bool _bolLevier = false, _bolUndita = false, _bolPod = false;
  bool _firstBol = true, _firstTime = true, _dragBol = true;
  int _nrElem = 0, _cadru = 0;
  int _puse = 0, _gresit = 0, _nrVieti = 2;
  rt::Point _currPoint;
  double _currRot = 0;
  int _currInd = 0;
};

}  // namespace goldmine
