// Castle scene 1: three intro panels, then a room three views wide (`sc_1`, root frame 5) where
// the heroine finds six loose shapes, fits them into the cabinet's shape lock and follows a
// chain of items (box, drawer, hook, drain, chest) to the key of the exit door. Containers are
// looked into by zooming the whole room in on them.
//
// Containers by index (`_arrElemClick`): 0 box `cutie`, 1 chest `cufar`, 2 exit door `usa`,
// 3 and 4 the cabinet's doors `usa1`, `usa2`, 5 drain `canal`, 6 drawer `sertar`, 7 to 11 the
// empty ones `sertar2`, `cutieF1`, `cutieF2`, `patura`, `draperie`. Their value: 0 locked,
// 1 openable, 2 empty.
#pragma once
#include <array>
#include <vector>

#include "specialized/Niv1/scene/Scene.h"

namespace castle {

class BabyZorelle_sc1 : public scene::Scene {
 public:
  BabyZorelle_sc1();

  // Read by tests.
  int shapesFound() const { return _nrF; }
  int shapesPlaced() const { return _puse; }
  int containerValue(int i) const { return _arrValueOb.at(static_cast<size_t>(i)); }

 protected:
  void opening() override;
  void fillLists() override;
  void roomOpening() override;
  void armGate(scene::Gate& gate) override;
  scene::HintGoal hintGoal() override;

 private:
  void updateStage();
  void arataCadre();
  void clicForme(rt::Event& e);
  void clicElem(rt::Event& e);
  void clicElemAscunse(rt::Event& e);
  void dragForme();
  void puneForma(int shape);
  void nextJob();
  void finalRotate();
  void arataSurpriza();
  void gataOb();
  void verificaSfoara();
  void gataSfoara();
  void htBack();
  void htBula();

  rt::ClipRef heroineMouth() const { return roomClip("mcZorelle.gura"); }
  // Every tap on a shape or a container: the cursor back to frame 1, the clip's filters off.
  void tapped(const rt::ClipRef& clip);
  void zoomTo(int container, std::function<void()> then);
  int indexOf(const std::vector<rt::ClipRef>& list, const rt::Event& e) const;

  std::vector<rt::ClipRef> _arrForme, _arrElemClick, _arrFormeCifru, _arrObF;
  std::vector<int> _arrValueOb;
  std::array<bool, 6> placed_{};
  int _nrF = 0, _puse = 0, _nrS = 0, _cadru = 0;
  double _currXS = 0, _currYS = 0;
  int _currInd = -1;
  bool lastOnOb1_ = false;
  rt::TimerRef wait_;
};

}  // namespace castle
