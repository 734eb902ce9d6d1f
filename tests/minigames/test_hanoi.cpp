// The Tower of Hanoi: the goal picture, which disks answer, how a drop is judged, the win and
// the exit button.
#include "reusables/minigames/matchGameAs.h"
#include "tests/minigames/board_fixture.h"

using namespace minigames_test;
using minigames::matchGameAs;

namespace {

const double kPegX[3] = {220, 400, 580};

class Hanoi : public BoardTest {
 protected:
  Hanoi() : BoardTest("board_hanoi") {}

  void start() { game = std::make_unique<matchGameAs>(onBoard(), win.fn(), closed.fn()); }
  static std::string slot(int level, int peg) {
    return "root.matchMc.drop_" + std::to_string(level) + std::to_string(peg);
  }
  bool shows(int level, int peg) const { return h.visible(slot(level, peg)).value_or(false); }
  // The frames of a peg's visible slots, bottom up.
  std::vector<int> peg(int p) const {
    std::vector<int> f;
    for (int l = 0; l < 5 && shows(l, p); ++l) f.push_back(frame(slot(l, p)));
    return f;
  }
  // Puts disks (frames, bottom up) on the pegs, as a position to play from.
  void set(const std::vector<std::vector<int>>& pegs) {
    for (int p = 0; p < 3; ++p)
      for (int l = 0; l < 5; ++l) {
        auto s = clip(slot(l, p));
        const bool has = l < static_cast<int>(pegs[p].size());
        s->setVisible(has);
        if (has) s->gotoAndStop(pegs[p][l]);
      }
  }
  rt::Result drop(int level, int from, double x, double y = 300) {
    return h.drag(slot(level, from), x, y, 6);
  }

  std::unique_ptr<matchGameAs> game;
  Calls win, closed;
};

TEST_F(Hanoi, TheGoalPictureShowsFor3SecondsAndNothingAnswersMeanwhile) {
  start();
  EXPECT_EQ(peg(0), (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_TRUE(peg(1).empty() && peg(2).empty());
  EXPECT_TRUE(h.shown("root.matchMc.modelMc").value());
  EXPECT_EQ(listeners(slot(4, 0), rt::ev::kPointerDown), 0u);
  ASSERT_TRUE(h.press("root.matchMc.bt_exit"));
  h.advanceMs(2900);
  EXPECT_EQ(closed.n, 0);
  EXPECT_NE(h.node("root.matchMc.modelMc"), nullptr);
  h.advanceMs(150);
  EXPECT_EQ(h.node("root.matchMc.modelMc"), nullptr);
  // Only each peg's top disk answers.
  EXPECT_EQ(listeners(slot(4, 0), rt::ev::kPointerDown), 1u);
  for (int l = 0; l < 4; ++l) EXPECT_EQ(listeners(slot(l, 0), rt::ev::kPointerDown), 0u) << l;
  EXPECT_TRUE(at(slot(4, 0))->handCursor());
  ASSERT_TRUE(drop(3, 0, kPegX[2]));  // a disk under the top one does not follow
  EXPECT_EQ(peg(0).size(), 5u);
  EXPECT_TRUE(peg(2).empty());
}

TEST_F(Hanoi, ADropIsJudgedWhereItFallsAndTheDiskGoesBack) {
  start();
  h.advanceMs(3050);
  struct Row {
    const char* what;
    std::vector<std::vector<int>> before;
    int level, from;
    double x;
    std::vector<std::vector<int>> after;
  };
  const Row rows[] = {
      {"onto an empty peg", {{2, 3, 4, 5, 6}, {}, {}}, 4, 0, kPegX[2], {{2, 3, 4, 5}, {}, {6}}},
      {"onto a bigger disk", {{2, 3, 4, 5}, {}, {6}}, 3, 0, kPegX[1], {{2, 3, 4}, {5}, {6}}},
      {"onto a smaller disk", {{2, 3, 4}, {5}, {6}}, 2, 0, kPegX[2], {{2, 3, 4}, {5}, {6}}},
      {"beside every peg", {{2, 3, 4}, {5}, {6}}, 0, 2, 720, {{2, 3, 4}, {5}, {6}}},
      {"back onto its own peg", {{2, 3, 4}, {5}, {6}}, 0, 1, kPegX[1], {{2, 3, 4}, {5}, {6}}},
      {"the smallest back home", {{2, 3, 4}, {5}, {6}}, 0, 2, kPegX[0], {{2, 3, 4, 6}, {5}, {}}},
  };
  for (const Row& r : rows) {
    ASSERT_EQ((std::vector<std::vector<int>>{peg(0), peg(1), peg(2)}), r.before) << r.what;
    auto disk = at(slot(r.level, r.from));
    const double x = disk->x(), y = disk->y();
    const int depth = disk->parent()->getChildIndex(disk.get());
    ASSERT_TRUE(drop(r.level, r.from, r.x)) << r.what << ": " << h.lastError();
    EXPECT_EQ((std::vector<std::vector<int>>{peg(0), peg(1), peg(2)}), r.after) << r.what;
    // The dragged clip never stays where it was dropped: a move shows in the target slot.
    EXPECT_EQ(disk->x(), x);
    EXPECT_EQ(disk->y(), y);
    EXPECT_EQ(disk->parent()->getChildIndex(disk.get()), depth) << r.what;
  }
  EXPECT_EQ(win.n, 0);
}

TEST_F(Hanoi, ThePegsAreTriedInOrderAndTheFirstOverlapDecides) {
  start();
  // The middle peg's zone overlaps the first's: a disk of the first peg dropped in both stays,
  // though the middle peg would take it.
  at("root.matchMc.b_1")->setX(300);
  h.advanceMs(3050);
  ASSERT_TRUE(drop(4, 0, 262));
  EXPECT_EQ(peg(0).size(), 5u);
  EXPECT_TRUE(peg(1).empty());
  ASSERT_TRUE(drop(4, 0, 330));  // in the middle peg's zone only
  EXPECT_EQ(peg(1), (std::vector<int>{6}));
}

TEST_F(Hanoi, OnlyTheTowerOnTheLastPegWins) {
  start();
  set({{6}, {2, 3, 4, 5}, {}});
  h.advanceMs(3050);
  ASSERT_TRUE(drop(0, 0, kPegX[1]));
  EXPECT_EQ(peg(1), (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(win.n, 0);
  // Rebuilt on the last peg, the fifth disk's landing wins at once.
  game.reset();
  start();
  set({{6}, {}, {2, 3, 4, 5}});
  h.advanceMs(3050);
  ASSERT_TRUE(drop(0, 0, kPegX[2]));
  EXPECT_EQ(win.n, 1);
  EXPECT_EQ(closed.n, 0);
  for (int p = 0; p < 3; ++p)
    for (int l = 0; l < 5; ++l) EXPECT_EQ(listeners(slot(l, p), rt::ev::kPointerDown), 0u);
  ASSERT_TRUE(h.press("root.matchMc.bt_exit"));
  EXPECT_EQ(closed.n, 0);
}

TEST_F(Hanoi, TheExitButtonClosesExceptDuringADrag) {
  start();
  h.advanceMs(3050);
  EXPECT_EQ(listeners("root.matchMc.bt_exit", rt::ev::kPointerDown), 1u);
  ASSERT_TRUE(h.press(slot(4, 0)));
  h.moveTo(700, 200);
  EXPECT_EQ(listeners("root.matchMc.bt_exit", rt::ev::kPointerDown), 0u);
  h.releaseAt(700, 200);
  EXPECT_EQ(listeners("root.matchMc.bt_exit", rt::ev::kPointerDown), 1u);
  ASSERT_TRUE(h.press("root.matchMc.bt_exit"));
  EXPECT_EQ(closed.n, 1);
  EXPECT_EQ(win.n, 0);
  EXPECT_EQ(listeners(slot(4, 0), rt::ev::kPointerDown), 0u);
  EXPECT_EQ(listeners("root.matchMc.bt_exit", rt::ev::kPointerDown), 0u);
}

}  // namespace
