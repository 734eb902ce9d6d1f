// Gold mine scene 2: the cave under the lift (root frame 7) with the catapult room (8), the
// cut-scene before the throws (9) and the jigsaw (10). Three catapult parts, the pliers and ten
// boulders are found in the room; the pliers come from the jigsaw and free the caged elf; the
// built catapult throws the boulders into the pulley's bucket until the second elf is free.
#pragma once
#include <array>
#include <memory>
#include <optional>

#include "reusables/minigames/puzzleAs.h"
#include "runtime/tween.h"
#include "specialized/Niv1/scene/Gate.h"
#include "specialized/Niv1/scene/Scene.h"

namespace goldmine {

// The boulder's flight for a pull of (dx, dy) stage pixels from the press point: velocity,
// acceleration and friction per axis, in the arm's coordinates.
rt::PhysicsMotion throwMotion(double dx, double dy);

class BabyZorelle_sc2 : public scene::Scene {
 public:
  BabyZorelle_sc2();

  // Room frame and the boards of the scene.
  static constexpr int kRoomFrame = 7, kCatapultFrame = 8, kMovieFrame = 9, kJigsawFrame = 10;
  static constexpr int kItems = 14, kParts = 3, kPliers = 3, kFirstBoulder = 4, kBoulders = 10;

  int partsFound() const { return _nrElem; }
  int bouldersLeft() const { return _nrBolovani; }
  int bucketHits() const { return _nrLovituri; }
  bool catapultBuilt() const { return _bolCatapulta; }
  bool pliersOwned() const { return _bolCleste; }

 protected:
  void fillLists() override;
  void roomOpening() override;
  void armGate(scene::Gate& gate) override;
  scene::HintGoal hintGoal() override;
  void afterPickUp(int index) override;
  void downLoc(rt::Event& e) override;
  void failRetry() override;

 private:
  rt::ClipRef item(int i) const;
  rt::ClipRef catapultRoom() const;
  rt::ClipRef heroine(const std::string& part) const;  // in `mcZorelle` of the room
  void clicElem(int index);
  void clicOb(const rt::ClipRef& ob);
  void reveal(const rt::ClipRef& item);
  void pickUp(int index);
  void clicCage();
  void startJigsaw();
  void jigsawSolved();
  void elfFreed(bool fromPulley);
  void finalSequence(bool fromPulley);

  // The catapult room.
  void enterCatapultRoom();
  void pulleyRemark();
  void leaveCatapultRoom();
  void startThrows();
  void armPile();
  void loadBoulder(int pileIndex);
  void pressHead(rt::Event& e);
  void movePointer(rt::Event& e);
  void releasePointer(rt::Event& e);
  void throwBoulder();
  void flightStep();
  void bucketHit();
  void nextBoulder();
  void removeCatapultListeners();

  int _nrElem = 0;       // catapult parts found
  int _nrBolovani = 0;   // boulders found; in the throwing game, boulders left
  int _nrLovituri = 0;   // bucket hits
  bool _bolCleste = false, _bolCatapulta = false, _firstTime = true;
  std::array<bool, kItems> taken_{};
  std::vector<rt::ClipRef> _arrBolovani;
  double currX = 0, currY = 0;
  std::optional<double> vX, vY;
  rt::TweenRef flight_;
  std::shared_ptr<minigames::puzzleAs> jigsaw_;
  scene::Gate catapult_{this, "catapult"};
};

}  // namespace goldmine
