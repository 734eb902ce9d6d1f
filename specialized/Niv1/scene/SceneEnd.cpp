// The end of a scene (keys stored, score table, interstitial, next button, back to the map or
// the end of the episode) and the fail panel.
#include "reusables/AdMobAs.h"
#include "reusables/VarClass.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "specialized/Niv1/scene/Scene.h"
#include "specialized/Niv1/scene/RootNames.h"

using toolkit::VarClass;
using toolkit::ButtonClass;
using toolkit::scorClass;
using toolkit::AdMobAs;

namespace scene {

namespace {
// The panel's y while it shows and while it is put away. showFailPanel tweens to the first,
// alegeOptiune back to the second.
constexpr double kPanelIn = 185, kPanelOut = -275;
}  // namespace

// ------------------------------------------------------------------------- end sequence

void Scene::arataScor() {
  handOver();
  const auto& keys = episode_.values.sceneKeys;
  const int n = values_.scene;
  // Scene n has its key at index n - 1. Finishing scene 1 sets keys[0] to 2 and raises keys[1] to
  // 1 only if it is still below 1, so replaying scene 1 never lowers a finished scene 2 from 2 to
  // 1. The n < 3 test also keeps keys[n] in range, as scene 3 has no successor.
  VarClass::_level.set(keys[n - 1], 2);
  if (n < 3 && VarClass::_level.number(keys[n]) < 1) VarClass::_level.set(keys[n], 1);
  table_ = std::make_shared<scorClass>(rootChild(rootnames::kScoreTable), life().bind([this] { arataInter(); }));
}

// Puts the wait screen up, then reaches finalGame by one of two ways: a posted call when there is
// no advert wrapper, or the advert's close event. The listener is added before the advert is
// requested, so a close that comes at once is still heard.
void Scene::arataInter() {
  if (auto w = rootChild(rootnames::kWaitScreen)) w->setVisible(true);
  auto ads = VarClass::adMobEv;
  if (!ads) {
    rt::trace("[scene] no advert wrapper: the next button comes at once");
    rt::post(life().bind([this] { finalGame(); }));
    return;
  }
  ads->addListener(AdMobAs::kCloseAdMob, rt::ListenerKey(this, "advert"), life().bind([this](rt::Event&) { finalGame(); }));
  ads->showInterstitialAd();
}

// Both ways out of arataInter end here, so the wrapper may be null. The listener is removed with
// the same key it was added with; left in place, a later advert's close would run the scene's
// ending again.
void Scene::finalGame() {
  if (VarClass::adMobEv) VarClass::adMobEv->removeListener(AdMobAs::kCloseAdMob, rt::ListenerKey(this, "advert"));
  if (auto w = rootChild(rootnames::kWaitScreen)) w->setVisible(false);
  auto next = rootChild(rootnames::kNextButton);
  if (!next) {
    rt::trace("[scene] the root has no btn_next");
    return;
  }
  next->setVisible(true);
  next->setAlpha(1);
  bt = std::make_unique<ButtonClass>(next, life().bind([this](rt::Event& e) { pornesteAnimatie(e); }), false, false);
}

// The next button sits on the root, which outlasts the scene, so the filters and frame left by the
// press are reset here. The root is then cleaned before mergeMaiDeparte1 picks the exit, because
// the clean-up looks its clips up on the root as the scene leaves it.
void Scene::pornesteAnimatie(rt::Event&) {
  if (bt) bt->removeAll();
  if (auto next = rootChild(rootnames::kNextButton)) {
    next->setFilters({});
    next->gotoAndStop(1);
  }
  nextFrameMain();
  mergeMaiDeparte1();
}

void Scene::nextFrameMain() {
  const auto& l = values_.leave;
  if (l.cursorToFrameOne)
    if (auto c = rootChild(rootnames::kCursor)) c->gotoAndStop(1);
  auto r = root();
  if (!r) return;
  for (auto& name : l.removeFromRoot)
    if (auto c = r->getChildByName(name)) r->removeChild(c);
}

// Two exits: an episode that ends here dispatches finGame and never goes to the map, the others go
// back to it. hideNext counts only for the first exit.
void Scene::mergeMaiDeparte1() {
  const auto& l = values_.leave;
  if (l.finGame) {
    if (l.hideNext)
      if (auto next = rootChild(rootnames::kNextButton)) next->setVisible(false);
    dispatchBubbling("finGame");
    return;
  }
  backToMap(l.mapPicture, l.showTotal);
}

// The work on the map's clips is passed as the set-up step, because it needs the root on the map's
// frame. The two flags are captured by value since the call may be over by then, and the score is
// read when the step runs. With fewer than three entries in _arrMC, or an empty third one, the map
// comes up without the picture.
void Scene::backToMap(bool picture, bool total) {
  handOn(episode_.values.mapId, {.setUp = [this, picture, total] {
    if (picture && VarClass::_arrMC.size() >= 3 && VarClass::_arrMC[2])
      if (auto holder = rootChild(rootnames::kMapPictureHolder)) holder->addChild(VarClass::_arrMC[2]);
    if (total)
      if (auto t = rootText(rootnames::kTotalText)) t->setText(std::to_string(VarClass::_level.number(toolkit::kScoreKey)));
  }});
}

// ------------------------------------------------------------------------- fail panel

void Scene::showFailPanel(int which) {
  // The game and the hint are shut first, so neither reacts behind the panel. The buttons are
  // armed only when the slide ends, so no choice can be made while the panel moves.
  disableGame();
  hintShutdown();
  failPanel_ = which;
  auto panel = rootChild(rootnames::kFailPanel);
  if (!panel) {
    rt::trace("[scene] the root has no fail panel");
    return;
  }
  // A number outside the panel's frames leaves it on its present frame: with 3 frames, which = 4
  // changes nothing.
  if (which >= 1 && which <= panel->totalFrames()) panel->gotoAndStop(which);
  _arrButOp = {panel->child<rt::Clip>("bt_1"), panel->child<rt::Clip>("bt_2")};
  for (auto& b : _arrButOp)
    if (b) b->gotoAndStop(1);
  tweenTo(panel, 1, {.y = kPanelIn}, rt::Ease::QuadOut, [this] { enableButOp(); });
}

void Scene::enableButOp() {
  if (episode_.values.failPanelShowsCursor)
    if (auto c = rootChild(rootnames::kCursor)) c->setVisible(true);
  for (auto& b : _arrButOp) butOp_.click(b, life().bind([this](rt::Event& e) { alegeOptiune(e); }));
}

// Mirrors enableButOp: whatever that arms or shows has to be undone here.
void Scene::disableButOp() {
  butOp_.disarmAll();
  if (episode_.values.failPanelShowsCursor)
    if (auto c = rootChild(rootnames::kCursor)) c->setVisible(false);
}

// The panel's choice. Quitting hands over on the way back to the map; a retry keeps this
// controller unless the retry itself makes a new one (a game retried in the same room).
void Scene::alegeOptiune(rt::Event& e) {
  // Disarming comes before the slide, so a panel yields one choice. The name is copied out of the
  // event because the tween's end, a second later, still needs it. Any name other than bt_1 counts
  // as a retry.
  disableButOp();
  const std::string chosen = e.currentName();
  for (auto& b : _arrButOp)
    if (b && b->name() == chosen) b->gotoAndStop(2);
  tweenTo(rootChild(rootnames::kFailPanel), 1, {.y = kPanelOut}, rt::Ease::QuadOut, [this, chosen] {
    if (chosen == "bt_1") failQuit();
    else failRetry();
  });
}

// Cleans the root as nextFrameMain does, but from quitRemoves instead of the leave list, and goes
// to the map even where leave.finGame is set.
void Scene::failQuit() {
  if (auto next = rootChild(rootnames::kNextButton)) {
    next->setFilters({});
    next->gotoAndStop(1);
  }
  if (values_.leave.cursorToFrameOne)
    if (auto c = rootChild(rootnames::kCursor)) c->gotoAndStop(1);
  if (auto r = root())
    for (auto& name : values_.quitRemoves)
      if (auto c = r->getChildByName(name)) r->removeChild(c);
  // Every fail panel leads back to a map that shows its picture and the running score.
  backToMap(true, true);
}

}  // namespace scene
