/*
 * Runs a room where three items, one from the slide and two won on boards, give access to a target
 * shooting whose prize is the key to the exit. A board takes the place of the room, and its end
 * calls rebuild with an outcome number; the new controller restores the saved key flag and item
 * count, and applyOutcome hands over the prize. The shooting is a loop over three arrows:
 * enableShootGame waits for a click, startSageata flies the arrow, verificaHitTarget scores it and
 * verificaSageti either readies the next one or ends the round. _gameA records which board was
 * lost, so that failRetry can start that one again.
 */
#include "specialized/Niv3/BabyZorelle_sc3.h"

#include <algorithm>
#include <cmath>

#include "reusables/VarClass.h"
#include "runtime/random.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "specialized/Niv3/Episode.h"

using toolkit::VarClass;

namespace school {

namespace {
constexpr int kRoomFrame = 11, kShootFrame = 12, kHideFrame = 14, kShapeFrame = 15;
constexpr double kFlightSeconds = 0.3;
const char* const kReserves[3] = {"bullet3", "bullet2", "bullet1"};  // of arrows 0, 1, 2
// Counted from 1: picture 10 is element 9 of VarClass::_arrMC.
constexpr int kRoomPicture = 10;

void toFrame(const rt::ClipRef& c, int frame) {
  if (c) c->gotoAndStop(frame);
}
}  // namespace

BabyZorelle_sc3::BabyZorelle_sc3() : Scene(school::episode(), 3) {}

double BabyZorelle_sc3::spinSeconds(int difficulty) {
  // One turn in 4 s when easy, 3.5 s in between (the episode's own), 3 s when hard.
  switch (difficulty) {
    case 0: return 4;
    case 2: return 3;
    default: return 3.5;
  }
}

// Zones 0 to 4 turn one way in steps of 45 degrees and zones 5 to 8 the other way: zone 3 gives
// 135, zone 7 gives -90.
double BabyZorelle_sc3::zoneRotation(int zone) { return zone <= 4 ? 45.0 * zone : -45.0 * (zone - 5); }

// ------------------------------------------------------------------------- the room

void BabyZorelle_sc3::opening() {
  // Read before it is cleared, so the first controller gets rebuilt_ false and those made after a
  // board get true.
  rebuilt_ = !VarClass::_firstBolS3;
  VarClass::_firstBolS3 = false;
  nextFrameSc();
}

void BabyZorelle_sc3::fillLists() {
  _arrOb = {roomClip("tobogan"), roomClip("masa"), roomClip("piscina"), roomClip("tinta"), roomClip("usa")};
  _arrElem.clear();
  _arrElemFin.clear();
  // Both lists share one index: item k in the room and its twin k in the bar. Item 3 is the key,
  // which recordPickUp and applyOutcome rely on.
  for (int k = 0; k < 4; ++k) {
    _arrElem.push_back(roomClip("el_" + std::to_string(k)));
    _arrElemFin.push_back(rootChild("banner_3.el_" + std::to_string(k)));
  }
}

void BabyZorelle_sc3::roomOpening() { startGame(); }

scene::SnapshotLists BabyZorelle_sc3::snapshotLists() { return {_arrOb, _arrElem, {}, {}, {}}; }

// The key flag and the count are plain members that end with this controller, so they are passed
// to the next one through VarClass.
void BabyZorelle_sc3::saveRoomState() {
  VarClass::_arrValueBol = {_bolCheie};
  VarClass::_nrElem = _nrElem;
}

void BabyZorelle_sc3::restoreRoomState() {
  _bolCheie = !VarClass::_arrValueBol.empty() && VarClass::_arrValueBol[0];
  _nrElem = VarClass::_nrElem;
}

void BabyZorelle_sc3::applyOutcome(int outcome) {
  // The game's object on its won frame and its item flying to the bar; or, left by its exit,
  // the room as it was.
  struct Won {
    int outcome;
    const char* object;
    int frame;
    int item;
  };
  // The outcome number is not the item number: outcome 2 sets "piscina" to frame 2 and hands over
  // item 1. Outcome 4, passed by inchideJoc, matches no row and just reopens the gate.
  static const Won kWon[] = {{0, "tinta", 3, 3}, {2, "piscina", 2, 1}, {3, "masa", 2, 0}};
  setArrows(true, true);
  for (const auto& w : kWon) {
    if (w.outcome != outcome) continue;
    // The won frame also retires the object, since armGate no longer arms "piscina" or "masa" past
    // frame 1, or "tinta" from frame 3 on.
    toFrame(roomClip(w.object), w.frame);
    auto item = _arrElem[static_cast<size_t>(w.item)];
    if (item) item->setAlpha(1);
    maresteElem(item, w.item);
    return;
  }
  enableGame();
}

void BabyZorelle_sc3::armGate(scene::Gate& g) {
  armArrows(g);
  armDecoys(g);
  for (size_t k = 0; k < _arrElem.size(); ++k) {
    auto& item = _arrElem[k];
    // An item at alpha 0 is still hidden in its object and gets no listener; winning or finding it
    // sets alpha to 1.
    if (item && item->visible() && item->alpha() > 0)
      g.click(item, life().bind([this, k](rt::Event&) { clicElem(static_cast<int>(k)); }));
  }
  if (auto t = roomClip("tobogan"); t && t->currentFrame() == 1)
    armObject(g, t, [this](rt::Event&) { clicTobogan(); });
  if (auto t = roomClip("masa"); t && t->currentFrame() == 1)
    armObject(g, t, [this](rt::Event&) {
      disableGame();
      startShapes(true);
    });
  if (auto t = roomClip("piscina"); t && t->currentFrame() == 1)
    armObject(g, t, [this](rt::Event&) {
      disableGame();
      startHide();
    });
  if (auto t = roomClip("tinta"); t && t->currentFrame() < 3)
    armObject(g, t, [this](rt::Event&) { clicTinta(); });
  armObject(g, roomClip("usa"), [this](rt::Event&) { clicUsa(); });
}

// The key sets its own flag and is left out of the count, so _nrElem reaching 3 means that the
// three items for the shooting are in hand.
void BabyZorelle_sc3::recordPickUp(int index) {
  Scene::recordPickUp(index);
  if (index == 3) _bolCheie = true;
  else ++_nrElem;
}

void BabyZorelle_sc3::clicElem(int index) {
  disableGame();
  maresteElem(_arrElem[static_cast<size_t>(index)], index);
}

// The slide gives up its item without a board. Frame 2 keeps armGate from arming it a second time.
void BabyZorelle_sc3::clicTobogan() {
  disableGame();
  toFrame(roomClip("tobogan"), 2);
  setArrows(std::nullopt, true);
  auto item = roomClip("el_2");
  if (item) item->setAlpha(1);
  maresteElem(item, 2);
}

// Shows the object on frame 2 while the line is spoken, then puts it back on frame 1 before the
// gate opens. The weak pointer lets the object disappear during the line without harm.
void BabyZorelle_sc3::remark(const rt::ClipRef& object, const std::string& line, const std::string& mouth) {
  disableGame();
  toFrame(object, 2);
  std::weak_ptr<rt::Clip> o = object;
  say(line, roomClip(mouth), [this, o] {
    toFrame(o.lock(), 1);
    enableGame();
  });
}

void BabyZorelle_sc3::clicTinta() {
  // With two items the click gets a spoken remark; with the third it starts the shooting.
  if (_nrElem >= 3) {
    disableGame();
    startShooting();
    return;
  }
  remark(roomClip("tinta"), "k4_2", "mcZorelle.dorbo.gura");
}

void BabyZorelle_sc3::clicUsa() {
  if (!_bolCheie) {
    remark(roomClip("usa"), "j2_2", "mcZorelle2.gura");
    return;
  }
  disableGame();
  hintShutdown();
  // The key is used up, so its twin leaves the bar.
  if (auto twin = rootChild("banner_3.el_3")) twin->setVisible(false);
  auto door = roomClip("usa");
  if (!door) return;
  door->gotoAndStop(3);
  auto leaf = door->child<rt::Clip>("mc");
  // Waits on the leaf if the door has one, otherwise on the door itself. The listener is set
  // before play, and the gate stays closed because the score follows.
  once(leaf ? leaf : door, "gataUsa", [this] { say("j5_2", roomClip("mcZorelle2.gura"), [this] { arataScor(); }); });
  if (leaf) leaf->play();
}

scene::HintGoal BabyZorelle_sc3::hintGoal() {
  // An item counts as owned when its twin shows in the bar, or when all three have been collected.
  // The count covers the time after startShooting has taken the twins away.
  auto owned = [this](int k) {
    auto twin = _arrElemFin[static_cast<size_t>(k)];
    return _nrElem >= 3 || (twin && twin->alpha() > 0);
  };
  auto at = [this](int k) {
    auto item = _arrElem[static_cast<size_t>(k)];
    // The hint points 80 units above the item: an item at y 300 gives 220. A missing item gives 0,
    // 0.
    return scene::HintSpot{item ? item->x() : 0, item ? item->y() - 80 : 0, 0.0};
  };
  if (!owned(0)) return {400, true, true, at(0), {}};
  if (!owned(1)) return {400, true, true, at(1), {}};
  if (!owned(2)) return {1200, false, true, at(2), {}};
  if (!_bolCheie) return {400, true, true, {-215, -165, -90.0}, {}};
  return {-400, true, false, {890, -75, -90.0}, {}};
}

void BabyZorelle_sc3::rebuild(int outcome) {
  auto picture = VarClass::_arrMC.size() >= kRoomPicture ? VarClass::_arrMC[kRoomPicture - 1] : nullptr;
  rebuildRoom(std::make_shared<BabyZorelle_sc3>(), outcome, picture, "p13.mc", kRoomFrame);
}

// _gameA is 0 after a lost shooting and 1 after lost shapes. Passing through the room frame makes
// the root leave the board's frame, so startShapes finds a new board instead of the played one.
void BabyZorelle_sc3::failRetry() {
  if (_gameA == 0) {
    reiaScenaShoot();
    return;
  }
  if (auto r = root()) r->gotoAndStop(kRoomFrame);
  startShapes(false);
}

// ------------------------------------------------------------------------- the boards

void BabyZorelle_sc3::startShapes(bool firstTime) {
  // On a retry the room has already been left, so the root just changes frame; the introductory
  // line is skipped too.
  if (firstTime) leaveForBoard(kShapeFrame);
  else if (auto r = root()) r->gotoAndStop(kShapeFrame);
  auto mouth = rootChild("shapeMc.mcZorelle.gura");
  if (firstTime) say("j9_2", mouth);
  _gameA = 1;
  shapes_ = std::make_shared<minigames::shapeGameAs>(root(), effectSound("beep_click"), effectSound("soundG"),
                                                     life().bind([this] { shapesLost(); }), life().bind([this] { shapesWon(); }));
}

// The rebuild waits for the end of the line because its mouth belongs to the board, which the
// rebuild replaces.
void BabyZorelle_sc3::shapesWon() {
  say("c7", rootChild("shapeMc.mcZorelle.gura"), [this] { rebuild(3); });
}

void BabyZorelle_sc3::shapesLost() {
  _gameA = 1;
  say("g3", rootChild("shapeMc.mcZorelle.gura"), [this] { showFailPanel(); });
}

void BabyZorelle_sc3::startHide() {
  leaveForBoard(kHideFrame);
  toFrame(rootChild("hideMc.mcZorelle.gura"), 1);
  hide_ = std::make_shared<minigames::hideGame>(root(), effectSound("beep_click"), effectSound("soundG"),
                                               life().bind([this] { hideWon(); }));
  btE = std::make_unique<toolkit::ButtonClass>(rootChild("hideMc.bt_exit"), life().bind([this](rt::Event&) { inchideJoc(); }),
                                               false, false);
}

void BabyZorelle_sc3::hideWon() {
  // The exit button is released first, so a late click can't ask for a second rebuild with outcome
  // 4.
  if (btE) btE->removeAll();
  rebuild(2);
}

void BabyZorelle_sc3::inchideJoc() {
  if (btE) btE->removeAll();
  // The game is closed before the room is rebuilt over its board.
  if (hide_) hide_->inchideJoc();
  rebuild(4);
}

// ------------------------------------------------------------------------- the target shooting

rt::ClipRef BabyZorelle_sc3::board(const std::string& path) const {
  auto b = rootChild("shootMc");
  if (!b || path.empty()) return b;
  return b->findAs<rt::Clip>(path);
}

void BabyZorelle_sc3::startShooting() {
  // The three items are used up for good.
  for (int k = 0; k < 3; ++k)
    if (auto twin = rootChild("banner_3.el_" + std::to_string(k))) twin->setVisible(false);
  leaveForBoard(kShootFrame);
  say("j4_2", board("mcZorelle.gura"));
  shootGame();
}

// Sets up a round. Entry n of _arrOrdineS is the sector that arrow n has to hit, and frames are
// one higher: with the order 2, 0, 1 the first arrow shows frame 3 and must land in "t_2".
// Swapping keeps the same three values, whatever is drawn.
void BabyZorelle_sc3::shootGame() {
  auto& random = rt::R().random();
  for (int i = 2; i >= 0; --i) {
    // The product is floored to 0, 1 or 2; min keeps the index in range even if the draw were
    // exactly 1.
    const int j = std::min(2, static_cast<int>(std::floor(random.uniform() * 3)));
    std::swap(_arrOrdineS[static_cast<size_t>(i)], _arrOrdineS[static_cast<size_t>(j)]);
  }
  for (int n = 0; n < 3; ++n) toFrame(board(kReserves[n]), _arrOrdineS[static_cast<size_t>(n)] + 1);
  _corectShoot = 0;
  _nrSageti = 0;
  // Arrow 0 is the one in hand, so its reserve is hidden from the start.
  if (auto r = board(kReserves[0])) r->setVisible(false);
  toFrame(board("sageata"), _arrOrdineS[0] + 1);
  reiaRot();
  enableShootGame();
}

// Makes one full turn and starts itself again at the end. Angles 360 and 0 look alike, so the
// reset doesn't show. Each turn stores a new tween in spin_, and the difficulty is read afresh for
// it.
void BabyZorelle_sc3::reiaRot() {
  auto target = board("tinta");
  if (!target) return;
  target->setRotation(0);
  spin_ = tweenTo(target, spinSeconds(VarClass::_nivDif), {.rotation = 360}, rt::Ease::Linear, [this] { reiaRot(); });
}

void BabyZorelle_sc3::enableShootGame() {
  auto b = board();
  if (!b) return;
  armed_ = true;
  life().listen(b, rt::ev::kClick, [this](rt::Event&) { startSageata(); }, "shoot");
  followCrosshair();
}

void BabyZorelle_sc3::disableShootGame() {
  armed_ = false;
  if (auto b = board()) life().unlisten(b, rt::ev::kClick, "shoot");
}

// Checks the flag and the listener on the board, so a board that was replaced while armed_ was
// still true doesn't count as armed.
bool BabyZorelle_sc3::boardArmed() const {
  auto b = board();
  return armed_ && b && b->hasListener(rt::ev::kClick);
}

// The crosshair follows the pointer, its origin on it, for as long as its board stands: a new
// board (a retry) gets the one follower, and a board that is gone ends it.
void BabyZorelle_sc3::followCrosshair() {
  auto target = board("target");
  // Held weakly, so the follower doesn't keep an old board's crosshair alive and can tell when it
  // is gone.
  crosshair_ = target;
  auto place = [this] {
    auto t = crosshair_.lock();
    if (!t || !t->stage() || !t->parent()) {
      stopCrosshair();
      return;
    }
    auto& stage = rt::R().stage();
    rt::Point p = t->parent()->globalToLocal({stage.pointerX(), stage.pointerY()});
    t->setX(p.x);
    t->setY(p.y);
  };
  // Placed once right away, so the crosshair doesn't wait a frame at its drawn position.
  place();
  if (target) life().everyFrame("crosshair", place);
}

void BabyZorelle_sc3::stopCrosshair() {
  crosshair_.reset();
  life().stopFrame("crosshair");
}

bool BabyZorelle_sc3::crosshairFollows() const { return rt::R().hasEnterFrame(life().key("crosshair")); }

void BabyZorelle_sc3::startSageata() {
  if (!armed_) return;
  // Disarmed before the flight, so further clicks can't launch a second arrow or overwrite
  // _currPoint and shot_.
  disableShootGame();
  auto arrow = board("sageata");
  auto b = board();
  if (!arrow || !b) return;
  // One arrow clip serves all three shots; this is the place verificaSageti returns it to.
  _currPoint = {arrow->x(), arrow->y()};
  auto& stage = rt::R().stage();
  shot_ = {stage.pointerX(), stage.pointerY()};
  toFrame(arrow->child<rt::Clip>("mc"), 2);
  // shot_ stays in stage coordinates because verificaHitTarget converts it again for the target;
  // the flight needs it in the coordinates of the arrow's parent.
  const rt::Point to = arrow->parent() ? arrow->parent()->globalToLocal(shot_) : shot_;
  flight_ = tweenTo(arrow, kFlightSeconds, {.x = to.x, .y = to.y, .scaleX = 0.5, .scaleY = 0.5}, rt::Ease::Linear,
                    [this] { verificaHitTarget(); });
}

void BabyZorelle_sc3::verificaHitTarget() {
  auto arrow = board("sageata");
  auto target = board("tinta");
  if (!arrow || !target) return;
  // hitTestPoint is given stage coordinates, so the arrow's position is converted from those of
  // its parent.
  const rt::Point at = arrow->parent() ? arrow->parent()->localToGlobal({arrow->x(), arrow->y()})
                                       : rt::Point{arrow->x(), arrow->y()};
  // The sectors in order: the first whose drawn shape holds the point takes the arrow.
  int hit = -1;
  for (int k = 0; k < 4 && hit < 0; ++k) {
    auto sector = target->findAs<rt::Clip>("t_" + std::to_string(k) + ".mc");
    if (sector && sector->hitTestPoint(at.x, at.y, true)) hit = k;
  }
  if (hit >= 0) {
    const int n = _nrSageti;
    const int wanted = _arrOrdineS[static_cast<size_t>(n)];
    if (hit == wanted) ++_corectShoot;
    if (spin_) spin_->pause();
    // The stuck arrow is a child of the target, so it turns along with it. Its outer frame follows
    // the sector that was hit, its inner one the sector that was wanted.
    if (auto stuck = target->child<rt::Clip>("mc_" + std::to_string(n))) {
      stuck->gotoAndStop(hit + 1);
      toFrame(stuck->child<rt::Clip>("mc"), wanted + 1);
      stuck->setAlpha(1);
      // The conversion takes in the target's current angle, so the arrow sticks where the shot
      // landed on the turning disc.
      const rt::Point local = target->globalToLocal(shot_);
      stuck->setX(local.x);
      stuck->setY(local.y);
      // Every zone that holds the point sets the angle: the last one wins.
      for (int j = 0; j < 9; ++j) {
        auto zone = board("hit_" + std::to_string(j));
        if (zone && zone->hitTestPoint(at.x, at.y, true)) stuck->setRotation(zoneRotation(j));
      }
    }
  }
  // Reached after a miss too: a missed arrow is spent like any other.
  verificaSageti();
}

void BabyZorelle_sc3::verificaSageti() {
  auto arrow = board("sageata");
  // _nrSageti is the index of the arrow just shot. After 0 and 1 the next one is readied; after 2
  // the round is over.
  if (_nrSageti < 2) {
    ++_nrSageti;
    if (auto r = board(kReserves[_nrSageti])) r->setVisible(false);
    if (arrow) {
      arrow->gotoAndStop(_arrOrdineS[static_cast<size_t>(_nrSageti)] + 1);
      toFrame(arrow->child<rt::Clip>("mc"), 1);
      // Undoes the flight, which left the arrow at half size on the target.
      arrow->setScaleX(1);
      arrow->setScaleY(1);
      arrow->setX(_currPoint.x);
      arrow->setY(_currPoint.y);
    }
    if (spin_) spin_->resume();
    enableShootGame();
    return;
  }
  // Killed rather than paused, because a finished turn would call reiaRot and start another.
  if (spin_) spin_->kill();
  if (arrow) arrow->setVisible(false);
  // All three arrows must be in their own sectors; two right and one wrong loses the round.
  if (_corectShoot == 3) {
    stopCrosshair();
    soundMagic();
  } else {
    reiaShootGame();
  }
}

void BabyZorelle_sc3::soundMagic() { effect("magic", [this] { finalShootGame(); }); }

void BabyZorelle_sc3::finalShootGame() { rebuild(0); }

void BabyZorelle_sc3::reiaShootGame() {
  disableGame();
  // Set before the fail panel appears, so that a retry goes to the shooting and not to the shapes.
  _gameA = 0;
  say("g3", board("mcZorelle.gura"), [this] { showFailPanel(); });
}

void BabyZorelle_sc3::reiaScenaShoot() {
  if (auto r = root()) {
    // The step to the room frame and back makes the root leave the shooting frame, which clears
    // the stuck arrows and brings back the reserves. shootGame then draws a new order and resets
    // the counts.
    r->gotoAndStop(kRoomFrame);
    r->gotoAndStop(kShootFrame);
  }
  shootGame();
}

}  // namespace school
