// The runner: the ground, the arrow and the companion's moves, the obstacles of each difficulty,
// the judging of a crossing, the series and the finale.
#include <algorithm>

#include "reusables/minigames/runGameAs.h"
#include "tests/minigames/board_fixture.h"

using namespace minigames_test;
using minigames::runGameAs;

namespace {

constexpr double kLine = 240;  // the board's y 0 on the stage

class Runner : public BoardTest {
 protected:
  Runner() : BoardTest("board_runner") { lengths({{"run_pass", 300}, {"run_hit", 300}}); }

  void start(int level) {
    auto root = onBoardAt(level);
    board = root->child<rt::Clip>("runMc");
    dorbo = board->child<rt::Clip>("dorbo");
    stone = board->child<rt::Clip>("piatra");
    bee = board->child<rt::Clip>("albina");
    game = std::make_unique<runGameAs>(root, sound("run_pass"), sound("run_hit"), win.fn());
  }
  int mark(int m) const { return frame("root.runMc.v_" + std::to_string(m)); }
  double star(int m) const { return h.alpha("root.runMc.v_" + std::to_string(m) + ".stea").value(); }
  bool overlapping(const rt::ClipRef& o) const {
    return o->hitTestObject(*dorbo->getChildByName("hitMc"));
  }
  // Keeps the pointer where Dorbo will not follow it and puts him at x, in the pose `frame`.
  void standAt(double x, int pose) {
    h.moveTo(760, 100);
    dorbo->setX(x);
    dorbo->gotoAndStop(pose);
  }
  // Waits until the obstacle first overlaps Dorbo (its crossing then judges it).
  void untilOver(const rt::ClipRef& o, double timeoutMs = 12000) {
    ASSERT_TRUE(h.runUntil([&] { return overlapping(o); }, timeoutMs));
  }

  rt::ClipRef board, dorbo, stone, bee;
  std::unique_ptr<runGameAs> game;
  Calls win;
};

TEST_F(Runner, TheGroundTilesMoveAndWrapEndToEnd) {
  start(1);
  std::vector<rt::NodeRef> tiles;
  for (int i = 0; i < 20; ++i) tiles.push_back(h.node("root.runMc.b_" + std::to_string(i)));
  const double x0 = tiles[5]->x();
  h.ticks(1);
  EXPECT_EQ(tiles[5]->x(), x0 - 2);
  h.ticks(600);  // every tile has wrapped at least once
  std::vector<double> xs;
  for (auto& t : tiles) xs.push_back(t->x());
  std::sort(xs.begin(), xs.end());
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_DOUBLE_EQ(xs[i] - xs[i - 1], 50) << i;
  EXPECT_GE(xs.front(), -50 - 2);  // no gap opens at the left edge
  EXPECT_GE(xs.back(), 800);       // nor at the right one
}

TEST_F(Runner, DorboFollowsTheArrowJumpsAndDucks) {
  start(1);
  h.moveTo(500, 200);
  h.ticks(1);
  EXPECT_TRUE(h.visible("root.runMc.sageata").value());
  EXPECT_EQ(h.alpha("root.runMc.sageata"), 1);
  EXPECT_EQ(frame("root.runMc.sageata"), 1);  // above the line
  EXPECT_EQ(dorbo->x(), 500);
  h.moveTo(720, 200);  // beyond where he follows
  h.ticks(1);
  EXPECT_EQ(dorbo->x(), 500);
  // A press above the line jumps; he runs again when the jump clip raises "gataSalt".
  h.moveTo(500, 200);
  h.pressAt(500, 200);
  h.releaseAt(500, 200);
  EXPECT_EQ(dorbo->currentFrame(), 2);
  ASSERT_TRUE(h.waitEvent("root.runMc.dorbo", "gataSalt", 1000));
  EXPECT_EQ(dorbo->currentFrame(), 1);
  // A press below ducks until the release; ducking he drifts left to 350 and does not follow.
  h.moveTo(500, 300);
  h.ticks(1);
  EXPECT_EQ(frame("root.runMc.sageata"), 2);
  h.pressAt(500, 300);
  EXPECT_EQ(dorbo->currentFrame(), 3);
  h.moveTo(600, 300);
  h.ticks(10);
  EXPECT_EQ(dorbo->x(), 500 - 5 * 12);  // from the press's own tick
  h.ticks(60);
  EXPECT_EQ(dorbo->x(), 350);
  h.releaseAt(600, 300);
  EXPECT_EQ(dorbo->currentFrame(), 1);
  h.ticks(1);
  EXPECT_EQ(dorbo->x(), 600);
}

TEST_F(Runner, APendingJumpsLandingEndsADuck) {
  start(1);
  h.moveTo(500, 200);
  h.ticks(1);
  h.pressAt(500, 200);
  h.releaseAt(500, 200);
  h.moveTo(500, 300);
  h.ticks(1);
  h.pressAt(500, 300);  // ducks before the jump has landed: the jump's listener still waits
  ASSERT_EQ(dorbo->currentFrame(), 3);
  ASSERT_TRUE(h.waitEvent("root.runMc.dorbo", "gataSalt", 1000));  // the duck clip's end
  EXPECT_EQ(dorbo->currentFrame(), 1);  // though the pointer is still down
}

struct JudgingRow {
  const char* what;
  bool isBee;
  int pose;
  bool passes;
};

class Judging : public Runner, public ::testing::WithParamInterface<JudgingRow> {};

TEST_P(Judging, ACrossingNeedsItsFrame) {
  const JudgingRow& r = GetParam();
  start(1);
  const auto& o = r.isBee ? bee : stone;
  (r.isBee ? stone : bee)->setY(-1000);  // the other one out of the way
  standAt(r.isBee ? 150 : 650, r.pose);
  untilOver(o);
  EXPECT_EQ(plays("run_pass"), r.passes ? 1u : 0u);
  EXPECT_EQ(plays("run_hit"), r.passes ? 0u : 1u);
  EXPECT_EQ(star(0), r.passes ? 1 : 0);
  h.advanceMs(320);
  EXPECT_EQ(mark(0), r.passes ? 2 : 1);
  EXPECT_EQ(star(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Runner, Judging,
                         ::testing::Values(JudgingRow{"JumpingOverAStone", false, 2, true},
                                           JudgingRow{"DuckingUnderAStone", false, 3, false},
                                           JudgingRow{"StandingAtAStone", false, 1, false},
                                           JudgingRow{"DuckingUnderABee", true, 3, true},
                                           JudgingRow{"JumpingUnderABee", true, 2, false},
                                           JudgingRow{"StandingAtABee", true, 1, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Runner, TwoPassesCloseTogetherMarkTwoPlaces) {
  R.sound().overrideLength("run_pass", 3000);  // the second pass comes while the first sounds
  start(1);
  standAt(150, 3);
  stone->setY(-1000);
  untilOver(bee);
  EXPECT_EQ(star(0), 1);
  // The stone's crossing next, jumped while the bee's pass still sounds.
  stone->setY(134);
  bee->setY(-1000);
  dorbo->setX(650);
  dorbo->gotoAndStop(2);
  untilOver(stone);
  EXPECT_EQ(plays("run_pass"), 2u);
  EXPECT_EQ(star(1), 1);  // the second pass claimed the next place
  h.advanceMs(3100);
  EXPECT_EQ(mark(0), 2);
  EXPECT_EQ(mark(1), 2);
  EXPECT_EQ(mark(2), 1);
}

TEST_F(Runner, AHitClearsTheSeriesAndAPassedCrossingCanStillHit) {
  start(1);
  standAt(650, 2);
  bee->setY(-1000);
  untilOver(stone);  // jumped: a pass
  EXPECT_EQ(plays("run_pass"), 1u);
  dorbo->gotoAndStop(1);  // landed while the stone is still on him
  h.ticks(1);
  EXPECT_EQ(plays("run_hit"), 1u);
  EXPECT_EQ(star(0), 1);  // the pass's own star, still shining
  h.advanceMs(320);
  EXPECT_EQ(mark(0), 1);  // the hit's end cleared the series
  // A hit shows the stars of every mark on its frame 2 until its sound ends.
  start(1);
  for (int m : {0, 1, 2}) board->child<rt::Clip>("v_" + std::to_string(m))->gotoAndStop(2);
  standAt(650, 1);
  bee->setY(-1000);
  untilOver(stone);
  for (int m : {0, 1, 2}) EXPECT_EQ(star(m), 1) << m;
  EXPECT_EQ(star(3), 0);
  h.advanceMs(320);
  for (int m = 0; m < 5; ++m) {
    EXPECT_EQ(mark(m), 1) << m;
    EXPECT_EQ(star(m), 0) << m;
  }
}

struct CrossingRow {
  int level;
  bool bee;
  double delayMs, fromX, toX, seconds;
};

class Crossings : public Runner, public ::testing::WithParamInterface<CrossingRow> {};

TEST_P(Crossings, FollowTheDifficulty) {
  const CrossingRow& c = GetParam();
  if (c.level == 0) R.random().script({c.bee ? 0.9 : 0.1});  // the pick of the first obstacle
  start(c.level);
  const int64_t t0 = R.millis();
  const auto& o = c.bee ? bee : stone;
  dorbo->setY(-1000);  // out of every crossing's way
  const double rest = o->x();
  ASSERT_TRUE(h.runUntil([&] { return o->x() != rest; }, c.delayMs + 200));
  EXPECT_NEAR(R.millis() - t0, c.delayMs + 9, 9);  // the crossing's start or its first step
  const double startX = o->x();
  EXPECT_NEAR(startX, c.fromX, std::abs(c.toX - c.fromX) * 0.02);
  ASSERT_TRUE(h.runUntil([&] { return o->x() == c.toX; }, c.seconds * 1000 + 200));
  EXPECT_NEAR(R.millis() - t0, c.delayMs + c.seconds * 1000, 34);
}

INSTANTIATE_TEST_SUITE_P(Runner, Crossings,
                         ::testing::Values(CrossingRow{0, false, 500, 885, -100, 8},
                                           CrossingRow{0, true, 500, -100, 885, 7},
                                           CrossingRow{1, true, 1000, -105, 895, 6},
                                           CrossingRow{1, false, 500, 885, -100, 7},
                                           CrossingRow{2, true, 500, -105, 895, 5},
                                           CrossingRow{2, false, 200, 885, -100, 6}),
                         [](const auto& info) {
                           return "Level" + std::to_string(info.param.level) +
                                  (info.param.bee ? "Bee" : "Stone");
                         });

TEST_F(Runner, TheFifthPassEndsInTheFinale) {
  // Dorbo at x 300 in the pose each obstacle needs while it is near: five passes in a row.
  start(1);
  int passes = 0;
  for (int t = 0; t < 60 * 60 && passes < 5; ++t) {
    const bool beeClose = std::abs(bee->x() - 300) < 60 && bee->y() > 0;
    const bool stoneClose = std::abs(stone->x() - 300) < 60;
    h.moveTo(300, 200);
    dorbo->setX(300);
    dorbo->gotoAndStop(beeClose ? 3 : stoneClose ? 2 : 1);
    h.ticks(1);
    passes = static_cast<int>(plays("run_pass"));
    ASSERT_EQ(plays("run_hit"), 0u) << t;
  }
  ASSERT_EQ(passes, 5);
  EXPECT_EQ(mark(4), 1);
  h.advanceMs(320);  // the fifth pass's sound
  EXPECT_EQ(mark(4), 2);
  EXPECT_FALSE(h.visible("root.runMc.sageata").value());
  EXPECT_EQ(bee->y(), -335);
  EXPECT_EQ(dorbo->currentFrame(), 1);
  const double tile = h.x("root.runMc.b_3").value();
  h.advanceMs(1000);
  EXPECT_EQ(h.x("root.runMc.b_3").value(), tile);  // the ground stands still
  EXPECT_EQ(listeners("root.runMc", rt::ev::kPointerDown), 0u);
  h.advanceMs(1050);  // he has run to 550
  EXPECT_EQ(frame("root.runMc"), 2);
  EXPECT_EQ(win.n, 0);
  ASSERT_TRUE(h.waitEvent("root.runMc", "gataSageata", 1000));
  EXPECT_EQ(win.n, 1);
  h.advanceMs(10000);
  EXPECT_EQ(plays("run_pass"), 5u);
  EXPECT_EQ(win.n, 1);
}

}  // namespace

namespace {

// The window a jump over the stone, or a duck under the bee, may start in at the normal level:
// for Dorbo standing at x, the press ticks (counted from the first tick the obstacle touches
// him) from which he clears it.
class RunnerWindow : public Runner {
 protected:
  // The obstacle's first crossing with Dorbo held at x, the other obstacle kept out of the way:
  // a jump (the stone) or a duck held until the bee has gone (the bee) pressed `pressAt` ticks
  // after the obstacle first touches him (negative: before). Whether it hit him, and the ticks
  // it touched him.
  std::pair<bool, int> cross(bool stoneNotBee, double x, int pressAt) {
    if (game) game->leave();
    rec->plays.clear();
    start(1);
    const rt::ClipRef o = stoneNotBee ? stone : bee, other = stoneNotBee ? bee : stone;
    other->setY(-5000);
    // The pointer where he no longer follows it, above the line for a jump, below for a duck.
    const double py = stoneNotBee ? 100 : 400;
    h.moveTo(760, py);
    h.ticks(1);
    dorbo->setX(x);
    // The first touch, found on a probe of the same crossing.
    int firstTouch = 0;
    while (!overlapping(o) && firstTouch < 60 * 12) {
      other->setY(-5000);
      h.ticks(1);
      ++firstTouch;
    }
    if (game) game->leave();
    rec->plays.clear();
    start(1);
    const rt::ClipRef o2 = stoneNotBee ? stone : bee, other2 = stoneNotBee ? bee : stone;
    other2->setY(-5000);
    h.moveTo(760, py);
    h.ticks(1);
    dorbo->setX(x);
    int touched = 0;
    bool pressed = false;
    // The first crossing only: until a second after the first touch.
    for (int t = 0; t < firstTouch + 90; ++t) {
      if (!pressed && t == firstTouch + pressAt) {
        h.pressAt(760, py);
        pressed = true;
        if (stoneNotBee) h.releaseAt(760, py);
        else t += 1;
      } else {
        other2->setY(-5000);
        h.ticks(1);
      }
      touched += overlapping(o2);
      if (!stoneNotBee && pressed && t > firstTouch + 120 && !overlapping(o2) && dorbo->currentFrame() == 3)
        h.releaseAt(760, py);
    }
    return {plays("run_hit") > 0, touched};
  }
};

// At the normal level a jump over the stone, or a duck under the bee, started anywhere in the
// 150 ms (9 ticks) before the obstacle reaches Dorbo clears it, wherever he stands; one started
// after it has reached him is too late.
TEST_F(RunnerWindow, AJumpOrADuckStartedInTheLast150MsClearsTheObstacleWhereverDorboStands) {
  for (double x : {41.0, 150.0, 300.0, 450.0, 600.0, 699.0})
    for (bool stoneNotBee : {true, false}) {
      SCOPED_TRACE(testing::Message() << (stoneNotBee ? "the stone" : "the bee") << ", Dorbo at " << x);
      EXPECT_FALSE(cross(stoneNotBee, x, -9).first) << "pressed at the window's start";
      EXPECT_FALSE(cross(stoneNotBee, x, -1).first) << "pressed at the window's end";
      EXPECT_TRUE(cross(stoneNotBee, x, 1).first) << "pressed too late";
    }
}

}  // namespace
