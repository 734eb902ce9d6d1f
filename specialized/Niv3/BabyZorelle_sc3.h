// School scene 3, the playground: three items won at the slide, the pool's hide game and the
// table's shape sorter buy three arrows for the target; hitting each of its coloured sectors
// with the arrow of that colour wins the key of the door, and the door ends the episode.
//
// The room stands only on root frame 11: every game on its own frame (the shooting board 12,
// the hide board 14, the shape board 15) drops it, and a game won or left by its exit builds
// it anew for a new controller, which restores it from the snapshot of the tap that started
// the game and then applies the game's outcome (`_gameInd`: 0 shooting won, 2 hide game won,
// 3 shape sorter won, 4 hide game left).
//
// The target shooting is part of this controller: the target `tinta` spins, a click anywhere
// on the board shoots the present arrow at the pointer, and the arrow is judged where it lands
// by the drawn shapes of the target's sectors (the first that holds the point takes it) and of
// the board's nine zones (the last that holds it sets the stuck arrow's angle).
#pragma once
#include <array>
#include <vector>

#include "reusables/ButtonClass.h"
#include "reusables/minigames/hideGame.h"
#include "reusables/minigames/shapeGameAs.h"
#include "runtime/tween.h"
#include "specialized/Niv1/scene/Scene.h"

namespace school {

class BabyZorelle_sc3 : public scene::Scene {
 public:
  BabyZorelle_sc3();

  // The seconds of one turn of the target at a difficulty (0 easy .. 2 hard).
  static double spinSeconds(int difficulty);
  // The angle a stuck arrow takes in zone j (0 to 8).
  static double zoneRotation(int zone);

  // ---- the target shooting (operations in the order a game runs them)
  void shootGame();
  void enableShootGame();
  void disableShootGame();
  void startSageata();
  void verificaHitTarget();
  void verificaSageti();
  void reiaRot();
  void soundMagic();
  void finalShootGame();
  void reiaShootGame();
  void reiaScenaShoot();

  // Read by tests.
  const std::array<int, 3>& order() const { return _arrOrdineS; }
  int arrow() const { return _nrSageti; }
  int rightHits() const { return _corectShoot; }
  bool crosshairFollows() const;
  bool boardArmed() const;
  int game() const { return _gameA; }
  bool keyTaken() const { return _bolCheie; }
  int itemsForTheTarget() const { return _nrElem; }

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
  void failRetry() override;

 private:
  void clicElem(int index);
  void clicTobogan();
  void clicTinta();
  void clicUsa();
  void startShooting();
  void startShapes(bool firstTime);
  void shapesWon();
  void shapesLost();
  void startHide();
  void hideWon();
  void inchideJoc();
  void remark(const rt::ClipRef& object, const std::string& line, const std::string& mouth);
  void rebuild(int outcome);
  void followCrosshair();
  void stopCrosshair();
  rt::ClipRef board(const std::string& path = "") const;

  std::shared_ptr<minigames::hideGame> hide_;
  std::shared_ptr<minigames::shapeGameAs> shapes_;
  std::unique_ptr<toolkit::ButtonClass> btE;
  bool rebuilt_ = false;
  bool _bolCheie = false;
  int _nrElem = 0;
  int _gameA = 0;
  // The target shooting.
  std::array<int, 3> _arrOrdineS = {0, 1, 2};
  int _nrSageti = 0, _corectShoot = 0;
  rt::TweenRef spin_, flight_;
  rt::Point _currPoint{}, shot_{};
  bool armed_ = false;
  std::weak_ptr<rt::Clip> crosshair_;
};

}  // namespace school
