/*
 * Runs scene 1: the comic, the room with its items and bridge puzzle, and the inside of the mine
 * on root frame 6. Play goes in turns: a tap closes the gate with disableGame, the handler shows a
 * remark or an animation, and its last callback opens the gate again, with armGate deciding what
 * answers. Progress lives in flags that the handlers share: _bolUndita for the rod, _bolLevier for
 * the lever, _bolPod for the finished bridge, _nrElem for the painting pieces. The scene ends in
 * tapPainting, which goes on to arataScor once three pieces are collected.
 */
#include "specialized/Niv2/BabyZorelle_sc1.h"

#include <cmath>

#include "reusables/VarClass.h"
#include "runtime/input.h"
#include "runtime/runtime.h"
#include "specialized/Niv1/scene/PicturePreload.h"
#include "specialized/Niv2/Episode.h"

using toolkit::VarClass;

namespace goldmine {

namespace {

// The items in their order: the lever, the three painting pieces, the rod, the eight planks.
constexpr int kLever = 0, kRod = 4, kFirstPlank = 5, kPlanks = 8;
bool isPiece(int i) { return i >= 1 && i <= 3; }
// The objects in their order.
constexpr int kMine = 0, kTin = 1, kSand = 2, kBridge = 3;
// The views' room x.
constexpr double kLeft = 1200, kMiddle = 400, kRight = -400;
// How long a remark picture stays without a line.
constexpr double kRemarkMs = 2500;

bool near(double a, double b) { return std::abs(a - b) < 0.5; }

}  // namespace

BabyZorelle_sc1::BabyZorelle_sc1() : Scene(goldmine::episode(), 1) {}

// ------------------------------------------------------------------------- comic

void BabyZorelle_sc1::opening() {
  // The comic runs by itself: 3 s here, frame 3 for as long as line t1 lasts, frame 4 for another
  // 3 s, then frame 5, where nextFrameSc takes over. Each step starts the next, so one that finds
  // no root ends the chain.
  _cadru = 0;
  later(3000, [this] { comicPage3(); });
}

void BabyZorelle_sc1::comicPage3() {
  _cadru = 1;
  auto r = root();
  if (!r) return;
  if (auto c = r->getChildByName("cadru1")) r->removeChild(c);
  r->gotoAndStop(3);
  // Filled after the frame change, when the root shows the frame that carries this panel.
  scene::putPicture(kComicPictures[2], rootChild("cadru3.mc"));
  say("t1", rootChild("gura"), [this] { comicLastPage(); });
}

void BabyZorelle_sc1::comicLastPage() {
  _cadru = 2;
  auto r = root();
  if (!r) return;
  if (auto c = r->getChildByName("cadru2")) r->removeChild(c);
  r->gotoAndStop(4);
  later(3000, [this] { comicEnd(); });
}

void BabyZorelle_sc1::comicEnd() {
  auto r = root();
  if (!r) return;
  if (auto c = r->getChildByName("cadru3")) r->removeChild(c);
  r->gotoAndStop(5);
  nextFrameSc();
}

// ------------------------------------------------------------------------- set-up

void BabyZorelle_sc1::fillLists() {
  // _arrElem and _arrElemFin share one index: 0 to 4 are el_0 to el_4, 5 to 12 the planks, so
  // scandura_3 is item 7. Missing clips stay in as null, which keeps the indices aligned.
  _arrElem.clear();
  _arrElemFin.clear();
  std::vector<std::string> items = {"el_0", "el_1", "el_2", "el_3", "el_4"};
  for (int n = 1; n <= kPlanks; ++n) items.push_back("scandura_" + std::to_string(n));
  for (auto& name : items) {
    _arrElem.push_back(roomClip(name));
    _arrElemFin.push_back(rootChild("banner_1." + name));
  }
  _arrOb = {roomClip("mina"), roomClip("conserva"), roomClip("nisip"), roomClip("pod")};
  // The planks to drag are the same banner clips as entries 5 to 12 of _arrElemFin. A pick-up sets
  // their alpha to 1, and that is what armGate and tapBridge read as owned. Here scandura_3 has
  // index 2, in both _arrDrag and _arrDrop.
  _arrDrag.clear();
  _arrDrop.clear();
  for (int n = 1; n <= kPlanks; ++n) {
    _arrDrag.push_back(rootChild("banner_1.scandura_" + std::to_string(n)));
    _arrDrop.push_back(roomClip("pod.scandura_" + std::to_string(n)));
  }
  _arrVieti = {roomClip("poza.v_0"), roomClip("poza.v_1"), roomClip("poza.v_2")};
  lives_ = scene::LivesRow(_arrVieti);
  _arrSoundCJ = {"c11", "c12", "c13", "c14"};
  _arrSoundCK = {"ck1", "ck2", "ck3", "ck4", "ck5"};

  if (auto c = roomClip("mcZorelle1")) {
    c->setMouseEnabled(false);
    c->setMouseChildren(false);
  }
  if (auto w = roomClip("ZorellePod")) {
    w->setVisible(false);
    w->setAlpha(1);
  }
  for (const char* n : {"undita", "mcZorelle3"})
    if (auto c = roomClip(n)) c->setVisible(false);
  // The lever takes no pointer input until tapSand has cleared the sand.
  if (auto lever = roomClip("el_0")) {
    lever->setMouseEnabled(false);
    lever->setMouseChildren(false);
  }
  if (auto s = rootChild("banner_1.mcS")) {
    s->setVisible(false);
    s->setAlpha(1);
  }
}

void BabyZorelle_sc1::roomOpening() {
  speak({{"j1_1", roomClip("mcZorelle.gura"), 1}, {"k1_1", roomClip("mcZorelle.dorbo.gura"), 2}},
        [this] { startGame(); });
}

// ------------------------------------------------------------------------- gate

void BabyZorelle_sc1::armGate(scene::Gate& g) {
  auto r = root();
  if (r && r->currentFrame() == 6) {
    // Inside the mine: the painting, while it waits for its pieces, and the way out.
    if (auto painting = rootChild("sc_1a.tablou"); painting && painting->currentFrame() == 1)
      g.click(painting, life().bind([this](rt::Event&) { tapPainting(); }));
    armArrows(g);
    return;
  }
  armItems(g, [this](int i) { pick(i); });
  // This rule answers for each object, so the default frame test never applies. The bridge drops
  // out once it is finished; tapMine has to sort out the mine's frames itself.
  armObjects(g, [this](int i) { tapObject(i); }, [this](int i) -> std::optional<bool> {
    if (i == kBridge) return !_bolPod;
    return true;  // the mine, the tin and the sand answer on any frame
  });
  for (size_t i = 0; i < _arrDrag.size(); ++i) {
    auto& plank = _arrDrag[i];
    if (!plank) continue;
    // A plank is hidden once it lies on the bridge, so visible and alpha 1 together mean owned and
    // not yet placed.
    const bool owned = plank->alpha() == 1 && plank->visible();
    plank->setMouseEnabled(owned);
    plank->setMouseChildren(false);
    // _dragBol is true while the hand is empty. During a drag the plank in hand, tmp, gets no
    // press listener.
    if (owned && (_dragBol || static_cast<int>(i) != tmp))
      g.press(plank, life().bind([this, i](rt::Event&) { takePlank(static_cast<int>(i)); }));
  }
  // A plank in hand takes no pointer input itself, so its release is heard on the stage.
  g.arm(rt::R().stage().shared_from_this(), rt::ev::kPointerUp, life().bind([this](rt::Event& e) { dropPlank(e); }));
  armArrows(g);
}

// ------------------------------------------------------------------------- views

void BabyZorelle_sc1::downLoc(rt::Event& e) {
  auto r = root();
  if (r && r->currentFrame() == 6) {
    // Inside the mine only the right arrow acts, and it leads out instead of moving the room.
    if (e.currentName() == "dr") leaveMine();
    return;
  }
  Scene::downLoc(e);
  // Comes after the base call, because it tests the room x of the view just reached.
  remarkOnArrival();
}

void BabyZorelle_sc1::remarkOnArrival() {
  auto sc = room();
  if (!sc || !near(sc->x(), kLeft)) return;
  // _firstBol is shared with tapMine, so line j2_1 is heard once, at whichever place comes first.
  // It is held back while a plank is in hand and dropped once the bridge is finished.
  if (!_firstBol || !_dragBol || _bolPod) return;
  disableGame();
  _firstBol = false;
  say("j2_1", nearSide("gura"), [this] { enableGame(); });
}

rt::ClipRef BabyZorelle_sc1::nearSide(const std::string& mouth) const { return roomClip("mcZorelle1." + mouth); }

rt::ClipRef BabyZorelle_sc1::mouthOfView(bool companion) const {
  // Beyond the finished bridge the left view's heroine is the one who walked across.
  auto sc = room();
  if (sc && near(sc->x(), kLeft))
    if (auto far = roomClip("mcZorelle3"); far && far->visible())
      return roomClip(companion ? "mcZorelle3.dorbo.gura" : "mcZorelle3.gura");
  return Scene::mouthOfView(companion);
}

// ------------------------------------------------------------------------- pick-ups

void BabyZorelle_sc1::pick(int index) {
  // Closed before the zoom starts; afterPickUp opens the gate again.
  disableGame();
  auto item = _arrElem[static_cast<size_t>(index)];
  if (!item) return;
  item->setFilters({});
  maresteElem(item, index);
}

void BabyZorelle_sc1::recordPickUp(int index) {
  // picked_ is what hintGoal goes through to find the next goal.
  if (index >= 0 && index < static_cast<int>(picked_.size())) picked_[static_cast<size_t>(index)] = true;
  Scene::recordPickUp(index);
}

void BabyZorelle_sc1::afterPickUp(int index) {
  if (index == kLever) _bolLevier = true;
  if (index == kRod) _bolUndita = true;
  // The count rises only for pieces, as the && skips the increment for other items. The second
  // piece brings line j6_1 and the gate waits for its end; the first and third open it at once.
  if (isPiece(index) && ++_nrElem == 2) {
    say("j6_1", mouthOfView(false), [this] { enableGame(); });
    return;
  }
  enableGame();
}

// ------------------------------------------------------------------------- objects

void BabyZorelle_sc1::tapObject(int index) {
  // Closes the gate for all four objects, so each handler is responsible for opening it again when
  // its remark or animation is over.
  disableGame();
  switch (index) {
    case kMine: return tapMine();
    case kTin: return tapTin();
    case kSand: return tapSand();
    case kBridge: return tapBridge();
  }
}

void BabyZorelle_sc1::tapSand() {
  auto sand = _arrOb[kSand];
  // Frames a tap moves the sand on, and the frame it is gone at, by difficulty.
  const int step = VarClass::_nivDif == 0 ? 2 : 1;
  const int goneAt = VarClass::_nivDif == 0 ? 9 : 10;
  // From frame 1 at difficulty 0 the taps give 3, 5, 7 and 9, so the sand is gone after four.
  // Otherwise it moves one frame at a time and takes nine taps to reach 10. The minimum keeps the
  // frame within the clip.
  const int frame = std::min(sand->currentFrame() + step, sand->totalFrames());
  sand->gotoAndStop(frame);
  if (frame >= goneAt) {
    sand->setVisible(false);
    if (auto lever = _arrElem[kLever]) {
      lever->setMouseEnabled(true);
      lever->setMouseChildren(true);
    }
  }
  enableGame();
}

void BabyZorelle_sc1::tapTin() {
  auto tin = _arrOb[kTin];
  if (_bolUndita) {
    // The rod is used up here, so its twin leaves the banner.
    if (auto twin = rootChild("banner_1.el_4")) twin->setVisible(false);
    tin->setVisible(false);
    auto rod = roomClip("undita");
    if (!rod) return;
    rod->setVisible(true);
    // The weak pointer keeps the rod's own listener from holding the rod alive. When the animation
    // reports its end, piece 1 takes the usual pick-up path, and afterPickUp opens the gate.
    once(rod, "gataConserva", [this, w = std::weak_ptr<rt::Clip>(rod)] {
      if (auto rod = w.lock()) rod->setVisible(false);
      auto piece = _arrElem[1];
      if (!piece) return;
      piece->setAlpha(1);
      maresteElem(piece, 1);
    });
    rod->play();
    return;
  }
  tin->gotoAndStop(2);
  say("k3_1", nearSide("dorbo.gura"), [this, tin] {
    tin->gotoAndStop(1);
    enableGame();
  });
}

void BabyZorelle_sc1::tapMine() {
  auto mine = _arrOb[kMine];
  // Frame 1 is the mine still closed, 2 the remark without the bridge, 3 the remark without the
  // lever, 4 the falling boards and 5 the open entrance. The bridge is tested before the lever, so
  // with both missing the player gets the bridge remark.
  const int frame = mine->currentFrame();
  if (frame == 5) return enterMine();
  if (frame != 1) return;  // a remark or the falling boards: the gate stays closed
  auto back = [this, mine] {
    mine->gotoAndStop(1);
    enableGame();
  };
  if (!_bolPod) {
    mine->gotoAndStop(2);
    // The line is spoken only the first time and with an empty hand; otherwise the picture alone
    // stays for 2.5 s.
    if (_firstBol && _dragBol) {
      _firstBol = false;
      say("j2_1", nearSide("gura"), back);
    } else {
      later(kRemarkMs, back);
    }
    return;
  }
  if (!_bolLevier) {
    mine->gotoAndStop(3);
    if (_firstTime) {
      _firstTime = false;
      say("k2_1", roomClip("mcZorelle3.dorbo.gura"), [this, back] { say("j4_1", roomClip("mcZorelle3.gura"), back); });
    } else {
      later(kRemarkMs, back);
    }
    return;
  }
  if (auto twin = rootChild("banner_1.el_0")) twin->setVisible(false);
  // Set before frame 4 starts the boards, so their end is heard. It leaves the mine on frame 5,
  // and the next tap goes in.
  once(mine, "gataScanduri", [this, w = std::weak_ptr<rt::Clip>(mine)] {
    if (auto mine = w.lock()) mine->gotoAndStop(5);
    enableGame();
  });
  mine->gotoAndStop(4);
}

void BabyZorelle_sc1::enterMine() {
  // No hint runs inside the mine; leaveMine starts the polling again.
  hintShutdown();
  // The room's clips are changed while the root is still on the room's frame. On the way out the
  // near-side figure is the one showing, so mouthOfView uses the base choice again.
  if (auto c = roomClip("mcZorelle1")) c->setVisible(true);
  if (auto c = roomClip("mcZorelle3")) c->setVisible(false);
  setArrows(false, true);
  if (auto r = root()) r->gotoAndStop(6);
  if (auto m = rootChild("sc_1a.mcZorelle.gura")) m->gotoAndStop(1);
  // Opened after the frame change, because armGate tells the mine from the room by the root's
  // frame.
  enableGame();
}

void BabyZorelle_sc1::leaveMine() {
  disableGame();
  if (auto r = root()) r->gotoAndStop(5);
  // The arrows are set for the left view first, then arataLocuri hides whichever one the room's
  // actual x rules out.
  setArrows(false, true);
  startHintPolling();
  arataLocuri();
  enableGame();
}

void BabyZorelle_sc1::tapPainting() {
  disableGame();
  auto painting = rootChild("sc_1a.tablou");
  auto mouth = rootChild("sc_1a.mcZorelle.gura");
  if (!painting) return;
  // Short of three pieces, the painting stays on frame 2 while the line plays. Returning it to
  // frame 1 is what lets armGate arm it again.
  if (_nrElem < 3) {
    painting->gotoAndStop(2);
    say("j5_1", mouth, [this, painting] {
      painting->gotoAndStop(1);
      enableGame();
    });
    return;
  }
  for (const char* n : {"banner_1.el_1", "banner_1.el_2", "banner_1.el_3"})
    if (auto twin = rootChild(n)) twin->setVisible(false);
  painting->gotoAndStop(3);
  // The gate is not opened again: the scene is over and the score table follows.
  say("j7_1", mouth, [this] { arataScor(); });
}

// ------------------------------------------------------------------------- bridge

void BabyZorelle_sc1::tapBridge() {
  auto bridge = _arrOb[kBridge];
  bool owned = false;
  // One owned plank not yet placed is enough. The tap then shows the banner's pointer clip for 2.5
  // s; with none, the bridge shows its own remark frame for the same time.
  for (auto& p : _arrDrag) owned = owned || (p && p->alpha() == 1 && p->visible());
  if (owned) {
    auto pointer = rootChild("banner_1.mcS");
    if (pointer) pointer->setVisible(true);
    later(kRemarkMs, [this, pointer] {
      if (pointer) pointer->setVisible(false);
      enableGame();
    });
    return;
  }
  bridge->gotoAndStop(2);
  later(kRemarkMs, [this, bridge] {
    bridge->gotoAndStop(1);
    enableGame();
  });
}

void BabyZorelle_sc1::takePlank(int index) {
  if (!_dragBol) return;
  auto plank = _arrDrag[static_cast<size_t>(index)];
  auto* bar = plank ? plank->parent() : nullptr;
  if (!bar) return;
  _dragBol = false;
  tmp = index;
  if (auto c = rootChild("cursor")) c->gotoAndStop(1);
  plank->gotoAndStop(2);
  rt::hidePointer();
  // Place, rotation and child index are saved before the lines below change them, since putBack
  // needs all three to return the plank to its slot.
  _currPoint = {plank->x(), plank->y()};
  _currRot = plank->rotation();
  _currInd = bar->getChildIndex(plank.get());
  plank->setRotation(0);  // carried as it will lie on the bridge
  bar->setChildIndex(plank, bar->numChildren() - 1);
  plank->setMouseEnabled(false);
  rt::startDrag(plank, true);
}

// The drag stops first, so it cannot move the plank after its place is restored. _dragBol and tmp
// are left alone; the caller has to mark the hand as empty.
void BabyZorelle_sc1::putBack(const rt::ClipRef& plank) {
  rt::stopDrag();
  plank->gotoAndStop(1);
  plank->setX(_currPoint.x);
  plank->setY(_currPoint.y);
  plank->setRotation(_currRot);
  if (auto* bar = plank->parent()) bar->setChildIndex(plank, _currInd);
  plank->setMouseEnabled(true);
  // The hand is empty again: the system pointer comes back.
  rt::showPointer();
}

void BabyZorelle_sc1::dropPlank(rt::Event& e) {
  // The stage reports every release, also those with no plank in hand; these end here.
  if (_dragBol || tmp < 0) return;
  auto plank = _arrDrag[static_cast<size_t>(tmp)];
  if (!plank) return;
  int spot = -1;
  for (size_t j = 0; j < _arrDrop.size() && spot < 0; ++j) {
    if (!_arrDrop[j]) continue;
    // The bounds are taken in stage coordinates to match the event's. Edges count as inside, and
    // where two spots overlap the lower index wins.
    const rt::Rect box = _arrDrop[j]->getBounds(&rt::R().stage());
    if (e.stageX >= box.left() && e.stageX <= box.right() && e.stageY >= box.top() && e.stageY <= box.bottom())
      spot = static_cast<int>(j);
  }
  if (spot < 0) return;  // beside every spot: still in hand
  // A plank fits only the spot with its own index: scandura_3, index 2, goes on pod.scandura_3.
  if (spot == tmp) {
    // The plank returns to its slot before it is hidden, so resetBridge only has to make it
    // visible again.
    putBack(plank);
    plank->setVisible(false);
    _arrDrop[static_cast<size_t>(spot)]->setAlpha(1);
    effect("soundC");
    _dragBol = true;
    ++_puse;
    // The eighth plank leaves the gate closed through the line and the walk, which opens it at its
    // end. The fourth brings a line of encouragement's length only, and the gate opens after it.
    if (_puse == kPlanks) {
      disableGame();
      addPoints(100);
      say("ck3", nearSide("dorbo.gura"), [this] { walkAcross(); });
    } else if (_puse == 4) {
      disableGame();
      say("j3_1", nearSide("gura"), [this] { enableGame(); });
    } else {
      // The plank left the bar: its listeners go with the gate's next opening.
      disableGame();
      enableGame();
    }
    return;
  }
  effect("soundG");
  ++_gresit;
  _nrVieti = lives_.lose() - 1;
  // After the first and second wrong spot the plank stays in hand for another try. The third ends
  // the attempt: the plank goes back, 50 points are taken and the bridge starts over.
  if (_gresit < 3) return;
  disableGame();
  putBack(plank);
  takePoints(50);
  say("g1", nearSide("gura"), [this] { resetBridge(); });
}

void BabyZorelle_sc1::resetBridge() {
  // Showing all the planks is harmless for those not yet found, as their alpha still keeps them
  // from counting as owned. Pick-ups therefore survive a failed bridge.
  for (auto& p : _arrDrag)
    if (p) p->setVisible(true);
  for (auto& s : _arrDrop)
    if (s) s->setAlpha(0);
  lives_.reset();
  _nrVieti = 2;
  _gresit = 0;
  _puse = 0;
  // The hand is marked empty before the gate opens, since armGate reads both values to decide
  // which planks can be taken.
  _dragBol = true;
  tmp = -1;
  enableGame();
}

void BabyZorelle_sc1::walkAcross() {
  // From here on the bridge no longer answers and tapMine moves on to asking for the lever.
  _bolPod = true;
  if (auto p = roomClip("poza")) p->setVisible(false);
  if (auto c = roomClip("mcZorelle1")) c->setVisible(false);
  auto walker = roomClip("ZorellePod");
  if (!walker) return;
  walker->setVisible(true);
  // The far-side figure appears only when the walk reports its end, and the gate opens with it.
  once(walker, "gataMers", [this, w = std::weak_ptr<rt::Clip>(walker)] {
    if (auto walker = w.lock()) walker->setVisible(false);
    if (auto c = roomClip("mcZorelle3")) c->setVisible(true);
    enableGame();
  });
  walker->play();
}

// ------------------------------------------------------------------------- hint

scene::HintGoal BabyZorelle_sc1::hintGoal() {
  auto itemSpot = [this](int i) -> scene::HintSpot {
    auto item = _arrElem[static_cast<size_t>(i)];
    // The arrow stands 80 above the item, unrotated.
    return {item ? item->x() : 0, item ? item->y() - 80 : 0, 0.0};
  };
  auto goal = [](double x, bool st, bool dr, scene::HintSpot spot) {
    scene::HintGoal g;
    g.roomX = x;
    g.leftArrow = st;
    g.rightArrow = dr;
    g.arrow = spot;
    return g;
  };
  const scene::HintSpot rod{580, -95, 90.0};
  // The first item not yet picked, in list order, sets the goal, whatever the player is doing at
  // the time.
  for (int i = 0; i < static_cast<int>(picked_.size()); ++i) {
    if (picked_[static_cast<size_t>(i)]) continue;
    // Turns the item index into a plank number, 0 for other items: index 10 gives plank 6, which
    // lies in the middle view.
    const int plank = i >= kFirstPlank ? i - kFirstPlank + 1 : 0;
    if (i == kLever || i == 3 || plank == 1 || plank == 6) return goal(kMiddle, true, true, itemSpot(i));
    // Piece 1 can only be had with the rod. Without it the hint sends the player to the rod in the
    // right view, otherwise to the place in the left view where the rod is used.
    if (i == 1) return _bolUndita ? goal(kLeft, false, true, {-955, 55, 0.0}) : goal(kRight, true, false, rod);
    if (i == kRod) return goal(kRight, true, false, rod);
    if (i == 2 || (plank >= 2 && plank <= 4)) return goal(kRight, true, false, itemSpot(i));
    // What remains is planks 5, 7 and 8, all in the left view.
    return goal(kLeft, false, true, itemSpot(i));
  }
  // With everything picked, the goal depends on the bridge alone: one spot in the left view until
  // it is finished, another afterwards.
  return goal(kLeft, false, true, _bolPod ? scene::HintSpot{-1050, -100, 0.0} : scene::HintSpot{-710, -100, 0.0});
}

}  // namespace goldmine
