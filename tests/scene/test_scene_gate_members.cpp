// What a scene's gate arms besides its own list: the items that show, the objects on their
// first frame (with the scene's exceptions), an item revealed later, members that stay armed
// while the gate is closed, the hook after each opening; the lives row of a puzzle without a
// clock; the fail panel that knows which of the scene's panels it is.
#include "specialized/Niv1/scene/LivesRow.h"
#include "tests/scene/scene_fixture.h"

namespace scene_test {
namespace {


class GateMembersTest : public SceneRun {
 protected:
  bool armed(const std::string& path) const { return clickArmed(path); }
  void reopen(FixtureScene& s) {
    s.disableGame();
    s.enableGame();
  }
};

TEST_F(GateMembersTest, ItemsThatShowAndObjectsOnTheirFirstFrameTakeAClick) {
  TestEpisode ep(EpisodeId::GoldMine);
  std::optional<bool> boxRule;
  std::vector<int> picked, tapped;
  ep.prepare = [&](FixtureScene& s) {
    s.members = [&](FixtureScene& sc, scene::Gate& g) {
      sc._arrOb = {sc.roomClip("box")};
      sc.armItems(g, [&](int i) { picked.push_back(i); });
      sc.armObjects(g, [&](int i) { tapped.push_back(i); }, [&](int) { return boxRule; });
    };
  };
  auto s = startScene(ep, 1);
  EXPECT_TRUE(armed("sc_1.el_0"));
  EXPECT_FALSE(armed("sc_1.el_1"));  // alpha 0: not yet there
  EXPECT_TRUE(armed("sc_1.box"));
  ASSERT_TRUE(h->runScript("tap root.sc_1.el_0\ntap root.sc_1.box"));
  EXPECT_EQ(picked, (std::vector<int>{0}));
  EXPECT_EQ(tapped, (std::vector<int>{0}));

  // An object off its first frame is left out, unless the scene says otherwise.
  clip("sc_1.box")->gotoAndStop(2);
  struct Case {
    std::optional<bool> rule;
    bool armed;
  };
  for (const Case& c : {Case{std::nullopt, false}, Case{true, true}, Case{false, false}}) {
    boxRule = c.rule;
    reopen(*s);
    EXPECT_EQ(armed("sc_1.box"), c.armed) << (c.rule ? (*c.rule ? "always" : "never") : "frame rule");
  }
  clip("sc_1.box")->gotoAndStop(1);
  boxRule = false;
  reopen(*s);
  EXPECT_FALSE(armed("sc_1.box"));

  // A revealed item shows and takes pointer input again; the next opening arms it.
  auto hidden = clip("sc_1.el_1");
  EXPECT_FALSE(hidden->mouseEnabled());
  FixtureScene::reveal(hidden);
  EXPECT_EQ(hidden->alpha(), 1);
  EXPECT_TRUE(hidden->mouseEnabled());
  EXPECT_TRUE(hidden->mouseChildren());
  reopen(*s);
  ASSERT_TRUE(h->runScript("tap root.sc_1.el_1"));
  EXPECT_EQ(picked, (std::vector<int>{0, 1}));
}

TEST_F(GateMembersTest, KeptMembersStayArmedWhileTheGateIsClosedAndGoWithTheScene) {
  TestEpisode ep(EpisodeId::GoldMine);
  int opened = 0, backs = 0;
  ep.prepare = [&](FixtureScene& s) {
    s.onOpened = [&](FixtureScene&) { ++opened; };
  };
  auto s = startScene(ep, 1);
  EXPECT_EQ(opened, 1);
  s->keptGate().click(clip("sc_1.box"), [&](rt::Event&) { ++backs; });
  s->disableGame();
  EXPECT_FALSE(s->gateOpen());
  EXPECT_TRUE(armed("sc_1.box"));
  ASSERT_TRUE(h->runScript("tap root.sc_1.box"));
  EXPECT_EQ(backs, 1);
  s->enableGame();
  s->enableGame();  // already open: no second opening
  EXPECT_EQ(opened, 2);
  s->handOver();
  EXPECT_FALSE(armed("sc_1.box"));
}

TEST_F(GateMembersTest, TheFailPanelKnowsWhichPanelItIs) {
  TestEpisode ep(EpisodeId::GoldMine);
  auto s = startScene(ep, 1);
  EXPECT_EQ(s->failPanel(), 0);
  s->showFailPanel(2);
  EXPECT_EQ(s->failPanel(), 2);
  EXPECT_FALSE(s->gateOpen());
  ms(1100);
  ASSERT_TRUE(h->runScript("tap root.placa_but.bt_2"));
  ms(1100);
  EXPECT_EQ(s->retries, 1);
  EXPECT_EQ(s->failPanel(), 2);
}

TEST_F(GateMembersTest, ALivesRowLosesFromItsLastIconAndResets) {
  TestEpisode ep(EpisodeId::GoldMine);
  startScene(ep, 1);
  std::vector<rt::ClipRef> icons = {clip("v_0"), clip("v_1"), clip("v_2")};
  scene::LivesRow row(icons);
  auto frames = [&] {
    std::vector<int> f;
    for (auto& i : icons) f.push_back(i->currentFrame());
    return f;
  };
  EXPECT_EQ(row.left(), 3);
  EXPECT_EQ(row.lose(), 2);
  EXPECT_EQ(frames(), (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(row.lose(), 1);
  EXPECT_EQ(row.lose(), 0);
  EXPECT_EQ(frames(), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(row.lose(), 0);  // none left: nothing more
  row.reset();
  EXPECT_EQ(row.left(), 3);
  EXPECT_EQ(frames(), (std::vector<int>{1, 1, 1}));
}

TEST_F(GateMembersTest, AScenesFirstEntryIsTakenOnce) {
  TestEpisode ep(EpisodeId::GoldMine);
  auto s = startScene(ep, 2);
  FixtureScene::firstEntryFlag(2) = true;
  EXPECT_TRUE(toolkit::VarClass::_firstBolS2);
  EXPECT_TRUE(s->takeFirstEntry());
  EXPECT_FALSE(s->takeFirstEntry());  // a retry finds it taken
  EXPECT_FALSE(toolkit::VarClass::_firstBolS2);
}

}  // namespace
}  // namespace scene_test
