// The gold mine's scripts (tests/goldmine/scripts/*.txt), run on the real game from its root
// module with the simulated services, each from the store it needs: the module's loads from
// the hub's episode map, its preload and the hub's back button while it runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reusables/VarClass.h"
#include "tests/support/game_run.h"

namespace {

using test_support::Preset;

class GoldScripts : public test_support::GameRun {
 protected:
  GoldScripts() : GameRun("gold-script") {}

  // Writes the store the scene starts from, then runs the script.
  void run(const std::string& script, const std::vector<Preset>& preset) { runFrom("goldmine/scripts", script, preset); }
};

// The first map of a load shows the map picture (file 3), as every later visit's does.
TEST_F(GoldScripts, TheFirstMapOfALoadShowsItsPicture) {
  run("first_load.txt", {});
  auto holder = h.clip("root.hub.main.mcLoad.episode.content.main.mc");
  ASSERT_TRUE(holder);
  ASSERT_EQ(toolkit::VarClass::_arrMC.size(), 10u);
  ASSERT_EQ(holder->numChildren(), 1);
  EXPECT_EQ(holder->children()[0], toolkit::VarClass::_arrMC[2]);
  EXPECT_EQ(holder->width(), 800);
  EXPECT_EQ(toolkit::VarClass::_incarcate, 10);
  EXPECT_EQ(toolkit::VarClass::_nivDif, 1);
}

// A second load in one run writes no defaults, loads its pictures again into new holders and
// sets the difficulty to 1 again.
TEST_F(GoldScripts, ASecondLoadPreloadsAgainAndKeepsTheStore) {
  run("first_load.txt", {});
  const auto first = toolkit::VarClass::_arrMC;
  store().set("l1_1", 2);
  store().set("l2_1", 1);
  store().set("f2_1", false);
  toolkit::VarClass::_nivDif = 0;
  run("load_again.txt", {});
  ASSERT_EQ(toolkit::VarClass::_arrMC.size(), 10u);
  for (size_t i = 0; i < 10; ++i) EXPECT_NE(toolkit::VarClass::_arrMC[i], first[i]) << i;
  EXPECT_EQ(toolkit::VarClass::_incarcate, 10);
  EXPECT_EQ(toolkit::VarClass::_nivDif, 1);
  EXPECT_EQ(h.storeInt("l1_1"), 2);
  EXPECT_EQ(h.storeInt("l2_1"), 1);
}

// The hub's back button during the preload: nothing of the episode runs any more, no default
// is written.
TEST_F(GoldScripts, BackDuringThePreloadStopsIt) {
  run("back_during_preload.txt", {});
  EXPECT_LT(toolkit::VarClass::_incarcate, 10);
  EXPECT_FALSE(store().has("l1_1"));
  EXPECT_FALSE(store().has("f1_1"));
}

// Scene 1 from the hub's map, the best way: 490.
TEST_F(GoldScripts, SceneOneEndsWith490) { run("scene1.txt", {}); }

// A third wrong plank takes 50 points and the bridge; built again, the scene still ends.
TEST_F(GoldScripts, AThirdWrongPlankResetsTheBridgeAndTheSceneStillEnds) { run("bridge_reset.txt", {}); }

// Scene 1 alone from a store where it is done: it plays and scores again.
TEST_F(GoldScripts, SceneOneAgainFromAStoreWhereItIsDone) {
  run("scene1_again.txt", {{"l1_1", 2}, {"l2_1", 1}, {"l3_1", 0}, {"l4_1", 0},
                           {"f1_1", 0}, {"f2_1", 0}, {"f3_1", 1}, {"f4_1", 1}});
}

// The hint in scene 1: the first item still in the room decides the view and the arrow.
TEST_F(GoldScripts, TheHintInSceneOnePointsAtTheFirstItemStillInTheRoom) { run("hint1.txt", {}); }

}  // namespace
