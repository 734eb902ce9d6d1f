// The room views, the pick-up zoom and the decoys.
#include <cmath>

#include "reusables/VarClass.h"
#include "runtime/random.h"
#include "runtime/runtime.h"
#include "specialized/Niv1/scene/Scene.h"
#include "specialized/Niv1/scene/RootNames.h"

using toolkit::VarClass;

namespace scene {

namespace {
// Half a pixel of slack for a room x reached by adding and subtracting steps: 399.7 counts as 400,
// 399.5 does not.
bool at(double x, double end) { return std::abs(x - end) < 0.5; }
}  // namespace

// ------------------------------------------------------------------------- views

void Scene::downLoc(rt::Event& e) {
  auto r = room();
  const auto& v = values_.views;
  if (!r || !v.any()) return;
  // Both arrows are shown first because arataLocuri only hides. The left arrow moves the room
  // right: with a step of 800, x goes from 400 to 1200. Nothing clamps x; what keeps the room
  // within its ends is that the arrow leading past an end is hidden.
  setArrows(true, true);
  if (e.currentName() == v.left) r->setX(r->x() + v.step);
  else r->setX(r->x() - v.step);
  arataLocuri();
}

void Scene::arataLocuri() {
  auto r = room();
  const auto& v = values_.views;
  if (!r || !v.any()) return;
  if (at(r->x(), v.rightEnd)) setArrows(std::nullopt, false);
  else if (at(r->x(), v.leftEnd)) setArrows(false, std::nullopt);
}

// Index 0 is the left arrow, 1 the right one. An empty optional leaves that arrow as it is, and
// with fewer than two arrows nothing happens.
void Scene::setArrows(std::optional<bool> left, std::optional<bool> right) {
  if (_arrLocM.size() < 2) return;
  if (left && _arrLocM[0]) _arrLocM[0]->setVisible(*left);
  if (right && _arrLocM[1]) _arrLocM[1]->setVisible(*right);
}

void Scene::showArrowsForView() {
  setArrows(true, true);
  arataLocuri();
}

void Scene::armArrows(Gate& g) {
  for (auto& a : _arrLocM) g.press(a, life().bind([this](rt::Event& e) { downLoc(e); }));
}

// ------------------------------------------------------------------------- pick-up zoom

void Scene::maresteElem(const rt::ClipRef& item, int index) {
  // Starts a pick-up that runs over three callbacks: the flight, a 1 s hold in goBackElem, and
  // goFinalElem. _tmpE and _mcMarit carry the item between them, so only one pick-up may run at a
  // time and the caller has to close the gate first.
  if (!item) return;
  _tmpE = index;
  addPoints(30);
  _mcMarit = item;
  auto* parent = item->parent();
  // Last in the child order means drawn on top, so the item's siblings do not cover it on its way.
  if (parent) parent->setChildIndex(item, parent->numChildren() - 1);

  // The marker's place on the root, in the coordinates the item moves in.
  rt::Point to{item->x(), item->y()};
  // If the marker, the root or the parent is missing, the target stays the item's own place and it
  // grows where it stands.
  auto r = root();
  if (auto marker = rootChild(rootnames::kPickUpMarker); marker && r && parent)
    to = parent->globalToLocal(r->localToGlobal({marker->x(), marker->y()}));
  tweenTo(item, 0.5, {.x = to.x, .y = to.y, .scale = values_.pickUpScale}, rt::Ease::QuadOut,
          [this] { goBackElem(); });

  // The comment, spoken while the item flies; the zoom never waits for it.
  auto& rnd = rt::R().random();
  bool spoken = true;
  bool companion = false;
  std::string line;
  switch (values_.comments) {
    case CommentRule::None:
      spoken = false;
      break;
    case CommentRule::OneInFour:
      // A draw of 2 lets the comment through to the choice of speaker below; any other draw stops
      // there, before more numbers are drawn. The ranges need five entries in _arrSoundCK and four
      // in _arrSoundCJ.
      spoken = rnd.roundIn(0, 4) == 2;
      [[fallthrough]];
    case CommentRule::HeroineOrCompanion:
      if (!spoken) break;
      companion = rnd.roundIn(0, 1) == 1;
      line = companion ? _arrSoundCK[rnd.roundIn(0, 4)] : _arrSoundCJ[rnd.roundIn(0, 3)];
      break;
    case CommentRule::HeroineOnly:
      line = _arrSoundCJ[rnd.roundIn(0, 3)];
      break;
  }
  // With the volume at 0 or a silent draw, beforeComment is skipped along with the line.
  if (!spoken || VarClass::_vol <= 0) return;
  beforeComment();
  say(line, mouthOfView(companion));
}

void Scene::goBackElem() {
  hold_ = later(1000, [this] { goFinalElem(); });
}

void Scene::goFinalElem() {
  hold_.reset();
  // The item is hidden before afterPickUp can reopen the gate, because armItems skips hidden items
  // and so does not offer it again.
  if (_mcMarit) _mcMarit->setVisible(false);
  recordPickUp(_tmpE);
  afterPickUp(_tmpE);
}

// Alpha 1 marks the item's twin as owned. An index outside the list, or an empty entry, is
// ignored.
void Scene::recordPickUp(int index) {
  if (index >= 0 && index < static_cast<int>(_arrElemFin.size()) && _arrElemFin[index])
    _arrElemFin[index]->setAlpha(1);
}

// The gate has been closed since the pick, so an override has to open it again itself.
void Scene::afterPickUp(int) { enableGame(); }

// ------------------------------------------------------------------------- decoys

void Scene::armDecoys(Gate& g) {
  for (auto& d : _arrElemGresite)
    g.click(d, life().bind([this](rt::Event& e) { clicElemGresit(e); }));
}

void Scene::clicElemGresit(rt::Event& e) {
  onDecoy();
  auto* node = e.currentObject();
  auto decoy = node ? std::dynamic_pointer_cast<rt::Clip>(node->shared_from_this()) : nullptr;
  // Only a decoy at rest on frame 1 starts; a tap during its animation does not restart it.
  if (decoy && decoy->currentFrame() == 1) decoy->gotoAndPlay(values_.decoyFrom);
}

}  // namespace scene

namespace scene {

// ------------------------------------------------------------------------- items and objects

void Scene::armItems(Gate& g, const std::function<void(int)>& pick) {
  for (size_t i = 0; i < _arrElem.size(); ++i) {
    auto& item = _arrElem[i];
    // Alpha must be exactly 1, so an item not yet revealed or still fading in is left out until
    // the gate is next armed.
    if (!item || !item->visible() || item->alpha() != 1) continue;
    const int index = static_cast<int>(i);
    g.click(item, life().bind([pick, index](rt::Event&) { pick(index); }));
  }
}

// The rule's answer, when it gives one, replaces the default test: true arms the object on any
// frame, false on none, and an empty answer arms it only on frame 1.
void Scene::armObjects(Gate& g, const std::function<void(int)>& tap,
                       const std::function<std::optional<bool>(int)>& rule) {
  for (size_t i = 0; i < _arrOb.size(); ++i) {
    auto& ob = _arrOb[i];
    if (!ob) continue;
    const int index = static_cast<int>(i);
    const std::optional<bool> exception = rule ? rule(index) : std::nullopt;
    if (!exception.value_or(ob->currentFrame() == 1)) continue;
    g.click(ob, life().bind([tap, index](rt::Event&) { tap(index); }));
  }
}

// Makes an item eligible for armItems, so it has to run before the gate is armed.
void Scene::reveal(const rt::ClipRef& item) {
  if (!item) return;
  item->setAlpha(1);
  item->setMouseEnabled(true);
  item->setMouseChildren(true);
}

}  // namespace scene
