/*
 * Drives a room of three side-by-side views in which the player collects items, works a pot and
 * hides from a passing troll. Two loops run beside each other: clicks arrive through the gate,
 * which a step closes while its line or flight plays, and the troll's cycle runs on one timer
 * (_timpF) and one tween (_tweenV). They meet in a few flags: _bolAscuns decides whether a walk
 * catches her, _bolSound holds the warning back, and _bolCatch makes late callbacks give up.
 * Actions that need quiet, such as the cauldron and the catch game, call stopCycle first and must
 * lead back to Troll afterwards.
 */
#include "specialized/Niv2/BabyZorelle_sc3.h"

#include <cmath>

#include "reusables/VarClass.h"
#include "runtime/input.h"
#include "runtime/random.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "specialized/Niv1/scene/PicturePreload.h"
#include "specialized/Niv2/Episode.h"

using toolkit::VarClass;

namespace goldmine {

namespace {

// The names serve twice: as the clips to arm, and as what ascundeZorelle gets back from the event
// to find the place that was clicked.
const char* const kHidingPlaces[] = {"pietre", "cutie1", "dulap"};
// One heroine clip stands in each view: mcZorelle1 left, mcZorelle middle, mcZorelle2 right.
// Changes of pose go to all three, so she looks the same whichever view is shown.
const char* const kHeroines[] = {"mcZorelle1", "mcZorelle", "mcZorelle2"};
const char* const kObjects[] = {"cufar", "ceaun", "spiridus", "joc", "usa1", "usa2",
                                "usa3", "borcan1", "borcan2", "cutie2", "seif"};
// These are x positions of the room, not of the view: the room moves left to show what lies
// further right, so the right view has the smallest number.
constexpr double kLeftView = 1200, kMiddleView = 400, kRightView = -400;
// The stage is 800 wide: the troll is on it while his x lies between 0 and 800.
constexpr double kStageRight = 800;
// The scene's two fail panels: caught by the troll (its retry is a new controller) and the
// catch game lost (its retry plays the game again here).
constexpr int kCaughtPanel = 1, kCatchPanel = 2;

// Positions are doubles, so a view is matched within half a pixel instead of exactly.
bool at(double x, double view) { return std::abs(x - view) < 0.5; }

}  // namespace

BabyZorelle_sc3::BabyZorelle_sc3() : Scene(goldmine::episode(), 3) { keptGate().setHandCursor(true); }

// ------------------------------------------------------------------------- set-up

void BabyZorelle_sc3::fillLists() {
  _arrElem.clear();
  _arrElemFin.clear();
  for (int i = 0; i <= 8; ++i) {
    // Both lists share one index: entry i is the item lying in the room and its twin el_i on the
    // root, which stands for it in the bar.
    _arrElem.push_back(roomClip("el_" + std::to_string(i)));
    _arrElemFin.push_back(rootChild("el_" + std::to_string(i)));
  }
  _arrOb.clear();
  for (const char* o : kObjects) _arrOb.push_back(roomClip(o));
  if (auto b = rootChild("bt_back")) {
    b->setVisible(false);
    b->setAlpha(1);
  }
  if (auto s = rootChild("semnI")) {
    s->setMouseEnabled(false);
    s->setMouseChildren(false);
  }
  for (const char* h : kHeroines)
    if (auto c = roomClip(h)) {
      c->setMouseEnabled(false);
      c->setMouseChildren(false);
    }
  if (auto bubble = roomClip("oala.bula")) {
    bubble->setVisible(false);
    bubble->setAlpha(1);
  }
  for (auto& item : _arrElem)
    if (item && item->alpha() == 0) {
      item->setMouseEnabled(false);
      item->setMouseChildren(false);
    }
  if (auto c = rootChild("cursor")) c->gotoAndStop(3);
}

void BabyZorelle_sc3::roomOpening() {
  if (!takeFirstEntry()) {
    startGame();
    return;
  }
  speak({{"j13_1", roomClip("mcZorelle.gura")}}, [this] { startGame(); });
}

void BabyZorelle_sc3::startGame() {
  Scene::startGame();
  Troll();
}

void BabyZorelle_sc3::onGateOpened() { _bolSound = false; }

// Lines and timers may end after the troll has caught her. Their callbacks come through here so
// that they can't give control back behind the fail sequence.
void BabyZorelle_sc3::openGate() {
  if (_bolCatch) return;
  enableGame();
}

void BabyZorelle_sc3::armGate(scene::Gate& g) {
  armItems(g, [this](int index) { pickUp(index); });
  armObjects(g, [this](int index) { clicOb(index); });
  // While the troll is awake the hiding places are live. Once he sleeps his key takes their place,
  // until _bolCheieT says it has been taken.
  if (!_trollSleep) armHidingPlaces();
  else if (!_bolCheieT)
    keptGate().click(rootChild("troll.mc"), life().bind([this](rt::Event& e) { clicCheie(e); }));
  armArrows(g);
  if (backArmed_) keptGate().click(rootChild("bt_back"), life().bind([this](rt::Event& e) { backSc(e); }));
  armDecoys(g);
}

void BabyZorelle_sc3::armHidingPlaces() {
  for (const char* p : kHidingPlaces)
    keptGate().click(roomClip(p), life().bind([this](rt::Event& e) { ascundeZorelle(e); }));
}

// The hiding places are armed on keptGate and are taken off here by name, by hiding, by being
// caught, and by the cauldron and the catch game.
void BabyZorelle_sc3::disarmHidingPlaces() {
  for (const char* p : kHidingPlaces) keptGate().disarm(roomClip(p), rt::ev::kClick);
}

rt::ClipRef BabyZorelle_sc3::heroineOfView() const {
  auto r = room();
  if (!r) return nullptr;
  if (at(r->x(), kLeftView)) return roomClip("mcZorelle1");
  if (at(r->x(), kRightView)) return roomClip("mcZorelle2");
  // Any x that matches neither outer view counts as the middle one, also while the room is between
  // two views.
  return roomClip("mcZorelle");
}

void BabyZorelle_sc3::allHeroines(int frame, bool shown) {
  for (const char* h : kHeroines) {
    auto c = roomClip(h);
    if (!c) continue;
    c->gotoAndStop(frame);
    c->setVisible(shown);
    for (const char* m : {"gura", "dorbo.gura"})
      if (auto mouth = c->findAs<rt::Clip>(m)) mouth->gotoAndStop(1);
  }
}

// ------------------------------------------------------------------------- the troll cycle

void BabyZorelle_sc3::Troll() {
  // With the troll asleep, the heroine caught or the scene handed over, the cycle must not be
  // armed again, so callers may call this without asking first.
  if (_trollSleep || _bolCatch || handedOver()) return;
  if (auto s = rootChild("semnI")) {
    s->setVisible(false);
    s->setAlpha(1);
  }
  double ms = 10;
  // The first arming waits 10 ms, so the troll is announced almost at once. Later ones wait 7000
  // ms at difficulty 0, 5000 ms at 2 and 6000 ms otherwise.
  if (_firstShow) _firstShow = false;
  else ms = VarClass::_nivDif == 0 ? 7000 : VarClass::_nivDif == 2 ? 5000 : 6000;
  // Several paths arm the cycle, so a timer still pending is stopped first; otherwise two warnings
  // could run side by side.
  if (_timpF) _timpF->stop();
  _timpF = later(ms, [this] { htTroll(); });
}

void BabyZorelle_sc3::htTroll() {
  if (_bolCatch) return;
  // A line is being spoken that the warning would talk over, so it tries again every 2000 ms until
  // onGateOpened clears the flag.
  if (_bolSound) {
    _timpF = later(2000, [this] { htTroll(); });
    return;
  }
  disableGame();
  static const char* const kLines[] = {"j15_1", "j16_1", "j17_1"};
  // The pick is used as an index without a check, so its range has to follow the number of lines.
  const char* line = kLines[rt::R().random().roundIn(0, 2)];
  if (auto h = heroineOfView()) {
    h->gotoAndStop(2);
    say(line, h->findAs<rt::Clip>("gura"));
  }
  if (auto s = rootChild("semnI")) s->setVisible(true);
  // These two seconds are the player's time to reach a hiding place before the walk starts.
  _timpF = later(2000, [this] { startTroll(); });
}

void BabyZorelle_sc3::walk(double x, double seconds, rt::Ease ease, void (BabyZorelle_sc3::*then)()) {
  auto t = troll();
  if (!t) return;
  // Taken before the tween moves him, because finTroll needs the direction to know where to park
  // him. From 1300 to -110 gives true, from -500 to 915 gives false.
  walkingLeft_ = x < t->x();
  _tweenV = tweenTo(t, seconds, {.x = x}, ease, [this, then] { (this->*then)(); }, [this] { verPoz(); });
}

void BabyZorelle_sc3::startTroll() {
  _timpF.reset();
  disableGame();
  auto t = troll();
  if (!t) return;
  // The order of the tests matters: the final walk comes before all others, then the first pass,
  // and after that his frame tells the direction, frame 1 walking left and others right.
  if (_bolFinal) {
    // Marks his walking line as already spoken, so verPoz leaves him silent on the way to the
    // drink.
    _soundTroll = true;
    t->gotoAndStop(1);
    t->setX(1000);
    walk(500, 4, rt::Ease::Linear, &BabyZorelle_sc3::finTroll2);
  } else if (_firstTrollWalk) {
    walk(420, 4, rt::Ease::Linear, &BabyZorelle_sc3::trollTalk);
  } else if (t->currentFrame() == 1) {
    // Cleared for each plain walk to the left, which lets verPoz start one line per pass.
    _soundTroll = false;
    walk(-110, 6, rt::Ease::Linear, &BabyZorelle_sc3::finTroll);
  } else {
    walk(915, 6, rt::Ease::Linear, &BabyZorelle_sc3::finTroll);
  }
}

// Runs on every step of a walk. Frame 1 is tested against the right edge; other frames, among them
// the talking frame 5, are tested against both edges.
void BabyZorelle_sc3::verPoz() {
  auto t = troll();
  if (!t || _bolCatch) return;
  const double x = t->x();
  if (t->currentFrame() == 1 && x < kStageRight) {
    if (!_bolAscuns) catchTroll();
    // catchTroll may have run just above, so _bolCatch is read again here. The first pass stays
    // silent because trollTalk speaks at its end.
    if (!_soundTroll && !_bolCatch && !_firstTrollWalk) {
      _soundTroll = true;
      t->gotoAndStop(5);
      const char* line = rt::R().random().roundIn(0, 2) == 0 ? "t2" : "t3";
      effect(line, life().bind([this] { stopSoundTroll(); }));
    }
  } else if (t->currentFrame() != 1 && x > 0 && x < kStageRight) {
    if (!_bolAscuns) catchTroll();
  }
}

void BabyZorelle_sc3::trollTalk() {
  _tweenV.reset();
  // She must stay hidden while he stands and talks. The flag keeps armGate from arming the button
  // again and makes backSc ignore a click; stopTrollTalk undoes both.
  backArmed_ = false;
  keptGate().disarm(rootChild("bt_back"), rt::ev::kClick);
  auto t = troll();
  if (!t) return;
  t->gotoAndStop(6);
  const int pick = rt::R().random().roundIn(0, 1);
  // Bubble frames count from 1, so pick 0 shows frame 1 with t2 and pick 1 shows frame 2 with t3.
  if (auto bubble = t->findAs<rt::Clip>("bula")) bubble->gotoAndStop(pick + 1);
  effect(pick == 0 ? "t2" : "t3", [this] { stopTrollTalk(); });
}

void BabyZorelle_sc3::stopTrollTalk() {
  if (_bolCatch) return;
  backArmed_ = true;
  keptGate().click(rootChild("bt_back"), life().bind([this](rt::Event& e) { backSc(e); }));
  if (auto t = troll()) t->gotoAndStop(1);
  // Finishes the first pass from where he talked, so finTroll parks him on the left and the next
  // walk goes right.
  walk(-110, 2, rt::Ease::QuadOut, &BabyZorelle_sc3::finTroll);
}

void BabyZorelle_sc3::stopSoundTroll() {
  // The walking talk is over: back to the plain walk, unless the walk has ended meanwhile and
  // the troll has been parked for his next one.
  if (auto t = troll(); t && t->currentFrame() == 5) t->gotoAndStop(1);
}

void BabyZorelle_sc3::finTroll() {
  _tweenV.reset();
  _firstTrollWalk = false;
  // Parked behind the edge he walked to, turned about for the way back.
  if (auto t = troll()) {
    // The parking places lie further out than the walks end: a walk to -110 parks at -500, one to
    // 915 parks at 1300. The frame set here is what startTroll reads to choose the next direction.
    if (walkingLeft_) {
      t->gotoAndStop(2);
      t->setX(-500);
    } else {
      t->gotoAndStop(1);
      t->setX(1300);
    }
  }
  // Happens once, after the first finished pass: _firstTroll makes backSc say k6_1 the next time
  // she comes out.
  if (_firstBol) {
    _firstBol = false;
    _firstTroll = true;
  }
  Troll();
}

void BabyZorelle_sc3::finTroll2() {
  _tweenV.reset();
  backArmed_ = false;
  keptGate().disarm(rootChild("bt_back"), rt::ev::kClick);
  auto t = troll();
  if (!t) return;
  t->gotoAndStop(7);
  // Both arrows go, so the view can't be changed during the drink. The clip's gataTroll event
  // carries the scene on.
  setArrows(false, false);
  effect("t4");
  // The drink's own talk moment needs nothing: its listener only takes itself away.
  once(t, "trollTalk", [] {}, "drinkTalk");
  once(t, "gataTroll", [this] { gataTroll(); });
}

void BabyZorelle_sc3::gataTroll() {
  // Troll hides the sign at the start of a cycle, but no cycle follows this walk, so it is hidden
  // here.
  if (auto s = rootChild("semnI")) s->setVisible(false);
  backArmed_ = true;
  keptGate().click(rootChild("bt_back"), life().bind([this](rt::Event& e) { backSc(e); }));
  // From here on Troll returns at once, armGate offers the key instead of the hiding places, and
  // backSc says k7_1.
  _trollSleep = true;
  if (auto t = troll()) t->gotoAndStop(8);
  if (auto pot = roomClip("oala")) pot->gotoAndStop(3);
}

void BabyZorelle_sc3::stopCycle() {
  // The troll keeps his x and frame, so the next plain walk goes on from where he was halted.
  if (_tweenV) {
    _tweenV->stop();
    _tweenV.reset();
  }
  if (auto s = rootChild("semnI")) s->setVisible(false);
  if (_timpF) {
    _timpF->stop();
    _timpF.reset();
  }
}

// ------------------------------------------------------------------------- hiding

void BabyZorelle_sc3::ascundeZorelle(rt::Event& e) {
  disableGame();
  disarmHidingPlaces();
  // verPoz reads this on the next step of the walk, so hiding counts at once even when the troll
  // is already near.
  _bolAscuns = true;
  if (auto b = rootChild("bt_back"); b && room()) {
    const double x = room()->x();
    if (at(x, kRightView)) b->setPosition(395, 250);
    else if (at(x, kLeftView)) b->setPosition(175, 355);
    else b->setPosition(400, 360);
    b->setVisible(true);
  }
  // The clicked clip's own name selects the place to change, which is why one handler serves all
  // three.
  if (auto place = roomClip(e.currentName())) place->gotoAndStop(2);
  for (const char* h : kHeroines)
    if (auto c = roomClip(h)) c->setVisible(false);
}

void BabyZorelle_sc3::backSc(rt::Event&) {
  auto b = rootChild("bt_back");
  // The button is visible only while she hides, so this also drops a click that arrives when she
  // is already out.
  if (!backArmed_ || !b || !b->visible()) return;
  _bolAscuns = false;
  b->setVisible(false);
  for (const char* p : kHidingPlaces)
    if (auto c = roomClip(p)) c->gotoAndStop(1);
  allHeroines(1, true);
  if (_firstTroll) {
    _firstTroll = false;
    // Keeps htTroll from announcing the next walk over this line. The flag falls when the gate
    // opens after it.
    _bolSound = true;
    say("k6_1", mouthOfView(true), [this] { openGate(); });
  } else if (_trollSleep) {
    say("k7_1", roomClip("mcZorelle.dorbo.gura"), [this] { openGate(); });
  } else {
    openGate();
  }
}

// ------------------------------------------------------------------------- caught

void BabyZorelle_sc3::catchTroll() {
  // verPoz calls this from the steps of a walk, so the flag makes sure the fail sequence starts
  // once. From here bad_sound leads to stopSoundG, its line g3 to tryAgain, and that to the fail
  // panel.
  if (_bolCatch) return;
  disableGame();
  if (_myChannel) _myChannel->stop();
  disarmHidingPlaces();
  _bolCatch = true;
  // This stops the very tween whose step brought control here; verPoz tests _bolCatch after the
  // call for that reason.
  stopCycle();
  hintShutdown();
  // The caught pose follows his direction: frames 1 and 5 belong to the walk left and give 3,
  // others give 4.
  if (auto t = troll()) t->gotoAndStop(t->currentFrame() == 1 || t->currentFrame() == 5 ? 3 : 4);
  for (const char* h : kHeroines)
    if (auto c = roomClip(h)) c->gotoAndStop(3);
  effect("bad_sound", [this] { stopSoundG(); });
}

void BabyZorelle_sc3::stopSoundG() {
  allHeroines(1, true);
  auto h = heroineOfView();
  say("g3", h ? h->findAs<rt::Clip>("gura") : nullptr, [this] { tryAgain(); });
}

void BabyZorelle_sc3::tryAgain() {
  allHeroines(1, true);
  if (auto t = troll()) {
    t->gotoAndStop(1);
    t->setX(1300);
  }
  showFailPanel(kCaughtPanel);
}

void BabyZorelle_sc3::failRetry() {
  // Losing the catch game keeps this controller and all that was found. Being caught starts the
  // room over with a new one.
  if (failPanel() == kCatchPanel) {
    reiaGame();
    return;
  }
  // A new controller in a room built afresh: through the map's frame and back.
  handOn(kScene3, {.through = "map", .setUp = [this] {
    for (const char* m : {"sc_3.mcZorelle.gura", "sc_3.mcZorelle.dorbo.gura"})
      if (auto mouth = rootChild(m)) mouth->gotoAndStop(1);
    scene::putPicture(kRoomPictures[2], rootChild("sc_3.p13.mc"));
    if (auto w = rootChild("fer_wait")) w->setVisible(false);
  }});
}

// ------------------------------------------------------------------------- pick-ups

void BabyZorelle_sc3::pickUp(int index) {
  // An index outside the list gives null, and the gate is then left as it is.
  auto item = index >= 0 && index < static_cast<int>(_arrElem.size()) ? _arrElem[index] : nullptr;
  if (!item) return;
  disableGame();
  item->setFilters({});
  maresteElem(item, index);
}

void BabyZorelle_sc3::afterPickUp(int index) {
  // Items 0 to 6 are the ingredients; 7 and 8 are the keys and must not count, since ceaun
  // compares _nrF with what is in the pot.
  if (index <= 6) ++_nrF;
  if (index == 8) {
    finale();
    return;
  }
  // If she went into hiding while the item flew, the gate stays closed and backSc opens it when
  // she comes out.
  if (!_bolAscuns) openGate();
  // The key comes from the catch game, which stopped the cycle when it began, so the cycle is
  // armed again here.
  if (index == 7) Troll();
}


// ------------------------------------------------------------------------- objects

void BabyZorelle_sc3::clicOb(int index) {
  auto ob = index >= 0 && index < static_cast<int>(_arrOb.size()) ? _arrOb[index] : nullptr;
  if (!ob) return;
  const std::string name = ob->name();
  // The gate closes before the branches, so each branch has to open it again or hand over to a
  // step that leads on.
  disableGame();
  if (name == "cufar" || name == "borcan1" || name == "borcan2" || name == "cutie2") {
    ob->gotoAndStop(2);
    reveal(roomClip(name == "cufar" ? "el_3" : name == "borcan1" ? "el_4" : name == "borcan2" ? "el_1" : "el_2"));
    openGate();
  } else if (name.rfind("usa", 0) == 0) {
    ob->gotoAndStop(2);
    openGate();
  } else if (name == "spiridus") {
    ob->gotoAndStop(2);
    later(2500, [this, ob] {
      ob->gotoAndStop(1);
      openGate();
    });
  } else if (name == "seif") {
    if (!_bolCheieS) {
      ob->gotoAndStop(2);
      // The locked safe's line must not be cut into by the troll's warning, so it is held until
      // the gate opens.
      _bolSound = true;
      say("j18_1", roomClip("mcZorelle2.gura"), [this, ob] {
        ob->gotoAndStop(1);
        openGate();
      });
    } else {
      // The key is used up, so its twin leaves the bar.
      if (auto twin = rootChild("el_7")) twin->setVisible(false);
      ob->gotoAndPlay(3);
      // The open safe lets the taps through to the ingredient behind its door.
      ob->setMouseEnabled(false);
      ob->setMouseChildren(false);
      openGate();
    }
  } else if (name == "ceaun") {
    ceaun();
  } else if (name == "joc") {
    ob->gotoAndStop(2);
    // The board covers the room, so no walk may run and no hiding place may answer behind it.
    // Winning starts the cycle again through afterPickUp.
    stopCycle();
    disarmHidingPlaces();
    leaveForBoard(12);
    startCatch();
  }
}

// ------------------------------------------------------------------------- the cauldron

void BabyZorelle_sc3::ceaun() {
  // No troll may come while ingredients fly. htBack arms the cycle again, or potionComplete starts
  // the final walk.
  stopCycle();
  disarmHidingPlaces();
  auto pot = roomClip("oala");
  if (auto bubble = roomClip("oala.bula")) {
    // The bubble shows what is still missing: a twin at alpha 0 has not been found yet. With all
    // seven found there is nothing to show.
    bubble->setVisible(_nrF < 7);
    for (int i = 0; i <= 6; ++i)
      if (auto pic = bubble->findAs<rt::Clip>("el_" + std::to_string(i))) {
        auto twin = rootChild("el_" + std::to_string(i));
        pic->setVisible(twin && twin->alpha() == 0);
      }
  }
  // Everything found is already in the pot, which includes the start when both counts are 0. She
  // says so and htBack ends the visit.
  if (_puse == _nrF) {
    say("j14_1", roomClip("mcZorelle.gura"), [this] { htBack(); });
    return;
  }
  if (pot) pot->gotoAndStop(2);
  auto r = root();
  auto mouth = roomClip("oala.mc");
  rt::Point to{0, 0};
  // The twins live on the root and the pot's mouth inside the room, so its position goes through
  // stage coordinates into the root's.
  if (r && mouth && mouth->parent()) to = r->globalToLocal(mouth->parent()->localToGlobal({mouth->x(), mouth->y()}));
  flying_.clear();
  for (int i = 0; i <= 6; ++i) {
    auto twin = rootChild("el_" + std::to_string(i));
    // A twin that went into the pot earlier was made invisible on landing, so it doesn't fly or
    // count twice.
    if (!twin || twin->alpha() != 1 || !twin->visible()) continue;
    flying_.push_back(twin);
    tweenTo(twin, 0.5, {.x = to.x, .y = to.y}, rt::Ease::QuadOut, [this, twin] {
      twin->setVisible(false);
      ++_puse;
      // With five found and three in the pot, two fly: the count goes to 4 and then 5, and only
      // the second arrival calls landed.
      if (_puse == _nrF) landed();
    });
  }
}

void BabyZorelle_sc3::landed() {
  effect("magic", [this] {
    addPoints(20);
    if (_puse == 7) potionComplete();
    else htBack();
  });
}

void BabyZorelle_sc3::htBack() {
  if (auto bubble = roomClip("oala.bula")) bubble->setVisible(false);
  if (auto pot = roomClip("oala")) pot->gotoAndStop(1);
  Troll();
  openGate();
}

void BabyZorelle_sc3::potionComplete() {
  // Set before htTroll, because startTroll reads it to choose the final walk.
  _bolFinal = true;
  if (auto bubble = roomClip("oala.bula")) bubble->setVisible(false);
  if (auto pot = roomClip("oala")) pot->gotoAndStop(1);
  stopCycle();
  openGate();
  // The warning comes at once, without the waiting time Troll would add. The gate was opened just
  // before so that she can reach a hiding place.
  htTroll();
}

// ------------------------------------------------------------------------- the catch game

void BabyZorelle_sc3::startCatch() {
  auto r = root();
  if (!r) return;
  r->gotoAndStop(12);
  // The game is played with the pointer hidden, so both of its endings show it again first.
  rt::hidePointer();
  std::vector<rt::ClipRef> objects, lives;
  for (int i = 0; i <= 9; ++i) objects.push_back(rootChild("gameMc.pica_" + std::to_string(i)));
  for (int i = 0; i <= 2; ++i) lives.push_back(rootChild("gameMc.v_" + std::to_string(i)));
  std::vector<std::string> voices;
  for (int i = 1; i <= 10; ++i) voices.push_back("jn" + std::to_string(i));
  _catchGame.reset();
  _catchGame = std::make_shared<minigames::catchGame>(
      objects, lives, r, effectSound("soundC"), effectSound("soundG"), voices, life().bind([this] { catchWon(); }),
      life().bind([this](rt::Event&) { catchLost(); }));
}

void BabyZorelle_sc3::catchWon() {
  rt::showPointer();
  _catchGame.reset();
  backFromBoard(11);
  disableGame();
  reveal(roomClip("el_7"));
  // The safe may open from now on, and hintGoal sends the player to it instead of to the catch
  // game.
  _bolCheieS = true;
  maresteElem(roomClip("el_7"), 7);
}

void BabyZorelle_sc3::catchLost() {
  rt::showPointer();
  showFailPanel(kCatchPanel);
}

void BabyZorelle_sc3::reiaGame() {
  _catchGame.reset();
  // The root leaves the board's frame and startCatch enters it again, so the lost game's pieces
  // are not reused.
  if (auto r = root()) r->gotoAndStop(11);
  startCatch();
}

// ------------------------------------------------------------------------- the troll's key, the finale

void BabyZorelle_sc3::clicCheie(rt::Event&) {
  disableGame();
  keptGate().disarm(rootChild("troll.mc"), rt::ev::kClick);
  if (auto t = troll()) t->gotoAndStop(9);
  if (auto twin = rootChild("el_8")) twin->setAlpha(1);
  // Keeps armGate from arming the sleeping troll again. The pick-up of item 8 ends in finale.
  _bolCheieT = true;
  maresteElem(roomClip("el_8"), 8);
}

void BabyZorelle_sc3::finale() {
  // The gate stays closed from here: afterPickUp returns before opening it, and the pot's event
  // and her last line lead to the score.
  hintShutdown();
  if (auto twin = rootChild("el_8")) twin->setVisible(false);
  auto pot = roomClip("oala");
  if (!pot) return;
  pot->gotoAndStop(4);
  once(pot, "gataLacat", [this, pot] {
    pot->gotoAndStop(5);
    say("j19_1", roomClip("mcZorelle.gura"), [this] { arataScor(); });
  });
}

// ------------------------------------------------------------------------- hint

scene::HintGoal BabyZorelle_sc3::hintGoal() {
  auto spotOf = [this](const std::string& item) {
    auto c = roomClip(item);
    return scene::HintSpot{c ? c->x() : 0, c ? c->y() - 80 : 0, 0.0};
  };
  auto owned = [this](int i) {
    auto twin = rootChild("el_" + std::to_string(i));
    // Putting an ingredient in the pot hides its twin but leaves alpha at 1, so it still counts as
    // found.
    return twin && twin->alpha() == 1;
  };
  // The first missing ingredient is the goal: 3 lies in the left view, 5 in the middle, and 0, 1,
  // 2 and 4 in the right.
  for (int i = 0; i <= 5; ++i) {
    if (owned(i)) continue;
    const std::string item = "el_" + std::to_string(i);
    if (i == 3) return {kLeftView, false, true, spotOf(item), {}};
    if (i == 5) return {kMiddleView, true, true, spotOf(item), {}};
    return {kRightView, true, false, spotOf(item), {}};
  }
  if (!owned(6)) {
    // Ingredient 6 is behind the safe door, so without the key the hint leads to the catch game's
    // prize first.
    if (_bolCheieS) return {kRightView, true, false, spotOf("el_6"), {}};
    return {kMiddleView, true, true, spotOf("el_7"), {}};
  }
  if (!_bolFinal && _puse < 7) return {kMiddleView, true, true, {-285, -15, 0.0}, {}};
  return {kMiddleView, true, true, spotOf("el_8"), {}};
}

}  // namespace goldmine
