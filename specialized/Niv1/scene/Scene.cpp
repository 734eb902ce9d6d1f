// The scene's set-up, its input gate, points and the speech bubble.
#include "specialized/Niv1/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "reusables/VarClass.h"
#include "runtime/library.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "specialized/Niv1/scene/RootNames.h"

using toolkit::VarClass;
using toolkit::punctajClass;

namespace scene {

// The episode and its scene values are held by reference, so the episode must outlive the scene.
Scene::Scene(const Episode& episode, int sceneNumber)
    : Controller(&episode), episode_(episode), values_(episode.values.sceneValues(sceneNumber)), gate_(this), butOp_(this, "butOp") {
  gate_.setHandCursor(values_.handCursorOnMembers);
  butOp_.setHandCursor(true);
  _arrSoundCJ = {"c11", "c12", "c13", "c14"};
  _arrSoundCK = {"ck1", "ck2", "ck3", "ck4", "ck5"};
}

// ------------------------------------------------------------------------- attach, set-up

void Scene::addStage() {
  // Reading the outcome also zeroes it, so a single controller takes it. A room return sets it
  // just before the new controller is attached.
  boardOutcome_ = std::exchange(outcomeForNextScene(), 0);
  for (const char* n : {rootnames::kNextButton, rootnames::kScoreTable})
    if (auto c = rootChild(n)) c->setVisible(false);
  for (auto& s : values_.effects)
    if (auto sound = rt::Sound::fromLibrary(s)) sounds_.push_back(sound);
  holdLines(values_.voiceLines);
  // The comments on found items are picked at random: all that may be picked are made ready.
  if (values_.comments != CommentRule::None) holdLines(_arrSoundCJ);
  if (values_.comments == CommentRule::OneInFour || values_.comments == CommentRule::HeroineOrCompanion)
    holdLines(_arrSoundCK);
  // Last, because by default it runs the whole room set-up, which may already speak or play an
  // effect.
  opening();
}

void Scene::nextFrameSc() {
  if (values_.roomFrame > 0)
    if (auto r = root()) r->gotoAndStop(values_.roomFrame);
  settleMouths();
  _arrLocM.clear();
  if (values_.views.any()) _arrLocM = {rootChild(values_.views.left), rootChild(values_.views.right)};
  _arrElemGresite.clear();
  for (auto& d : values_.decoys)
    if (auto c = roomClip(d)) _arrElemGresite.push_back(c);
  // Must come before the restore: a scene's snapshotLists() may be built from the lists filled
  // here.
  fillLists();
  showTotal();
  const bool rebuilt = rebuildsRoom();
  if (rebuilt) {
    // A rebuilt room skips roomOpening() and so the default startGame(), hence the polling starts
    // here. The outcome is applied last, on top of the restored state. Nothing in this branch
    // opens the gate by itself; that is left to the scene's hooks.
    startHintPolling();
    restoreSnapshot(snapshotLists());
    restoreRoomState();
    applyOutcome(VarClass::_gameInd);
  }
  // After the restore and the outcome, so that an item they made takeable keeps its input.
  if (values_.hiddenItemsTakeNoInput) applyHiddenItemRule();
  makePop();
  parkArrow();
  if (!rebuilt) roomOpening();
}

rt::ClipRef Scene::roomClip(const std::string& path) const {
  auto r = room();
  return r ? r->findAs<rt::Clip>(path) : nullptr;
}

void Scene::settleMouths() {
  for (auto& p : values_.mouthPaths) {
    auto m = roomClip(p);
    if (!m) continue;
    if (values_.mouths == MouthRule::CloseThem) m->gotoAndStop(1);
    else m->stop();
  }
}

void Scene::applyHiddenItemRule() {
  if (auto marker = rootChild(rootnames::kPickUpMarker)) marker->setMouseEnabled(false);
  for (auto& item : _arrElem) {
    // Just an alpha of exactly 0 counts as hidden; an item at 0.3 keeps its input.
    if (!item || item->alpha() != 0) continue;
    item->setMouseEnabled(false);
    item->setMouseChildren(false);
  }
}

void Scene::showTotal() {
  if (values_.totalText.empty()) return;
  if (auto t = rootText(values_.totalText)) t->setText(std::to_string(VarClass::_level.number(toolkit::kScoreKey)));
}

void Scene::makePop() {
  auto lib = rt::Library::current();
  _mcPop = lib ? lib->create(rootnames::kHintPopUp) : nullptr;
  if (_mcPop) _mcPop->setName(rootnames::kHintPopUp);
}

void Scene::parkArrow() {
  auto arrow = roomClip("mcSageata");
  if (!arrow) return;
  arrow->setVisible(false);
  arrow->gotoAndStop(1);
  arrow->setMouseEnabled(false);
  arrow->setMouseChildren(false);
  arrow->setY(-200);
}

void Scene::startGame() {
  enableGame();
  startHintPolling();
}

// ------------------------------------------------------------------------- gate

void Scene::enableGame() {
  // A second call while open would arm the members twice, and a late callback must not reopen a
  // scene that has handed over.
  if (handedOver() || gateOpen_) return;
  gateOpen_ = true;
  if (values_.parksRemark)
    if (auto b = roomClip("bula1")) b->setY(-200);
  armGate(gate_);
  // Armed anew at every opening, since closing disarms the whole gate.
  if (values_.hasHint)
    gate_.click(rootChild(rootnames::kHintButton), life().bind([this](rt::Event& e) { showVideoHint(e); }));
  onGateOpened();
}

// There is no check for an already closed gate, so onGateClosed() runs on every call and an
// override must bear being repeated.
void Scene::disableGame() {
  gate_.disarmAll();
  gateOpen_ = false;
  if (values_.cursorToFrameOneOnClose)
    if (auto c = rootChild(rootnames::kCursor)) c->gotoAndStop(1);
  onGateClosed();
}

bool& Scene::firstEntryFlag(int scene) {
  static bool none = false;
  switch (scene) {
    case 1: return VarClass::_firstBolS1;
    case 2: return VarClass::_firstBolS2;
    case 3: return VarClass::_firstBolS3;
  }
  // Other scene numbers share this one flag. It is reset at each call, so a true written through
  // the reference for scene 4 is gone when the flag is next asked for.
  none = false;
  return none;
}

bool Scene::takeFirstEntry() {
  bool& flag = firstEntryFlag(values_.scene);
  const bool first = flag;
  flag = false;
  return first;
}

void Scene::handOver() {
  Controller::handOver();
  disableGame();
  // The kept members stay armed through disableGame(), so they need their own disarming here.
  kept_.disarmAll();
}


// ------------------------------------------------------------------------- points

void Scene::addPoints(int amount, const std::string& floating) {
  // The last argument tells adding (0) from taking (1); the amount is passed with its sign
  // unchanged in both.
  punctaj = std::make_shared<punctajClass>(rootText(floating), rootText(values_.totalText), amount, 0);
}

void Scene::takePoints(int amount, const std::string& floating) {
  punctaj = std::make_shared<punctajClass>(rootText(floating), rootText(values_.totalText), amount, 1);
}

// ------------------------------------------------------------------------- speech bubble

void Scene::speak(std::vector<BubbleLine> lines, std::function<void()> then) {
  // A new call replaces the lines and the follow-up of the one before. Each line then runs through
  // openBubbleLine(), textOn(), pauseGame() and afterLine(), which either goes on to the next line
  // or closes the bubble with textOff().
  lines_ = std::move(lines);
  afterBubble_ = std::move(then);
  _iteratie = 0;
  if (lines_.empty()) {
    // Posted rather than called, so that the follow-up does not run inside the caller's own step.
    if (afterBubble_) rt::post(life().bind([this] { afterBubble_(); }));
    return;
  }
  openBubbleLine();
}

void Scene::openBubbleLine() {
  auto bubble = roomClip("mcBula");
  const auto& line = lines_[std::min<size_t>(_iteratie, lines_.size() - 1)];
  // Without a frame of its own a line shows its number: the third line, with `_iteratie` at 2,
  // goes to frame 3.
  if (bubble) bubble->gotoAndStop(line.frame > 0 ? line.frame : _iteratie + 1);
  textOn();
}

void Scene::textOn() {
  effect("aparitie_in");
  auto bubble = roomClip("mcBula");
  if (!bubble) {
    // Without a bubble the line is still spoken, so the chain reaches its follow-up.
    pauseGame();
    return;
  }
  bubble->setVisible(true);
  if (episode_.values.bubbleRaised)
    if (auto* p = bubble->parent()) p->setChildIndex(bubble, p->numChildren() - 1);
  tweenTo(bubble, episode_.values.bubbleSeconds, {.scale = 1, .alpha = 1}, rt::Ease::BackInOut,
          [this] { pauseGame(); });
}

void Scene::pauseGame() {
  // On an empty list size() - 1 would wrap round and the index below would run past the end.
  if (lines_.empty()) return;
  const auto& line = lines_[std::min<size_t>(_iteratie, lines_.size() - 1)];
  _soundV = say(line.sound, line.mouth, [this] { afterLine(); });
}

void Scene::afterLine() {
  // With three lines this holds at `_iteratie` 0 and 1; at 2 the test is 3 < 3 and the bubble
  // closes for good.
  const bool more = static_cast<size_t>(_iteratie) + 1 < lines_.size();
  if (more && episode_.values.chaining == Chaining::StayOpen) {
    // The bubble stays open: the next frame, the next line at once.
    ++_iteratie;
    const auto& line = lines_[_iteratie];
    if (auto bubble = roomClip("mcBula")) bubble->gotoAndStop(line.frame > 0 ? line.frame : _iteratie + 1);
    pauseGame();
    return;
  }
  if (more) {
    // It closes and opens again on the next frame.
    afterClose_ = [this] {
      ++_iteratie;
      openBubbleLine();
    };
  } else {
    afterClose_ = [this] {
      // Emptied before the call, because the follow-up may itself call speak() and store a new
      // one, which clearing afterwards would wipe out.
      auto f = std::move(afterBubble_);
      afterBubble_ = nullptr;
      if (f) f();
    };
  }
  textOff();
}

void Scene::textOff() {
  effect("aparitie_out");
  auto next = [this] {
    // Same order as for the follow-up: the step taken out here can set off another line, whose own
    // closing step must survive.
    auto f = std::move(afterClose_);
    afterClose_ = nullptr;
    if (f) f();
  };
  auto bubble = roomClip("mcBula");
  if (!bubble) {
    next();
    return;
  }
  tweenTo(bubble, episode_.values.bubbleSeconds, {.scale = 0, .alpha = 0}, rt::Ease::BackInOut, next);
}

rt::ClipRef Scene::mouthOfView(bool companion) const {
  auto r = room();
  if (!r) return nullptr;
  const auto& v = values_.views;
  std::string who = "mcZorelle";
  if (v.any()) {
    // Half a unit of tolerance absorbs rounding in the room's position: with the left end at 0, an
    // x of 0.3 is the left view. Anything at neither end falls back to the unnumbered clip, as
    // does a room without views.
    if (std::abs(r->x() - v.leftEnd) < 0.5) who = "mcZorelle1";
    else if (std::abs(r->x() - v.rightEnd) < 0.5) who = "mcZorelle2";
  }
  return roomClip(who + (companion ? ".dorbo.gura" : ".gura"));
}

}  // namespace scene
