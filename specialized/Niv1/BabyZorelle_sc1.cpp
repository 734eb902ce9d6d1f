/*
 * A tap on a container closes the input and starts a chain of zooms, animations and spoken lines
 * whose last step opens it again, except at the exit door, which ends the scene; taps on the six
 * loose shapes leave it open. `tmp` keeps the container in play for the later steps. Progress lies
 * in `_arrValueOb`, in the visibility of the shapes and in the frame a container rests on. The six
 * shapes open the cabinet, its item opens the box, the contents of box and drawer make the hook,
 * and drain, chest and door follow in turn.
 */
#include "specialized/Niv1/BabyZorelle_sc1.h"

#include <array>
#include <optional>

#include "runtime/random.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "specialized/Niv1/Episode.h"
#include "specialized/Niv1/scene/RootNames.h"

namespace castle {

namespace {

enum Container { kBox = 0, kChest, kDoor, kCabinetLeft, kCabinetRight, kDrain, kDrawer, kDrawer2 };
constexpr int kContainers = 12;
// The same index serves `_arrForme` and `_arrObF`: in both, `ob_1` comes right after the six
// shapes, so clicForme can treat it like a shape.
constexpr int kOb1 = 6;  // the cabinet's item, after the six shapes in the list

const std::array<const char*, kContainers> kContainerNames = {
    "cutie", "cufar", "usa", "usa1", "usa2", "canal", "sertar", "sertar2", "cutieF1", "cutieF2", "patura", "draperie"};
// Only the drawer, index 6, can give something from the start; the zeros turn to 1 as the items
// that open them are won.
const std::array<int, kContainers> kStartValues = {0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 2};

// Where the room stands, at scale 2, to show each container (the door is never zoomed).
struct Zoom {
  double x, y;
};
const std::array<std::optional<Zoom>, kContainers> kZoom = {
    Zoom{-1095, -330}, Zoom{-645, -330}, std::nullopt,       Zoom{-2595, -230}, Zoom{-2595, -230}, Zoom{-835, -535},
    Zoom{-305, -340},  Zoom{-305, -340}, Zoom{-335, -540},   Zoom{-2315, -400}, Zoom{-1575, -330}, Zoom{-1830, -17}};

// The cheers of a found shape, picked by the nearest integer of a uniform number in [0, 4].
const std::array<const char*, 5> kCheers = {"c1", "c2", "c3", "c5", "c6"};

constexpr double kLeftView = 0, kMiddleView = -450, kRightView = -900;

// The outer views lose the arrow that would lead out of the room: view 0 has no left arrow, -900
// no right one, and -450 has both.
scene::HintGoal goalAt(double view, double x, double y, std::optional<double> rotation) {
  scene::HintGoal g;
  g.roomX = view;
  g.leftArrow = view != kLeftView;
  g.rightArrow = view != kRightView;
  g.arrow = {x, y, rotation};
  return g;
}

}  // namespace

BabyZorelle_sc1::BabyZorelle_sc1() : Scene(castle::episode(), 1) {}

// ------------------------------------------------------------------------- intro

void BabyZorelle_sc1::opening() { updateStage(); }

// The counter starts on the frame already showing. Frames 2 and 3 last 3 s each; frame 4 stays
// until the line `j1` has ended.
void BabyZorelle_sc1::updateStage() {
  _cadru = 2;
  wait_ = later(3000, [this] { arataCadre(); });
}

void BabyZorelle_sc1::arataCadre() {
  auto r = root();
  if (!r) return;
  ++_cadru;
  r->gotoAndStop(_cadru);
  if (_cadru < 4) {
    wait_ = later(3000, [this] { arataCadre(); });
    return;
  }
  if (auto w = rootChild(scene::rootnames::kWaitScreen)) w->setVisible(false);
  _soundV = say("j1", rootChild("c3.gura"), [this] { nextFrameSc(); });
}

// ------------------------------------------------------------------------- room set-up

void BabyZorelle_sc1::fillLists() {
  if (auto hook = rootChild("mcCarlig")) {
    hook->setVisible(false);
    hook->setAlpha(1);
  }
  auto r = room();
  if (!r) return;
  _currXS = r->x();
  _currYS = r->y();

  _arrForme.clear();
  // A clip that is not found still takes its place as null, because the lists are read by shared
  // index: shape `s` is `_arrForme[s]`, its twin `_arrObF[s]` and its place in the lock
  // `_arrFormeCifru[s]`.
  for (int i = 1; i <= 6; ++i) _arrForme.push_back(roomClip("f_" + std::to_string(i)));
  _arrForme.push_back(roomClip("ob_1"));
  _arrElemClick.clear();
  for (auto* n : kContainerNames) _arrElemClick.push_back(roomClip(n));
  _arrValueOb.assign(kStartValues.begin(), kStartValues.end());
  _arrObF.clear();
  for (int i = 1; i <= 6; ++i) _arrObF.push_back(rootChild("f_" + std::to_string(i)));
  for (int i = 1; i <= 5; ++i) _arrObF.push_back(rootChild("ob_" + std::to_string(i)));

  auto lock = roomClip("cifru");
  _arrFormeCifru.clear();
  for (int i = 1; i <= 6; ++i) _arrFormeCifru.push_back(lock ? lock->child<rt::Clip>("f_" + std::to_string(i)) : nullptr);
  if (lock) {
    lock->setMouseEnabled(false);
    lock->setMouseChildren(false);
  }
  if (auto remark = roomClip("bula1")) remark->setMouseEnabled(false);
  // The cabinet's item waits behind its doors: nothing reaches it before they open.
  if (_arrForme[kOb1]) _arrForme[kOb1]->setMouseEnabled(false);
  // The lower drawer goes back to this depth whenever it has been raised.
  if (_arrElemClick[kDrawer2]) _currInd = r->getChildIndex(_arrElemClick[kDrawer2].get());
}

void BabyZorelle_sc1::roomOpening() {
  auto mouth = heroineMouth();
  speak({{"j2", mouth, 1}, {"j3", mouth, 2}}, [this] { startGame(); });
}

void BabyZorelle_sc1::armGate(scene::Gate& g) {
  for (auto& f : _arrForme) g.click(f, life().bind([this](rt::Event& e) { clicForme(e); }));
  // Only containers resting on frame 1 are armed. One that gave up its content stays on a later
  // frame and drops out, while an empty one is rewound by htBack and can be opened again.
  for (auto& c : _arrElemClick)
    if (c && c->currentFrame() == 1) g.click(c, life().bind([this](rt::Event& e) { clicElem(e); }));
  armArrows(g);
  for (int i = 0; i < 6; ++i)
    if (_arrObF[i]) _arrObF[i]->setMouseEnabled(false);
}

int BabyZorelle_sc1::indexOf(const std::vector<rt::ClipRef>& list, const rt::Event& e) const {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] && list[i].get() == e.currentObject()) return static_cast<int>(i);
  return -1;
}

// ------------------------------------------------------------------------- shapes

void BabyZorelle_sc1::tapped(const rt::ClipRef& clip) {
  if (auto c = rootChild(scene::rootnames::kCursor)) c->gotoAndStop(1);
  clip->setFilters({});
}

void BabyZorelle_sc1::clicForme(rt::Event& e) {
  const int i = indexOf(_arrForme, e);
  if (i < 0) return;
  auto shape = _arrForme[i];
  tapped(shape);
  // Being invisible is what marks a shape as found: the cabinet's remark, dragForme and hintGoal
  // all read it back from here.
  shape->setVisible(false);
  if (_arrObF[i]) _arrObF[i]->setAlpha(1);
  ++_nrF;
  // Rounding makes the end values half as likely: `c1` and `c6` each cover 0.5 of the range of 4,
  // a chance of 1/8, against 1/4 for each of the others.
  _soundV = say(kCheers[rt::R().random().roundIn(0, 4)], heroineMouth());
  addPoints(20);
  if (i == kOb1) {
    _arrValueOb[kBox] = 1;
    lastOnOb1_ = true;
    htBack();
  }
}

// ------------------------------------------------------------------------- containers

void BabyZorelle_sc1::zoomTo(int container, std::function<void()> then) {
  auto r = room();
  if (!r) return;
  _currXS = r->x();
  _currYS = r->y();
  const Zoom z = *kZoom[container];
  tweenTo(r, 0.5, {.x = z.x, .y = z.y, .scale = 2}, rt::Ease::QuadOut, std::move(then));
}

void BabyZorelle_sc1::clicElem(rt::Event& e) {
  const int i = indexOf(_arrElemClick, e);
  if (i < 0) return;
  auto container = _arrElemClick[i];
  tapped(container);
  disableGame();
  tmp = i;
  lastOnOb1_ = false;
  auto remark = roomClip("bula1");

  if (_arrValueOb[i] > 0) {
    if (i == kDoor) {
      auto r = room();
      _currXS = r->x();
      _currYS = r->y();
      arataSurpriza();
    } else {
      zoomTo(i, [this] { arataSurpriza(); });
    }
    return;
  }

  if (i == kCabinetLeft || i == kCabinetRight) {
    // The remark shows the shapes still lying in the room, and those already found are made
    // transparent in it. With all six found there is nothing left to ask for.
    if (_nrF < 6 && remark) {
      remark->gotoAndStop(i + 1);
      for (int s = 0; s < 6; ++s)
        if (auto missing = remark->child<rt::Clip>("f_" + std::to_string(s + 1)))
          missing->setAlpha(_arrForme[s] && _arrForme[s]->visible() ? 1 : 0);
      if (auto lock = roomClip("cifru")) remark->setPosition(lock->x(), lock->y() - 80);
    }
    zoomTo(i, [this] { dragForme(); });
    return;
  }

  if (remark) {
    // Frames count from 1 and containers from 0, so the chest, index 1, has its remark on frame 2.
    remark->gotoAndStop(i + 1);
    if (i == kDoor) remark->setPosition(container->x(), container->y());
    else remark->setPosition(container->x() + 50, container->y() - 50);
  }
  if (i == kBox || i == kDrain) {
    _soundV = say(i == kBox ? "j4" : "j5", heroineMouth(), [this] { enableGame(); });
  } else {
    wait_ = later(1000, [this] { htBula(); });
  }
}

void BabyZorelle_sc1::htBula() { enableGame(); }

// Sends every shape found since the last visit to the lock at once. If none is new, the close-up
// just stays for 1.5 s and goes back.
void BabyZorelle_sc1::dragForme() {
  if (_puse == _nrF) {
    wait_ = later(1500, [this] { htBack(); });
    return;
  }
  auto r = root();
  for (int s = 0; s < 6; ++s) {
    const bool found = _arrForme[s] && !_arrForme[s]->visible();
    if (!found || placed_[s] || !_arrObF[s] || !_arrFormeCifru[s] || !r) continue;
    // Marked before the flight, so that a later visit to the cabinet passes over this shape and it
    // is not counted twice in `_puse`.
    placed_[s] = true;
    // The twin lives on the root and its place inside the zoomed room, so the target goes through
    // global coordinates. It is right only once the zoom has ended, which is why dragForme runs as
    // the zoom's callback.
    const rt::Point at = r->globalToLocal(_arrFormeCifru[s]->localToGlobal({0, 0}));
    tweenTo(_arrObF[s], 0.5, {.x = at.x, .y = at.y}, rt::Ease::QuadOut, [this, s] { puneForma(s); });
  }
}

void BabyZorelle_sc1::puneForma(int s) {
  if (_arrObF[s]) _arrObF[s]->setVisible(false);
  if (_arrFormeCifru[s]) _arrFormeCifru[s]->gotoAndStop(2);
  nextJob();
}

// Runs once per landed shape, and only the last one moves on. With 3 found and 1 placed, two fly:
// the first landing makes `_puse` 2 and waits, the second makes it 3 and zooms out. The sixth
// opens the cabinet instead.
void BabyZorelle_sc1::nextJob() {
  ++_puse;
  addPoints(20);
  if (_puse == 6) {
    _soundV = say("c4", heroineMouth());
    _arrValueOb[kCabinetLeft] = _arrValueOb[kCabinetRight] = 1;
    tweenTo(roomClip("cifru"), 1, {.rotation = 360}, rt::Ease::QuadOut, [this] { finalRotate(); });
  } else if (_puse == _nrF) {
    htBack();
  }
}

// The room stays zoomed in here, with the input still closed, and the item gets its own click
// handler; tapping it leads through clicForme to htBack, which opens the input.
void BabyZorelle_sc1::finalRotate() {
  for (int d : {kCabinetLeft, kCabinetRight})
    if (_arrElemClick[d]) _arrElemClick[d]->gotoAndStop(3);
  if (auto lock = roomClip("cifru")) lock->setVisible(false);
  auto item = _arrForme[kOb1];
  if (!item) return;
  item->setMouseEnabled(true);
  gate().click(item, life().bind([this](rt::Event& e) { clicForme(e); }));
}

void BabyZorelle_sc1::arataSurpriza() {
  auto container = _arrElemClick[tmp];
  if (!container) return;
  container->play();
  if (_arrValueOb[tmp] == 2) {
    // The lower drawer is raised above its siblings whichever empty container is in play; htBack
    // puts it back to `_currInd`.
    if (auto drawer2 = _arrElemClick[kDrawer2])
      if (auto* parent = drawer2->parent()) parent->setChildIndex(drawer2, parent->numChildren() - 1);
    wait_ = later(1500, [this] { htBack(); });
    return;
  }
  if (tmp == kDoor) {
    hintShutdown();
    if (auto characters = roomClip("mcZorelle")) characters->gotoAndStop(2);
    _soundV = say("j6", heroineMouth(), [this] { arataScor(); });
    return;
  }
  // The item that opens a container is spent on it: `ob_1` on the box, `ob_4` on the chest, `ob_6`
  // on the drain. The drawer needs none, so nothing is hidden for it.
  const char* used = tmp == kBox ? "ob_1" : tmp == kChest ? "ob_4" : tmp == kDrain ? "ob_6" : nullptr;
  if (used)
    if (auto twin = rootChild(used)) twin->setVisible(false);
  once(container, "gataOb", [this] { gataOb(); });
}

// The content takes a tap only from here, once the container's own animation has raised `gataOb`.
void BabyZorelle_sc1::gataOb() {
  auto container = _arrElemClick[tmp];
  auto content = container ? container->child<rt::Clip>("mc") : nullptr;
  if (!content) {
    rt::trace("[castle] container " + std::string(kContainerNames[tmp]) + " has no content");
    return;
  }
  gate().click(content, life().bind([this](rt::Event& e) { clicElemAscunse(e); }));
}

void BabyZorelle_sc1::clicElemAscunse(rt::Event& e) {
  if (auto c = rootChild(scene::rootnames::kCursor)) c->gotoAndStop(1);
  if (auto* node = e.currentObject()) node->setVisible(false);
  auto container = _arrElemClick[tmp];
  auto own = [this](const char* name) {
    if (auto twin = rootChild(name)) twin->setAlpha(1);
  };
  // Each content unlocks the next step: the drain gives `ob_4` and makes the chest openable, the
  // chest gives `ob_5` and makes the door openable. Box and drawer count towards the hook in
  // `_nrS`.
  switch (tmp) {
    case kBox:
      own("ob_2");
      ++_nrS;
      break;
    case kChest:
      own("ob_5");
      _arrValueOb[kDoor] = 1;
      break;
    case kDrain:
      own("ob_4");
      if (container) container->play();
      _arrValueOb[kChest] = 1;
      break;
    case kDrawer:
      own("ob_3");
      if (container) container->gotoAndStop(3);
      ++_nrS;
      break;
    default:
      break;
  }
  addPoints(30);
  // Goes back without htBack on purpose of state: the container must not be rewound to frame 1, or
  // armGate would arm it again and the hint would still point at it.
  tweenTo(room(), 1, {.x = _currXS, .y = _currYS, .scale = 1}, rt::Ease::QuadOut, [this] { verificaSfoara(); });
}

// Box and drawer may be emptied in either order; the second one brings `_nrS` to 2 and starts the
// hook. The input stays closed until the hook's animation ends.
void BabyZorelle_sc1::verificaSfoara() {
  if (_nrS != 2) {
    enableGame();
    return;
  }
  auto hook = rootChild("mcCarlig");
  for (const char* n : {"ob_2", "ob_3"})
    if (auto twin = rootChild(n)) twin->setAlpha(0);
  _arrValueOb[kDrain] = 1;
  if (!hook) {
    gataSfoara();
    return;
  }
  hook->setVisible(true);
  once(hook, "gataSfoara", [this] { gataSfoara(); });
  hook->play();
}

void BabyZorelle_sc1::gataSfoara() {
  if (auto hook = rootChild("mcCarlig")) hook->setVisible(false);
  if (auto twin = rootChild("ob_6")) twin->setAlpha(1);
  // Back to zero, or the contents of drain and chest would find the count at 2 and build the hook
  // again.
  _nrS = 0;
  enableGame();
}

void BabyZorelle_sc1::htBack() {
  // After the cabinet's item was taken, `tmp` is still a cabinet door, which has to stay open on
  // frame 3; otherwise the container is closed again.
  if (!lastOnOb1_ && tmp >= 0 && _arrElemClick[tmp]) _arrElemClick[tmp]->gotoAndStop(1);
  auto r = room();
  if (auto drawer2 = _arrElemClick[kDrawer2]; drawer2 && r && _currInd >= 0)
    r->setChildIndex(drawer2, std::min(_currInd, r->numChildren() - 1));
  tweenTo(r, 0.5, {.x = _currXS, .y = _currYS, .scale = 1}, rt::Ease::QuadOut, [this] { enableGame(); });
}

// ------------------------------------------------------------------------- hint

scene::HintGoal BabyZorelle_sc1::hintGoal() {
  struct ShapeGoal {
    double view, x, y;
    std::optional<double> rotation;
  };
  const std::array<ShapeGoal, 6> shapes = {ShapeGoal{kMiddleView, 1145, 150, std::nullopt},
                                           {kLeftView, 320, 165, -90},
                                           {kLeftView, 265, 100, -90},
                                           {kMiddleView, 580, 130, -90},
                                           {kMiddleView, 1025, 370, 0},
                                           {kRightView, 1395, 350, 0}};
  // Goals are tried in the order the puzzle needs them, shapes first. With the first three found
  // and the fourth still visible, the hint shows the middle view with its arrow at (580, 130).
  for (int s = 0; s < 6; ++s)
    if (_arrForme[s] && _arrForme[s]->visible()) return goalAt(shapes[s].view, shapes[s].x, shapes[s].y, shapes[s].rotation);
  auto onFrameOne = [this](int c) { return _arrElemClick[c] && _arrElemClick[c]->currentFrame() == 1; };
  // finalRotate puts the door on frame 3, so a lower frame means that the lock is not yet solved.
  if (_arrElemClick[kCabinetLeft] && _arrElemClick[kCabinetLeft]->currentFrame() < 3)
    return goalAt(kRightView, 1485, 150, 0);
  if (_arrForme[kOb1] && _arrForme[kOb1]->visible()) return goalAt(kRightView, 1500, 150, 0);
  if (onFrameOne(kDrawer)) return goalAt(kLeftView, 360, 200, 0);
  if (onFrameOne(kBox)) return goalAt(kMiddleView, 755, 220, 0);
  if (onFrameOne(kDrain)) return goalAt(kMiddleView, 615, 340, 0);
  if (onFrameOne(kChest)) return goalAt(kMiddleView, 495, 230, 0);
  return goalAt(kLeftView, 300, 230, 90);
}

}  // namespace castle
