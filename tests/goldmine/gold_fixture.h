// One run of the gold mine module for the gold mine tests: a fresh runtime with its store in a
// temporary folder, the game's advert and analytics wrappers over the run's services (adverts
// unsupported, so a scene end's interstitial is answered at once), and a harness that boots the
// gold mine module as the root of the run and plays the scripts kept in tests/goldmine/scripts/.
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
#include "specialized/Niv2/Episode.h"
#include "tests/toolkit/fresh_run.h"

namespace gold_test {

class GoldRun : public test_support::FreshRun {
 protected:
  GoldRun() : FreshRun("gold") {
    toolkit::VarClass::adMobEv = std::make_shared<toolkit::AdMobAs>();
    toolkit::VarClass::analyticsEv = std::make_shared<toolkit::GAnalyticsAs>();
    h = std::make_unique<rt::Harness>();
  }

  // Boots the gold mine module as the root of the run.
  ::testing::AssertionResult boot() {
    rt::Result r = h->boot(goldmine::kModuleName);
    if (!r) return ::testing::AssertionFailure() << r.error;
    return ::testing::AssertionSuccess();
  }

  // Runs tests/goldmine/scripts/<file>.
  ::testing::AssertionResult play(const std::string& file) {
    rt::Result r = h->runScriptFile(std::string(ZORELLE_TEST_DIR) + "/goldmine/scripts/" + file);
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
};

}  // namespace gold_test
