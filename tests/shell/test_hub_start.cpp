// The hub's start: the store values every start writes, the services it sets up, and the
// promotion decision it waits for on the waiting screen (at most 5 s, taken once, and the
// overlay shown at most once a run, never for the game itself).
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "runtime/input.h"
#include "shell/interstitialaAs.h"
#include "tests/shell/hub_fixture.h"
#include "tests/support/recording_audio.h"

using namespace toolkit;
using namespace hub;
using namespace shell;

using namespace hub_test;

namespace {

TEST(HubStart, FreshStoreWithoutNetworkStartsOnceWithTheDefaults) {
  HubRun run;
  ASSERT_TRUE(run.boot());
  EXPECT_EQ(run.frame(), 1);  // the waiting screen until the overlay has decided
  // The picture fails at once: the first "FALSE" starts the game.
  ASSERT_TRUE(run.h->runUntil([&] { return run.frame() == 2; }, 500));
  // The second "FALSE", 5 s after set-up, starts nothing more.
  run.h->advanceMs(6000);
  EXPECT_EQ(run.frame(), 2);
  EXPECT_EQ(run.controllers<BabyZorelle>(), 1);
  EXPECT_FALSE(VarClass::_interBol);

  rt::Store& s = run.store();
  for (const char* key : {"level1", "level2", "level3", "l1"}) EXPECT_EQ(s.getInt(key), 1) << key;
  EXPECT_EQ(s.getInt("l2"), 0);
  EXPECT_EQ(s.getInt("l3"), 0);
  for (const char* key : {"f1", "f2", "f3"}) EXPECT_EQ(s.getBool(key), true) << key;
  EXPECT_EQ(s.getInt("punctaj"), 0);
  EXPECT_EQ(s.getNumberList("arrPunctaj"), std::vector<double>(10, 0));
  for (const char* key : {"l1_1", "f1_1", "l1_2", "f1_2"}) EXPECT_FALSE(s.has(key)) << key;
  // The music plays and its toggle is armed; the credits panel is closed.
  ASSERT_NE(test_support::recorder(run.R.sound()).playsOf("soundB").size(), 0u);
  EXPECT_TRUE(run.armed("root.btn_sound"));
  EXPECT_EQ(run.h->visible("root.creditsMc"), false);
}

TEST(HubStart, EveryStartResetsTheScoreAndOpensAllEpisodesButKeepsProgress) {
  HubRun run;
  rt::Store& s = run.store();
  const std::vector<double> totals = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  s.set("punctaj", 500);
  s.set("level1", 2);
  s.set("level2", 0);
  s.set("level3", 0);
  s.set("arrPunctaj", totals);
  s.set("l1", 2);  // the castle family is present, l2 and l3 are not
  s.set("f1", false);
  ASSERT_TRUE(run.bootToTitle());
  EXPECT_EQ(s.getInt("punctaj"), 0);
  EXPECT_EQ(s.getInt("level1"), 2);
  EXPECT_EQ(s.getInt("level2"), 1);
  EXPECT_EQ(s.getInt("level3"), 1);
  EXPECT_EQ(s.getNumberList("arrPunctaj"), totals);
  EXPECT_EQ(s.getInt("l1"), 2);
  EXPECT_FALSE(s.has("l2"));  // only the first key of a family is tested
  EXPECT_EQ(s.getBool("f1"), false);
  EXPECT_FALSE(s.has("f2"));
  // The map shows every episode open and armed.
  ASSERT_TRUE(run.toMap());
  EXPECT_EQ(run.h->frame("root.niv1"), 3);
  EXPECT_EQ(run.h->frame("root.niv2"), 2);
  EXPECT_EQ(run.h->frame("root.niv3"), 2);
  for (const char* b : {"root.niv1", "root.niv2", "root.niv3"}) EXPECT_TRUE(run.armed(b)) << b;
}

// An episode key at the top of its range: its button shows its last frame.
TEST(HubStart, AnEpisodeKeyAtTheTopOfItsRangeShowsTheButtonsLastFrame) {
  HubRun run;
  run.store().set("level1", std::numeric_limits<int>::max());
  ASSERT_TRUE(run.bootToTitle());
  ASSERT_TRUE(run.toMap());
  auto niv1 = run.h->clip("root.niv1");
  ASSERT_TRUE(niv1);
  EXPECT_EQ(niv1->currentFrame(), niv1->totalFrames());
  EXPECT_EQ(run.store().getInt("level1"), std::numeric_limits<int>::max());
  EXPECT_TRUE(run.armed("root.niv1"));
}

TEST(HubStart, SetsUpTheServicesOfTheRun) {
  HubRun run;
  ASSERT_TRUE(run.bootToTitle());
  EXPECT_EQ(run.analytics->views, std::vector<std::string>{"home screen"});
  EXPECT_EQ(run.analytics->trackers, std::vector<std::string>{cfg::kTrackingId});
  EXPECT_TRUE(run.advert->bannerVisible());
  EXPECT_NE(std::find(run.advert->calls.begin(), run.advert->calls.end(), "showBanner smart centre bottom"),
            run.advert->calls.end())
      << (run.advert->calls.empty() ? "" : run.advert->calls.back());
  // The reminder: everything earlier cancelled, then one repeating reminder five days ahead.
  auto& n = run.notifications->calls;
  auto cancel = std::find(n.begin(), n.end(), "cancelAll");
  ASSERT_NE(cancel, n.end());
  EXPECT_NE(std::find(cancel, n.end(), "schedule 6001"), n.end());
  ASSERT_EQ(run.notifications->scheduled.size(), 1u);
  EXPECT_EQ(run.notifications->scheduled[0].firstDue, kWallClock + 432000);
  EXPECT_EQ(run.notifications->scheduled[0].intervalSeconds, 432000);
  EXPECT_EQ(run.video->calls, std::vector<std::string>{std::string("setup ") + cfg::kVideoGameId});
  EXPECT_TRUE(VarClass::adMobEv && VarClass::analyticsEv);
}

// How the promotion decision goes, and whether the overlay then shows on the map.
struct DecisionCase {
  const char* what;
  bool network;       // the promotion server answers
  const char* app;    // INTER app
  bool ownId;         // INTER appID is this game's own id
  double pictureMs;   // the picture's delay
  double startMs;     // the title is up this soon (and not before `notBeforeMs`)
  double notBeforeMs;
  bool shown;         // the overlay shows on the first map visit
};

TEST(HubStart, PromotionDecisionWithinFiveSecondsAndOverlayAtMostOnce) {
  const DecisionCase cases[] = {
      {"picture and list on time, app 1", true, "1", false, 0, 200, 0, true},
      {"the list promotes this very game", true, "1", true, 0, 200, 0, false},
      {"the list declines the overlay", true, "0", false, 0, 200, 0, false},
      {"a picture slower than 5 s", true, "1", false, 6000, 5100, 4900, false},
      {"no network", false, "1", false, 0, 200, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HubRun run;
    if (c.network) run.promotion(c.app, c.ownId ? cfg::kAppId : "com.example.promoted", c.pictureMs);
    ASSERT_TRUE(run.boot());
    if (c.notBeforeMs > 0) {
      run.h->advanceMs(c.notBeforeMs);
      EXPECT_EQ(run.frame(), 1);
    }
    ASSERT_TRUE(run.h->runUntil([&] { return run.frame() == 2; }, c.startMs));
    run.h->advanceMs(7000);  // late arrivals and the second "FALSE" change nothing
    EXPECT_EQ(run.controllers<BabyZorelle>(), 1);
    EXPECT_EQ(VarClass::_interBol, c.shown);

    ASSERT_TRUE(run.toMap());
    EXPECT_EQ(run.h->shown("root.mcInter"), c.shown);
    if (!c.shown) continue;
    EXPECT_FALSE(run.advert->bannerVisible());
    // The overlay covers the map: a tap on an episode button lands on the overlay.
    auto at = run.h->centre("root.niv1");
    ASSERT_TRUE(at);
    auto hit = run.R.input().hitTarget(at->x, at->y);
    EXPECT_TRUE(hit && run.h->node("root.mcInter")->isContainer() &&
                std::static_pointer_cast<rt::Container>(run.h->node("root.mcInter"))->contains(hit.get()));
    ASSERT_TRUE(run.h->tap("root.mcInter.interstitiala.bt_exit")) << run.h->lastError();
    EXPECT_EQ(run.h->shown("root.mcInter"), false);
    EXPECT_TRUE(run.advert->bannerVisible());
    // A second visit of the map in the same run does not show it again.
    ASSERT_TRUE(run.playEpisode(1));
    ASSERT_TRUE(run.h->tap("root.btn_back"));
    EXPECT_EQ(run.frame(), 3);
    EXPECT_EQ(run.h->shown("root.mcInter"), false);
    EXPECT_TRUE(run.advert->bannerVisible());
  }
}

}  // namespace
