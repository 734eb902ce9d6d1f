#include "specialized/Niv1/BabyZorelle_sc3.h"

#include <string>

#include "reusables/VarClass.h"
#include "runtime/random.h"
#include "runtime/runtime.h"
#include "specialized/Niv1/Episode.h"
#include "specialized/Niv1/scene/RootNames.h"

namespace castle {

namespace {


enum Element { kDoor, kCupboard, kCabinetLeft, kCabinetRight, kBottle, kDecoy, kTroll, kSafe, kPicture, kPainting };

// The ingredient of the room that the player never takes: its slot is filled from the safe.
constexpr int kRoomSafeIngredient = 2;

bool done(int element) {
  auto& flags = toolkit::VarClass::_arrElemente;
  return element < static_cast<int>(flags.size()) && flags[element] == 1;
}

void markDone(int element) {
  auto& flags = toolkit::VarClass::_arrElemente;
  if (flags.size() < 10) flags.resize(10, 0);
  flags[element] = 1;
}

}  // namespace

const std::vector<std::string>& BabyZorelle_sc3::elementNames() {
  static const std::vector<std::string> names = {"usa",       "usa1",  "usa2",  "usa3",      "sticla",
                                                 "bt_sigla2", "troll", "cifru", "diferente", "puzzle"};
  return names;
}

BabyZorelle_sc3::BabyZorelle_sc3() : Scene(castle::episode(), 3) {}

void BabyZorelle_sc3::fillLists() {
  for (const char* n : {"formula", "sc_3.zorelleM"})
    if (auto c = rootChild(n)) {
      c->setVisible(false);
      c->setAlpha(1);
    }
  _arrElemSc.clear();
  for (auto& n : elementNames()) _arrElemSc.push_back(roomClip(n));
  _arrIngr = {roomClip("elem_1"), roomClip("sticla.elem_2"), roomClip("elem_3"), roomClip("elem_4")};
  _arrDrop.clear();
  for (int i = 1; i <= 4; ++i) _arrDrop.push_back(rootChild("drop_" + std::to_string(i)));
  if (auto remark = roomClip("bula1")) remark->setMouseEnabled(false);
  // The troll's drink is read back from its done flag, so a controller made after a return
  // from a sub-scene still lets the heroine out.
  _bolTroll = done(kTroll);
  showArrowsForView();
}

void BabyZorelle_sc3::roomOpening() {
  if (toolkit::VarClass::_firstBol) {
    toolkit::VarClass::_firstBol = false;
    for (int i = 0; i < 3; ++i) toolkit::VarClass::_arrCod.push_back(rt::R().random().roundIn(0, 8) + 1);
    speak({{"j9", roomClip("mcZorelle.gura"), 1}}, [this] { startGame(); });
  } else if (toolkit::VarClass::_gasite > 3) {
    brew(AfterBrewing::StartGame);
  } else {
    startGame();
  }
}

void BabyZorelle_sc3::armGate(scene::Gate& g) {
  for (int i = 0; i < static_cast<int>(_arrElemSc.size()); ++i)
    g.click(_arrElemSc[i], life().bind([this, i](rt::Event&) { clicElem(i); }));
  armArrows(g);
  for (int i = 0; i < static_cast<int>(_arrIngr.size()); ++i)
    if (i != kRoomSafeIngredient) g.click(_arrIngr[i], life().bind([this, i](rt::Event&) { clicIngredient(i); }));
}

void BabyZorelle_sc3::clicElem(int index) {
  if (auto c = rootChild(scene::rootnames::kCursor)) c->gotoAndStop(1);
  if (done(index)) return;
  auto clip = _arrElemSc[index];
  if (!clip) return;
  disableGame();
  switch (index) {
    case kDoor:
      if (_bolTroll) {
        walkOut();
        return;
      }
      clip->gotoAndStop(2);
      backAfter(clip, 1000);
      break;
    case kCupboard:
    case kDecoy:
      clip->gotoAndStop(2);
      backAfter(clip, 1000);
      break;
    case kCabinetLeft:
    case kCabinetRight:
      showCode();
      break;
    case kBottle:
      markDone(kBottle);
      clip->gotoAndStop(2);
      enableGame();
      break;
    case kTroll:
      if (toolkit::VarClass::_gasite > 3) {
        markDone(kTroll);
        clip->gotoAndStop(3);
        if (auto slot = rootChild("drop_4")) slot->setVisible(false);
        _bolTroll = true;
        enableGame();
      } else {
        clip->gotoAndStop(2);
        backAfter(clip, 1000);
      }
      break;
    case kSafe:
      toSafe();
      break;
    case kPicture:
      toPicture();
      break;
    case kPainting:
      movePainting();
      break;
  }
}

// The clip shows its frame 2 for a while, then frame 1 again, and the input opens.
void BabyZorelle_sc3::backAfter(const rt::ClipRef& clip, double ms) {
  std::weak_ptr<rt::Clip> w = clip;
  later(ms, [this, w] {
    if (auto c = w.lock()) c->gotoAndStop(1);
    enableGame();
  });
}

// The code cabinet: both doors open, the display opens and shows the safe's code for 2 s,
// then closes; the doors close and the input opens again. The waits hold no clip.
void BabyZorelle_sc3::showCode() {
  setCabinetDoors(2);
  auto code = roomClip("codCifru");
  if (!code) {
    enableGame();
    return;
  }
  once(code, "arataCifru", [this] { codeShown(); });
  code->play();
}

void BabyZorelle_sc3::codeShown() {
  for (size_t i = 0; i < 3 && i < toolkit::VarClass::_arrCod.size(); ++i)
    if (auto digit = roomClip("codCifru.c_" + std::to_string(i))) digit->gotoAndStop(toolkit::VarClass::_arrCod[i]);
  later(2000, [this] { closeCode(); });
}

void BabyZorelle_sc3::closeCode() {
  auto code = roomClip("codCifru");
  if (!code) return;
  once(code, "gataCifru", [this] { codeClosed(); });
  code->play();
}

void BabyZorelle_sc3::codeClosed() {
  if (auto code = roomClip("codCifru")) code->gotoAndStop(1);
  setCabinetDoors(1);
  enableGame();
}

void BabyZorelle_sc3::setCabinetDoors(int frame) {
  for (const char* n : {"usa2", "usa3"})
    if (auto d = roomClip(n)) d->gotoAndStop(frame);
}

// An ingredient leaves the gate open while its chime plays.
void BabyZorelle_sc3::clicIngredient(int index) {
  if (auto c = rootChild(scene::rootnames::kCursor)) c->gotoAndStop(1);
  auto item = _arrIngr[index];
  if (!item || !item->visible()) return;
  item->setVisible(false);
  auto slot = _arrDrop[index];
  if (slot) slot->gotoAndStop(2);
  ++toolkit::VarClass::_gasite;
  std::weak_ptr<rt::Clip> w = slot;
  effect("magic", [this, w] {
    if (auto s = w.lock()) s->gotoAndStop(3);
    if (toolkit::VarClass::_gasite > 3) brew(AfterBrewing::InputOn);
    else enableGame();
  });
}

// The four ingredients go into the cauldron and the potion comes out: the pot is put away when
// it has brewed, also when this controller has handed on by then; the input opens (and, on
// entering the room, the hint's polling starts) only while this controller still runs.
void BabyZorelle_sc3::brew(AfterBrewing then) {
  auto pot = rootChild("formula");
  for (const char* n : {"drop_1", "drop_2", "drop_3"})
    if (auto s = rootChild(n)) s->setVisible(false);
  auto mc = rootChild("formula.mc");
  if (!pot || !mc) {
    potionBrewed(then);
    return;
  }
  pot->setVisible(true);
  putAwayWhenBrewed(pot);
  once(pot, "gataPotiune", [this, then] { potionBrewed(then); }, "brew");
  // From frame 1, which rests: a second brewing starts on the clip the first one left on its end.
  mc->gotoAndStop(1);
  mc->play();
}

// The pot's own listener: it holds neither the pot nor this controller.
void BabyZorelle_sc3::putAwayWhenBrewed(const rt::ClipRef& pot) {
  const rt::ListenerKey key(pot.get(), "putAway");
  std::weak_ptr<rt::Clip> weakPot = pot;
  pot->removeListener("gataPotiune", key);
  pot->addListener("gataPotiune", key, [weakPot, key](rt::Event&) {
    auto p = weakPot.lock();
    if (!p) return;
    p->removeListener("gataPotiune", key);
    p->setVisible(false);
  });
}

void BabyZorelle_sc3::potionBrewed(AfterBrewing then) {
  if (handedOver()) return;
  if (then == AfterBrewing::StartGame) startGame();
  else enableGame();
}

void BabyZorelle_sc3::toSafe() {
  auto r = room();
  auto safe = _arrElemSc[kSafe];
  safeDepth_ = r->getChildIndex(safe.get());
  r->setChildIndex(safe, r->numChildren() - 1);
  r->setX(-100);
  zoomInto(kSafe, "gataSeif", kSafeCloseUp);
}

void BabyZorelle_sc3::toPicture() {
  if (auto r = room()) r->setX(-500);
  markDone(kPicture);
  zoomInto(kPicture, "gataDif", kPicturesCloseUp);
}

// The room hands over; the element zooms in, and when its zoom raises `event` it goes back to
// its first frame (and the safe to its depth), hides, and the close-up `next` takes over.
void BabyZorelle_sc3::zoomInto(int element, const std::string& event, const scene::SceneId& next) {
  hintShutdown();
  handOver();
  auto clip = _arrElemSc[element];
  once(clip, event, [this, element, next] {
    auto c = _arrElemSc[element];
    c->gotoAndStop(1);
    if (element == kSafe && safeDepth_ >= 0)
      if (auto rm = room()) rm->setChildIndex(c, safeDepth_);
    c->setVisible(false);
    handOn(next);
  });
  clip->gotoAndStop(2);
}

// The painting slides aside and the recipe behind it unrolls; the heroine reads it out, the
// scroll rolls up and the recipe goes. The waits hold no clip.
void BabyZorelle_sc3::movePainting() {
  if (auto r = room()) r->setX(-100);
  markDone(kPainting);
  tweenTo(_arrElemSc[kPainting], 0.5, {.x = 110}, rt::Ease::QuadOut, [this] { unrollRecipe(); });
}

void BabyZorelle_sc3::unrollRecipe() {
  auto recipe = roomClip("mcF");
  auto r = room();
  if (!recipe || !r) {
    enableGame();
    return;
  }
  r->setChildIndex(recipe, r->numChildren() - 1);
  once(recipe, "vedePotiune", [this] { readRecipe(); });
  recipe->play();
}

void BabyZorelle_sc3::readRecipe() {
  _soundV = say("j10", roomClip("mcZorelle.gura"), [this] { rollUpRecipe(); });
}

void BabyZorelle_sc3::rollUpRecipe() {
  auto recipe = roomClip("mcF");
  if (!recipe) {
    enableGame();
    return;
  }
  once(recipe, "gataFormula", [this] { recipeRead(); });
  if (auto scroll = roomClip("mcF.formula")) scroll->play();
}

void BabyZorelle_sc3::recipeRead() {
  if (auto recipe = roomClip("mcF")) recipe->setVisible(false);
  enableGame();
}

// Out of the door: from here on the room takes no more input.
void BabyZorelle_sc3::walkOut() {
  hintShutdown();
  handOver();
  if (auto r = room()) r->setX(-500);
  auto door = _arrElemSc[kDoor];
  door->gotoAndStop(3);
  if (auto hero = roomClip("mcZorelle")) hero->setVisible(false);
  if (auto bubble = roomClip("mcBula")) bubble->gotoAndStop(3);
  auto walker = roomClip("zorelleM");
  if (walker) walker->setVisible(true);
  tweenTo(walker, 2, {.x = 1100, .y = 140, .scale = 0.8}, rt::Ease::QuadOut, [this] {
    if (auto w = roomClip("zorelleM")) w->setVisible(false);
    auto d = _arrElemSc[kDoor];
    d->gotoAndStop(4);
    speak({{"j11", roomClip("usa.gura"), 3}}, [this] { arataScor(); });
  });
}

// The first goal not met sets the view and the arrow; the safe's arrow first shows the code
// cabinet, then the safe.
scene::HintGoal BabyZorelle_sc3::hintGoal() {
  auto shown = [](const rt::ClipRef& c) { return c && c->visible(); };
  auto onFrameOne = [](const rt::ClipRef& c) { return c && c->currentFrame() == 1; };
  if (shown(_arrIngr[3])) return {.roomX = 300, .leftArrow = false, .rightArrow = true, .arrow = {340, 95, 90}};
  if (shown(_arrIngr[0])) return {.roomX = -500, .leftArrow = true, .rightArrow = false, .arrow = {800, 95, -90}};
  if (shown(_arrIngr[1])) return {.roomX = -100, .leftArrow = true, .rightArrow = true, .arrow = {645, 325, 0}};
  if (onFrameOne(_arrElemSc[kSafe]))
    return {.roomX = 300, .leftArrow = false, .rightArrow = true, .arrow = {-85, 225, 90}, .then = scene::HintSpot{275, 140, 0}};
  if (onFrameOne(_arrElemSc[kTroll])) return {.roomX = -500, .leftArrow = true, .rightArrow = false, .arrow = {925, 235, -90}};
  return {.roomX = -500, .leftArrow = true, .rightArrow = false, .arrow = {1050, 115, -90}};
}

}  // namespace castle
