// One run of the hub for the hub tests: a fresh runtime with its store in a temporary folder,
// fake advert, analytics, notification and video services, a fake network (down unless a test
// says otherwise), the stand-in episode registered, and a harness that boots the hub module
// "main" as the root of the run.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/toolkit/fresh_run.h"
#include "reusables/build_config.h"
#include "reusables/VarClass.h"
#include "runtime/clip.h"
#include "runtime/download.h"
#include "runtime/harness.h"
#include "runtime/runtime.h"
#include "runtime/services.h"
#include "runtime/trace.h"
#include "shell/StartBabyZorelle.h"
#include "specialized/BabyZorelle.h"
#include "specialized/BabyZorelle_main.h"
#include "specialized/BabyZorelle_scF.h"
#include "tests/shell/fixture_episode.h"
#include "tests/support/fake_network.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_audio.h"

namespace hub_test {

inline constexpr int64_t kWallClock = 1'800'000'000;

inline std::string makeTempDir() { return test_support::makeTempDir("hub"); }

inline rt::RuntimeOptions optionsFor(const std::string& dir) {
  rt::RuntimeOptions o = test_support::optionsFor(dir);
  o.assetsDir = ZORELLE_SOURCE_DIR "/assets";
  return o;
}

inline std::string readBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The exit list as the promotion server would send it.
inline std::string exitList(const std::string& app, const std::string& appID) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><data><GAME>"
         "<PROMO1><link>market://details?id=com.example.one</link></PROMO1>"
         "<PROMO2><link>market://details?id=com.example.two</link></PROMO2>"
         "<PROMO3><link>market://details?id=com.example.three</link></PROMO3>"
         "<INTER><link>market://details?id=com.example.promoted</link><app>" + app +
         "</app><appID>" + appID + "</appID></INTER></GAME></data>";
}

class HubRun {
 public:
  HubRun() : dir(makeTempDir()), R(optionsFor(dir)) {
    rt::setTraceEcho(false);
    rt::clearTrace();
    toolkit::VarClass::resetForNewRun();
    hub::BabyZorelle_main::resetModuleFiles();
    net = std::make_shared<test_support::FakeNetwork>();
    rt::Network::setScripted(net);
    advert = std::make_shared<test_support::FakeAdvert>();
    analytics = std::make_shared<test_support::FakeAnalytics>();
    notifications = std::make_shared<test_support::FakeNotifications>();
    video = std::make_shared<test_support::FakeVideo>();
    rt::services().setAdvert(advert);
    rt::services().setAnalytics(analytics);
    rt::services().setNotifications(notifications);
    rt::services().setVideo(video);
    rt::services().setWallClock([] { return kWallClock; });
    test_support::recorder(R.sound());  // every play is recorded from the start
    registerFixtureEpisode();
    fixtureLog() = {};
    h = std::make_unique<rt::Harness>();
  }
  ~HubRun() {
    h.reset();
    rt::Network::setScripted(nullptr);
    toolkit::VarClass::resetForNewRun();
    hub::BabyZorelle_main::resetModuleFiles();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // The promotion server with the overlay's picture and an exit list.
  void promotion(const std::string& app, const std::string& appID, double pictureDelayMs = 0) {
    net->set("zorelle/promoExit.xml", test_support::FakeOutcome::ok(exitList(app, appID)));
    net->set("zorelle/interstitiala.png",
             test_support::FakeOutcome::ok(readBytes(ZORELLE_SOURCE_DIR "/assets/main/moreGames/game1.png"),
                                 pictureDelayMs));
  }

  // Boots the hub as the root of the run, or the whole application with "root".
  ::testing::AssertionResult boot(const std::string& module = "main") {
    if (module == "main") toolkit::VarClass::_appID = toolkit::cfg::kAppId;  // what the root would have stored
    rt::Result r = h->boot(module);
    if (!r) return ::testing::AssertionFailure() << r.error;
    return ::testing::AssertionSuccess();
  }

  // Boots and runs until the title screen is up.
  ::testing::AssertionResult bootToTitle(double timeoutMs = 6000) {
    auto booted = boot();
    if (!booted) return booted;
    if (!h->runUntil([this] { return frame() == 2; }, timeoutMs))
      return ::testing::AssertionFailure() << "no title screen";
    return ::testing::AssertionSuccess();
  }

  // From the title screen to the episode map.
  ::testing::AssertionResult toMap() {
    rt::Result r = h->tap("root.btn_playGame");
    if (!r) return ::testing::AssertionFailure() << r.error;
    if (frame() != 3) return ::testing::AssertionFailure() << "not on the map";
    return ::testing::AssertionSuccess();
  }

  // Episode n stands in for the fixture episode; its button is pressed and the module arrives.
  ::testing::AssertionResult playEpisode(int n) {
    hub::BabyZorelle_main::setModuleFile(n, kFixtureEpisode + ".zmod");
    rt::Result r = h->tap("root.niv" + std::to_string(n));
    if (!r) return ::testing::AssertionFailure() << r.error;
    h->ticks(1);
    if (frame() != 4) return ::testing::AssertionFailure() << "not on the episode frame";
    if (fixtureLog().alive != 1) return ::testing::AssertionFailure() << "the episode did not boot";
    return ::testing::AssertionSuccess();
  }

  rt::ClipRef root() const { return h->clip("root"); }
  int frame() const { return h->frame("root").value_or(0); }
  rt::Store& store() { return R.stores().open("level"); }

  // Controllers of type T attached to the hub root.
  template <class T>
  int controllers() const {
    int n = 0;
    if (auto r = root())
      for (auto& c : r->children())
        if (std::dynamic_pointer_cast<T>(c)) ++n;
    return n;
  }
  template <class T>
  std::shared_ptr<T> lastController() const {
    std::shared_ptr<T> last;
    if (auto r = root())
      for (auto& c : r->children())
        if (auto t = std::dynamic_pointer_cast<T>(c)) last = t;
    return last;
  }

  // Armed as a press button (the hand cursor is the mark ButtonClass leaves).
  bool armed(const std::string& path) const {
    auto n = h->node(path);
    return n && n->handCursor() && n->hasListener(rt::ev::kPointerDown);
  }

  std::string dir;
  rt::Runtime R;
  std::shared_ptr<test_support::FakeNetwork> net;
  std::shared_ptr<test_support::FakeAdvert> advert;
  std::shared_ptr<test_support::FakeAnalytics> analytics;
  std::shared_ptr<test_support::FakeNotifications> notifications;
  std::shared_ptr<test_support::FakeVideo> video;
  std::unique_ptr<rt::Harness> h;
};

}  // namespace hub_test
