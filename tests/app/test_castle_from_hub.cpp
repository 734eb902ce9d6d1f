// The castle as the hub runs it: the episode map loads the castle module into its container,
// the castle's scene map comes up with scene 1's padlock breaking, and the hub's back button
// leaves it; a scene finished through the hub stays done when the player leaves during its
// advert.
#include <fstream>
#include <sstream>

#include "runtime/download.h"
#include "runtime/harness.h"
#include "runtime/services.h"
#include "tests/support/fake_network.h"
#include "tests/support/fake_services.h"
#include "tests/toolkit/fresh_run.h"

namespace {

const std::string kHub = "root.hub.main";
const std::string kCastle = kHub + ".mcLoad.episode.content";

// The whole game booted from its root module, the network down and the advert a fake.
class CastleFromTheHub : public test_support::FreshRun {
 protected:
  CastleFromTheHub() : FreshRun("hubcastle") {
    rt::Network::setScripted(std::make_shared<test_support::FakeNetwork>());
    advert = std::make_shared<test_support::FakeAdvert>();
    analytics = std::make_shared<test_support::FakeAnalytics>();
    rt::services().setAdvert(advert);
    rt::services().setAnalytics(analytics);
  }
  // From the start to the hub's episode map, then the castle's button.
  ::testing::AssertionResult toCastle() {
    rt::Result r = h.boot("root");
    if (r) r = h.runScript("until frame " + kHub + " 2 8000\nwait 500\ntap " + kHub + ".btn_playGame\nwait 500\ntap " + kHub + ".niv1\nwait 100");
    if (!r) return ::testing::AssertionFailure() << r.error;
    return ::testing::AssertionSuccess();
  }
  int hubFrame() const { return h.frame(kHub).value_or(0); }

  std::shared_ptr<test_support::FakeAdvert> advert;
  std::shared_ptr<test_support::FakeAnalytics> analytics;
  rt::Harness h;
};

// A castle script (tests/castle/<file>) with its paths moved under the hub, up to the line
// that starts with `stopAt` (all of it when empty).
std::string throughTheHub(const std::string& file, const std::string& stopAt = "") {
  std::ifstream f(std::string(ZORELLE_TEST_DIR) + "/castle/" + file);
  std::stringstream out;
  std::string line;
  while (std::getline(f, line)) {
    if (!stopAt.empty() && line.rfind(stopAt, 0) == 0) break;
    for (const std::string from : {"root.", "root "}) {
      for (size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + kCastle.size()))
        if (at == 0 || line[at - 1] == ' ') line.replace(at, from.size() - 1, kCastle);
    }
    out << line << "\n";
  }
  return out.str();
}

TEST_F(CastleFromTheHub, TheEpisodeMapLoadsTheCastleAndItsSceneMapComesUp) {
  ASSERT_TRUE(toCastle());
  EXPECT_EQ(hubFrame(), 4);
  ASSERT_TRUE(h.clip(kCastle));
  EXPECT_FALSE(h.traceContains("could not be loaded"));
  EXPECT_EQ(h.frame(kCastle), 1);
  EXPECT_EQ(analytics->views.back(), "home screen castle");
  ASSERT_TRUE(h.runScript("until frame " + kCastle + ".scena_1 2 1000\nexpect frame " + kCastle + ".scena_2 1"))
      << h.lastError();
  EXPECT_EQ(h.storeBool("f1"), false);
  ASSERT_TRUE(h.tap(kHub + ".btn_back"));
  EXPECT_EQ(hubFrame(), 3);
  EXPECT_FALSE(h.node(kCastle));
}

TEST_F(CastleFromTheHub, LeavingDuringTheAdvertKeepsTheSceneDone) {
  advert->defaultPlan.loadMs = -1;  // the advert never arrives on its own
  ASSERT_TRUE(toCastle());
  rt::Result r = h.runScript(throughTheHub("scene1_play.txt", "until visible root.btn_next"));
  ASSERT_TRUE(r) << r.error;
  ASSERT_TRUE(h.runUntil([&] { return advert->interstitialRequests() > 0; }, 10000));
  EXPECT_TRUE(h.visible(kCastle + ".fer_wait").value_or(false));
  ASSERT_TRUE(h.tap(kHub + ".btn_back"));
  EXPECT_EQ(hubFrame(), 3);
  EXPECT_EQ(h.storeInt("l1"), 2);
  EXPECT_EQ(h.storeInt("l2"), 1);
  // The advert's late answer reaches nothing of the unloaded castle.
  advert->failPending("late");
  h.ticks(3);
  EXPECT_EQ(hubFrame(), 3);
}

}  // namespace
