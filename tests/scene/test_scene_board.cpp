// Leaving a room for a board on another root frame and coming back: to the room kept on the
// root, or to a room built afresh for a new controller that knows how the board ended; the
// scene's effect sounds handed to a board; the controller's tweens with a step callback.
#include "tests/scene/scene_fixture.h"

namespace scene_test {
namespace {


constexpr int kRoomFrame = 2, kBoardFrame = 10;

class SceneBoardTest : public SceneRun {
 protected:
  // A gold mine room on frame 2 with its views, the arrows armed, on its middle view, with a
  // ready video so that the hint button is up and the pointer bubble's timer runs.
  std::shared_ptr<FixtureScene> roomScene(const std::string& room = "sc_1") {
    ep = std::make_unique<TestEpisode>(EpisodeId::GoldMine);
    auto& v = ep->values.scenes[1];
    v.room = room;
    v.roomFrame = kRoomFrame;
    ep->prepare = [](FixtureScene& s) {
      s.members = [](FixtureScene& sc, scene::Gate& g) { sc.armArrows(g); };
      s.onOpening = [](FixtureScene& sc) {
        sc.room()->setX(400);
        sc.arataLocuri();
        sc.startGame();
      };
    };
    video->readyIn(0);
    auto s = startScene(*ep, 2, kRoomFrame);
    h->ticks(2);
    return s;
  }
  bool shown(const std::string& path) const { return h->visible("root." + path).value_or(false); }
  std::unique_ptr<TestEpisode> ep;
};

TEST_F(SceneBoardTest, LeavingHidesTheArrowsShutsTheHintDownAndMovesTheRoot) {
  auto s = roomScene();
  ASSERT_TRUE(shown("btHint"));
  ASSERT_TRUE(shown("st") && shown("dr"));
  s->disableGame();
  s->leaveForBoard(kBoardFrame);
  EXPECT_EQ(root()->currentFrame(), kBoardFrame);
  EXPECT_EQ(s->boardFrame(), kBoardFrame);
  EXPECT_FALSE(shown("st") || shown("dr"));
  EXPECT_FALSE(shown("btHint"));
  EXPECT_FALSE(s->hintPolling());
  // The pointer bubble's wait was stopped with it: nothing points at the hint on the board.
  ms(30000);
  EXPECT_FALSE(shown("mcSageataHint"));
}

TEST_F(SceneBoardTest, ComingBackToTheKeptRoomShowsTheTotalAndPollsAgain) {
  auto s = roomScene();
  auto room = clip("sc_1");
  room->setX(-400);  // left on the right view
  s->arataLocuri();
  clip("sc_1.el_0")->setAlpha(0.5);
  s->disableGame();
  s->leaveForBoard(kBoardFrame);
  store().set("punctaj", 370);  // the board's points
  s->backFromBoard();
  EXPECT_EQ(root()->currentFrame(), kRoomFrame);
  EXPECT_EQ(s->boardFrame(), 0);
  // The same room, as it was left.
  EXPECT_EQ(clip("sc_1"), room);
  EXPECT_EQ(room->x(), -400);
  EXPECT_EQ(clip("sc_1.el_0")->alpha(), 0.5);
  // The arrows as the right view wants them, the total, the hint's polling.
  EXPECT_TRUE(shown("st"));
  EXPECT_FALSE(shown("dr"));
  EXPECT_EQ(h->text("root.txtPT").value_or(""), "370");
  EXPECT_TRUE(s->hintPolling());
  h->ticks(1);
  EXPECT_TRUE(shown("btHint"));
  // The scene's own steps open its gate again.
  s->enableGame();
  EXPECT_TRUE(h->press("root.st"));
  EXPECT_EQ(room->x(), 400);
  h->releaseAt(0, 0);
}

TEST_F(SceneBoardTest, ComingBackToARebuiltRoomHandsOnWithTheOutcome) {
  auto s = roomScene("sc_b");
  auto oldRoom = clip("sc_b");
  ASSERT_TRUE(oldRoom);
  oldRoom->setX(-400);
  s->disableGame();
  s->leaveForBoard(kBoardFrame);
  EXPECT_FALSE(clip("sc_b"));  // the board's frame lies outside the room's frames
  EXPECT_EQ(s->boardOutcome(), 0);

  auto next = std::make_shared<FixtureScene>(ep->episode, 2);
  int outcomeAtSetUp = -1;
  next->onOpening = [&](FixtureScene& sc) {
    outcomeAtSetUp = sc.boardOutcome();
    sc.startGame();
  };
  s->backToNewRoom(next, 2);
  EXPECT_EQ(root()->currentFrame(), kRoomFrame);
  EXPECT_TRUE(s->handedOver());
  EXPECT_FALSE(s->gateOpen());
  // The new controller was set up on a room built afresh, knowing how the board ended.
  auto newRoom = clip("sc_b");
  ASSERT_TRUE(newRoom);
  EXPECT_NE(newRoom, oldRoom);
  EXPECT_EQ(newRoom->x(), 400);
  EXPECT_EQ(outcomeAtSetUp, 2);
  EXPECT_EQ(next->boardOutcome(), 2);
  EXPECT_TRUE(next->gateOpen());
  EXPECT_TRUE(next->hintPolling() || shown("btHint"));
  // The old controller's late steps open nothing.
  s->enableGame();
  EXPECT_FALSE(s->gateOpen());
}

TEST_F(SceneBoardTest, TheScenesEffectSoundsAreHandedToTheBoard) {
  auto s = roomScene();
  // The gold mine's rooms make soundC, soundG and bad_sound when attached.
  auto bad = s->effectSound("bad_sound");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->className(), "bad_sound");
  EXPECT_EQ(s->effectSound("bad_sound"), bad);  // the scene's own, each time
  // One the scene did not make is made for the board.
  auto chime = s->effectSound("magic");
  ASSERT_TRUE(chime);
  EXPECT_EQ(chime->className(), "magic");
  EXPECT_FALSE(s->effectSound("no_such_sound"));
}

TEST_F(SceneBoardTest, TheControllersTweensCallBackAfterEveryStep) {
  auto s = roomScene();
  auto item = clip("sc_1.el_0");
  {
    // A property tween of half a second: 30 steps, then its end.
    int steps = 0, ends = 0, stepsAtEnd = -1;
    s->tweenTo(item, 0.5, {.x = 300}, rt::Ease::Linear, [&] { ++ends; stepsAtEnd = steps; },
               [&] { ++steps; });
    ms(1000);
    EXPECT_EQ(steps, 30);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(stepsAtEnd, 30);
  }
  {
    // A throw: one step a tick; stopped from its own step it neither steps nor ends again.
    item->setX(0);
    item->setY(0);
    int steps = 0, ends = 0;
    rt::TweenRef flight;
    flight = s->throwTween(item, 1.0, {.x = {.v = 600, .a = 0, .f = 0}, .y = {.v = 0, .a = 0, .f = 0}},
                           [&] {
                             if (++steps == 10) flight->stop();
                           },
                           [&] { ++ends; });
    ms(2000);
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(ends, 0);
    EXPECT_NEAR(item->x(), 100, 1);  // ten ticks at 600 px/s
  }
  {
    // A whole throw ends after 60 steps; a controller that has left hears neither.
    int steps = 0, ends = 0;
    s->throwTween(item, 1.0, {}, [&] { ++steps; }, [&] { ++ends; });
    ms(2000);
    EXPECT_EQ(steps, 60);
    EXPECT_EQ(ends, 1);
    steps = ends = 0;
    s->throwTween(item, 1.0, {}, [&] { ++steps; }, [&] { ++ends; });
    root()->removeChild(s);
    ep->scenes.clear();
    s.reset();
    ms(2000);
    EXPECT_EQ(steps + ends, 0);
  }
}

}  // namespace
}  // namespace scene_test
