// Gold mine scene 1 on the module alone: the plank bridge's lives and reset, the sand by
// difficulty, who speaks on the left view once the heroine has crossed, the system pointer
// around a plank in hand.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/runtime.h"
#include "specialized/Niv2/BabyZorelle_sc1.h"
#include "tests/goldmine/gold_fixture.h"

namespace {

using gold_test::GoldRun;

class GoldSceneOne : public GoldRun {
 protected:
  void SetUp() override {
    ASSERT_TRUE(boot());
    ASSERT_TRUE(play("to_room1.txt"));
    for (auto& c : root()->children())
      if (auto s = std::dynamic_pointer_cast<goldmine::BabyZorelle_sc1>(c)) scene = s;
    ASSERT_TRUE(scene);
    ASSERT_TRUE(scene->gateOpen());
  }

  // The stage centre of bridge spot n.
  static std::pair<double, double> spot(int n) {
    const double x = -182 + 52 * (n - 1);
    const double y = std::round((-12 + 0.00045 * x * x) * 10) / 10;
    return {1200 - 769 + x, 240 - 6 + y};
  }
  // Takes plank n into the bar (a tap on the room's plank, then its zoom).
  void find(int n) { ASSERT_TRUE(run("tap root.sc_1.scandura_" + std::to_string(n) + "\nwait 1800")); }
  void toView(double x) {
    while (clip("sc_1")->x() < x - 1) ASSERT_TRUE(run("press root.st"));
    while (clip("sc_1")->x() > x + 1) ASSERT_TRUE(run("press root.dr"));
    ASSERT_TRUE(run("wait 3500"));  // the bridge remark, the first time
  }
  // Carries plank n from the bar and lets it go over spot s.
  void drop(int n, int s) {
    auto [x, y] = spot(s);
    ASSERT_TRUE(run("drag root.banner_1.scandura_" + std::to_string(n) + " " + std::to_string(x) + " " +
                    std::to_string(y) + " 6"));
  }
  std::vector<int> lives() const {
    std::vector<int> v;
    for (int i = 0; i < 3; ++i) v.push_back(clip("sc_1.poza.v_" + std::to_string(i))->currentFrame());
    return v;
  }
  double spotAlpha(int n) const { return clip("sc_1.pod.scandura_" + std::to_string(n))->alpha(); }

  std::shared_ptr<goldmine::BabyZorelle_sc1> scene;
};

TEST_F(GoldSceneOne, WrongPlanksCostLivesFromTheRightAndTheThirdResetsTheBridge) {
  find(1);
  find(6);
  toView(1200);
  store().set("punctaj", 70);
  drop(1, 1);
  EXPECT_EQ(scene->planksInPlace(), 1);
  EXPECT_EQ(spotAlpha(1), 1);
  EXPECT_FALSE(clip("banner_1.scandura_1")->visible());

  // Two wrong drops: a life each, the plank stays in hand and can be dropped right.
  drop(6, 2);
  EXPECT_EQ(lives(), (std::vector<int>{1, 1, 2}));
  EXPECT_TRUE(scene->plankInHand());
  ASSERT_TRUE(run("move 10 300\nreleaseAt 10 300"));  // beside every spot: nothing happens
  EXPECT_TRUE(scene->plankInHand());
  EXPECT_EQ(lives(), (std::vector<int>{1, 1, 2}));
  auto [x3, y3] = spot(3);
  ASSERT_TRUE(run("move " + std::to_string(x3) + " " + std::to_string(y3) + "\nreleaseAt " + std::to_string(x3) +
                  " " + std::to_string(y3)));
  EXPECT_EQ(lives(), (std::vector<int>{1, 2, 2}));
  auto [x6, y6] = spot(6);
  ASSERT_TRUE(run("move " + std::to_string(x6) + " " + std::to_string(y6) + "\nreleaseAt " + std::to_string(x6) +
                  " " + std::to_string(y6)));
  EXPECT_EQ(scene->planksInPlace(), 2);
  EXPECT_FALSE(scene->plankInHand());
  EXPECT_EQ(lives(), (std::vector<int>{1, 2, 2}));  // lost lives stay lost

  // The third wrong drop, two planks in place: 50 points, and the whole bridge again.
  find(5);
  drop(5, 4);
  EXPECT_EQ(lives(), (std::vector<int>{2, 2, 2}));
  EXPECT_FALSE(scene->gateOpen());
  ASSERT_TRUE(run("until sound g1 playing 500"));
  ASSERT_TRUE(h->runUntil([&] { return scene->gateOpen(); }, 5000));
  EXPECT_EQ(h->storeInt("punctaj"), 70 + 30 - 50);
  EXPECT_EQ(lives(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(scene->planksInPlace(), 0);
  EXPECT_EQ(scene->wrongDrops(), 0);
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(spotAlpha(n), 0) << n;
  for (int n : {1, 5, 6}) {
    EXPECT_TRUE(clip("banner_1.scandura_" + std::to_string(n))->visible()) << n;
    EXPECT_EQ(clip("banner_1.scandura_" + std::to_string(n))->alpha(), 1) << n;
  }
  EXPECT_EQ(clip("banner_1.scandura_2")->alpha(), 0);  // never found
  // The bridge is built again from nothing.
  drop(1, 1);
  EXPECT_EQ(scene->planksInPlace(), 1);
}

TEST_F(GoldSceneOne, WithAPlankInHandThePointerHidesAndTheArrowsStillWork) {
  find(1);
  toView(1200);
  ASSERT_TRUE(run("press root.banner_1.scandura_1"));
  EXPECT_TRUE(scene->plankInHand());
  EXPECT_TRUE(R.platform().pointerHidden);
  // With a plank in hand the arrows still take their press: the plank under the pointer
  // takes no pointer input, and a release over no spot keeps it in hand.
  ASSERT_TRUE(run("press root.dr\nreleaseAt 760 250"));
  EXPECT_EQ(clip("sc_1")->x(), 400);
  EXPECT_TRUE(scene->plankInHand());
  ASSERT_TRUE(run("press root.st\nreleaseAt 40 250"));
  EXPECT_EQ(clip("sc_1")->x(), 1200);
  auto [x, y] = spot(1);
  ASSERT_TRUE(run("move " + std::to_string(x) + " " + std::to_string(y) + "\nreleaseAt " + std::to_string(x) + " " +
                  std::to_string(y)));
  EXPECT_FALSE(scene->plankInHand());
  EXPECT_FALSE(R.platform().pointerHidden);
}

TEST_F(GoldSceneOne, TheSandGoesInFewerTapsOnTheEasiestDifficulty) {
  struct Case {
    int difficulty, taps;
  };
  for (const Case& c : {Case{0, 4}, Case{1, 9}, Case{2, 9}}) {
    SCOPED_TRACE(c.difficulty);
    toolkit::VarClass::_nivDif = c.difficulty;
    auto sand = clip("sc_1.nisip");
    sand->gotoAndStop(1);
    sand->setVisible(true);
    for (int t = 1; t <= c.taps; ++t) {
      EXPECT_TRUE(sand->visible()) << "tap " << t;
      ASSERT_TRUE(run("tap root.sc_1.nisip"));
    }
    EXPECT_FALSE(sand->visible());
  }
  toolkit::VarClass::_nivDif = 1;
}

TEST_F(GoldSceneOne, OnceAcrossTheBridgeTheLeftViewSpeaksThroughTheHeroineWhoCrossed) {
  ASSERT_TRUE(run("tap root.sc_1.el_3\nwait 1800"));  // the first painting piece
  find(1);
  find(6);
  toView(-400);
  ASSERT_TRUE(run("tap root.sc_1.el_4\nwait 1800"));  // the rod
  for (int n : {2, 3, 4}) find(n);
  toView(1200);
  for (int n : {5, 7, 8}) find(n);
  for (int n = 1; n <= 8; ++n) {
    drop(n, n);
    ASSERT_TRUE(h->runUntil([&] { return scene->gateOpen(); }, 8000)) << n;
  }
  ASSERT_TRUE(scene->bridgeDone());
  EXPECT_FALSE(clip("sc_1.mcZorelle1")->visible());
  EXPECT_TRUE(clip("sc_1.mcZorelle3")->visible());
  // The piece from the tin is the second one: its line comes from the heroine beyond the bridge.
  ASSERT_TRUE(run("tap root.sc_1.conserva\nuntil sound j6_1 playing 5000\nticks 2"));
  EXPECT_TRUE(clip("sc_1.mcZorelle3.gura")->playing());
  EXPECT_FALSE(clip("sc_1.mcZorelle1.gura")->playing());
}

TEST_F(GoldSceneOne, RemarksOnTheLeftViewBeforeTheBridgeIsBuilt) {
  find(1);
  toView(1200);  // the bridge remark is said on this first arrival
  // The tin without the rod: its remark and the companion's line, then it can be tapped again.
  ASSERT_TRUE(run("tap root.sc_1.conserva\nticks 2"));
  EXPECT_EQ(clip("sc_1.conserva")->currentFrame(), 2);
  ASSERT_TRUE(run("until sound k3_1 playing 500"));
  ASSERT_TRUE(h->runUntil([&] { return scene->gateOpen(); }, 5000));
  EXPECT_EQ(clip("sc_1.conserva")->currentFrame(), 1);
  EXPECT_TRUE(clip("sc_1.conserva")->visible());
  // The bridge tapped while a plank is owned: the bar's pointer for 2500 ms.
  ASSERT_TRUE(run("tap root.sc_1.pod"));
  EXPECT_TRUE(clip("banner_1.mcS")->visible());
  EXPECT_FALSE(scene->gateOpen());
  ASSERT_TRUE(run("wait 2400"));
  EXPECT_TRUE(clip("banner_1.mcS")->visible());
  ASSERT_TRUE(run("wait 200"));
  EXPECT_FALSE(clip("banner_1.mcS")->visible());
  EXPECT_TRUE(scene->gateOpen());
  // The mine before the bridge, the bridge remark said already: the remark picture for 2500 ms,
  // no line.
  ASSERT_TRUE(run("tap root.sc_1.mina\nticks 2"));
  EXPECT_EQ(clip("sc_1.mina")->currentFrame(), 2);
  ASSERT_TRUE(run("wait 2600"));
  EXPECT_EQ(clip("sc_1.mina")->currentFrame(), 1);
  EXPECT_TRUE(scene->gateOpen());
  ASSERT_TRUE(run("expect sound j2_1 stopped"));
}

}  // namespace
