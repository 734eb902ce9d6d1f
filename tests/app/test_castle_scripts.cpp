// The castle's play-through scripts (tests/castle/scripts/*.txt), run on the real game from its
// root module with the simulated services, each from the store it needs: the whole episode from
// the hub's episode map, each scene alone from its scene map, the hint through the rewarded
// video, and the hub's back button during the advert wait.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "reusables/VarClass.h"
#include "runtime/harness.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/store.h"
#include "runtime/trace.h"
#include "tests/support/fake_network.h"
#include "tests/toolkit/fresh_run.h"

namespace {

struct Preset {
  std::string key;
  double value;
};

class CastleScripts : public ::testing::Test {
 protected:
  CastleScripts() : dir(test_support::makeTempDir("castle-script")), R(options(dir)) {
    rt::setTraceEcho(false);
    rt::clearTrace();
    toolkit::VarClass::resetForNewRun();
    // The promotion server's files come from the fake network (down): no script looks a name
    // up or waits on a real connection.
    rt::Network::setScripted(net);
  }
  ~CastleScripts() override {
    rt::Network::setScripted(nullptr);
    toolkit::VarClass::resetForNewRun();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static rt::RuntimeOptions options(const std::string& d) {
    rt::RuntimeOptions o = test_support::optionsFor(d);
    o.services = "simulated";
    return o;
  }

  // Writes the store the scene starts from, then runs the script.
  void run(const std::string& script, const std::vector<Preset>& preset) {
    auto& store = R.stores().open("level");
    for (auto& p : preset) {
      if (p.key[0] == 'f') store.set(p.key, p.value != 0);
      else store.set(p.key, static_cast<int>(p.value));
    }
    std::ifstream f(std::string(ZORELLE_TEST_DIR) + "/castle/scripts/" + script);
    ASSERT_TRUE(f) << script;
    std::stringstream text;
    text << f.rdbuf();
    rt::Result r = h.runScript(text.str());
    EXPECT_TRUE(r.ok) << script << ": " << r.error;
    // The hub asks for its promotion files on the way: the fake network heard them all.
    EXPECT_FALSE(net->requests().empty()) << script;
  }

  // The screen views sent so far, in order.
  std::vector<std::string> views() const {
    std::vector<std::string> v;
    const std::string mark = "screen view '";
    for (auto& line : h.traceLines()) {
      auto at = line.find(mark);
      if (at == std::string::npos) continue;
      auto from = at + mark.size();
      v.push_back(line.substr(from, line.find('\'', from) - from));
    }
    return v;
  }

  std::shared_ptr<test_support::FakeNetwork> net = std::make_shared<test_support::FakeNetwork>();
  std::string dir;
  rt::Runtime R;
  // While a renderer lives, art is hit where it is drawn, as in the window (`zorelle --headless`
  // keeps none and hits art on its box).
  rt::Renderer ren;
  rt::Harness h;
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
