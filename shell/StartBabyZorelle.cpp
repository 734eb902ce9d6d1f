/*
 * Brings up the hub module: the constructor prepares the shared services, attach() builds the
 * overlay and panel once the root is on the stage, and a "TRUE" or "FALSE" decision leads to
 * startGame(). That step moves the root to frame 2, prepares the stored level values and attaches
 * the BabyZorelle screen. Both decisions share _firstBolInter, so the game starts only once
 * however many arrive, and VarClass::_interBol keeps the latest outcome.
 */
#include "shell/StartBabyZorelle.h"

#include "reusables/build_config.h"
#include "reusables/AdMobAs.h"
#include "reusables/GAnalyticsAs.h"
#include "reusables/Notification.h"
#include "reusables/URLList.h"
#include "reusables/VarClass.h"
#include "runtime/library.h"
#include "runtime/module.h"
#include "runtime/runtime.h"
#include "runtime/services.h"
#include "runtime/trace.h"
#include "shell/interstitialaAs.h"
#include "specialized/BabyZorelle.h"
#include "specialized/HubScreen.h"

namespace shell {

using toolkit::AdMobAs;
using toolkit::GAnalyticsAs;
using toolkit::Notification;
using toolkit::URLList;
using toolkit::VarClass;
using toolkit::playSoundB;
using hub::BabyZorelle;
using hub::HubScreen;

StartBabyZorelle::StartBabyZorelle(const rt::ClipRef& root) : root_(root) {
  if (!root) return;
  // The waiting screen and the title screen rest on their frames.
  std::weak_ptr<rt::Clip> weak = root;
  // The scripts are stored in the clip itself, so they hold it weakly; a strong pointer would form
  // a cycle and keep the clip alive.
  for (int frame : {1, 2})
    root->addFrameScript(frame, [weak] {
      if (auto r = weak.lock()) r->stop();
    });

  // Set before whenOnStage, which may run attach() at once when the root is already on the stage,
  // and attach() uses adMobEv.
  VarClass::adMobEv = std::make_shared<AdMobAs>();
  VarClass::analyticsEv = std::make_shared<GAnalyticsAs>();

  rt::whenOnStage(*root, rt::ListenerKey(this, "attach"), [this] { attach(); });

  URLList::setLoaderInfo(URLList::LoaderInfo{"app:/main"});
}

StartBabyZorelle::~StartBabyZorelle() {
  // The listeners capture this, and the clips are shared and can outlive this object, so the
  // listeners must go first.
  if (overlay_) overlay_->removeListenersOf(this);
  if (auto r = root_.lock()) r->removeListenersOf(this);
}

void StartBabyZorelle::attach() {
  if (attached_) return;
  attached_ = true;
  auto root = root_.lock();
  if (!root) return;
  VarClass::adMobEv->showSmartBanner();

  auto inter = root->child<rt::Clip>("mcInter");
  auto more = root->child<rt::Clip>("moregames");
  if (inter) inter->setVisible(false);
  if (more) more->setVisible(false);

  auto lib = rt::Library::current();
  if (lib && inter) {
    overlay_ = lib->create("interstitialaAs");
    if (overlay_) {
      overlay_->setName("interstitiala");
      inter->addChild(overlay_);
      overlay_->addListener("FALSE", rt::ListenerKey(this, "decision"), [this](rt::Event&) { decisionFalse(); });
      overlay_->addListener("TRUE", rt::ListenerKey(this, "decision"), [this](rt::Event&) { decisionTrue(); });
    }
  }
  if (!overlay_) {
    // Without an overlay nothing would ever decide: start as after a "FALSE".
    rt::trace("[hub] no promotion overlay; starting without it");
    // Handed to rt::post instead of called directly, because the panel and Notification::onInit()
    // below are still to come.
    rt::post([this] { decisionFalse(); });
  }
  if (lib && more) {
    moreGames_ = lib->create("moregamesAs");
    if (moreGames_) {
      moreGames_->setName("panel");
      more->addChild(moreGames_);
    }
  }

  Notification::onInit();
}

// Takes both listeners off, so the overlay's later events are ignored. decisionFalse() leaves them
// on: a "TRUE" after a "FALSE" can still set _interBol, but does not start the game again.
void StartBabyZorelle::decisionTrue() {
  if (overlay_) {
    overlay_->removeListener("TRUE", rt::ListenerKey(this, "decision"));
    overlay_->removeListener("FALSE", rt::ListenerKey(this, "decision"));
  }
  VarClass::_interBol = true;
  auto* inter = dynamic_cast<interstitialaAs*>(overlay_.get());
  // The cast gives null for a missing overlay or one of another class; that case and a refused
  // application id both end as a "FALSE", which puts _interBol back to false.
  if (!inter || !inter->verifyAppID(VarClass::_appID)) {
    decisionFalse();
    return;
  }
  if (_firstBolInter) {
    _firstBolInter = false;
    startGame();
  }
}

void StartBabyZorelle::decisionFalse() {
  VarClass::_interBol = false;
  if (_firstBolInter) {
    _firstBolInter = false;
    startGame();
  }
}

void StartBabyZorelle::startGame() {
  auto root = root_.lock();
  if (!root) return;
  // The jump comes before the child lookups, so they search the clips of frame 2.
  root->gotoAndStop(2);
  if (auto peste = root->child<rt::Clip>("mcPeste")) {
    peste->setMouseEnabled(false);
    peste->setMouseChildren(false);
  }
  if (auto credits = root->child<rt::Clip>("creditsMc")) credits->setVisible(false);

  _snd = std::make_unique<playSoundB>("soundB", root->child<rt::Clip>("btn_sound"));

  VarClass::defaultsWhereMissing(toolkit::kEpisodeKeysKey);
  VarClass::defaultsWhereMissing(toolkit::kTotalsKey);
  // These three are set unconditionally, unlike the two calls above: each start puts the score at
  // 0 and both levels at 1, whatever was there before.
  VarClass::_level.set(toolkit::kScoreKey, 0);
  VarClass::_level.set("level2", 1);
  VarClass::_level.set("level3", 1);

  rt::services().video().setup(toolkit::cfg::kVideoGameId);

  HubScreen::attachTo<BabyZorelle>(root);
}

namespace {

// The constant exists for its initialiser, which registers the class under "main", the default hub
// name in Main::Modules.
const bool kRegistered = rt::registerModuleClass<StartBabyZorelle>("main");

}  // namespace

}  // namespace shell
