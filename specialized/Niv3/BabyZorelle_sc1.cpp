/*
 * Plays a comic and then runs a library room, where books fill a five-slot lock and collected
 * parts mend a ladder. Two mini-games take place on other root frames, and coming back from them
 * replaces this controller: rebuild makes a new one, restoreRoomState reads the counts back from
 * VarClass, and applyOutcome acts on how the game ended. Clicks go through armGate, which decides
 * from each clip's visibility and frame what can still be used. The frames are therefore part of
 * the game's state, and changing one changes what can be clicked.
 */
#include "specialized/Niv3/BabyZorelle_sc1.h"

#include "reusables/VarClass.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "specialized/Niv3/Episode.h"

using toolkit::VarClass;

namespace school {

namespace {
constexpr int kRoomFrame = 5, kHanoiFrame = 6, kCatchFrame = 7;
// Picture numbers count from 1, so rebuild takes entry 7 of the loaded list.
constexpr int kRoomPicture = 8;
// The books in the order they fly to the lock, each with its slot.
constexpr int kBooks[5] = {0, 1, 2, 3, 9};
constexpr int kParts[3] = {4, 5, 7};

// Clips may be absent on a frame, so this and show skip null and callers needn't test first.
void toFrame(const rt::ClipRef& c, int frame) {
  if (c) c->gotoAndStop(frame);
}
void show(const rt::ClipRef& c, bool on) {
  if (c) c->setVisible(on);
}
// The lock has slots 0 to 4: books 0 to 3 use their own number and book 9 takes the last one.
int slotOf(int book) { return book == 9 ? 4 : book; }
bool isBook(int k) {
  for (int b : kBooks)
    if (b == k) return true;
  return false;
}
}  // namespace

BabyZorelle_sc1::BabyZorelle_sc1() : Scene(school::episode(), 1) {}

// ------------------------------------------------------------------------- the comic

void BabyZorelle_sc1::opening() {
  // roomOpening clears this flag, so a controller made after a mini-game finds it false and goes
  // straight to the room without the comic.
  if (!VarClass::_firstBolS1) {
    rebuilt_ = true;
    nextFrameSc();
    return;
  }
  comic(1);
}

// Four panels three seconds each: the first zooms in and goes, the strip slides twice, then
// the library.
void BabyZorelle_sc1::comic(int step) {
  // The end of one move calls the next number: step 1 zooms, 2 slides to -800, 3 slides to -1600,
  // and 4 falls to the default and enters the room.
  later(3000, [this, step] {
    auto r = root();
    if (!r) return;
    switch (step) {
      case 1:
        tweenTo(rootChild("cadruB"), 1, {.x = -100, .y = -110, .scale = 1.5}, rt::Ease::QuadOut, [this] {
          if (auto r = root())
            if (auto c = r->getChildByName("cadruB")) r->removeChild(c);
          comic(2);
        });
        break;
      case 2:
      case 3:
        tweenTo(rootChild("cadru1"), 1, {.x = step == 2 ? -800.0 : -1600.0}, rt::Ease::QuadOut,
                [this, step] { comic(step + 1); });
        break;
      default:
        if (auto c = r->getChildByName("cadru1")) r->removeChild(c);
        r->gotoAndStop(kRoomFrame);
        nextFrameSc();
    }
  });
}

// ------------------------------------------------------------------------- set-up

void BabyZorelle_sc1::hideExtras() {
  for (const char* n : {"scaraC", "biblio", "scara.bula", "bulaBiblio"}) show(roomClip(n), false);
  if (auto b = roomClip("bulaBiblio")) b->setAlpha(1);
  // The slots and the bubble take no mouse events; the lock is worked through locBiblio.
  for (const char* n : {"cifru", "bulaBiblio"})
    if (auto c = roomClip(n)) {
      c->setMouseEnabled(false);
      c->setMouseChildren(false);
    }
}

void BabyZorelle_sc1::fillLists() {
  // The clips listed below belong to the room's frame, so the root has to stand on it before they
  // are looked up.
  if (auto r = root(); r && r->currentFrame() != kRoomFrame) r->gotoAndStop(kRoomFrame);
  _arrElem.clear();
  _arrElemFin.clear();
  for (int k = 0; k < 10; ++k) {
    _arrElem.push_back(item(k));
    _arrElemFin.push_back(twin(k));
  }
  show(rootChild("banner_1"), true);
  _arrOb = {roomClip("scara"), roomClip("cutie2"), roomClip("cutie1"), roomClip("locBiblio"), roomClip("tablou"),
            roomClip("seif")};
  hideExtras();
}

void BabyZorelle_sc1::roomOpening() {
  VarClass::_firstBolS1 = false;
  speak({{"j1_2", roomClip("mcZorelle.gura"), 1}}, [this] { startGame(); });
}

scene::SnapshotLists BabyZorelle_sc1::snapshotLists() {
  return {_arrOb, _arrElem, {roomClip("scara"), roomClip("scaraC")}, {}, {}};
}

// Whatever is added here must be read back in restoreRoomState, or it is lost after a mini-game.
// The lock's slots need no line, because bookArrived writes them to VarClass directly.
void BabyZorelle_sc1::saveRoomState() {
  VarClass::_arrValueBol = {ladderMade_};
  VarClass::_nrElem = _nrElem;
  VarClass::_nrCarti = _nrCarti;
  VarClass::_puse = _puse;
}

void BabyZorelle_sc1::restoreRoomState() {
  // An empty list means nothing was saved, and the ladder then counts as not made.
  ladderMade_ = !VarClass::_arrValueBol.empty() && VarClass::_arrValueBol[0];
  _nrElem = VarClass::_nrElem;
  _nrCarti = VarClass::_nrCarti;
  _puse = VarClass::_puse;
  for (size_t k = 0; k < 5 && k < VarClass::_arrValueCifru.size(); ++k)
    toFrame(roomClip("cifru.f_" + std::to_string(k)), VarClass::_arrValueCifru[k]);
}

// The numbers are those passed to rebuild: 0 and 1 for the two wins, 2 for a game left early,
// which just opens the gate.
void BabyZorelle_sc1::applyOutcome(int outcome) {
  switch (outcome) {
    case 0:  // the Tower of Hanoi won: the safe open in the right view, its books to take
      if (auto r = room()) r->setX(-400);
      setArrows(true, false);
      toFrame(roomClip("seif"), 2);
      for (int k : {0, 9})
        if (auto i = item(k)) i->setAlpha(1);
      enableGame();
      break;
    case 1:  // the catch won: the box emptied, its ladder part flying to the bar
      toFrame(roomClip("cutie1"), 3);
      setArrows(true, true);
      // The gate isn't opened in this case, since the part is still being picked up.
      maresteElem(item(4), 4);
      break;
    default:
      enableGame();
  }
}

// ------------------------------------------------------------------------- the gate

void BabyZorelle_sc1::object(scene::Gate& g, const std::string& name, std::function<void()> step) {
  armObject(g, roomClip(name), [this, step](rt::Event&) {
    // The gate closes before the step runs, so every step armed this way has to open it again or
    // lead on to something that does.
    disableGame();
    step();
  });
}

void BabyZorelle_sc1::armGate(scene::Gate& g) {
  armArrows(g);
  armDecoys(g);
  for (int k = 0; k < 10; ++k) {
    auto i = item(k);
    // Items already taken are invisible and items still in their container are at alpha 0; neither
    // may be clicked.
    if (!i || !i->visible() || i->alpha() <= 0) continue;
    // Undoes the frame 2 that clicElem sets when this item is clicked before the ladder is mended.
    if (k == 1) i->gotoAndStop(1);
    g.click(i, life().bind([this, k](rt::Event&) { clicElem(k); }));
  }
  // Gives 0 for a clip that is missing, hidden or transparent. Frames count from 1, so 0 fails all
  // the tests below.
  auto frameOf = [this](const char* n) {
    auto c = roomClip(n);
    return c && c->visible() && c->alpha() > 0 ? c->currentFrame() : 0;
  };
  if (int f = frameOf("scara"); f > 0 && f < 9) object(g, "scara", [this] { clicScara(); });
  if (int f = frameOf("cutie2"); f > 0 && f < 9) object(g, "cutie2", [this] { clicCutie2(); });
  // The first click opens the box and the second starts the catch game; after a win it stands on
  // frame 3 and is no longer armed.
  if (int f = frameOf("cutie1"); f > 0 && f < 3)
    object(g, "cutie1", [this] {
      auto box = roomClip("cutie1");
      if (box->currentFrame() == 1) {
        box->gotoAndStop(2);
        enableGame();
      } else {
        startCatch();
      }
    });
  if (frameOf("locBiblio") == 1) object(g, "locBiblio", [this] { clicLock(); });
  if (frameOf("tablou") == 1)
    object(g, "tablou", [this] {
      toFrame(roomClip("tablou"), 2);
      enableGame();
    });
  if (frameOf("seif") == 1) object(g, "seif", [this] { startHanoi(); });
}

// ------------------------------------------------------------------------- items

void BabyZorelle_sc1::clicElem(int index) {
  disableGame();
  auto i = item(index);
  // Item 1 can't be reached without the ladder: she says so and the gate opens again. With it, the
  // ladder appears in the room and leaves the bar.
  if (index == 1) {
    if (!ladderMade_) {
      toFrame(i, 2);
      say("k8_2", roomClip("mcZorelle2.dorbo.gura"), [this] { enableGame(); });
      return;
    }
    show(roomClip("scaraC"), true);
    show(twin(8), false);
  }
  if (index == 0 || index == 9) {
    auto other = item(index == 0 ? 9 : 0);
    // Books 0 and 9 share the safe. When one is already gone and the other is being taken, safe
    // and painting go to frame 3, where armGate no longer arms them.
    if (other && !other->visible()) {
      toFrame(roomClip("seif"), 3);
      toFrame(roomClip("tablou"), 3);
    }
  }
  maresteElem(i, index);
}

void BabyZorelle_sc1::recordPickUp(int index) {
  Scene::recordPickUp(index);
  // Two counts are kept because they open different things: five books the lock, three other items
  // the ladder's repair.
  if (isBook(index)) ++_nrCarti;
  else ++_nrElem;
  // Part 5 brings twin 6 along, so three parts put four twins in the bar, the four that
  // repairLadder sends flying.
  if (index == 5)
    if (auto t = twin(6)) t->setAlpha(1);
}

// ------------------------------------------------------------------------- the box and the ladder

void BabyZorelle_sc1::clicCutie2() {
  auto box = roomClip("cutie2");
  const int f = box->currentFrame();
  // The first six clicks only move the box on. At frame 7 it gives part 7 and goes to 8, at frame
  // 8 it gives part 5 and goes to 9, where armGate stops arming it.
  if (f < 7) {
    box->gotoAndStop(f + 1);
    enableGame();
    return;
  }
  const int part = f == 7 ? 7 : 5;
  box->gotoAndStop(f + 1);
  if (f == 8) box->setMouseEnabled(false);
  if (auto i = item(part)) i->setAlpha(1);
  maresteElem(item(part), part);
}

void BabyZorelle_sc1::clicScara() {
  // Three items that are not books have been collected, which is the whole set of parts. Before
  // that a click shows the bubble and gives a line.
  if (_nrElem >= 3) {
    repairLadder();
    return;
  }
  auto bubble = roomClip("scara.bula");
  toFrame(bubble, 1);
  show(bubble, true);
  say("k5_2", roomClip("mcZorelle1.dorbo.gura"), [this] {
    auto bubble = roomClip("scara.bula");
    toFrame(bubble, 1);
    show(bubble, false);
    enableGame();
  });
}

void BabyZorelle_sc1::repairLadder() {
  auto r = room();
  if (!r) return;
  // The room is doubled in size and moved to bring the ladder close; hammerStrike puts scale and
  // position back after the last strike.
  r->setScaleX(2);
  r->setScaleY(2);
  r->setX(2400);
  r->setY(230);
  for (int k = 4; k <= 7; ++k) {
    auto t = twin(k);
    if (!t) continue;
    // The callback holds the clip weakly, so a flight doesn't keep it alive once the room has been
    // dropped.
    std::weak_ptr<rt::Clip> w = t;
    tweenTo(t, 0.3, {.x = -20, .y = -250}, rt::Ease::QuadOut, [this, w] {
      show(w.lock(), false);
      toFrame(roomClip("scara"), 3);
    });
  }
  if (auto ladder = roomClip("scara"))
    life().listen(ladder, "gataCiocan", [this](rt::Event&) { hammerStrike(); }, "hammer");
}

// Each strike of the hammer moves the ladder one frame on; the fourth finishes it.
void BabyZorelle_sc1::hammerStrike() {
  auto ladder = roomClip("scara");
  if (!ladder) return;
  ladder->gotoAndStop(ladder->currentFrame() + 1);
  // The ladder starts at frame 3 when the parts arrive, so four strikes take it through 4, 5 and 6
  // to 7.
  if (ladder->currentFrame() < 7) return;
  // The key must match the one given in repairLadder. A listener left in place would go on moving
  // the ladder's frame.
  ladder->removeListener("gataCiocan", rt::ListenerKey(this, "hammer"));
  if (auto r = room()) {
    r->setScaleX(1);
    r->setScaleY(1);
    r->setX(1200);
    r->setY(260);
  }
  ladder->gotoAndStop(8);
  say("c8", roomClip("mcZorelle1.gura"), [this] {
    show(roomClip("scara"), false);
    if (auto t = twin(8)) t->setAlpha(1);
    // Set when the line has ended, together with the ladder in the bar; from then on clicElem lets
    // item 1 be taken.
    ladderMade_ = true;
    enableGame();
  });
}

// ------------------------------------------------------------------------- the shape lock

void BabyZorelle_sc1::clicLock() {
  auto bubble = roomClip("bulaBiblio");
  if (_nrCarti < 5 && bubble) {
    for (int b : kBooks) {
      auto t = twin(b);
      const bool inBar = t && t->alpha() > 0 && t->visible();
      const size_t slot = static_cast<size_t>(slotOf(b));
      const bool placed = slot < VarClass::_arrValueCifru.size() && VarClass::_arrValueCifru[slot] == 3;
      // The bubble shows the books still to be found, leaving out those in the bar and those
      // already in a slot.
      show(bubble->child<rt::Clip>("el_" + std::to_string(b)), !(inBar || placed));
    }
    show(bubble, true);
  }
  // All books collected are in the lock already, say two of two, so nothing flies and the bubble
  // goes after 1.5 seconds.
  if (_puse == _nrCarti) {
    later(1500, [this] {
      show(roomClip("bulaBiblio"), false);
      enableGame();
    });
    return;
  }
  // The books in the bar fly into their slots. When they make five the lock opens and the gate
  // stays closed from the first arrival on.
  std::vector<int> flying;
  for (int b : kBooks)
    if (auto t = twin(b); t && t->alpha() > 0 && t->visible()) flying.push_back(b);
  // Worked out before any flight, because the first arrival has to know whether the whole group
  // will fill the lock: three placed and two flying make five.
  const bool completes = _puse + static_cast<int>(flying.size()) >= 5;
  arrivals_ = 0;
  for (int b : flying) {
    auto t = twin(b);
    tweenTo(t, 0.5, {.x = 175, .y = -295, .scale = 0.7}, rt::Ease::QuadOut, [this, b, completes] { bookArrived(b, completes); });
  }
}

void BabyZorelle_sc1::bookArrived(int book, bool completes) {
  show(twin(book), false);
  const size_t slot = static_cast<size_t>(slotOf(book));
  toFrame(roomClip("cifru.f_" + std::to_string(slot)), 3);
  // Makes sure the slot exists before it is written, with new slots at 1 for empty.
  if (VarClass::_arrValueCifru.size() < 5) VarClass::_arrValueCifru.resize(5, 1);
  VarClass::_arrValueCifru[slot] = 3;
  ++_puse;
  if (_puse >= 5) {
    openLock();
    return;
  }
  // The first arrival opens the gate while other books may still be flying; later ones skip this.
  // In a group that completes the lock it stays closed.
  if (++arrivals_ == 1 && !completes) {
    show(roomClip("bulaBiblio"), false);
    enableGame();
  }
}

void BabyZorelle_sc1::openLock() {
  // Nothing is clickable from here to the end. The slots spin away, the shelf opens, her line
  // follows gataUsa, and gataMers after the walk brings the score.
  disableGame();
  hintShutdown();
  show(roomClip("bulaBiblio"), false);
  tweenTo(roomClip("cifru"), 1, {.rotation = 360}, rt::Ease::QuadOut, [this] {
    show(roomClip("cifru"), false);
    auto shelf = roomClip("biblio");
    if (!shelf) return;
    show(shelf, true);
    shelf->gotoAndStop(2);
    std::weak_ptr<rt::Clip> s = shelf;
    once(shelf, "gataUsa", [this, s] {
      toFrame(s.lock(), 3);
      say("ck3", roomClip("mcZorelle.dorbo.gura"), [this, s] {
        show(roomClip("mcZorelle"), false);
        auto shelf = s.lock();
        if (!shelf) return;
        // Listening starts before frame 4 does, so the end of the walk can't be missed.
        once(shelf, "gataMers", [this] { arataScor(); });
        shelf->gotoAndStop(4);
      });
    });
  });
}

// ------------------------------------------------------------------------- the boards

void BabyZorelle_sc1::rebuild(int outcome) {
  // Too short a picture list gives null instead of reading past its end. The new controller then
  // gets its outcome number and takes over the room.
  auto picture = VarClass::_arrMC.size() >= kRoomPicture ? VarClass::_arrMC[kRoomPicture - 1] : nullptr;
  rebuildRoom(std::make_shared<BabyZorelle_sc1>(), outcome, picture, "p11.mc", kRoomFrame);
}

void BabyZorelle_sc1::startCatch() {
  // The bar keeps its books and parts while the board is up, out of its way.
  show(rootChild("banner_1"), false);
  leaveForBoard(kCatchFrame);
  armCatch();
}

// Serves the first start and the restart after a loss. The root must already be on the board's
// frame, or gameMc is missing and nothing is armed.
void BabyZorelle_sc1::armCatch() {
  auto board = rootChild("gameMc");
  if (!board) return;
  btE = std::make_unique<toolkit::ButtonClass>(board->child<rt::Clip>("bt_exit"),
                                               life().bind([this](rt::Event&) { closeCatch(); }), false, false);
  toFrame(rootChild("gameMc.cos.dorbo"), 2);
  std::vector<rt::ClipRef> pieces, marks;
  for (int k = 0; k < 10; ++k) pieces.push_back(board->child<rt::Clip>("pica_" + std::to_string(k)));
  for (int k = 0; k < 5; ++k) marks.push_back(board->child<rt::Clip>("v_" + std::to_string(k)));
  catch_ = std::make_shared<minigames::catchGameSchool>(pieces, marks, root(), effectSound("beep_click"),
                                                        effectSound("soundG"), life().bind([this] { catchWon(); }),
                                                        life().bind([this](rt::Event&) { catchLost(); }));
}

void BabyZorelle_sc1::catchWon() {
  if (btE) btE->removeAll();
  // Item 4's saved alpha is raised before the room is rebuilt, because applyOutcome then picks
  // that item up and it has to be seen.
  if (VarClass::_arrValueAlphaElem.size() > 4) VarClass::_arrValueAlphaElem[4] = 1;
  rebuild(1);
}

// A wrong catch starts the game again at once on a board made anew.
void BabyZorelle_sc1::catchLost() {
  if (btE) btE->removeAll();
  if (auto r = root()) {
    r->gotoAndStop(kRoomFrame);
    r->gotoAndStop(kCatchFrame);
  }
  armCatch();
}

void BabyZorelle_sc1::closeCatch() {
  if (btE) btE->removeAll();
  // The game is ended before its board goes, and outcome 2 then returns to the room with nothing
  // gained.
  if (catch_) catch_->inchideJoc();
  rebuild(2);
  setArrows(true, true);
}

void BabyZorelle_sc1::startHanoi() {
  show(rootChild("banner_1"), false);
  leaveForBoard(kHanoiFrame);
  hanoi_ = std::make_shared<minigames::matchGameAs>(
      root(), life().bind([this] { effect("magic", [this] { rebuild(0); }); }), life().bind([this] {
        rebuild(2);
        // The safe is in the right view, so leaving the puzzle returns there, with just the arrow
        // to the left shown.
        if (auto r = room()) r->setX(-400);
        setArrows(true, false);
      }));
}

// ------------------------------------------------------------------------- the hint

scene::HintGoal BabyZorelle_sc1::hintGoal() {
  auto inRoom = [this](int k) {
    auto i = item(k);
    // Only visibility is tested, so an item still at alpha 0 in its container also counts as to be
    // found.
    return i && i->visible();
  };
  auto above = [this](int k) {
    auto i = item(k);
    return scene::HintSpot{i ? i->x() : 0, i ? i->y() - 80 : 0, 0.0};
  };
  const scene::HintGoal left{1200, false, true, {}, {}}, middle{400, true, true, {}, {}}, right{-400, true, false, {}, {}};
  auto at = [](scene::HintGoal g, scene::HintSpot s) {
    g.arrow = s;
    return g;
  };
  // The first goal not yet reached wins: the books, then the parts for the ladder, then the ladder
  // itself, then book 1, which needs it, and at last the lock.
  if (inRoom(0)) return at(right, {815, -185, -90.0});
  if (inRoom(2)) return at(left, above(2));
  if (inRoom(3)) return at(right, above(3));
  // The second safe book lies in the safe of the right view.
  if (inRoom(9)) return at(right, above(9));
  if (inRoom(4)) return at(middle, {-300, 25, 0.0});
  // The box still holds a part until frame 9, so its frame is tested instead of the items in it.
  if (auto box = roomClip("cutie2"); box && box->currentFrame() < 9) return at(right, {920, 50, 0.0});
  // Frame 1 means the ladder has not been mended yet.
  if (auto ladder = roomClip("scara"); ladder && ladder->currentFrame() == 1) return at(left, {-890, -25, 90.0});
  if (inRoom(1)) return at(right, {980, -195, -90.0});
  return at(middle, {190, -150, 0.0});
}

}  // namespace school
