// The castle's play-through scripts (tests/castle/scripts/*.txt), run on the real game from its
// root module with the simulated services, each from the store it needs: the whole episode from
// the hub's episode map, each scene alone from its scene map, the hint through the rewarded
// video, and the hub's back button during the advert wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"

namespace {

using test_support::Preset;

class CastleScripts : public test_support::GameRun {
 protected:
  CastleScripts() : GameRun("castle-script", Promo::Down) {}

  // Writes the store the scene starts from, then runs the script.
  void run(const std::string& script, const std::vector<Preset>& preset) {
    runFrom("castle/scripts", script, preset);
    // The hub asks for its promotion files on the way: the fake network heard them all.
    EXPECT_FALSE(net->requests().empty()) << script;
  }
};

const std::vector<Preset> kAfterScene1 = {{"l1", 2}, {"l2", 1}, {"l3", 0}, {"f1", 0}, {"f2", 0}, {"f3", 1}};
const std::vector<Preset> kAfterScene2 = {{"l1", 2}, {"l2", 2}, {"l3", 1}, {"f1", 0}, {"f2", 0}, {"f3", 0}};

TEST_F(CastleScripts, TheWholeEpisodeFromTheEpisodeMap) {
  run("episode.txt", {});
  // Each scene's interstitial is asked for and closed before the next map visit's view.
  std::vector<std::string> order;
  for (auto& line : h.traceLines()) {
    if (line.find("Loading interstitial") != std::string::npos) order.push_back("advert");
    if (line.find("Screen Dismissed") != std::string::npos) order.push_back("closed");
    if (line.find("screen view 'home screen castle'") != std::string::npos) order.push_back("map");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"map", "advert", "closed", "map", "advert", "closed", "map", "advert",
                                             "closed"}));
  EXPECT_EQ(views(), (std::vector<std::string>{"home screen", "home screen castle", "level 1 castle",
                                                "home screen castle", "level 2 castle", "home screen castle",
                                                "level 3 castle"}));
}

TEST_F(CastleScripts, SceneTwoAlone) { run("scene2.txt", kAfterScene1); }
TEST_F(CastleScripts, SceneThreeAlone) { run("scene3.txt", kAfterScene2); }
TEST_F(CastleScripts, TheHintInSceneTwo) { run("hint2.txt", kAfterScene1); }
TEST_F(CastleScripts, TheHintInSceneThree) { run("hint3.txt", kAfterScene2); }
TEST_F(CastleScripts, SceneThreeEnteredAgainStartsAfresh) { run("scene3_again.txt", kAfterScene2); }
TEST_F(CastleScripts, BackDuringTheAdvertKeepsTheSceneDone) { run("back_during_advert.txt", kAfterScene1); }

}  // namespace
