// The whole gold mine from the hub's episode map: the three scenes' scripts in turn (each
// written on the episode's root, run here on the hub's episode container), the padlocks
// opening one visit after another, the screen views in order, and the end with "finGame" back
// to the hub; and the hub's back button in the troll's kitchen, during a walk and during the
// catch game, after which nothing of the episode runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "reusables/VarClass.h"
#include "runtime/harness.h"
#include "runtime/input.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"
#include "runtime/store.h"
#include "runtime/timer.h"
#include "runtime/trace.h"
#include "runtime/tween.h"
#include "tests/goldmine/catch_driver.h"
#include "tests/goldmine/gold_fixture.h"
#include "tests/support/game_run.h"
#include "tests/minigames/catch_aim.h"
#include "tests/minigames/checked_in.h"
#include "tests/toolkit/fresh_run.h"

namespace {

const std::string kEpisode = "root.hub.main.mcLoad.episode.content";

class GoldEpisode : public test_support::GameRun {
 protected:
  GoldEpisode() : GameRun("gold-episode") {}

  // A script of tests/goldmine/scripts/; one written on the episode's own root ("root.sc_3")
  // runs on the hub's episode container.
  ::testing::AssertionResult play(const std::string& file, bool onEpisodeRoot = true) {
    std::ifstream f(std::string(ZORELLE_TEST_DIR) + "/goldmine/scripts/" + file);
    if (!f) return ::testing::AssertionFailure() << file << ": missing";
    std::stringstream text;
    text << f.rdbuf();
    std::string script = text.str();
    if (onEpisodeRoot) script = std::regex_replace(script, std::regex(R"(\broot\b(?=[.\s]))"), kEpisode);
    return run(script, file);
  }
  ::testing::AssertionResult run(const std::string& script, const std::string& what = "script") {
    rt::Result r = h.runScript(script);
    if (!r.ok) return ::testing::AssertionFailure() << what << ": " << r.error;
    return ::testing::AssertionSuccess();
  }
  rt::ClipRef episode() const { return h.clip(kEpisode); }
  bool playCatch() {
    return gold_test::playCatch(R, [this] { return episode(); }, 90000, true);
  }

  // Scene 3 open: the hub's title, its episode map and the gold mine's map, then scene 3.
  ::testing::AssertionResult intoTheKitchen() {
    gold_test::presetSceneThreeOpen(store());
    return run("boot root\nuntil shown root.hub.main.btn_playGame 10000\npress root.hub.main.btn_playGame\n"
               "until frame root.hub.main 3 3000\npress root.hub.main.niv2\n"
               "until frame " + kEpisode + ".scena_3 2 8000\npress " + kEpisode + ".scena_3\n"
               "until frame " + kEpisode + " 11 1000\n");
  }

  // After the hub's back button: the episode is gone and, a long while later, nothing of it has
  // run: no timer, tween or sound of it, no trace line of it, the store as it was.
  void nothingOfTheEpisodeRuns() {
    ASSERT_TRUE(run("until frame root.hub.main 3 2000\nexpect exists root.hub.main.mcLoad false\n"));
    const auto before = store().getNumber("punctaj");
    const size_t lines = h.traceLines().size();
    ASSERT_TRUE(run("wait 1000"));
    const size_t timers = R.timers().runningCount(), tweens = R.tweens().activeCount();
    ASSERT_TRUE(run("wait 30000"));
    // Only the hub's music plays on.
    for (auto& c : R.sound().playingChannels()) EXPECT_EQ(c->soundClass(), "soundB") << c->soundClass();
    EXPECT_LE(R.timers().runningCount(), timers);
    EXPECT_LE(R.tweens().activeCount(), tweens);
    EXPECT_EQ(R.input().accelerometer().listenerCount(rt::Accelerometer::kUpdate), 0u);
    EXPECT_EQ(store().getNumber("punctaj"), before);
    for (size_t i = lines; i < h.traceLines().size(); ++i) {
      const std::string& l = h.traceLines()[i];
      EXPECT_EQ(l.find("gold"), std::string::npos) << l;
      EXPECT_EQ(l.find("[scene]"), std::string::npos) << l;
    }
  }
};

TEST_F(GoldEpisode, TheWholeEpisodeFromTheHubsMap) {
  // Scene 1 from a fresh store: its padlock first.
  ASSERT_TRUE(play("scene1.txt", false));
  // Scene 2's padlock opens on the next visit, scene 3's stays shut.
  ASSERT_TRUE(run("until frame " + kEpisode + ".scena_2 2 3000\nexpect frame " + kEpisode +
                  ".scena_1 3\nexpect frame " + kEpisode + ".scena_3 1\n"));
  ASSERT_TRUE(play("scene2.txt"));
  ASSERT_TRUE(run("until frame " + kEpisode + ".scena_3 2 3000\nexpect frame " + kEpisode +
                  ".scena_1 3\nexpect frame " + kEpisode + ".scena_2 3\n"));
  ASSERT_TRUE(play("kitchen_from_map.txt"));
  ASSERT_TRUE(play("kitchen_batches.txt"));
  ASSERT_TRUE(play("kitchen_catch.txt"));
  ASSERT_TRUE(play("kitchen_after_catch.txt"));
  bool finGame = false;
  episode()->addListener("finGame", rt::ListenerKey(this, "test"), [&](rt::Event&) { finGame = true; });
  ASSERT_TRUE(run("press " + kEpisode + ".btn_next\nticks 2\n"));
  EXPECT_TRUE(finGame);
  EXPECT_EQ(store().getNumber("punctaj").value_or(-1), 1720);
  for (const char* k : {"l1_1", "l2_1", "l3_1"}) EXPECT_EQ(store().getInt(k).value_or(-1), 2) << k;
  for (const char* k : {"f1_1", "f2_1", "f3_1"}) EXPECT_EQ(store().getBool(k).value_or(true), false) << k;
  EXPECT_EQ(store().getInt("l4_1").value_or(-1), 0);
  EXPECT_EQ(store().getBool("f4_1").value_or(false), true);
  EXPECT_EQ(views(), (std::vector<std::string>{"home screen", "home screen gold", "level 1 gold",
                                                "home screen gold", "level 2 gold", "home screen gold",
                                                "level 3 gold"}));
}

// The x the kitchen's cart should make for, in the board's coordinates, or nothing to stay: under
// the lowest treasure (frames 1 to 4), out of reach of anything else about to land, and never
// through something else low enough to be caught on the way.
std::optional<double> cartAim(const rt::ClipRef& board, const rt::ClipRef& cart) {
  return test_support::catchAim(board, cart, /*school=*/false, /*skipHidden=*/true);
}

// The kitchen's catch game in tests/goldmine/scripts/kitchen_catch.txt is a plan played: the
// arrow keys a player holds, tick by tick, after the episode's scripts up to the catch (seeded
// right before the kitchen, so the treasures fall the same on every machine). The test plays
// the plan again and compares; after a change of the kitchen or its board remake the file with
//   ZORELLE_REMAKE_SCRIPTS=1 build/tests/tests_app --gtest_filter='GoldEpisode.TheKitchensCatch*'
TEST_F(GoldEpisode, TheKitchensCatchScriptIsThePlanPlayed) {
  ASSERT_TRUE(play("scene1.txt", false));
  ASSERT_TRUE(play("scene2.txt"));
  ASSERT_TRUE(play("kitchen_from_map.txt"));
  ASSERT_TRUE(play("kitchen_batches.txt"));
  std::ostringstream s;
  s << "# Gold scene 3's catch game, won with the arrow keys: the cart steered under the lowest\n"
       "# treasure and away from everything else, the keys held tick by tick. Written by\n"
       "# GoldEpisode.TheKitchensCatchScriptIsThePlanPlayed (tests/app/test_gold_episode.cpp) for\n"
       "# the treasures that fall after \"seed 5\" in kitchen_from_map.txt and kitchen_batches.txt.\n"
       "expect frame root 12\n";
  auto board = h.clip(kEpisode + ".gameMc");
  ASSERT_TRUE(board);
  auto cart = board->findAs<rt::Clip>("vagon");
  ASSERT_TRUE(cart);
  std::string held = "none";
  int heldFor = 0;
  auto flush = [&] {
    if (heldFor) s << "ticks " << heldFor << "\n";
    heldFor = 0;
  };
  for (int t = 0; t < 60 * 90 && episode()->currentFrame() == 12; ++t) {
    std::string keys = "none";
    if (auto x = cartAim(board, cart)) {
      const double step = 21;  // a held key moves the cart about this far a tick
      if (*x < cart->x() - step / 2) keys = "left";
      else if (*x > cart->x() + step / 2) keys = "right";
    }
    if (keys != held) {
      flush();
      s << "arrows " << keys << "\n";
      held = keys;
      h.arrowKeys(keys == "left", keys == "right");
    }
    h.ticks(1);
    ++heldFor;
  }
  flush();
  ASSERT_EQ(episode()->currentFrame(), 11) << "the catch game was not won";
  s << "arrows none\n"
       "expect frame root 11\n";
  h.arrowKeys(false, false);
  test_support::compareWithCheckedIn(std::string(ZORELLE_TEST_DIR) + "/goldmine/scripts/kitchen_catch.txt",
                                     s.str());
  // The rest of the kitchen goes on from there.
  ASSERT_TRUE(play("kitchen_after_catch.txt"));
  ASSERT_TRUE(run("press " + kEpisode + ".btn_next\nuntil frame root.hub.main 3 2000\n"));
  EXPECT_EQ(store().getNumber("punctaj").value_or(-1), 1720);
}

// The whole episode as one plain script, as the window plays it: from the hub's map through the
// three scenes, the catch game by the arrow keys, back to the hub's map with every padlock open.
TEST_F(GoldEpisode, TheWholeEpisodeAsOneScript) {
  // The end's "finGame" bubbles up to the stage.
  int finGame = 0;
  R.stage().addListener("finGame", rt::ListenerKey(this, "test"), [&](rt::Event&) { ++finGame; });
  rt::Result r = h.runScriptFile(std::string(ZORELLE_TEST_DIR) + "/goldmine/scripts/episode.txt");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(finGame, 1);
  EXPECT_EQ(store().getNumber("punctaj").value_or(-1), 1720);
  for (const char* k : {"l1_1", "l2_1", "l3_1"}) EXPECT_EQ(store().getInt(k).value_or(-1), 2) << k;
  EXPECT_EQ(views(), (std::vector<std::string>{"home screen", "home screen gold", "level 1 gold",
                                                "home screen gold", "level 2 gold", "home screen gold",
                                                "level 3 gold"}));
}

TEST_F(GoldEpisode, BackDuringATrollWalk) {
  ASSERT_TRUE(intoTheKitchen());
  ASSERT_TRUE(run("until visible " + kEpisode + ".semnI 8000\nwait 2500\n"));
  ASSERT_LT(h.clip(kEpisode + ".troll")->x(), 1300);  // on his way in
  ASSERT_TRUE(run("press root.hub.main.btn_back\n"));
  nothingOfTheEpisodeRuns();
}

TEST_F(GoldEpisode, BackDuringTheCatchGame) {
  ASSERT_TRUE(intoTheKitchen());
  ASSERT_TRUE(run("until visible " + kEpisode + ".semnI 8000\ntap " + kEpisode +
                  ".sc_3.cutie1\nuntil frame " + kEpisode + ".troll 2 15000\ntap " + kEpisode +
                  ".bt_back\nwait 1950\ntap " + kEpisode + ".sc_3.joc\nexpect frame " + kEpisode +
                  " 12\nwait 4000\n"));
  EXPECT_TRUE(R.platform().pointerHidden);
  ASSERT_TRUE(run("press root.hub.main.btn_back\n"));
  nothingOfTheEpisodeRuns();
  EXPECT_FALSE(R.platform().pointerHidden);
}

}  // namespace
