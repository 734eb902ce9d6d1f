/*
 * Runs a room whose exit opens once three wheels show the three digits held in VarClass::_arrCod.
 * Handlers generally close the gate with disableGame, play their step and reopen it with
 * enableGame when the last animation, wait or spoken line ends. What armGate arms depends on the
 * frames and flags at that moment, so a handler has to settle both before it reopens the gate. The
 * pawn board removes the room, and its win builds a second controller, which gets its state back
 * through saveRoomState, restoreRoomState and the statics in VarClass. A full match of the wheels
 * leads through openDoor to the score, with the gate left closed.
 */
#include "specialized/Niv3/BabyZorelle_sc2.h"

#include "reusables/VarClass.h"
#include "runtime/random.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "specialized/Niv3/Episode.h"

using toolkit::VarClass;

namespace school {

namespace {
constexpr int kRoomFrame = 8, kPawnFrame = 10;
// Counted from 1: picture 9 is element 8 of VarClass::_arrMC.
constexpr int kRoomPicture = 9;
constexpr double kPadlockRest = -45, kZoomScale = 3;
// Two-frame objects that toggle flips. fillLists adds the same names to the snapshot list, so a
// name added here is both clickable and kept across the pawn ring.
const char* const kToggles[] = {"usa1", "usa2", "usa3", "usaD_1", "usaD_2", "usaD_3", "usaD_4",
                                "usaD_5", "usaD_6", "usaD_7", "usaD_8"};

// Accepts a null clip, so the result of a lookup by name can be passed straight in.
void toFrame(const rt::ClipRef& c, int frame) {
  if (c) c->gotoAndStop(frame);
}
void show(const rt::ClipRef& c, bool on) {
  if (c) c->setVisible(on);
}
}  // namespace

BabyZorelle_sc2::BabyZorelle_sc2() : Scene(school::episode(), 2) {}

BabyZorelle_sc2::~BabyZorelle_sc2() {
  // The listener hangs on the root, not in the room, so removing the room would leave it there
  // calling into a destroyed controller. The key has to match the one in watchPresses.
  if (auto r = root()) r->removeListener(rt::ev::kPointerDown, rt::ListenerKey(this, "padlockWatch"));
}

// ------------------------------------------------------------------------- set-up

void BabyZorelle_sc2::opening() {
  // The flag is read before it is cleared: the first controller finds it true and gets rebuilt_
  // false, while the one made after the pawn ring finds it false and gets rebuilt_ true.
  rebuilt_ = !VarClass::_firstBolS2;
  VarClass::_firstBolS2 = false;
  nextFrameSc();
}

void BabyZorelle_sc2::fillLists() {
  _arrElem = {roomClip("el_0")};
  _arrElemFin = {rootChild("banner_2.el_0")};
  // "pata" and "pata2" are not in this list. The frame of the first travels in VarClass::_frame,
  // and the second is put back from VarClass::_bolPata.
  _arrOb = {roomClip("usaF"), roomClip("puzzle"), roomClip("caiet"), roomClip("usaD_0")};
  for (const char* n : kToggles) _arrOb.push_back(roomClip(n));
  // A new controller starts with zoomed_ false, so the padlock is put into the matching small,
  // tilted pose.
  if (auto p = padlock()) {
    p->setRotation(kPadlockRest);
    p->setScaleX(1);
    p->setScaleY(1);
  }
  for (const char* d : {"pata.nr_0", "caiet.nr_1", "usaD_0.nr_2"}) show(roomClip(d), false);
}

// Puts the digit clips on the frames of the current code without touching their visibility. Frames
// count from 1 and digits from 0, so a 7 is on frame 8. The mouse is turned off on them so that a
// digit doesn't take the click meant for the object it lies on.
void BabyZorelle_sc2::showCodeDigits() {
  const char* digits[3] = {"pata.nr_0", "caiet.nr_1", "usaD_0.nr_2"};
  for (size_t k = 0; k < 3; ++k) {
    auto d = roomClip(digits[k]);
    if (!d) continue;
    if (k < VarClass::_arrCod.size()) d->gotoAndStop(VarClass::_arrCod[k] + 1);
    d->setMouseEnabled(false);
  }
}

void BabyZorelle_sc2::roomOpening() {
  // A new code for this visit: each digit from 2 to 9.
  auto& random = rt::R().random();
  // The draw comes before showCodeDigits, which reads it. restoreRoomState calls showCodeDigits
  // without drawing, so the code stays the same across the pawn ring.
  for (int k = 0; k < 3; ++k) VarClass::_arrCod.push_back(random.roundIn(0, 7) + 2);
  showCodeDigits();
  toFrame(roomClip("puzzle"), 2);
  startGame();
}

scene::SnapshotLists BabyZorelle_sc2::snapshotLists() {
  // A frame 2 is an animation on its way; the rebuilt room shows its end, frame 3.
  return {_arrOb, _arrElem, {}, {roomClip("usaF.cifru.c_0"), roomClip("usaF.cifru.c_1"), roomClip("usaF.cifru.c_2")},
          {{2, 3}}};
}

void BabyZorelle_sc2::saveRoomState() {
  VarClass::_arrValueBol = {pawnWon_};
  if (auto p = roomClip("pata")) VarClass::_frame = p->currentFrame();
}

void BabyZorelle_sc2::restoreRoomState() {
  // The wheels were put back on their frames without a comparison: a wheel is listened to
  // only from its click to its stop.
  auto pata = roomClip("pata");
  toFrame(pata, VarClass::_frame);
  auto locker = roomClip("usaD_0");
  // fillLists hides the digits, so visibility is worked out again from the frames: a locker or a
  // "pata" past frame 1 has already been opened or cleaned.
  show(roomClip("usaD_0.nr_2"), locker && locker->currentFrame() > 1);
  show(roomClip("pata.nr_0"), pata && pata->currentFrame() > 1);
  pawnWon_ = !VarClass::_arrValueBol.empty() && VarClass::_arrValueBol[0];
  // Frame 4 is where clicStain leaves the stain after wiping. armGate arms it on frame 1, so a
  // cleaned stain stays inert.
  if (VarClass::_bolPata) toFrame(roomClip("pata2"), 4);
  showCodeDigits();
}

// Outcome 1 is what startPawnRing passes on a win; any other value just reopens the gate on the
// restored room.
void BabyZorelle_sc2::applyOutcome(int outcome) {
  if (outcome != 1) {
    enableGame();
    return;
  }
  // Back from the pawn ring: the left view, the pawn locker opening on its digit.
  if (auto r = room()) r->setX(1200);
  showArrowsForView();
  pawnWon_ = true;
  auto locker = roomClip("usaD_0");
  toFrame(locker, 2);
  // The digit and the gate both wait for the locker's opening animation to end.
  once(locker, "gataUsaD", [this] {
    show(roomClip("usaD_0.nr_2"), true);
    enableGame();
  });
}

// ------------------------------------------------------------------------- the gate

void BabyZorelle_sc2::object(scene::Gate& g, const std::string& name, std::function<void()> step) {
  armObject(g, roomClip(name), [this, step](rt::Event&) {
    disableGame();
    closeZoom();
    step();
  });
}

void BabyZorelle_sc2::armGate(scene::Gate& g) {
  armArrows(g);
  armDecoys(g);
  if (auto mop = roomClip("el_0"); mop && mop->visible() && mop->alpha() > 0)
    g.click(mop, life().bind([this](rt::Event&) { clicMop(); }));
  // openDoor moves the door to frame 2 and then 3, so an opened door is no longer armed.
  if (auto door = roomClip("usaF"); door && door->currentFrame() == 1)
    armObject(g, door, [this](rt::Event& e) {
      // While the padlock is zoomed a click from inside it is its wheels' own.
      auto p = padlock();
      if (zoomed_ && p && p->contains(e.targetObject())) return;
      disableGame();
      closeZoom();
      openZoom();
    });
  if (auto book = roomClip("caiet"); book && book->currentFrame() == 1) object(g, "caiet", [this] { clicNotebook(); });
  object(g, "usaD_0", [this] { clicPawnLocker(); });
  for (const char* n : kToggles) object(g, n, [this, name = std::string(n)] { toggle(name); });
  // zoomed_ is read at arming time, which is why openZoom sets it before calling enableGame.
  if (zoomed_)
    for (int k = 0; k < 3; ++k)
      g.click(roomClip("usaF.cifru.c_" + std::to_string(k)), life().bind([this, k](rt::Event& e) {
                e.stopPropagation();
                clicWheel(k);
              }));
  if (auto stain = roomClip("pata2"); stain && stain->currentFrame() == 1)
    g.press(stain, life().bind([this](rt::Event&) { clicStain(); }));
}

void BabyZorelle_sc2::downLoc(rt::Event& e) {
  closeZoom();
  Scene::downLoc(e);
}

// ------------------------------------------------------------------------- the padlock

void BabyZorelle_sc2::openZoom() {
  auto p = padlock();
  if (!p) return;
  zoomed_ = true;
  p->setScaleX(kZoomScale);
  p->setScaleY(kZoomScale);
  p->setRotation(0);
  show(roomClip("usaF.lant"), false);
  watchPresses(true);
  // The flag makes this line play on the first zoom after it was set. The gate opens when the line
  // ends, so the wheels don't answer while it is spoken.
  if (VarClass::_firstBolS1) {
    VarClass::_firstBolS1 = false;
    say("j7_2", roomClip("mcZorelle2.gura"), [this] { enableGame(); });
    return;
  }
  enableGame();
}

// Does nothing when the zoom is closed, so handlers can call it freely. It leaves the root
// listener in place; pressOnRoot ignores presses until the next zoom.
void BabyZorelle_sc2::closeZoom() {
  if (!zoomed_) return;
  zoomed_ = false;
  if (auto p = padlock()) {
    p->setScaleX(1);
    p->setScaleY(1);
    p->setRotation(kPadlockRest);
  }
  show(roomClip("usaF.lant"), true);
}

void BabyZorelle_sc2::watchPresses(bool on) {
  auto r = root();
  if (!r) return;
  watching_ = on;
  if (on)
    life().listen(r, rt::ev::kPointerDown, [this](rt::Event& e) { pressOnRoot(e); }, "padlockWatch");
  else
    life().unlisten(r, rt::ev::kPointerDown, "padlockWatch");
}

// A press anywhere but on the padlock or inside it closes the zoom.
void BabyZorelle_sc2::pressOnRoot(rt::Event& e) {
  if (!zoomed_) return;
  auto p = padlock();
  if (p && p->contains(e.targetObject())) return;
  closeZoom();
}

void BabyZorelle_sc2::clicWheel(int k) {
  // A press outside closes the zoom without arming the gate again, so a wheel may still have its
  // listener and has to be refused here.
  if (!zoomed_) return;
  auto wheel = roomClip("usaF.cifru.c_" + std::to_string(k));
  if (!wheel) return;
  disableGame();
  // The end of the turn is listened for before the wheel starts. With the gate closed until
  // compareCode, one wheel turns at a time.
  once(wheel, "gataNr", [this] { compareCode(); });
  wheel->play();
}

// Compares wheel labels with the code: digit 7 needs label "n7". With code 4, 9, 2 and wheels on
// n4, n9, n3, right is 2 and the gate reopens with the zoom still up. A code of fewer than three
// digits can't reach 3, so the door stays shut.
void BabyZorelle_sc2::compareCode() {
  ++comparisons_;
  int right = 0;
  for (size_t k = 0; k < 3 && k < VarClass::_arrCod.size(); ++k) {
    auto wheel = roomClip("usaF.cifru.c_" + std::to_string(k));
    if (wheel && wheel->currentLabel() == "n" + std::to_string(VarClass::_arrCod[k])) ++right;
  }
  if (right < 3) {
    enableGame();
    return;
  }
  openDoor();
}

// Plays the exit as a chain: "gataLant" moves the door to frame 3 and starts its leaves, "gataUsa"
// starts the last line, and the end of that line calls arataScor. The gate stays closed
// throughout.
void BabyZorelle_sc2::openDoor() {
  hintShutdown();
  watchPresses(false);
  zoomed_ = false;
  if (auto p = padlock()) {
    p->gotoAndStop(2);
    p->setScaleX(1);
    p->setScaleY(1);
    p->setRotation(kPadlockRest);
  }
  show(roomClip("usaF.lant"), true);
  auto door = roomClip("usaF");
  if (!door) return;
  // The handler is stored on the door itself, so a weak pointer keeps the door from owning a
  // reference to itself.
  std::weak_ptr<rt::Clip> d = door;
  once(door, "gataLant", [this, d] {
    auto door = d.lock();
    if (!door) return;
    door->gotoAndStop(3);
    once(door, "gataUsa", [this] { say("k6_2", roomClip("mcZorelle2.dorbo.gura"), [this] { arataScor(); }); });
    for (const char* leaf : {"mc1", "mc2"})
      if (auto l = door->child<rt::Clip>(leaf)) l->play();
  });
  door->gotoAndStop(2);
  if (auto fall = door->child<rt::Clip>("fall")) fall->play();
}

// ------------------------------------------------------------------------- the other objects

void BabyZorelle_sc2::clicNotebook() {
  auto book = roomClip("caiet");
  auto r = room();
  if (!book || !r) return;
  notebookOpened_ = true;
  notebookAt_ = {book->x(), book->y()};
  // Position and depth are saved before the notebook is raised above the other children of the
  // room, so that it can go back to its place among them.
  notebookDepth_ = r->getChildIndex(book.get());
  r->setChildIndex(book, static_cast<int>(r->numChildren()) - 1);
  rt::Point to = notebookAt_;
  if (auto marker = rootChild("locElemM"); marker && root())
    to = r->globalToLocal(root()->localToGlobal({marker->x(), marker->y()}));
  std::weak_ptr<rt::Clip> b = book;
  tweenTo(book, 0.5, {.x = to.x, .y = to.y, .scaleX = 4, .scaleY = 4}, rt::Ease::QuadOut, [this, b] {
    auto book = b.lock();
    if (!book) return;
    book->gotoAndStop(2);
    once(book, "gataDeschis", [this, b] {
      show(roomClip("caiet.nr_1"), true);
      later(2500, [this, b] {
        auto book = b.lock();
        auto r = room();
        if (!book || !r) return;
        show(roomClip("caiet.nr_1"), false);
        // Back on frame 1 before enableGame, since armGate arms the notebook on that frame only.
        book->gotoAndStop(1);
        book->setScaleX(1);
        book->setScaleY(1);
        book->setX(notebookAt_.x);
        book->setY(notebookAt_.y);
        if (notebookDepth_ >= 0) r->setChildIndex(book, notebookDepth_);
        enableGame();
      });
    });
  });
}

// Until the pawn ring is won a click starts it; afterwards clicks open and close the locker in
// turn.
void BabyZorelle_sc2::clicPawnLocker() {
  auto locker = roomClip("usaD_0");
  if (!locker) return;
  if (!pawnWon_) {
    startPawnRing();
    return;
  }
  if (locker->currentFrame() == 1) {
    locker->gotoAndStop(2);
    // The digit shows when the door is open; the gate is open already, and an action begun
    // meanwhile keeps it closed.
    once(locker, "gataUsaD", [this] { show(roomClip("usaD_0.nr_2"), true); });
    enableGame();
    return;
  }
  // The gate is open while the locker opens, so this click can come before "gataUsaD". Dropping
  // the wait keeps the digit from appearing on a closed locker.
  stopWaiting(locker, "gataUsaD");
  show(roomClip("usaD_0.nr_2"), false);
  locker->gotoAndStop(1);
  enableGame();
}

void BabyZorelle_sc2::startPawnRing() {
  auto r = root();
  if (!r) return;
  if (auto room = this->room()) r->removeChild(room);
  leaveForBoard(kPawnFrame);
  auto film = rootChild("filmMc");
  // Shared by both ways in: at once when there is no film, otherwise when the film ends.
  auto made = [this] {
    show(rootChild("filmMc"), false);
    pawns_ = std::make_shared<minigames::pawnGameAs>(root(), life().bind([this] {
      effect("magic", [this] {
        auto picture = VarClass::_arrMC.size() >= kRoomPicture ? VarClass::_arrMC[kRoomPicture - 1] : nullptr;
        rebuildRoom(std::make_shared<BabyZorelle_sc2>(), 1, picture, "p12.mc", kRoomFrame);
      });
    }));
  };
  if (!film) {
    made();
    return;
  }
  once(film, "gataFilm", made);
  film->gotoAndPlay(1);
}

void BabyZorelle_sc2::clicMop() {
  disableGame();
  closeZoom();
  auto mop = roomClip("el_0");
  if (mop) mop->setFilters({});
  // Kept in VarClass, so the mop still counts as taken after the room is rebuilt; clicStain tests
  // it.
  VarClass::_bolMop = true;
  maresteElem(mop, 0);
}

void BabyZorelle_sc2::clicStain() {
  disableGame();
  closeZoom();
  auto stain = roomClip("pata2");
  if (!stain) return;
  if (!VarClass::_bolMop) {
    // Without the mop the stain shows frame 2 for 1.5 seconds, then returns to frame 1, where it
    // can be pressed again.
    stain->gotoAndStop(2);
    std::weak_ptr<rt::Clip> s = stain;
    later(1500, [this, s] {
      toFrame(s.lock(), 1);
      enableGame();
    });
    return;
  }
  // The mop's twin leaves the bar while the stain fades and comes back when the fade is done.
  show(rootChild("banner_2.el_0"), false);
  stain->gotoAndStop(3);
  // The digit is shown before the fade begins, so it emerges as the stain turns transparent.
  toFrame(roomClip("pata"), 2);
  show(roomClip("pata.nr_0"), true);
  tweenTo(stain->child<rt::Clip>("mc"), 1.5, {.alpha = 0}, rt::Ease::QuadOut, [this] {
    show(rootChild("banner_2.el_0"), true);
    VarClass::_bolPata = true;
    toFrame(roomClip("pata2"), 4);
    effect("magic", [this] {
      toFrame(roomClip("pata"), 3);
      enableGame();
    });
  });
}

void BabyZorelle_sc2::toggle(const std::string& name) {
  auto c = roomClip(name);
  if (c) c->gotoAndStop(c->currentFrame() == 1 ? 2 : 1);
  enableGame();
}

// Returns the first task still open, in the order mop, stain, locker, notebook, door. The notebook
// goes back to frame 1 after reading, so its frame can't tell and a flag is used.
scene::HintGoal BabyZorelle_sc2::hintGoal() {
  auto mop = roomClip("el_0");
  auto stain = roomClip("pata2");
  auto locker = roomClip("usaD_0");
  if (mop && mop->visible()) return {1200, false, true, {-990, -135, -90.0}, {}};
  if (stain && stain->currentFrame() == 1) return {-400, true, false, {950, 60, 0.0}, {}};
  if (locker && locker->currentFrame() == 1) return {1200, false, true, {-800, -130, -90.0}, {}};
  if (!notebookOpened_) return {400, true, true, {-180, -200, 0.0}, {}};
  return {-400, true, false, {1010, -160, 0.0}, {}};
}

}  // namespace school
