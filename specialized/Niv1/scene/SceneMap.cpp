/*
 * Takes an episode from its first frame to the entry of a scene. EpisodeBoot waits for the stage,
 * lets an optional preload finish, fills in store defaults and enters the map's controller.
 * SceneMap then runs addStage, startGame, an unlock if one is due, and gataLacat, which arms the
 * buttons; a press goes through pornesteAnimatie and gataAnim1 to the scene's controller. The
 * scene keys and padlock flags in VarClass::_level link the visits: scenes write the keys, the map
 * reads them. Both classes hold the Episode by reference, so it must outlive them.
 */
#include "specialized/Niv1/scene/SceneMap.h"

#include "reusables/AdMobAs.h"
#include "reusables/GAnalyticsAs.h"
#include "reusables/VarClass.h"
#include "runtime/trace.h"
#include "specialized/Niv1/scene/RootNames.h"
#include "specialized/Niv1/scene/RoomSnapshot.h"

using toolkit::VarClass;
using toolkit::ButtonClass;

namespace scene {

// ------------------------------------------------------------------------- boot

EpisodeBoot::EpisodeBoot(const rt::ClipRef& root, const Episode& episode) : root_(root), episode_(episode) {
  // With no root there is nothing to boot, and the object stays idle.
  if (!root) return;
  root->gotoAndStop(1);
  rt::whenOnStage(*root, life_.key("boot"), life_.bind([this] { addStage(); }));
}

void EpisodeBoot::addStage() {
  if (auto r = root())
    for (auto& name : episode_.values.hiddenAtBoot)
      if (auto c = r->getChildByName(name)) c->setVisible(false);
  // The preload gets the rest of the boot as its callback, so neither the store defaults nor the
  // map come before it has reported back.
  if (episode_.preload) {
    episode_.preload(life_.bind([this] { updateStage(); }));
    return;
  }
  updateStage();
}

void EpisodeBoot::updateStage() {
  const auto& v = episode_.values;
  // The defaults have to be in place before the map is entered, as startGame reads the scene keys
  // and padlock flags straight away.
  VarClass::defaultsForUnreadKeys(toolkit::kTotalsKey);
  VarClass::defaultsForUnreadKeys(v.keyFamily);
  VarClass::defaultsForUnreadKeys(v.flagFamily);
  if (v.setsDifficulty) VarClass::_nivDif = 1;
  mergeMaiDeparte();
}

void EpisodeBoot::mergeMaiDeparte() {
  Controller::enter(episode_, root(), episode_.values.mapId);
}

// ------------------------------------------------------------------------- scene map

SceneMap::SceneMap(const Episode& episode) : Controller(&episode), episode_(episode) {}

void SceneMap::trackView(const std::string& name) const {
  if (VarClass::analyticsEv) VarClass::analyticsEv->trackScreenView(name);
}

void SceneMap::addStage() {
  const auto& v = episode_.values;
  if (auto t = rootChild(rootnames::kScoreTable)) t->setVisible(false);
  trackView(v.homeView);
  _arrButMain.clear();
  // The list gets three entries even where the root lacks a button. Index i therefore stays scene
  // i + 1, and the users of the list test for null.
  for (int i = 1; i <= 3; ++i) _arrButMain.push_back(rootChild("scena_" + std::to_string(i)));
  if (v.mapShowsTotal)
    if (auto t = rootText(rootnames::kTotalText)) t->setText(std::to_string(VarClass::_level.number(toolkit::kScoreKey)));
  if (v.mapShowsBanner && VarClass::adMobEv) VarClass::adMobEv->showBanner();
  startGame();
}

void SceneMap::startGame() {
  const auto& v = episode_.values;
  if (v.mapShowsCursor)
    if (auto c = rootChild(rootnames::kCursor)) c->setVisible(true);
  auto& level = VarClass::_level;
  // The loop ends at the first padlock due, which leaves the others for later visits. With flags
  // set and keys at 1 for scenes 2 and 3, this visit unlocks 2 and the next one 3. Buttons not
  // reached here get their frame in gataLacat.
  for (int i = 0; i < 3; ++i) {
    // Scene 1's padlock needs no key; the later ones only once their scene is open.
    if (level.flag(v.padlockFlags[i]) && (i == 0 || level.number(v.sceneKeys[i]) > 0)) {
      unlock(i);
      return;
    }
    if (_arrButMain[i]) _arrButMain[i]->gotoAndStop(level.frameFor(v.sceneKeys[i]));
  }
  gataLacat();
}

// The flag is cleared as the unlock starts, so the next visit does not repeat it. Both paths end
// in gataLacat; without that call no button would be armed. The listener is set before the padlock
// plays, so its end event cannot be missed.
void SceneMap::unlock(int index) {
  effect("lacat");
  VarClass::_level.set(episode_.values.padlockFlags[index], false);
  auto button = _arrButMain[index];
  auto padlock = button ? button->child<rt::Clip>("lacat") : nullptr;
  if (!padlock) {
    rt::trace("[scene] scene button " + std::to_string(index + 1) + " has no padlock");
    gataLacat();
    return;
  }
  once(padlock, "gataLacat", [this] { gataLacat(); });
  padlock->play();
}

void SceneMap::gataLacat() {
  const auto& v = episode_.values;
  // Pointers to the three members let the loop fill them by index.
  std::unique_ptr<ButtonClass>* bindings[3] = {&bt_s1, &bt_s2, &bt_s3};
  for (int i = 0; i < 3; ++i) {
    auto& b = _arrButMain[i];
    if (!b) continue;
    const int key = VarClass::_level.number(v.sceneKeys[i]);
    b->gotoAndStop(VarClass::_level.frameFor(v.sceneKeys[i]));
    // A key above 0 opens a scene; scene 1 may also be armed with its key at 0, where the episode
    // says so.
    const bool armed = key > 0 || (i == 0 && v.sceneOneAlwaysArmed);
    if (armed)
      *bindings[i] = std::make_unique<ButtonClass>(b, life().bind([this](rt::Event& e) { pornesteAnimatie(e); }),
                                                   false, false);
  }
}

// Gives 1 to 3, or 0 before a press. gataAnim1 uses n - 1 as an index, so it may only run after a
// press has set _mcBut.
int SceneMap::pressedScene() const {
  for (int i = 0; i < 3; ++i)
    if (_mcBut && _mcBut == _arrButMain[i]) return i + 1;
  return 0;
}

void SceneMap::pornesteAnimatie(rt::Event& e) {
  // _mcBut doubles as the guard: once a button is taken, further presses in this visit are
  // ignored. A name that matches no button leaves it null and the buttons armed.
  if (_mcBut) return;
  for (auto& b : _arrButMain)
    if (b && b->name() == e.currentName()) _mcBut = b;
  if (!_mcBut) return;
  for (auto* b : {&bt_s1, &bt_s2, &bt_s3})
    if (*b) (*b)->removeAll();
  handOver();
  const auto& v = episode_.values;
  if (v.pressResetsCursor)
    if (auto c = rootChild(rootnames::kCursor)) c->gotoAndStop(1);
  if (v.pressRemovesMapPicture)
    if (auto r = root())
      if (auto m = r->getChildByName(rootnames::kMapPicture)) r->removeChild(m);
  if (v.pressHidesBanner && VarClass::adMobEv) VarClass::adMobEv->hideBanner();
  if (v.pressEmptiesSnapshot) emptySnapshot();
  gataAnim1();
}

void SceneMap::gataAnim1() {
  const int n = pressedScene();
  handOn(episode_.values.sceneIds[n - 1], {.setUp = [this, n] { mergeMaiDeparte(n); }});
}

// The scene's entry, with the root on the scene's frame: what the episode's map adds, the
// root's wait screen, hint button and hint arrow put away, and the screen view.
void SceneMap::mergeMaiDeparte(int n) {
  // The episode's own step comes first, then the common ones. The overlays belong to the root, so
  // they may still show what an earlier scene left.
  prepareScene(n);
  if (auto w = rootChild(rootnames::kWaitScreen)) w->setVisible(false);
  if (auto h = rootChild(rootnames::kHintButton)) h->setVisible(false);
  if (auto p = rootChild(rootnames::kHintPointer)) {
    p->setVisible(false);
    p->setAlpha(1);
    p->gotoAndStop(1);
  }
  trackView(episode_.values.levelViews[n - 1]);
}

}  // namespace scene
