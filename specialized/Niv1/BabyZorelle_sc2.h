// Castle scene 2: the heroine climbs down the tower into a single-view room and has two minutes
// to find eight objects there, one of them in a chest and three of them the pieces of a key
// that puts itself together once all three are found. With the key and all eight objects the
// door opens and the scene ends. Five decoys cost points and lives; the third wrong tap, like
// the end of the time, restarts the hunt from its beginning.
#pragma once
#include <memory>
#include <vector>

#include "specialized/Niv1/scene/Countdown.h"
#include "specialized/Niv1/scene/Scene.h"

namespace castle {

class BabyZorelle_sc2 : public scene::Scene {
 public:
  BabyZorelle_sc2();

  // Read by tests.
  const scene::Countdown* clock() const { return clock_.get(); }
  int found() const { return _gasite; }
  bool keyAssembled() const { return _bolCheie; }

 protected:
  // The hunt's gate members and its hint's goals.
  void armGate(scene::Gate& gate) override;
  scene::HintGoal hintGoal() override;
  // The climb down, the room, the opening bubble, the hunt.
  void opening() override;
  void fillLists() override;
  void roomOpening() override;
  void startGame() override;

 private:
  void clicLada();
  void clicElem(int index);
  void chimeEnded();
  void assembleKey();
  void clicUsa();
  void openDoor();
  void resetGame();

  std::vector<rt::ClipRef> _arrDrop, _arrObG;  // the eight objects are the scene's _arrElem
  int _gasite = 0;
  int _bCheie = 0;
  bool _bolCheie = false;
  std::unique_ptr<scene::Countdown> clock_;
};

}  // namespace castle
