// One run of an episode module for that episode's tests: a fresh runtime with its store in a
// temporary folder, the game's advert and analytics wrappers over the run's services (adverts
// unsupported, so a scene end's interstitial is answered at once, unless a test asks for the
// simulated services), and a harness that boots the episode's module as the root of the run and
// plays the scripts kept next to its tests.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "reusables/AdMobAs.h"
#include "reusables/GAnalyticsAs.h"
#include "reusables/VarClass.h"
#include "runtime/harness.h"
#include "runtime/runtime.h"
#include "runtime/services.h"
#include "runtime/store.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_audio.h"
#include "tests/toolkit/fresh_run.h"

namespace test_support {

class EpisodeRun : public FreshRun {
 protected:
  // `tag` names the temporary folder, `module` is the module booted as the root, and
  // `scripts` the folder under tests/ that holds the episode's harness scripts.
  EpisodeRun(const std::string& tag, std::string module, std::string scripts)
      : FreshRun(tag), module_(std::move(module)), scripts_(std::move(scripts)) {
    makeWrappers();
    h = std::make_unique<rt::Harness>();
  }

  // Simulated adverts, analytics and rewarded video, as the desktop game can run them; the
  // video is set up as the hub would (ready 3 s later).
  void useSimulatedServices() {
    auto& s = rt::services();
    s.setAdvert(rt::makeAdvertService(rt::ServiceKind::Simulated));
    s.setAnalytics(rt::makeAnalyticsService(rt::ServiceKind::Simulated));
    s.setVideo(rt::makeVideoService(rt::ServiceKind::Simulated));
    s.video().setup("test");
    makeWrappers();
  }

  // Boots the episode's module as the root of the run.
  ::testing::AssertionResult boot() {
    rt::Result r = h->boot(module_);
    if (!r) return ::testing::AssertionFailure() << r.error;
    return ::testing::AssertionSuccess();
  }

  // Runs tests/<scripts>/<file>.
  ::testing::AssertionResult play(const std::string& file) {
    rt::Result r = h->runScriptFile(std::string(ZORELLE_TEST_DIR) + "/" + scripts_ + "/" + file);
    if (!r) return ::testing::AssertionFailure() << r.error;
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult run(const std::string& script) {
    rt::Result r = h->runScript(script);
    if (!r) return ::testing::AssertionFailure() << r.error;
    return ::testing::AssertionSuccess();
  }

  rt::Store& store() { return R.stores().open("level"); }
  rt::ClipRef root() const { return h->clip("root"); }
  rt::ClipRef clip(const std::string& path) const { return h->clip("root." + path); }

  std::unique_ptr<rt::Harness> h;

 private:
  void makeWrappers() {
    toolkit::VarClass::adMobEv = std::make_shared<toolkit::AdMobAs>();
    toolkit::VarClass::analyticsEv = std::make_shared<toolkit::GAnalyticsAs>();
  }

  std::string module_;
  std::string scripts_;
};

}  // namespace test_support
