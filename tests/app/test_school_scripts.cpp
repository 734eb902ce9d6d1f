// The school's play-through scripts (tests/school/scripts/*.txt), run on the real game from its
// root module with the simulated services, each from the store it needs: the whole episode from
// the hub's episode map, each scene alone from its scene map, the hint through the rewarded
// video, and the hub's back button during the advert wait.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"

namespace {

using test_support::Preset;

class SchoolScripts : public test_support::GameRun {
 protected:
  SchoolScripts() : GameRun("school-script") {}

  // Writes the store the scene starts from, then runs the script.
  void run(const std::string& script, const std::vector<Preset>& preset) { runFrom("school/scripts", script, preset); }
};

// Scene 1 done: the lockers hallway open with its padlock still to break.
const std::vector<Preset> kAfterScene1 = {{"level3", 1}, {"l1_2", 2}, {"l2_2", 1}, {"l3_2", 0},
                                          {"f1_2", 0},   {"f2_2", 0}, {"f3_2", 1}};
// Scenes 1 and 2 done: the playground open, its padlock already broken, the school open on the
// hub's map.
const std::vector<Preset> kAfterScene2 = {{"level3", 1}, {"l1_2", 2}, {"l2_2", 2}, {"l3_2", 1},
                                          {"f1_2", 0},   {"f2_2", 0}, {"f3_2", 0}};

// A fresh store on the hub's map, the school open.
const std::vector<Preset> kFresh = {{"level3", 1}};

// Writes the arrow keys that win the library's catch game after the first part of
// tests/school/scripts/scene1.txt (up to the line "# catch"), tick by tick, steering the basket
// under the lowest piece it wants and away from the others, as a player holding the keys would.
// Disabled: run it to remake those lines after a change of the game or its board.
TEST_F(SchoolScripts, DISABLED_PlanTheLibrarysCatch) {
  std::ifstream f(std::string(ZORELLE_TEST_DIR) + "/school/scripts/scene1.txt");
  std::stringstream head;
  std::string line;
  while (std::getline(f, line) && line != "# catch") head << line << "\n";
  auto& store = R.stores().open("level");
  store.set("level3", 1);
  ASSERT_TRUE(h.runScript(head.str()));
  const std::string board = "root.hub.main.mcLoad.episode.content.gameMc";
  std::ostringstream out;
  std::string held = "none";
  int run = 0;
  for (int t = 0; t < 60 * 120 && h.clip(board); ++t) {
    auto b = h.clip(board);
    auto basket = b->child<rt::Clip>("cos");
    std::optional<double> aim;
    rt::ClipRef best;
    std::vector<double> bad;
    for (int k = 0; k < 10; ++k) {
      auto o = b->child<rt::Clip>("pica_" + std::to_string(k));
      if (!o || o->alpha() <= 0) continue;
      if (o->currentFrame() == basket->currentFrame()) {
        if (!best || o->y() > best->y()) best = o;
      } else if (o->y() > 250) {
        bad.push_back(o->x());
      }
    }
    if (best) aim = best->x();
    for (double x : bad)
      if (std::abs(x - basket->x()) < 110) aim = x < basket->x() ? basket->x() + 120 : basket->x() - 120;
    std::string keys = "none";
    if (aim && *aim < basket->x() - 40) keys = "left";
    else if (aim && *aim > basket->x() + 40) keys = "right";
    if (keys != held) {
      if (run) out << "ticks " << run << "\n";
      run = 0;
      out << "arrows " << keys << "\n";
      held = keys;
      h.arrowKeys(keys == "left", keys == "right");
    }
    h.ticks(1);
    ++run;
  }
  if (run) out << "ticks " << run << "\n";
  out << "arrows none\n";
  std::ofstream("/tmp/school_catch.txt") << out.str();
}

TEST_F(SchoolScripts, TheWholeEpisodeFromTheEpisodeMap) { run("episode.txt", kFresh); }
TEST_F(SchoolScripts, SceneOneAlone) { run("scene1.txt", kFresh); }
TEST_F(SchoolScripts, SceneOnesOtherEnds) { run("scene1_other_ends.txt", kFresh); }
TEST_F(SchoolScripts, SceneTwoAlone) { run("scene2.txt", kAfterScene1); }
TEST_F(SchoolScripts, SceneThreeAlone) { run("scene3.txt", kAfterScene2); }
TEST_F(SchoolScripts, SceneThreesOtherEnds) { run("scene3_other_ends.txt", kAfterScene2); }

}  // namespace
