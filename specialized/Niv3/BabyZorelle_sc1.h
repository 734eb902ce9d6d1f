// School scene 1, the library: a passage behind a bookcase opens when five books are set into
// the shape lock beside it. Two books lie in the room, two wait in the safe that the Tower of
// Hanoi opens and one stands high up, out of reach until the broken ladder is mended from three
// parts: one won in the catch game, two found in a box that opens a little at each tap.
//
// The scene starts with the comic on root frame 2 and plays on frame 5; the Tower of Hanoi
// (frame 6) and the catch game (frame 7) drop the room, and each one's end rebuilds it from the
// snapshot of the tap that started it, with the board's outcome (`_gameInd`: 0 the safe open,
// 1 the catch won, 2 a board left by its exit).
#pragma once
#include <memory>
#include <string>

#include "reusables/ButtonClass.h"
#include "reusables/minigames/catchGame.h"
#include "reusables/minigames/matchGameAs.h"
#include "specialized/Niv1/scene/Scene.h"

namespace school {

class BabyZorelle_sc1 : public scene::Scene {
 public:
  BabyZorelle_sc1();

  // Read by tests.
  int booksTaken() const { return _nrCarti; }
  int booksPlaced() const { return _puse; }
  int partsTaken() const { return _nrElem; }
  bool ladderMade() const { return ladderMade_; }
  scene::HintGoal goalForTheHint() { return hintGoal(); }

 protected:
  void opening() override;
  void fillLists() override;
  void roomOpening() override;
  void armGate(scene::Gate& gate) override;
  scene::HintGoal hintGoal() override;
  void recordPickUp(int index) override;
  scene::SnapshotLists snapshotLists() override;
  void saveRoomState() override;
  void restoreRoomState() override;
  bool rebuildsRoom() const override { return rebuilt_; }
  void applyOutcome(int outcome) override;

 private:
  void comic(int step);
  void hideExtras();
  void object(scene::Gate& g, const std::string& name, std::function<void()> step);
  void clicElem(int index);
  void clicScara();
  void repairLadder();
  void hammerStrike();
  void clicCutie2();
  void clicLock();
  void bookArrived(int index, bool completes);
  void openLock();
  void startCatch();
  void armCatch();
  void catchWon();
  void catchLost();
  void closeCatch();
  void startHanoi();
  void rebuild(int outcome);
  rt::ClipRef twin(int k) const { return rootChild("banner_1.el_" + std::to_string(k)); }
  rt::ClipRef item(int k) const { return roomClip("el_" + std::to_string(k)); }

  bool rebuilt_ = false;
  bool ladderMade_ = false;
  int _nrCarti = 0, _puse = 0, _nrElem = 0;
  int arrivals_ = 0;
  std::shared_ptr<minigames::catchGameSchool> catch_;
  std::shared_ptr<minigames::matchGameAs> hanoi_;
  std::unique_ptr<toolkit::ButtonClass> btE;
};

}  // namespace school
