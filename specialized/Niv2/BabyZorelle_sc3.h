// Gold mine scene 3, the troll's kitchen (root frame 11, the catch game on frame 12). The
// heroine finds seven ingredients (one in the safe, whose key the catch game wins), puts them
// into the pot with the cauldron and hides whenever the troll patrols; the finished potion sends
// the troll to sleep, his key opens the pot and the episode ends with "finGame".
//
// The troll cycle: arming (a timer), the warning (a line, the sign, 2000 ms), a walk (the first
// pass stops at x 420 to talk, later walks alternate left and right, the final walk ends with
// the drink), the caught test on every step of a walk, and the end of a pass, which parks the
// troll behind the edge he walked to and arms the cycle again.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "reusables/minigames/catchGame.h"
#include "specialized/Niv1/scene/Scene.h"

namespace goldmine {

class BabyZorelle_sc3 : public scene::Scene {
 public:
  BabyZorelle_sc3();

  // ---- the troll cycle
  void Troll();
  void htTroll();
  void startTroll();
  void verPoz();
  void trollTalk();
  void stopTrollTalk();
  void stopSoundTroll();
  void finTroll();
  void finTroll2();
  void gataTroll();
  void catchTroll();
  void stopSoundG();
  void tryAgain();
  void ascundeZorelle(rt::Event& e);
  void backSc(rt::Event& e);
  // Ends the walk where the troll stands (without its end step), hides the sign and stops a
  // pending timer of the cycle.
  void stopCycle();

  // ---- what the scene's tests read
  bool hidden() const { return _bolAscuns; }
  bool caught() const { return _bolCatch; }
  bool asleep() const { return _trollSleep; }
  bool walking() const { return _tweenV && _tweenV->active(); }
  bool waiting() const { return _timpF && _timpF->running(); }
  int ingredientsFound() const { return _nrF; }
  int ingredientsInPot() const { return _puse; }

 protected:
  void fillLists() override;
  void roomOpening() override;
  void startGame() override;
  void armGate(scene::Gate& gate) override;
  void onGateOpened() override;
  scene::HintGoal hintGoal() override;
  void pauseForHint() override { stopCycle(); }
  void resumeAfterHint() override { Troll(); }
  void beforeComment() override { _bolSound = true; }
  void afterPickUp(int index) override;
  void failRetry() override;

 private:
  rt::ClipRef troll() const { return rootChild("troll"); }
  rt::ClipRef heroineOfView() const;
  // Opens the gate, unless the heroine has been caught meanwhile.
  void openGate();
  void armHidingPlaces();
  void disarmHidingPlaces();
  void walk(double x, double seconds, rt::Ease ease, void (BabyZorelle_sc3::*then)());
  void allHeroines(int frame, bool shown);

  void pickUp(int index);
  void clicOb(int index);
  void ceaun();
  void landed();
  void htBack();
  void potionComplete();
  void startCatch();
  void catchWon();
  void catchLost();
  void reiaGame();
  void clicCheie(rt::Event& e);
  void finale();

  // The troll cycle.
  rt::TimerRef _timpF;
  rt::TweenRef _tweenV;
  bool _firstShow = true, _firstTrollWalk = true, _firstBol = true, _firstTroll = false;
  bool _soundTroll = false, _bolFinal = false, _trollSleep = false, _bolAscuns = false,
       _bolCatch = false, _bolSound = false;
  bool walkingLeft_ = true;
  bool backArmed_ = true;
  // The potion and the catch game.
  int _nrF = 0, _puse = 0;
  bool _bolCheieS = false, _bolCheieT = false;
  std::shared_ptr<minigames::catchGame> _catchGame;
  std::vector<rt::ClipRef> flying_;
};

}  // namespace goldmine
