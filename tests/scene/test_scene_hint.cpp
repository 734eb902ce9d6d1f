// The hint behind the rewarded video: readiness polling, the pointer bubble's timers, the
// pop-up's cancel, a failed and a completed video, the arrow and the shutdown.
#include "tests/scene/scene_fixture.h"

namespace scene_test {
namespace {


class HintTest : public SceneRun {
 protected:
  std::shared_ptr<FixtureScene> scene(int n = 1, EpisodeId id = EpisodeId::Castle) {
    ep = std::make_unique<TestEpisode>(id);
    ep->values.scenes[n - 1].room = "sc_1";
    ep->values.scenes[n - 1].roomFrame = 0;
    return startScene(*ep, n);
  }
  bool buttonShown() const { return h->visible("root.btHint").value_or(false); }
  bool pointerShown() const { return h->visible("root.mcSageataHint").value_or(false); }
  // Game time of the first tick at which `pred` holds, from now, within `maxMs`.
  double msUntil(const std::function<bool()>& pred, double maxMs) {
    const double start = R.now();
    if (!h->runUntil(pred, maxMs)) return -1;
    return R.now() - start;
  }
  std::unique_ptr<TestEpisode> ep;
};

TEST_F(HintTest, TheButtonShowsWithTheFirstReadyVideoAndThePointerTenSecondsLater) {
  auto s = scene();
  video->readyIn(2000);
  EXPECT_NEAR(msUntil([&] { return buttonShown(); }, 3000), 2000, 17);
  EXPECT_FALSE(s->hintPolling());
  EXPECT_NEAR(msUntil([&] { return pointerShown(); }, 11000), 10000, 17);
  EXPECT_TRUE(clip("mcSageataHint")->playing());
  EXPECT_NEAR(msUntil([&] { return !pointerShown(); }, 6000), 5000, 17);
  EXPECT_EQ(clip("mcSageataHint")->currentFrame(), 1);
  // Once per controller.
  ms(30000);
  EXPECT_FALSE(pointerShown());
}

TEST_F(HintTest, ThePointerWaitsForAReadyVideoOnlyWhereTheSceneSaysSo) {
  {
    // Castle scene 1: the video has gone at the 10 s mark; the pointer waits in steps of 10 s.
    auto s = scene(1);
    video->readyIn(0);
    h->ticks(1);
    ASSERT_TRUE(buttonShown());
    ms(9000);
    video->neverReady();
    ms(16000);  // 10 s and 20 s passed without a video
    EXPECT_FALSE(pointerShown());
    video->readyIn(0);
    EXPECT_NEAR(msUntil([&] { return pointerShown(); }, 11000), 5000, 34);
  }
  {
    // Castle scene 2: at 10 s whatever the video.
    auto s = scene(2);
    video->readyIn(0);
    h->ticks(1);
    video->neverReady();
    EXPECT_NEAR(msUntil([&] { return pointerShown(); }, 11000), 10000, 17);
  }
}

TEST_F(HintTest, CancelReopensTheGateAndRestartsTheWholePointerWait) {
  auto s = scene();
  video->readyIn(0);
  h->ticks(1);
  ms(4000);
  ASSERT_TRUE(h->tap("root.btHint"));
  EXPECT_TRUE(popShown());
  EXPECT_FALSE(s->gateOpen());
  ms(8000);
  EXPECT_FALSE(pointerShown());
  ASSERT_TRUE(h->tap("root.popVideo.btCancel"));
  EXPECT_FALSE(popShown());
  EXPECT_TRUE(s->gateOpen());
  EXPECT_NEAR(msUntil([&] { return pointerShown(); }, 11000), 10000, 34);
}

class HintVideoTest : public HintTest {
 protected:
  // Opens the pop-up and confirms.
  void confirm() {
    ASSERT_TRUE(h->tap("root.btHint"));
    ASSERT_TRUE(h->tap("root.popVideo.btYes"));
  }
};

TEST_F(HintVideoTest, AFailedVideoReopensTheGateAndKeepsTheButton) {
  auto s = scene();
  video->readyIn(0);
  video->plan({.complete = false, .delayMs = 500});
  h->ticks(1);
  confirm();
  EXPECT_FALSE(popShown());
  EXPECT_EQ(video->shows, 1);
  EXPECT_FALSE(s->gateOpen());
  ms(600);
  EXPECT_TRUE(s->gateOpen());
  EXPECT_TRUE(buttonShown());
  // The pointer timer stopped at the tap does not start again.
  ms(20000);
  EXPECT_FALSE(pointerShown());
}

TEST_F(HintVideoTest, ACompletedVideoShowsTheArrowAtTheGoalForThreeSeconds) {
  auto s = scene(3);
  s->goal = {.roomX = -500, .leftArrow = true, .rightArrow = false, .arrow = {800, 95, -90}};
  video->readyIn(0);
  video->readyAfterShowMs = 1000;
  h->ticks(1);
  confirm();
  ASSERT_TRUE(h->runUntil([&] { return clip("sc_1.mcSageata")->visible(); }, 1000));
  auto arrow = clip("sc_1.mcSageata");
  EXPECT_EQ(clip("sc_1")->x(), -500);
  EXPECT_TRUE(clip("st3")->visible());
  EXPECT_FALSE(clip("dr3")->visible());
  EXPECT_EQ(arrow->x(), 800);
  EXPECT_EQ(arrow->y(), 95);
  EXPECT_EQ(arrow->rotation(), -90);
  EXPECT_TRUE(arrow->playing());
  EXPECT_FALSE(buttonShown());
  EXPECT_FALSE(s->gateOpen());
  EXPECT_TRUE(s->hintPolling());
  // The next video shows the button again while the arrow points.
  const double buttonAt = msUntil([&] { return buttonShown(); }, 2000);
  EXPECT_NEAR(buttonAt, 1000, 34);
  ms(3000 - buttonAt - 60);
  EXPECT_FALSE(s->gateOpen());
  ms(100);
  EXPECT_TRUE(s->gateOpen());
  EXPECT_FALSE(arrow->visible());
  EXPECT_EQ(arrow->y(), -200);
  EXPECT_EQ(arrow->currentFrame(), 1);
  // The pointer bubble had not been shown yet: it follows 10 s after the button came back.
  EXPECT_NEAR(msUntil([&] { return pointerShown(); }, 11000), 10000 - (3000 - buttonAt + 40), 34);
}

TEST_F(HintVideoTest, AGoalMayMoveTheArrowOnceMoreAndKeepsItsRotationWhenItGivesNone) {
  auto s = scene(3);
  clip("sc_1.mcSageata")->setRotation(45);
  s->goal = {.roomX = 300, .leftArrow = false, .rightArrow = true, .arrow = {-85, 225, std::nullopt},
             .then = scene::HintSpot{275, 140, 0}};
  video->readyIn(0);
  h->ticks(1);
  confirm();
  ASSERT_TRUE(h->runUntil([&] { return clip("sc_1.mcSageata")->visible(); }, 1000));
  auto arrow = clip("sc_1.mcSageata");
  EXPECT_EQ(arrow->x(), -85);
  EXPECT_EQ(arrow->rotation(), 45);
  ms(1480);
  EXPECT_EQ(arrow->x(), -85);
  ms(40);
  EXPECT_EQ(arrow->x(), 275);
  EXPECT_EQ(arrow->y(), 140);
  EXPECT_EQ(arrow->rotation(), 0);
}

TEST_F(HintVideoTest, AVideoClosedEarlyOnTheRealServiceReopensTheGate) {
  // The simulated service, as the desktop game runs it: closing the video early answers
  // "failed", and the scene opens its input without a timer of its own.
  auto sim = rt::makeVideoService(rt::ServiceKind::Simulated);
  rt::services().setVideo(sim);
  sim->setup("test");
  auto s = scene();
  ASSERT_TRUE(h->runUntil([&] { return buttonShown(); }, 4000));
  confirm();
  ASSERT_TRUE(h->runUntil([] { return rt::R().stage().find("servicesOverlay.rewardedVideo") != nullptr; }, 500));
  EXPECT_FALSE(s->gateOpen());
  ms(500);
  ASSERT_TRUE(h->tap("stage.servicesOverlay.rewardedVideo"));
  ASSERT_TRUE(h->runUntil([&] { return s->gateOpen(); }, 100));
  EXPECT_FALSE(clip("sc_1.mcSageata")->visible());
  EXPECT_TRUE(buttonShown());
}

TEST_F(HintTest, ATapOnceTheVideoIsNoLongerReadyDoesNothing) {
  auto s = scene();
  video->readyIn(0);
  h->ticks(1);
  video->neverReady();
  ASSERT_TRUE(h->tap("root.btHint"));
  EXPECT_FALSE(popShown());
  EXPECT_TRUE(s->gateOpen());
}

TEST_F(HintTest, TheShutdownStopsThePollingThePointerAndHidesTheButton) {
  {
    auto s = scene();
    s->hintShutdown();
    video->readyIn(0);
    ms(20000);
    EXPECT_FALSE(buttonShown());
  }
  {
    auto s = scene();
    video->readyIn(0);
    h->ticks(1);
    ms(10500);
    ASSERT_TRUE(pointerShown());
    s->hintShutdown();
    EXPECT_FALSE(pointerShown());
    EXPECT_FALSE(buttonShown());
    EXPECT_EQ(clip("mcSageataHint")->currentFrame(), 1);
    ms(20000);
    EXPECT_FALSE(pointerShown());
  }
}

}  // namespace
}  // namespace scene_test
