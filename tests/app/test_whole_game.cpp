// The whole game on a fresh store, as a player plays it from the title: the castle, the gold
// mine and the school by their best paths (690 + 1720 + 390), the final score screen with this
// play-through's 2800 and the best of the last ten, and Replay back to the title. The steps are
// the episodes' own play-through scripts, included by tests/app/scripts/whole_game_*.txt; the
// troll's catch game in between is won by the arrow keys of the gold mine's kitchen_catch.txt.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reusables/VarClass.h"
#include "runtime/harness.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/store.h"
#include "runtime/trace.h"
#include "tests/support/fake_network.h"
#include "tests/support/game_run.h"

namespace {

const std::string kScripts = std::string(ZORELLE_TEST_DIR) + "/app/scripts/";
const std::string kEpisode = "root.hub.main.mcLoad.episode.content";

class WholeGame : public test_support::GameRun {
 protected:
  WholeGame() : GameRun("whole-game", Promo::Down) {}
  ::testing::AssertionResult play(const std::string& script) {
    rt::Result r = h.runScriptFile(kScripts + script);
    if (!r.ok) return ::testing::AssertionFailure() << script << ": " << r.error;
    return ::testing::AssertionSuccess();
  }
};

TEST_F(WholeGame, FromTheTitleThroughTheThreeEpisodesToTheFinalScoreAndBack) {
  ASSERT_TRUE(play("whole_game.txt"));

  // Every episode's scenes are done, and the store's episode keys are as the hub wrote them.
  auto& store = R.stores().open("level");
  for (const char* k : {"l1", "l2", "l3", "l1_1", "l2_1", "l3_1", "l1_2", "l2_2", "l3_2"})
    EXPECT_EQ(store.getInt(k).value_or(-1), 2) << k;
  for (const char* k : {"level1", "level2", "level3"}) EXPECT_EQ(store.getInt(k).value_or(-1), 1) << k;
  // The hub start, then each episode's map before each of its scenes.
  EXPECT_EQ(views(),
            (std::vector<std::string>{"home screen", "home screen castle", "level 1 castle", "home screen castle",
                                      "level 2 castle", "home screen castle", "level 3 castle", "home screen gold",
                                      "level 1 gold", "home screen gold", "level 2 gold", "home screen gold",
                                      "level 3 gold", "home screen school", "level 1 school", "home screen school",
                                      "level 2 school", "home screen school", "level 3 school"}));
}

}  // namespace
