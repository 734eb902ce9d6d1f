#include "specialized/BabyZorelle_main.h"

#include <tuple>

#include "reusables/AdMobAs.h"
#include "reusables/VarClass.h"
#include "reusables/Lifetime.h"
#include "runtime/module.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"

namespace hub {

using toolkit::ButtonClass;
using toolkit::VarClass;
using toolkit::whileAlive;

namespace {

// The episodes as the player knows them.
const std::array<const char*, 3> kEpisodeNames = {"The castle", "The gold mine", "The school"};
const std::array<const char*, 3> kDefaultFiles = {"Princess Zorelle Castle Escape.zmod",
                                                  "Princess Zorelle Gold Mine.zmod",
                                                  "Princess Zorelle School Escape.zmod"};

std::array<std::string, 3>& files() {
  static std::array<std::string, 3> f = {kDefaultFiles[0], kDefaultFiles[1], kDefaultFiles[2]};
  return f;
}

const std::array<const char*, 3> kButtons = {"niv1", "niv2", "niv3"};
const std::array<const char*, 3> kKeys = {"level1", "level2", "level3"};

}  // namespace

std::string BabyZorelle_main::moduleFile(int episode) {
  if (episode < 1 || episode > 3) return "";
  return files()[episode - 1];
}

void BabyZorelle_main::setModuleFile(int episode, std::string file) {
  if (episode >= 1 && episode <= 3) files()[episode - 1] = std::move(file);
}

void BabyZorelle_main::resetModuleFiles() {
  for (int i = 0; i < 3; ++i) files()[i] = kDefaultFiles[i];
}

void BabyZorelle_main::setup() {
  for (int i = 0; i < 3; ++i) episodes_[i] = rootChild(kButtons[i]);
  moreButton_ =
      std::make_unique<ButtonClass>(rootChild("btn_more1"), whileAlive(this, &BabyZorelle_main::openMoreGames));

  for (int i = 0; i < 3; ++i) {
    auto& b = episodes_[i];
    if (!b) continue;
    int key = VarClass::_level.number(kKeys[i]);
    b->gotoAndStop(VarClass::_level.frameFor(kKeys[i]));
    if (i == 0 || key > 0)
      episodeButtons_.push_back(std::make_unique<ButtonClass>(
          b, whileAlive(this, &BabyZorelle_main::episodePressed), false, false));
  }

  if (VarClass::_interBol && VarClass::_interFirst) {
    VarClass::_interFirst = false;
    if (VarClass::adMobEv) VarClass::adMobEv->hideBanner();
    if (auto inter = rootChild("mcInter")) {
      inter->setVisible(true);
      inter->addListener("EXIT", rt::ListenerKey(this, "overlay"), whileAlive(this, &BabyZorelle_main::closeOverlay));
    }
  }
}

void BabyZorelle_main::closeOverlay() {
  auto inter = rootChild("mcInter");
  if (inter) {
    inter->removeListener("EXIT", rt::ListenerKey(this, "overlay"));
    inter->setVisible(false);
  }
  if (VarClass::adMobEv) VarClass::adMobEv->showBanner();
}

void BabyZorelle_main::episodePressed(rt::Event& e) {
  if (loader_) return;  // one episode per map visit
  int episode = 0;
  for (int i = 0; i < 3; ++i)
    if (e.currentName() == kButtons[i]) episode = i + 1;
  if (episode == 0) return;
  for (auto& b : episodeButtons_) b->removeAll();
  if (moreButton_) moreButton_->removeAll();

  auto root = hubRoot();
  if (!root) return;
  root->gotoAndStop("episode");
  // The "Here we go!" card shows the chosen episode while its module loads.
  if (auto card = rootChild("loadingCard")) card->gotoAndStop(episode);
  backButton_ = std::make_unique<ButtonClass>(rootChild("btn_back"), whileAlive(this, &BabyZorelle_main::backPressed));
  container_ = std::make_shared<rt::Clip>();
  container_->setName("episode");

  VarClass::_levelLoad = episode;
  loader_ = std::make_shared<rt::ModuleLoader>();
  loader_->addListener(rt::ev::kComplete, rt::ListenerKey(this, "episode"),
                       whileAlive(this, &BabyZorelle_main::episodeArrived));
  loader_->addListener(rt::ev::kIoError, rt::ListenerKey(this, "episode"),
                       whileAlive(this, [](BabyZorelle_main& self, rt::Event& e) { self.episodeFailed(e.text); }));
  // An episode not in this build yet: the console says so in plain words (once, however often
  // it is chosen); the load fails as for any missing module and the map comes back.
  if (!rt::moduleRegistered(moduleFile(episode))) {
    loader_->setQuietIfMissing(true);
    rt::trace(std::string("[runtime] ") + kEpisodeNames[episode - 1] +
              " is not in this version of the game yet: only the castle can be played for now.");
  }
  loader_->load(moduleFile(episode));
}

void BabyZorelle_main::episodeArrived() {
  if (leaving_ || !loader_) return;
  content_ = loader_->content();
  auto load = rootChild("mcLoad");
  if (!content_ || !load) {
    episodeFailed("the episode has no content or the hub no mcLoad");
    return;
  }
  // Named so that scripts reach the episode: root.mcLoad.episode.content.
  content_->setName("content");
  container_->addChild(content_);
  load->addChild(container_);
  // The episode now covers the "Here we go!" card: its spinner stops turning, as nothing
  // waits on it any more.
  if (auto spinner = rootChild("loadingCard.spinner")) spinner->stop();
  container_->addListener("finGame", rt::ListenerKey(this, "finGame"),
                          whileAlive(this, &BabyZorelle_main::episodeFinished));
}

void BabyZorelle_main::episodeFinished() {
  leaveEpisode();
  auto root = hubRoot();
  if (!root) return;
  if (VarClass::_levelLoad < 3) {
    toMap();
  } else {
    goTo(Screen::Final);
  }
}

void BabyZorelle_main::episodeFailed(const std::string& why) {
  rt::trace("[hub] the episode could not be loaded: " + why);
  if (leaving_) return;
  leaveEpisode();
  toMap();
}

void BabyZorelle_main::backPressed() {
  if (!content_) return;  // the module has not arrived yet: the load goes on
  leaveEpisode();
  toMap();
}

void BabyZorelle_main::leaveEpisode() {
  if (leaving_) return;
  leaving_ = true;
  if (backButton_) backButton_->removeAll();
  if (container_) {
    container_->removeListener("finGame", rt::ListenerKey(this, "finGame"));
    if (content_ && content_->parent() == container_.get()) container_->removeChild(content_);
    if (auto* p = container_->parent()) p->removeChild(container_.get());
  }
  // The episode may have raised "finGame" from code that is still running: its objects are
  // kept until the next tick so that it returns into live memory, though nothing of it runs
  // any more once its module is unloaded.
  std::shared_ptr<void> main = loader_ ? loader_->mainObject() : nullptr;
  if (loader_) {
    loader_->removeListenersOf(this);
    loader_->unload();
  }
  rt::post([keep = std::make_tuple(main, content_, loader_)] { (void)keep; });
  content_.reset();
  if (auto root = hubRoot())
    if (auto load = root->getChildByName("mcLoad")) root->removeChild(load);
}

void BabyZorelle_main::toMap() {
  goTo(Screen::Map);
}

}  // namespace hub
