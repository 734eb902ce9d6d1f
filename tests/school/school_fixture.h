// One run of the school module for the school tests: a fresh runtime with its store in a
// temporary folder, the game's advert and analytics wrappers over the run's services (adverts
// unsupported, so a scene end's interstitial is answered at once, unless a test asks for the
// simulated services), and a harness that boots the school module as the root of the run and
// plays the scripts kept next to the tests (tests/school/*.txt).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "reusables/AdMobAs.h"
#include "reusables/GAnalyticsAs.h"
#include "reusables/VarClass.h"
#include "runtime/harness.h"
#include "runtime/runtime.h"
#include "runtime/services.h"
#include "runtime/store.h"
#include "specialized/Niv3/Episode.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_audio.h"
#include "tests/toolkit/fresh_run.h"

namespace school_test {

class SchoolRun : public test_support::FreshRun {
 protected:
  SchoolRun() : FreshRun("school") {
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

  // Boots the school module as the root of the run.
  ::testing::AssertionResult boot() {
    rt::Result r = h->boot(school::kModuleName);
    if (!r) return ::testing::AssertionFailure() << r.error;
    return ::testing::AssertionSuccess();
  }

  // Runs tests/school/<file>.
  ::testing::AssertionResult play(const std::string& file) {
    rt::Result r = h->runScriptFile(std::string(ZORELLE_TEST_DIR) + "/school/" + file);
    if (!r) return ::testing::AssertionFailure() << r.error;
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult run(const std::string& script) {
    rt::Result r = h->runScript(script);
    if (!r) return ::testing::AssertionFailure() << r.error;
    return ::testing::AssertionSuccess();
  }

  rt::Store& store() { return R.stores().open("level"); }
  rt::ClipRef clip(const std::string& path) const { return h->clip("root." + path); }

  std::unique_ptr<rt::Harness> h;

 private:
  void makeWrappers() {
    toolkit::VarClass::adMobEv = std::make_shared<toolkit::AdMobAs>();
    toolkit::VarClass::analyticsEv = std::make_shared<toolkit::GAnalyticsAs>();
  }
};

}  // namespace school_test
