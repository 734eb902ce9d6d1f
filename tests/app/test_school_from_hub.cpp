// The school as the hub runs it: the episode map loads the school module, its pictures come in
// before its scene map, the map shows the banner and plays scene 1's padlock on a fresh store,
// a scene's start hides the banner, the hub's back button leaves with nothing of the episode
// running on, and a second load preloads again and writes no defaults.
#include <algorithm>

#include "reusables/VarClass.h"
#include "runtime/download.h"
#include "runtime/harness.h"
#include "runtime/services.h"
#include "runtime/store.h"
#include "tests/support/fake_network.h"
#include "tests/support/fake_services.h"
#include "tests/toolkit/fresh_run.h"

namespace {

using toolkit::VarClass;

const std::string kHub = "root.hub.main";
const std::string kSchool = kHub + ".mcLoad.episode.content";

class SchoolFromTheHub : public test_support::FreshRun {
 protected:
  SchoolFromTheHub() : FreshRun("hubschool") {
    rt::Network::setScripted(std::make_shared<test_support::FakeNetwork>());
    advert = std::make_shared<test_support::FakeAdvert>();
    analytics = std::make_shared<test_support::FakeAnalytics>();
    rt::services().setAdvert(advert);
    rt::services().setAnalytics(analytics);
    // The school is open on the hub.
    R.stores().open("level").set("level3", 1);
  }
  // Scenes 1 and 2 done, scene 3 open, no padlock to break.
  void presetSceneThreeOpen() {
    auto& store = R.stores().open("level");
    for (const char* f : {"f1_2", "f2_2", "f3_2", "f4_2"}) store.set(f, false);
    store.set("l1_2", 2);
    store.set("l2_2", 2);
    store.set("l3_2", 1);
  }

  ::testing::AssertionResult toSchool(bool boot = true) {
    rt::Result r;
    if (boot) r = h.boot("root");
    if (r && boot) r = h.runScript("until frame " + kHub + " 2 8000\nwait 500\ntap " + kHub + ".btn_playGame\nwait 500");
    if (r) r = h.runScript("tap " + kHub + ".niv3\nuntil downloads-idle 5000\nticks 2");
    if (!r) return ::testing::AssertionFailure() << r.error;
    return ::testing::AssertionSuccess();
  }
  size_t calls(const std::string& what) const {
    return static_cast<size_t>(std::count_if(advert->calls.begin(), advert->calls.end(),
                                             [&](const std::string& c) { return c.find(what) != std::string::npos; }));
  }
  std::shared_ptr<test_support::FakeAdvert> advert;
  std::shared_ptr<test_support::FakeAnalytics> analytics;
  rt::Harness h;
};

TEST_F(SchoolFromTheHub, AFreshStoreGetsItsDefaultsAndTheMapPlaysTheFirstPadlock) {
  ASSERT_TRUE(toSchool());
  ASSERT_TRUE(h.clip(kSchool));
  EXPECT_EQ(h.frame(kSchool), 1);
  EXPECT_EQ(analytics->views.back(), "home screen school");
  EXPECT_EQ(VarClass::_arrMC.size(), 11u);
  EXPECT_EQ(VarClass::_nivDif, 1);
  EXPECT_EQ(h.storeInt("l2_2"), 0);
  EXPECT_EQ(h.storeInt("l4_2"), 0);
  EXPECT_EQ(h.storeBool("f1_2"), false);  // written at once, when its padlock starts
  EXPECT_EQ(h.storeBool("f2_2"), true);
  EXPECT_EQ(h.storeBool("f4_2"), true);
  EXPECT_TRUE(h.visible(kSchool + ".cursor").value_or(false));
  EXPECT_TRUE(advert->bannerVisible());
  ASSERT_TRUE(h.runScript("until frame " + kSchool + ".scena_1 2 2000\nexpect frame " + kSchool +
                          ".scena_2 1\nexpect frame " + kSchool + ".scena_3 1"))
      << h.lastError();
}

TEST_F(SchoolFromTheHub, ASceneStartHidesTheBannerAndStartsTheRoomAfresh) {
  presetSceneThreeOpen();
  ASSERT_TRUE(toSchool());
  EXPECT_TRUE(advert->bannerVisible());
  VarClass::_arrValueOb = {3, 3};
  VarClass::_gameInd = 0;
  advert->calls.clear();
  ASSERT_TRUE(h.runScript("tap " + kSchool + ".scena_3\nticks 2")) << h.lastError();
  EXPECT_EQ(h.frame(kSchool), 11);
  EXPECT_FALSE(h.node(kSchool + ".main"));
  EXPECT_TRUE(VarClass::_arrValueOb.empty());
  EXPECT_EQ(VarClass::_gameInd, 2);
  EXPECT_EQ(calls("setBannerVisible 0"), 1u);
  EXPECT_FALSE(advert->bannerVisible());
  EXPECT_EQ(analytics->views.back(), "level 3 school");
  // The room's picture is in its holder.
  auto holder = h.clip(kSchool + ".sc_3.p13.mc");
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->numChildren(), 1u);
}

TEST_F(SchoolFromTheHub, BackLeavesWithNothingOfTheEpisodeRunningAndASecondLoadPreloadsAgain) {
  ASSERT_TRUE(toSchool());
  auto firstPicture = VarClass::_arrMC.empty() ? nullptr : VarClass::_arrMC[2];
  ASSERT_TRUE(h.tap(kHub + ".btn_back"));
  EXPECT_EQ(h.frame(kHub), 3);
  EXPECT_FALSE(h.node(kSchool));
  const bool flag = h.storeBool("f1_2").value_or(true);
  h.ticks(120);
  EXPECT_EQ(h.frame(kHub), 3);
  // Again: the pictures into new holders, the store families found, the difficulty set again.
  VarClass::_nivDif = 0;
  R.stores().open("level").set("l2_2", 1);
  ASSERT_TRUE(toSchool(false));
  ASSERT_TRUE(h.clip(kSchool));
  EXPECT_EQ(VarClass::_arrMC.size(), 11u);
  EXPECT_NE(VarClass::_arrMC[2], firstPicture);
  EXPECT_EQ(VarClass::_nivDif, 1);
  EXPECT_EQ(h.storeInt("l2_2"), 1);
  EXPECT_EQ(h.storeBool("f1_2").value_or(true), flag);
}

TEST_F(SchoolFromTheHub, TheBackButtonDuringABoardLeavesNothingOfTheEpisodeRunning) {
  presetSceneThreeOpen();
  ASSERT_TRUE(toSchool());
  // The hide game under way on its board.
  ASSERT_TRUE(h.runScript("tap " + kSchool + ".scena_3\nwait 200\ntap " + kSchool + ".sc_3.piscina\nuntil frame " +
                          kSchool + " 14 1000\nwait 500"))
      << h.lastError();
  ASSERT_TRUE(h.tap(kHub + ".btn_back"));
  EXPECT_EQ(h.frame(kHub), 3);
  EXPECT_FALSE(h.node(kSchool));
  rt::clearTrace();
  h.ticks(60 * 20);
  EXPECT_EQ(h.frame(kHub), 3);
  // No line of the game spoke, no step of the episode ran.
  EXPECT_FALSE(h.traceContains("j8_2"));
  EXPECT_FALSE(h.traceContains("[scene]"));
  EXPECT_EQ(h.storeInt("l3_2"), 1);
}

}  // namespace
