/*
 * Runs an episode that can be watched from outside: its callbacks write into one static log that
 * outlives every instance, so a test can still read it after an unload. Registering hands the
 * runtime a factory, and the constructor of the object it builds starts all the work. gCurrent
 * lets finishFixtureEpisode reach that object without owning it. A runtime must exist before
 * registering, since the module's folder is made relative to its assets folder.
 */
#include "tests/shell/fixture_episode.h"

#include <filesystem>
#include <memory>

#include "reusables/AdMobAs.h"
#include "reusables/VarClass.h"
#include "reusables/playOtherSound.h"
#include "runtime/clip.h"
#include "runtime/module.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"
#include "runtime/timer.h"
#include "runtime/tween.h"

using namespace toolkit;

namespace hub_test {

namespace {

class FixtureEpisode;
FixtureEpisode* gCurrent = nullptr;

class FixtureEpisode {
 public:
  explicit FixtureEpisode(const rt::ClipRef& root) : root_(root) {
    auto& log = fixtureLog();
    ++log.boots;
    ++log.alive;
    gCurrent = this;
    // The returned closure holds its own copy of the text and does not refer to this object.
    auto note = [](std::string s) { return [s] { fixtureLog().lines.push_back(s); }; };
    if (auto beep = rt::Sound::fromLibrary("beep")) {
      channel_ = beep->play(0, 1000);
      channel_->addListener(rt::ev::kSoundComplete, this, [](rt::Event&) { fixtureLog().lines.push_back("sound"); });
    }
    once_ = rt::after(2000, note("timer"));
    repeating_ = rt::Timer::make(250);
    repeating_->addListener(rt::ev::kTimer, this, [](rt::Event&) { fixtureLog().lines.push_back("tick"); });
    repeating_->start();
    rt::R().onEnterFrame(rt::ListenerKey(this, "frame"), note("frame"));
    tween_ = rt::tween::to(root, 30, {.x = 10}, {.ease = rt::Ease::Linear, .onUpdate = note("tween")});
    // Without adMobEv there is neither a wait nor an advert. The listener is added first, so a
    // close event cannot come before it.
    if (VarClass::adMobEv) {
      VarClass::adMobEv->addListener(AdMobAs::kCloseAdMob, this, [](rt::Event&) {
        fixtureLog().lines.push_back("closeAdMob");
      });
      VarClass::adMobEv->showInterstitialAd();
    }
    if (auto fin = root->child<rt::Clip>("btnFin"))
      fin->addListener(rt::ev::kClick, this, [this](rt::Event&) { finish(); });
    // A voice line, as a scene speaks one.
    if (auto talk = root->child<rt::Clip>("btnTalk"))
      talk->addListener(rt::ev::kClick, this, [this](rt::Event&) {
        line_ = std::make_unique<playOtherSound>("line", nullptr, [] { fixtureLog().lines.push_back("line ended"); });
      });
  }
  ~FixtureEpisode() {
    --fixtureLog().alive;
    // A newer episode may already have replaced gCurrent, and its pointer must stay.
    if (gCurrent == this) gCurrent = nullptr;
  }

  void finish() {
    // This local reference keeps the clip alive through the dispatch below, even if a listener
    // drops it.
    auto root = root_.lock();
    if (!root) return;
    if (auto fin = root->child<rt::Clip>("btnFin")) fin->dispatchBubbling("finGame");
    // The episode's code goes on after raising the event: its memory must still be there.
    ++finished_;
    fixtureLog().lines.push_back("after finGame " + std::to_string(finished_));
  }

 private:
  std::weak_ptr<rt::Clip> root_;
  rt::ChannelRef channel_;
  rt::TimerRef once_, repeating_;
  rt::TweenRef tween_;
  std::unique_ptr<playOtherSound> line_;
  int finished_ = 0;
};

}  // namespace

FixtureEpisodeLog& fixtureLog() {
  static FixtureEpisodeLog log;
  return log;
}

void registerFixtureEpisode() {
  std::filesystem::path folder = std::filesystem::path(ZORELLE_TEST_DIR) / "fixtures/assets/hub_episode";
  std::string relative = std::filesystem::relative(folder, rt::R().assetsDir()).string();
  rt::registerModule(kFixtureEpisode, [](const rt::ClipRef& root) -> std::shared_ptr<void> {
    // Converting to shared_ptr<void> keeps the deleter, so ~FixtureEpisode still runs, and lowers
    // alive, when the last owner lets go.
    return std::make_shared<FixtureEpisode>(root);
  }, relative);
}

bool finishFixtureEpisode() {
  if (!gCurrent) return false;
  gCurrent->finish();
  return true;
}

}  // namespace hub_test
