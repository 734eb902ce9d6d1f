// Handing on by id: the one call that hands over, moves the root to the next row's label (through
// another label first when asked), runs the caller's set-up step and attaches the new controller.
#include "tests/scene/scene_fixture.h"

namespace scene_test {
namespace {

class SceneRoutingTest : public SceneRun {};

TEST_F(SceneRoutingTest, HandOnMovesTheRootRunsTheSetUpThenAttaches) {
  TestEpisode ep(EpisodeId::GoldMine);
  auto first = startScene(ep, 1);
  std::vector<std::string> steps;
  ep.prepare = [&](FixtureScene&) { steps.push_back("made on " + root()->currentLabel()); };
  auto next = first->handOn(ep.values.sceneIds[2], {.setUp = [&] {
    steps.push_back("set up on " + root()->currentLabel());
    EXPECT_TRUE(first->handedOver());
  }});
  EXPECT_EQ(steps, (std::vector<std::string>{"set up on frame11", "made on frame11"}));
  ASSERT_EQ(ep.scenes.size(), 2u);
  EXPECT_EQ(next, ep.scenes[1]);
  EXPECT_TRUE(ep.scenes[1]->isSetUp());
  EXPECT_EQ(ep.scenes[1]->sceneNumber(), 3);
  EXPECT_EQ(next->episode(), &ep.episode);
}

TEST_F(SceneRoutingTest, GoingThroughAnotherLabelRebuildsTheRowsFrame) {
  // sc_1 stands on frames 2-12: staying there keeps the clip, passing through the map makes a
  // new one.
  for (bool through : {false, true}) {
    SCOPED_TRACE(through);
    TestEpisode ep(EpisodeId::GoldMine);
    auto first = startScene(ep, 1);
    auto before = clip("sc_1");
    first->handOn(ep.values.sceneIds[0], {.through = through ? "map" : ""});
    EXPECT_EQ(root()->currentLabel(), "frame2");
    EXPECT_EQ(clip("sc_1") != before, through);
    EXPECT_EQ(ep.scenes.size(), 2u);
  }
}

TEST_F(SceneRoutingTest, BackToTheMapIsTheSameCall) {
  TestEpisode ep(EpisodeId::Castle);
  auto s = startScene(ep, 2, 6);
  s->handOn(ep.values.mapId);
  EXPECT_EQ(root()->currentFrame(), 1);
  ASSERT_EQ(ep.maps.size(), 1u);
  EXPECT_TRUE(ep.maps[0]->isSetUp());
  EXPECT_TRUE(s->handedOver());
}

// What the controller still waited for when it handed on never runs: its part is over.
TEST_F(SceneRoutingTest, HandingOnCancelsWhatTheControllerWaitsFor) {
  TestEpisode ep(EpisodeId::Castle);
  auto s = startScene(ep, 1);
  int ran = 0;
  s->later(500, [&] { ++ran; });
  s->effect("magic", [&] { ++ran; });
  s->effect("no_such_sound", [&] { ++ran; });
  auto bound = s->life().bind([&] { ++ran; });
  s->handOn(ep.values.mapId);
  bound();
  ms(2000);
  EXPECT_EQ(ran, 0);
  EXPECT_FALSE(s->hintPolling());
}

TEST_F(SceneRoutingTest, AnIdOutsideTheTableHandsOverAndAttachesNothing) {
  TestEpisode ep(EpisodeId::Castle);
  auto s = startScene(ep, 1);
  const auto children = root()->numChildren();
  bool setUp = false;
  EXPECT_FALSE(s->handOn("cellar", {.setUp = [&] { setUp = true; }}));
  EXPECT_TRUE(s->handedOver());
  EXPECT_FALSE(setUp);
  EXPECT_EQ(root()->numChildren(), children);
  EXPECT_EQ(root()->currentLabel(), "frame5");
}

}  // namespace
}  // namespace scene_test
