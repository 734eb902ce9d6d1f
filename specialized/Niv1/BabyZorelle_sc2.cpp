/*
 * Runs the hunt of scene 2 with the input mostly open, so finds, chimes and wrong taps can
 * overlap. clicElem counts a find and chimeEnded settles its slot and, with three pieces, starts
 * assembleKey; clicUsa lets the heroine out only with the key and all eight objects. resetGame,
 * handed to the countdown as a hook, puts counters and clips back to their start. Callbacks that
 * must not outlive a restart are wrapped in forThisAttempt.
 */
#include "specialized/Niv1/BabyZorelle_sc2.h"

#include <string>

#include "specialized/Niv1/Episode.h"

namespace castle {

namespace {

// The key's pieces among the eight objects (list positions from 0).
bool isKeyPiece(int index) { return index == 2 || index == 6 || index == 7; }

}  // namespace

BabyZorelle_sc2::BabyZorelle_sc2() : Scene(castle::episode(), 2) {}

// The climb down the tower on root frame 6, then the room.
void BabyZorelle_sc2::opening() {
  auto intro = rootChild("c4");
  auto climber = rootChild("c4.zorelle");
  if (!intro || !climber) {
    nextFrameSc();
    return;
  }
  once(intro, "gataZorelle", [this] { nextFrameSc(); });
  climber->play();
}

void BabyZorelle_sc2::fillLists() {
  // Object `i` fills slot `i` of `_arrDrop`, so the order matters. The first object is a child of
  // the chest, which is why the loops over the others start later.
  _arrElem = {roomClip("lada.elem_1")};
  for (int i = 2; i <= 8; ++i) _arrElem.push_back(roomClip("elem_" + std::to_string(i)));
  _arrDrop.clear();
  for (int i = 1; i <= 8; ++i) _arrDrop.push_back(roomClip("drop_" + std::to_string(i)));
  _arrObG.clear();
  for (int i = 1; i <= 5; ++i) _arrObG.push_back(roomClip("ob_" + std::to_string(i)));
  if (auto key = roomClip("mcCheie")) {
    key->setVisible(false);
    key->setMouseEnabled(false);
    key->setMouseChildren(false);
    key->setAlpha(1);
  }
  clock_ = std::make_unique<scene::Countdown>(
      *this, huntClock(), room(),
      scene::Countdown::Hooks{[this] { disableGame(); }, [this] { enableGame(); }, [this] { resetGame(); }});
}

void BabyZorelle_sc2::roomOpening() {
  speak({{"j7", roomClip("zorelle.gura"), 1}}, [this] { startGame(); });
}

// The hunt: the clock runs from here; the gate opens when the companion has spoken.
void BabyZorelle_sc2::startGame() {
  if (auto hand = roomClip("mcHand")) hand->setVisible(false);
  clock_->start();
  _soundV = say("k8", roomClip("dorbo.gura1"), [this] { enableGame(); });
  startHintPolling();
}

void BabyZorelle_sc2::armGate(scene::Gate& g) {
  for (int i = 1; i < static_cast<int>(_arrElem.size()); ++i)
    g.click(_arrElem[i], weak([this, i](rt::Event&) { clicElem(i); }));
  for (auto& decoy : _arrObG)
    g.click(decoy, weak([this](rt::Event&) { clock_->wrongTap(); }));
  auto chest = roomClip("lada");
  g.click(chest, weak([this](rt::Event&) { clicLada(); }));
  g.click(roomClip("usa"), weak([this](rt::Event&) { clicUsa(); }));
  // When the gate is armed with the chest already open, the object inside needs its handler too;
  // with the chest closed, clicLada adds it.
  if (chest && chest->currentFrame() == 2 && !_arrElem.empty())
    g.click(_arrElem[0], weak([this](rt::Event&) { clicElem(0); }));
}

void BabyZorelle_sc2::clicLada() {
  auto chest = roomClip("lada");
  if (!chest) return;
  gate().disarm(chest, rt::ev::kClick);
  if (chest->currentFrame() != 1) return;
  chest->gotoAndStop(2);
  if (!_arrElem.empty()) gate().click(_arrElem[0], weak([this](rt::Event&) { clicElem(0); }));
}

// A find leaves the gate open, so finds may follow each other while their chimes play.
void BabyZorelle_sc2::clicElem(int index) {
  auto item = _arrElem[index];
  // As the gate stays open, a second tap may still arrive; an object already hidden must not count
  // twice.
  if (!item || !item->visible()) return;
  ++_gasite;
  if (_gasite == 2) _soundV = say("j12", roomClip("zorelle.gura"));
  addPoints(20, "txtPunctaj2");
  item->setVisible(false);
  if (auto slot = _arrDrop[index]) slot->gotoAndStop(2);
  if (isKeyPiece(index)) ++_bCheie;
  effect("magic", [this] { chimeEnded(); });
}

void BabyZorelle_sc2::chimeEnded() {
  // Settles every slot waiting on frame 2, not just the one whose chime ended, so with two quick
  // finds the first chime moves both to frame 3.
  for (auto& slot : _arrDrop)
    if (slot && slot->currentFrame() == 2) slot->gotoAndStop(3);
  // `_bolCheie` is set as soon as the assembly starts: if two chimes end after the third piece was
  // found, the second must not start it again.
  if (_bCheie == 3 && !_bolCheie) assembleKey();
}

// The three pieces fly together; a reset on the way drops the rest of it.
void BabyZorelle_sc2::assembleKey() {
  disableGame();
  _bolCheie = true;
  for (const char* slot : {"drop_7", "drop_8"})
    if (auto s = roomClip(slot)) s->setVisible(false);
  auto key = roomClip("mcCheie");
  if (!key) return;
  key->setVisible(true);
  once(key, "gataCheia", forThisAttempt([this] {
         effect("magic", forThisAttempt([this] {
                  if (auto k = roomClip("mcCheie")) k->setVisible(false);
                  if (auto done = roomClip("cheie")) done->setAlpha(1);
                  enableGame();
                }));
       }), "key");
  key->play();
}

void BabyZorelle_sc2::clicUsa() {
  auto door = roomClip("usa");
  if (!door) return;
  if (_bolCheie && _gasite == 8) {
    openDoor();
    return;
  }
  door->gotoAndStop(2);
  std::weak_ptr<rt::Clip> weakDoor = door;
  later(1500, [weakDoor] {
    // The door stays tappable while it shows its refusal, so it may have reached frame 3 through
    // openDoor within the 1.5 s; only a door still on frame 2 is closed.
    if (auto d = weakDoor.lock(); d && d->currentFrame() == 2) d->gotoAndStop(1);
  });
}

// The hunt is over for good: whatever chime, wrong-tap sound or key assembly ends later opens
// nothing and resets nothing.
void BabyZorelle_sc2::openDoor() {
  disableGame();
  clock_->stopForGood();
  hintShutdown();
  handOver();
  if (auto key = roomClip("cheie")) key->setVisible(false);
  auto door = roomClip("usa");
  door->gotoAndStop(3);
  once(door, "gataUsa", [this] {
    for (const char* n : {"zorelle", "maini"})
      if (auto c = roomClip(n)) c->setVisible(false);
    speak({{"j8", roomClip("usa.mc.zorelle.gura"), 2}}, [this] { arataScor(); });
  });
}

void BabyZorelle_sc2::resetGame() {
  // Comes first, so that callbacks of the old attempt are void before the state they would change
  // is rebuilt.
  newAttempt();
  disableGame();
  _gasite = 0;
  _bCheie = 0;
  _bolCheie = false;
  if (auto key = roomClip("mcCheie")) {
    stopWaiting(key, "gataCheia", "key");
    key->gotoAndStop(1);
    key->setVisible(false);
  }
  // The chest has to be closed before the input opens again, since armGate reads its frame to
  // decide whether the object inside can be tapped.
  if (auto chest = roomClip("lada")) chest->gotoAndStop(1);
  if (auto done = roomClip("cheie")) done->setAlpha(0);
  for (auto& item : _arrElem)
    if (item) item->setVisible(true);
  for (auto& slot : _arrDrop)
    if (slot) {
      // assembleKey hides the slots `drop_7` and `drop_8`, so rewinding alone would not bring them
      // back.
      slot->setVisible(true);
      slot->gotoAndStop(1);
    }
  clock_->restart();
  enableGame();
}

// The first object of the list still to be found, else the door.
scene::HintGoal BabyZorelle_sc2::hintGoal() {
  for (size_t i = 0; i < _arrElem.size(); ++i) {
    auto item = _arrElem[i];
    if (!item || !item->visible()) continue;
    // The first object's own coordinates are relative to the chest, so its arrow is fixed. From
    // the third on, the arrow follows the object: one at (200, 300) gets it at (210, 250).
    if (i == 0) return {.arrow = {-100, 30, std::nullopt}};
    if (i == 1) return {.arrow = {65, -150, -90}};
    return {.arrow = {item->x() + 10, item->y() - 50, 0}};
  }
  return {.arrow = {-130, 0, 90}};
}

}  // namespace castle
