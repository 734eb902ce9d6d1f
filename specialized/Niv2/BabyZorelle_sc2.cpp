// Scene 2's room: the lift and the opening bubble, the hidden items, containers, stones and
// sand, the decoys, the jigsaw for the pliers and the caged elf, and the final sequence.
#include "specialized/Niv2/BabyZorelle_sc2.h"

#include "reusables/puzzle_engine/PuzzleInitializer.h"
#include "reusables/VarClass.h"
#include "runtime/trace.h"
#include "specialized/Niv1/scene/PicturePreload.h"
#include "specialized/Niv2/Episode.h"

using toolkit::VarClass;

namespace goldmine {

namespace {
constexpr int kRoomPicture = kRoomPictures[1];
// clicOb() dispatches on these clip names, not on their position in the list.
const char* const kObjects[] = {"seif", "lada", "spiridus", "puzzle", "cufar", "piatra1",
                                "piatra2", "piatra3", "crapatura", "usa", "nisip"};
// The item lying under each stone, and the item each container holds.
struct Hidden {
  // `object` is a clip name in the room, `item` an index into _arrElem.
  const char* object;
  int item;
};
// Item 8, for example, lies under piatra2: the tap on the stone puts it on frame 2, and picking
// item 8 puts it on frame 3.
constexpr Hidden kUnderStones[] = {{"piatra1", 2}, {"piatra2", 8}, {"piatra3", 11}};
constexpr Hidden kInContainers[] = {{"seif", 0}, {"lada", 1}, {"cufar", 10}};
// A clip standing on frame 1 takes nine taps: the ninth moves it from 9 to 10 and hides it.
constexpr int kSandLastFrame = 10;
// The room clip's x for each view. The room slides against the view, so the left view has the
// largest x.
constexpr double kLeftView = 1200, kMiddleView = 400, kRightView = -400;
}  // namespace

BabyZorelle_sc2::BabyZorelle_sc2() : Scene(goldmine::episode(), 2) {}

// Gives null for an index outside the list, which is also the case before fillLists() has run, so
// callers test the result.
rt::ClipRef BabyZorelle_sc2::item(int i) const {
  return i >= 0 && i < static_cast<int>(_arrElem.size()) ? _arrElem[i] : nullptr;
}

rt::ClipRef BabyZorelle_sc2::heroine(const std::string& part) const { return roomClip("mcZorelle." + part); }

// ------------------------------------------------------------------------- set-up

void BabyZorelle_sc2::fillLists() {
  // The lists are emptied before filling, so that a second call replaces the clips instead of
  // appending to them.
  _arrElem.clear();
  for (int i = 0; i < kItems; ++i) _arrElem.push_back(roomClip("el_" + std::to_string(i)));
  _arrElemFin.clear();
  // Indices 0 to 3, the three parts and the pliers, have twins in the banner; the boulders are
  // shown there as a number instead.
  for (int i = 0; i <= kPliers; ++i) _arrElemFin.push_back(rootChild("banner_2.el_" + std::to_string(i)));
  _arrOb.clear();
  for (const char* o : kObjects) _arrOb.push_back(roomClip(o));
  // Stays hidden until finalSequence() shows it.
  if (auto elves = roomClip("spiri2")) elves->setVisible(false);
  setArrows(std::nullopt, false);
}

void BabyZorelle_sc2::roomOpening() {
  auto standing = roomClip("mcZorelle2");
  // The flag is a static of VarClass, so it outlives this scene object and tells a first visit
  // from a later one.
  if (!VarClass::_firstBolS2) {
    // A retry: the heroine is in the room already and the game starts at once.
    if (standing) standing->setAlpha(1);
    startGame();
    return;
  }
  VarClass::_firstBolS2 = false;
  auto lift = roomClip("lift");
  // Without the clip its end event could never come, and the game would never start.
  if (!lift) {
    if (standing) standing->setAlpha(1);
    startGame();
    return;
  }
  // The handler is set before the lift plays. The game starts only after both lines of the bubble
  // have been spoken.
  once(lift, "gataLift", [this, lift, standing] {
    if (standing) standing->setAlpha(1);
    lift->gotoAndStop(1);
    speak({{"k4_1", roomClip("mcZorelle2.dorbo.gura"), 1}, {"j8_1", roomClip("mcZorelle2.gura"), 2}},
          [this] { startGame(); });
  });
  lift->play();
}

// ------------------------------------------------------------------------- gate

void BabyZorelle_sc2::armGate(scene::Gate& g) {
  auto r = root();
  if (r && r->currentFrame() == kCatapultFrame) {
    // In the catapult room only its way out (and what the room arms itself) takes input.
    armArrows(g);
    return;
  }
  for (int i = 0; i < static_cast<int>(_arrElem.size()); ++i) {
    auto it = _arrElem[i];
    // Alpha 1 marks an item as available: reveal() sets it for what a container or the crack gives
    // up. Items already taken are left out.
    if (it && !taken_[i] && it->visible() && it->alpha() == 1)
      g.click(it, life().bind([this, i](rt::Event&) { clicElem(i); }));
  }
  for (auto& ob : _arrOb) {
    if (!ob || !ob->visible()) continue;
    const bool sand = ob->name() == "nisip";
    // Frame 1 means untouched, so an opened container, a lifted stone or the used door is not
    // armed again. The sand is the exception: it takes taps on every frame until it is hidden.
    if (sand || ob->currentFrame() == 1) g.click(ob, life().bind([this, ob](rt::Event&) { clicOb(ob); }));
  }
  armArrows(g);
  armDecoys(g);
}

void BabyZorelle_sc2::downLoc(rt::Event& e) {
  auto r = root();
  if (r && r->currentFrame() == kCatapultFrame) {
    // In the catapult room the left arrow leads out of the board and not to another view, so the
    // base class must not see the event.
    if (e.currentName() == values().views.left) leaveCatapultRoom();
    return;
  }
  Scene::downLoc(e);
}

// ------------------------------------------------------------------------- items

void BabyZorelle_sc2::reveal(const rt::ClipRef& it) {
  if (!it) return;
  // Alpha 1 is what armGate() looks for, so the item becomes tappable when the gate is next armed.
  it->setAlpha(1);
  it->setMouseEnabled(true);
  it->setMouseChildren(true);
}

void BabyZorelle_sc2::clicElem(int index) {
  // Input stays closed while the item is on its way; afterPickUp() opens it again.
  disableGame();
  pickUp(index);
}

void BabyZorelle_sc2::pickUp(int index) {
  auto it = item(index);
  // Taps, the crack and the solved jigsaw all come through here. The flag makes a second call for
  // the same item do nothing, so it can't be counted twice.
  if (!it || taken_[index]) return;
  taken_[index] = true;
  it->setFilters({});
  it->gotoAndStop(1);
  for (auto& h : kUnderStones)
    if (h.item == index)
      if (auto stone = roomClip(h.object)) stone->gotoAndStop(3);
  maresteElem(it, index);
}

void BabyZorelle_sc2::afterPickUp(int index) {
  auto open = [this] { enableGame(); };
  // The index alone decides the kind: 0 to 2 are catapult parts, 3 the pliers, 4 to 13 boulders.
  if (index < kParts) {
    ++_nrElem;
    // Only the second part has a spoken line, and input then waits for its end.
    if (_nrElem == 2) say("j11_1", mouthOfView(false), open);
    else enableGame();
    return;
  }
  if (index == kPliers) {
    enableGame();
    return;
  }
  // A boulder: the count still to find, and the line for how many are found now.
  if (auto left = rootText("banner_2.txtBulgari")) left->setText(std::to_string(kBoulders - 1 - _nrBolovani));
  // The count goes up after both uses. For the fourth boulder it is still 3: the banner shows 10 -
  // 1 - 3 = 6, the line is jn4, and then the count becomes 4.
  say("jn" + std::to_string(_nrBolovani + 1), mouthOfView(false), open);
  ++_nrBolovani;
}

// ------------------------------------------------------------------------- objects

void BabyZorelle_sc2::clicOb(const rt::ClipRef& ob) {
  // Closed for every object, so each branch has to see to it that input is opened again, at once
  // or at the end of what it starts.
  disableGame();
  const std::string name = ob->name();
  for (auto& h : kInContainers)
    if (name == h.object) {
      // The item is only uncovered here; it takes a tap of its own to pick it up.
      ob->gotoAndStop(2);
      reveal(item(h.item));
      enableGame();
      return;
    }
  for (auto& h : kUnderStones)
    if (name == h.object) {
      ob->gotoAndStop(2);
      // The opened stone is still on show, so it stops taking the mouse and lets taps through to
      // the item beneath.
      ob->setMouseEnabled(false);
      ob->setMouseChildren(false);
      enableGame();
      return;
    }
  if (name == "crapatura") {
    ob->gotoAndStop(2);
    // One tap both uncovers and takes item 9. There is no enableGame() here because afterPickUp()
    // does it.
    reveal(item(9));
    pickUp(9);
  } else if (name == "nisip") {
    // One frame on per tap, whatever the difficulty; gone on its last frame.
    ob->gotoAndStop(ob->currentFrame() + 1);
    if (ob->currentFrame() >= kSandLastFrame) ob->setVisible(false);
    enableGame();
  } else if (name == "spiridus") {
    clicCage();
  } else if (name == "puzzle") {
    ob->gotoAndStop(2);
    startJigsaw();
  } else if (name == "usa") {
    enterCatapultRoom();
  } else {
    enableGame();
  }
}

void BabyZorelle_sc2::clicCage() {
  auto cage = roomClip("spiridus");
  if (!cage) return;
  // With the pliers the cage opens for good and elfFreed() carries on; without them there is only
  // a remark.
  if (_bolCleste) {
    if (auto twin = rootChild("banner_2.el_3")) twin->setVisible(false);
    once(cage, "gataElf", [this] { elfFreed(false); });
    cage->gotoAndPlay(3);
    return;
  }
  cage->gotoAndStop(2);
  say("j9_1", heroine("gura"), [this, cage] {
    // Back to frame 1 before input opens, since armGate() arms the cage, and hintGoal() points to
    // it, only on that frame.
    cage->gotoAndStop(1);
    enableGame();
  });
}

// ------------------------------------------------------------------------- jigsaw

void BabyZorelle_sc2::startJigsaw() {
  // The board's clips are looked up on the root after the move to its frame. The method is also
  // handed to the jigsaw as its last callback, so it must be able to run more than once.
  leaveForBoard(kJigsawFrame);
  auto r = root();
  if (!r) return;
  std::weak_ptr<rt::DisplayObject> self = weak_from_this();
  jigsaw_ = std::make_shared<minigames::puzzleAs>(
      puzzle::ClipClass::byName("peisaj_" + std::to_string(1)), puzzle::ClipClass::byName("chenar_preview"), r,
      r->child<rt::Container>("containerMc"), r->getChildByName("baraTimer"), r->find("baraTimer.masca"),
      r->getChildByName("stars"), r->child<rt::TextField>("txt_T"), r->child<rt::TextField>("txtPT"),
      effectSound("warning"), effectSound("bad_sound"), effectSound("magic"),
      life().bind([this] { jigsawSolved(); }), std::shared_ptr<void>(self.lock()), life().bind([this] { startJigsaw(); }));
}

void BabyZorelle_sc2::jigsawSolved() {
  disableGame();
  jigsaw_.reset();
  backFromBoard(kRoomFrame);
  auto pliers = item(kPliers);
  // The pliers are taken without a tap. _bolCleste is what makes the next tap on the cage open it.
  reveal(pliers);
  _bolCleste = true;
  pickUp(kPliers);
}

// ------------------------------------------------------------------------- the elves

void BabyZorelle_sc2::elfFreed(bool fromPulley) {
  // Runs once for each elf, in either order. If the cage is opened first, that call clears the
  // flag and play goes on; the pulley's call then starts the final sequence.
  if (!_firstTime) {
    finalSequence(fromPulley);
    return;
  }
  _firstTime = false;
  if (!fromPulley) {
    startHintPolling();
    say("c14", heroine("gura"), [this] { enableGame(); });
    return;
  }
  // The cheer ends before the catapult room is left for the room, on the door's view.
  say("c14", heroine("gura"), [this] {
    removeCatapultListeners();
    disableGame();
    setArrows(false, true);
    if (auto r = root()) r->gotoAndStop(kRoomFrame);
    // Off frame 1 the door is no longer armed, so the catapult room can't be entered again.
    if (auto door = roomClip("usa")) door->gotoAndStop(2);
    enableGame();
    startHintPolling();
  });
}

void BabyZorelle_sc2::finalSequence(bool fromPulley) {
  hintShutdown();
  if (fromPulley) {
    removeCatapultListeners();
    disableGame();
    // Coming from the pulley, the room may stand at another view; this is the view that holds the
    // cage.
    if (auto r = room()) r->setX(kMiddleView);
  }
  if (auto elves = roomClip("spiri2")) elves->setVisible(true);
  if (auto r = root()) r->gotoAndStop(kRoomFrame);
  auto burst = roomClip("efect");
  // Without the burst its end event would never come, so the score is shown directly.
  if (!burst) {
    arataScor();
    return;
  }
  burst->setAlpha(1);
  // The steps are chained by callbacks: burst, elves fading in, spoken line, score.
  once(burst, "gataEfect", [this] {
    tweenTo(roomClip("spiri2"), 1, {.alpha = 1}, rt::Ease::QuadOut,
            [this] { say("j12_1", heroine("gura"), [this] { arataScor(); }); });
  });
  burst->play();
}

// ------------------------------------------------------------------------- hint

scene::HintGoal BabyZorelle_sc2::hintGoal() {
  auto at = [](double x, bool left, bool right, double ax, double ay, double rot) {
    scene::HintGoal g;
    g.roomX = x;
    g.leftArrow = left;
    g.rightArrow = right;
    g.arrow = {ax, ay, rot};
    return g;
  };
  // The untaken item with the lowest index decides the hint. Items 0, 1 and 11 to 13 are in the
  // left view, 3 to 7 in the middle, and 2 and 8 to 10 in the right.
  for (int i = 0; i < kItems; ++i) {
    auto it = item(i);
    if (!it || taken_[i]) continue;
    if (i == 0 || i == 1 || i >= 11) return at(kLeftView, false, true, it->x(), it->y() - 80, 0);
    if (i >= 3 && i <= 7) return at(kMiddleView, true, true, it->x(), it->y() - 80, 0);
    return at(kRightView, true, false, it->x(), it->y() - 80, 0);
  }
  auto cage = roomClip("spiridus");
  // Reached once all items are taken, pliers included. A cage still on frame 1 comes next, and
  // after it the left view.
  if (cage && cage->currentFrame() == 1) return at(kMiddleView, true, true, -160, -150, 0);
  return at(kLeftView, false, true, -760, -140, 90);
}

// ------------------------------------------------------------------------- retry

void BabyZorelle_sc2::failRetry() {
  // Through the map's frame, so that the room and its clips are built afresh.
  handOn(kScene2, {.through = "map", .setUp = [this] {
                     // roomOpening() takes its short way after this, as _firstBolS2 has stayed
                     // false.
                     if (auto w = rootChild("fer_wait")) w->setVisible(false);
                     if (auto r = root()) scene::putPicture(kRoomPicture, r->findAs<rt::Clip>("sc_2.p12.mc"));
                   }});
}

}  // namespace goldmine
