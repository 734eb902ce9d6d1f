// The pawn ring: the deal of each difficulty, the moves into the centre and round the ring,
// and the win on frames.
#include <set>

#include "reusables/minigames/pawnGameAs.h"
#include "tests/minigames/board_fixture.h"

using namespace minigames_test;
using minigames::pawnGameAs;

namespace {

class Pawn : public BoardTest {
 protected:
  Pawn() : BoardTest("board_pawn") {}

  std::unique_ptr<pawnGameAs> start(int level) {
    toolkit::VarClass::_nivDif = level;
    return std::make_unique<pawnGameAs>(onBoard(), win.fn());
  }
  std::vector<int> ring() const {
    std::vector<int> f;
    for (int i = 0; i < 5; ++i) f.push_back(frame(place(i)));
    return f;
  }
  static std::string place(int i) { return "root.pawnMc.p_" + std::to_string(i); }
  double alpha(int i) const { return h.alpha(place(i)).value_or(-1); }
  // Taps a place and lets its slide (0.5 s) end.
  void move(int i) {
    ASSERT_TRUE(h.tap(place(i))) << h.lastError();
    h.advanceMs(520);
  }

  Calls win;
};

TEST_F(Pawn, EachDifficultyDealsItsArrangement) {
  // Every draw 0 shuffles [0 1 2 3 4] into [1 2 3 4 0].
  struct Row {
    int level;
    std::vector<int> frames;
  };
  for (const Row& row : {Row{0, {1, 3, 2, 4, 5}}, Row{1, {1, 4, 2, 3, 5}}, Row{2, {5, 1, 2, 3, 4}}}) {
    R.random().script({0, 0, 0, 0, 0});
    auto game = start(row.level);
    EXPECT_EQ(ring(), row.frames) << "level " << row.level;
    EXPECT_EQ(alpha(5), 0);
  }
  // Over many deals: two pawns out of place at level 0, three at level 1, every pawn once.
  for (int level : {0, 1}) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
      R.random().reseed(seed);
      auto game = start(level);
      auto f = ring();
      int out = 0;
      for (int i = 0; i < 5; ++i) out += f[i] != i + 1;
      EXPECT_EQ(out, level == 0 ? 2 : 3) << "seed " << seed;
      EXPECT_EQ(std::set<int>(f.begin(), f.end()).size(), 5u);
    }
  }
}

TEST_F(Pawn, MovesGoIntoTheCentreThenRoundTheRing) {
  R.random().script({0, 0, 0, 0, 0});
  auto game = start(1);  // 1 4 2 3 5, centre empty
  // With the centre empty any ring pawn goes there, whatever its neighbours.
  move(0);
  EXPECT_EQ(alpha(0), 0);
  EXPECT_EQ(alpha(5), 1);
  EXPECT_EQ(frame("root.pawnMc.p_5"), 1);
  EXPECT_EQ(frame(place(0)), 1);  // an emptied place keeps the pawn that left it
  EXPECT_DOUBLE_EQ(h.x(place(0)).value(), 400);  // and is back at its own place
  // Centre taken: p_2's neighbours p_1 and p_3 are both taken, it stays.
  move(2);
  EXPECT_EQ(alpha(2), 1);
  EXPECT_EQ(frame(place(2)), 2);
  // p_1's first neighbour (p_0) is empty: 4 moves there.
  move(1);
  EXPECT_EQ(alpha(1), 0);
  EXPECT_EQ(frame(place(0)), 4);
  // The centre pawn goes to the one empty ring place, wherever it is.
  move(5);
  EXPECT_EQ(alpha(5), 0);
  EXPECT_EQ(alpha(1), 1);
  EXPECT_EQ(frame(place(1)), 1);
  EXPECT_EQ(win.n, 0);
}

TEST_F(Pawn, ATapDuringASlideDoesNothing) {
  R.random().script({0, 0, 0, 0, 0});
  auto game = start(1);
  ASSERT_TRUE(h.tap(place(1)));
  ASSERT_TRUE(h.tap(place(2)));  // while 4 slides into the centre
  h.advanceMs(1000);
  EXPECT_EQ(alpha(2), 1);
  EXPECT_EQ(frame("root.pawnMc.p_5"), 4);
  // Re-armed once the slide is over.
  move(2);
  EXPECT_EQ(alpha(2), 0);
}

TEST_F(Pawn, TheLastPawnHomeWinsOnceWhenItsSlideEnds) {
  R.random().script({0, 0, 0, 0, 0});
  auto game = start(1);  // 1 4 2 3 5
  move(1);
  move(2);
  move(3);
  ASSERT_TRUE(h.tap(place(5)));
  EXPECT_EQ(win.n, 0);  // the slide is still under way
  h.advanceMs(520);
  EXPECT_EQ(win.n, 1);
  EXPECT_EQ(ring(), (std::vector<int>{1, 2, 3, 4, 5}));
  // Nothing is armed any more.
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(listeners(place(i), rt::ev::kClick), 0u) << i;
  game.reset();
  h.advanceMs(1000);
  EXPECT_EQ(win.n, 1);
}

TEST_F(Pawn, ASolvedDealAtTheHardestLevelWinsWithTheFirstMove) {
  // Draws that leave [0 1 2 3 4] as it is: entry k swaps with itself.
  R.random().script({0.8, 0.6, 0.4, 0.2, 0});
  auto game = start(2);
  ASSERT_EQ(ring(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(win.n, 0);  // nothing is tested before a move
  move(3);  // 4 into the centre: p_3 is empty but still shows 4
  EXPECT_EQ(win.n, 1);
  EXPECT_EQ(alpha(3), 0);
}

}  // namespace
