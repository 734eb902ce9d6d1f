// Scene 2's catapult room: the parts fitted and the boulders piled as found, the pulley's
// remark, the cut-scene, and the throws: a boulder loaded, the arm pulled back by its head and
// let go, the boulder's flight tested against the pulley's bucket after every step.
#include "runtime/runtime.h"
#include "specialized/Niv2/BabyZorelle_sc2.h"

namespace goldmine {

namespace {
// The boulder sits in the arm's head, in the arm's coordinates.
constexpr double kLoadX = -40, kLoadY = -160;
// The arm leans back with the pull while the pull stays inside this range (degrees, pixels).
constexpr double kLeanRange = 70;
constexpr double kFlightSeconds = 1;
}  // namespace

rt::PhysicsMotion throwMotion(double dx, double dy) {
  // The further the pull to the left, the faster the throw. A pull of (-50, 20) gives x a velocity
  // of 650 + 350 = 1000 and an acceleration of 950 + 250 = 1200, and y a velocity of -160 - 100 =
  // -260, which is upwards.
  rt::PhysicsMotion m;
  m.x = {.v = 650 - 7 * dx, .a = 950 - 5 * dx, .f = 0.04};
  m.y = {.v = -160 - 5 * dy, .a = 4000, .f = 0.07};
  return m;
}

rt::ClipRef BabyZorelle_sc2::catapultRoom() const { return rootChild("sc_2a"); }

void BabyZorelle_sc2::enterCatapultRoom() {
  leaveForBoard(kCatapultFrame);
  auto cr = catapultRoom();
  if (!cr) return;
  auto unbuilt = cr->findAs<rt::Clip>("catapulta1");
  auto built = cr->findAs<rt::Clip>("catapulta");
  // Counted afresh on each entry from the banner twins, not from _nrElem.
  int fitted = 0;
  for (int i = 0; i < kParts; ++i) {
    const std::string n = "el_" + std::to_string(i);
    auto twin = rootChild("banner_2." + n);
    // Only alpha is tested. A part fitted on an earlier visit has a hidden twin whose alpha is
    // still 1, so it counts again.
    if (!twin || twin->alpha() != 1) continue;
    ++fitted;
    twin->setVisible(false);
    if (unbuilt) {
      if (auto slot = unbuilt->findAs<rt::Clip>(n)) slot->setAlpha(1);
      if (auto wish = unbuilt->findAs<rt::Clip>("bula." + n)) wish->setVisible(false);
    }
  }
  if (fitted < kParts) {
    if (auto wish = unbuilt ? unbuilt->findAs<rt::Clip>("bula") : nullptr) wish->setVisible(true);
  } else {
    if (unbuilt) unbuilt->setVisible(false);
    _bolCatapulta = true;
  }
  _arrBolovani.clear();
  // Pile index 0 is el_4 and index 9 is el_13.
  for (int i = 0; i < kBoulders; ++i) _arrBolovani.push_back(cr->findAs<rt::Clip>("el_" + std::to_string(kFirstBoulder + i)));
  // The pile shows how many boulders were found, not which: four found always light up el_4 to
  // el_7.
  for (int i = 0; i < _nrBolovani && i < kBoulders; ++i)
    if (_arrBolovani[i]) _arrBolovani[i]->setAlpha(1);
  if (_bolCatapulta && built) {
    built->setAlpha(1);
    if (unbuilt) unbuilt->setVisible(false);
    if (_nrBolovani < kBoulders) {
      built->gotoAndStop(2);
      if (auto missing = built->findAs<rt::TextField>("txtB")) missing->setText(std::to_string(kBoulders - _nrBolovani));
    }
  }
  // While anything is missing, the room offers only the pulley's remark and the way back. With all
  // in place, both arrows go off and the throws begin.
  if (!_bolCatapulta || _nrBolovani < kBoulders) {
    if (auto pulley = cr->findAs<rt::Clip>("scripete"))
      catapult_.click(pulley, life().bind([this](rt::Event&) { pulleyRemark(); }));
    setArrows(true, false);
  } else {
    if (built) built->setAlpha(1);
    setArrows(false, false);
    if (unbuilt) unbuilt->setVisible(false);
    hintShutdown();
    startThrows();
  }
  enableGame();
}

void BabyZorelle_sc2::pulleyRemark() {
  auto cr = catapultRoom();
  auto pulley = cr ? cr->findAs<rt::Clip>("scripete") : nullptr;
  if (!pulley) return;
  disableGame();
  // The remark can be heard once per visit; entering the room arms the pulley again.
  catapult_.disarm(pulley, rt::ev::kClick);
  if (!_bolCatapulta) {
    // The frame tells what is lacking: 2 for parts and boulders, 3 for parts alone, 4 below for
    // boulders alone.
    pulley->gotoAndStop(_nrBolovani < kBoulders ? 2 : 3);
    say("j10_1", heroine("gura"), [this] { say("k5_1", heroine("dorbo.gura"), [this] { enableGame(); }); });
  } else {
    pulley->gotoAndStop(4);
    say("j10_1", heroine("gura"), [this] { enableGame(); });
  }
}

void BabyZorelle_sc2::leaveCatapultRoom() {
  removeCatapultListeners();
  disableGame();
  backFromBoard(kRoomFrame);
  // Comes last, so that armGate() finds the root on the room's frame and arms the room's own
  // clips.
  enableGame();
}

void BabyZorelle_sc2::startThrows() {
  _nrLovituri = 0;
  if (auto r = root()) r->gotoAndStop(kMovieFrame);
  // The clip is looked up after the jump to its frame, and the pile is armed only once the root is
  // back on the catapult's frame.
  once(rootChild("movie"), "gataMovie", [this] {
    if (auto r = root()) r->gotoAndStop(kCatapultFrame);
    armPile();
  });
}

void BabyZorelle_sc2::armPile() {
  for (int i = 0; i < static_cast<int>(_arrBolovani.size()); ++i) {
    auto b = _arrBolovani[i];
    // loadBoulder() hides the boulder it takes, so this test keeps each one from being thrown
    // twice.
    if (b && b->visible() && b->alpha() == 1) catapult_.click(b, life().bind([this, i](rt::Event&) { loadBoulder(i); }));
  }
}

void BabyZorelle_sc2::loadBoulder(int pileIndex) {
  auto cr = catapultRoom();
  if (!cr) return;
  // Clears the last pull; a release before the pointer has moved then throws nothing.
  vX.reset();
  vY.reset();
  // From here on the number counts down the boulders left to throw, 10 to 9 with the first.
  --_nrBolovani;
  // The whole pile is disarmed, so only one boulder is loaded at a time.
  for (auto& b : _arrBolovani) catapult_.disarm(b, rt::ev::kClick);
  if (auto b = _arrBolovani[pileIndex]) b->setVisible(false);
  auto ball = cr->findAs<rt::Clip>("catapulta.cata.ballMc");
  if (ball) {
    // The same ball clip serves every throw, so it is brought back from where the last flight
    // ended. Its frame follows the pile index: index 3 shows frame 4.
    ball->setX(kLoadX);
    ball->setY(kLoadY);
    ball->gotoAndStop(pileIndex + 1);
    ball->setAlpha(1);
    ball->setVisible(true);
  }
  catapult_.press(cr->findAs<rt::Clip>("catapulta.cata.cap"), life().bind([this](rt::Event& e) { pressHead(e); }));
  // Listens on the stage, because the pointer has usually left the head by the time it is let go.
  life().listen(rt::R().stageRef(), rt::ev::kPointerUp, [this](rt::Event& e) { releasePointer(e); }, "throwRelease");
}

void BabyZorelle_sc2::pressHead(rt::Event& e) {
  // The pull is measured from this point.
  currX = e.stageX;
  currY = e.stageY;
  life().listen(rt::R().stageRef(), rt::ev::kPointerMove, [this](rt::Event& ev) { movePointer(ev); }, "throwAim");
}

void BabyZorelle_sc2::movePointer(rt::Event& e) {
  vX = e.stageX - currX;
  vY = e.stageY - currY;
  auto cr = catapultRoom();
  auto arm = cr ? cr->findAs<rt::Clip>("catapulta.cata") : nullptr;
  // A pull of -30 gives 330 degrees, a lean of 30 to the left. Beyond -70 the arm keeps its last
  // angle, while vX still grows and strengthens the throw.
  if (arm && *vX > -kLeanRange && *vX < 0) arm->setRotation(360 + *vX);
}

void BabyZorelle_sc2::releasePointer(rt::Event&) {
  // Only a pull to the left throws; otherwise the boulder stays loaded.
  if (vX && *vX < 0) throwBoulder();
}

void BabyZorelle_sc2::throwBoulder() {
  removeCatapultListeners();
  auto cr = catapultRoom();
  if (!cr) return;
  // The ball is a child of the arm, so the arm must stand upright for the flight's axes to be
  // those of the room.
  if (auto arm = cr->findAs<rt::Clip>("catapulta.cata")) arm->setRotation(0);
  auto ball = cr->findAs<rt::Clip>("catapulta.cata.ballMc");
  // The end of the flight means a miss and goes on to the next boulder; a hit is caught by
  // flightStep() on the way.
  flight_ = throwTween(ball, kFlightSeconds, throwMotion(*vX, vY.value_or(0)), [this] { flightStep(); },
                       [this] { nextBoulder(); });
}

void BabyZorelle_sc2::flightStep() {
  auto cr = catapultRoom();
  auto ball = cr ? cr->findAs<rt::Clip>("catapulta.cata.ballMc") : nullptr;
  auto bucket = cr ? cr->findAs<rt::Clip>("scripete.hitMc") : nullptr;
  if (ball && bucket && ball->hitTestObject(*bucket)) bucketHit();
}

void BabyZorelle_sc2::bucketHit() {
  // Stopped at the first contact, so that further steps don't count the same boulder again.
  if (flight_) flight_->stop();
  flight_.reset();
  auto cr = catapultRoom();
  auto pulley = cr ? cr->findAs<rt::Clip>("scripete") : nullptr;
  if (auto ball = cr ? cr->findAs<rt::Clip>("catapulta.cata.ballMc") : nullptr) ball->setVisible(false);
  if (!pulley) return;
  ++_nrLovituri;
  once(pulley, "gataScripete", [this, cr, pulley] {
    // Tested before the boulders left are looked at, so a third hit with the last boulder still
    // frees the elf.
    if (_nrLovituri < 3) {
      nextBoulder();
      return;
    }
    // Puts the pulley above everything else in the room for the elf's part of the animation.
    cr->setChildIndex(pulley, cr->numChildren() - 1);
    once(pulley, "gataSpiridus", [this] { elfFreed(true); });
  });
  // The first hit jumps past the remark frames 2 to 4; later ones play on from where the pulley
  // stopped.
  if (_nrLovituri == 1) pulley->gotoAndPlay(5);
  else pulley->play();
}

void BabyZorelle_sc2::nextBoulder() {
  flight_.reset();
  // Reached after a miss, or after a hit that was not yet the third. With no boulder left the game
  // is lost.
  if (_nrBolovani > 0) armPile();
  else showFailPanel();
}

void BabyZorelle_sc2::removeCatapultListeners() {
  catapult_.disarmAll();
  // The catapult gate doesn't hold the two stage listeners, so they are removed by their tags.
  life().unlisten(rt::R().stageRef(), rt::ev::kPointerUp, "throwRelease");
  life().unlisten(rt::R().stageRef(), rt::ev::kPointerMove, "throwAim");
}

}  // namespace goldmine
