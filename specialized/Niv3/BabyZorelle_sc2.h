// School scene 2, the lockers hallway: the exit door is chained and held by a padlock of three
// wheels. The code, three digits drawn anew for every visit, lies under a stain only the mop
// cleans away, in a notebook and in a locker that opens once the pawn ring is solved. The
// pawn ring stands on a root frame of its own, so winning it rebuilds the room from the
// snapshot of the tap that started it.
//
// The padlock zoom is a state of this controller: a tap on the door opens it, any press
// outside the padlock and its wheels (a press on a wheel's inside included) closes it, and a
// wheel answers only while it is open; a wheel's click never reaches the door behind it.
#pragma once
#include <memory>

#include "reusables/minigames/pawnGameAs.h"
#include "specialized/Niv1/scene/Scene.h"

namespace school {

class BabyZorelle_sc2 : public scene::Scene {
 public:
  BabyZorelle_sc2();
  ~BabyZorelle_sc2() override;

  // Read by tests.
  bool zoomed() const { return zoomed_; }
  bool pawnRingWon() const { return pawnWon_; }
  bool watchingPresses() const { return watching_; }
  int comparisons() const { return comparisons_; }

 protected:
  void opening() override;
  void fillLists() override;
  void roomOpening() override;
  void armGate(scene::Gate& gate) override;
  void onGateClosed() override { ++actions_; }
  scene::HintGoal hintGoal() override;
  void downLoc(rt::Event& e) override;
  void onDecoy() override { closeZoom(); }
  scene::SnapshotLists snapshotLists() override;
  void saveRoomState() override;
  void restoreRoomState() override;
  bool rebuildsRoom() const override { return rebuilt_; }
  void applyOutcome(int outcome) override;

 private:
  void showCodeDigits();
  void object(scene::Gate& g, const std::string& name, std::function<void()> step);
  void openZoom();
  void closeZoom();
  void watchPresses(bool on);
  void pressOnRoot(rt::Event& e);
  void clicWheel(int k);
  void compareCode();
  void openDoor();
  void clicNotebook();
  void clicPawnLocker();
  void startPawnRing();
  void clicMop();
  void clicStain();
  void toggle(const std::string& name);
  rt::ClipRef padlock() const { return roomClip("usaF.cifru"); }

  bool rebuilt_ = false;
  bool zoomed_ = false;
  bool pawnWon_ = false;
  bool notebookOpened_ = false;
  bool watching_ = false;
  int actions_ = 0;      // gate closings: a step that waited knows whether another began
  int comparisons_ = 0;  // code comparisons made
  std::shared_ptr<minigames::pawnGameAs> pawns_;
  rt::Point notebookAt_{};
  int notebookDepth_ = -1;
};

}  // namespace school
