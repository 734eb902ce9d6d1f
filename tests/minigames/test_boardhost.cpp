// The board host: the host screen with its difficulty switch, the start of a game on a fresh
// board, and the result card with its two ways on. Played on the pawn ring's host.
#include "reusables/minigames/boards/BoardHost.h"
#include "runtime/module.h"
#include "tests/minigames/board_fixture.h"

using namespace minigames_test;

namespace {

class Host : public BoardTest {
 protected:
  Host() : BoardTest("board_pawn") {}

  // Solves the level 1 deal that all-zero draws give (1 4 2 3 5).
  void solve() {
    for (int i : {1, 2, 3, 5}) {
      ASSERT_TRUE(h.tap("root.pawnMc.p_" + std::to_string(i))) << h.lastError();
      h.advanceMs(520);
    }
  }
};

TEST_F(Host, StartsOnItsScreenAtTheEpisodesLevelAndSwitchesIt) {
  EXPECT_EQ(frame("root"), 1);
  EXPECT_EQ(toolkit::VarClass::_nivDif, 1);
  EXPECT_EQ(h.text("root.hostMenu.txtTitle"), "Pawn Ring");
  EXPECT_EQ(frame("root.hostMenu.dif_1"), 2);
  for (int level : {2, 0, 1}) {
    ASSERT_TRUE(h.tap("root.hostMenu.dif_" + std::to_string(level)));
    EXPECT_EQ(toolkit::VarClass::_nivDif, level);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(frame("root.hostMenu.dif_" + std::to_string(i)), i == level ? 2 : 1);
  }
  // The chosen level is the one the game deals with: level 2 may leave pawns anywhere, level
  // 0 swaps two.
  ASSERT_TRUE(h.tap("root.hostMenu.dif_0"));
  ASSERT_TRUE(h.tap("root.hostMenu.btn_play"));
  EXPECT_EQ(frame("root"), 2);
  int out = 0;
  for (int i = 0; i < 5; ++i) out += frame("root.pawnMc.p_" + std::to_string(i)) != i + 1;
  EXPECT_EQ(out, 2);
  EXPECT_EQ(h.shown("root.hostResult"), false);
  // The preview of the board under the host screen is gone with it.
  EXPECT_EQ(h.node("root.preview"), nullptr);
}

TEST_F(Host, TheResultShowsOverTheBoardAndLeadsToANewGameOrTheHostScreen) {
  R.random().script({0, 0, 0, 0, 0});
  ASSERT_TRUE(h.tap("root.hostMenu.btn_play"));
  solve();
  EXPECT_EQ(h.shown("root.hostResult"), true);
  EXPECT_EQ(h.text("root.hostResult.txtResult"), "You did it!");
  EXPECT_EQ(frame("root.hostResult"), 1);
  EXPECT_TRUE(h.traceContains("[boardhost] Pawn Ring: won"));
  // The card takes the pointer: the board under it does not answer.
  EXPECT_EQ(R.input().hitTarget(271, 203)->name(), "hostResult");  // over p_4

  // Play again: a fresh board, dealt again, and the card hidden.
  auto oldBoard = h.node("root.pawnMc");
  R.random().script({0, 0, 0, 0, 0});
  ASSERT_TRUE(h.tap("root.hostResult.btn_again"));
  EXPECT_NE(h.node("root.pawnMc"), oldBoard);
  EXPECT_EQ(h.shown("root.hostResult"), false);
  EXPECT_EQ(frame("root.pawnMc.p_1"), 4);
  solve();
  EXPECT_EQ(h.shown("root.hostResult"), true);

  // Choose level: back to the host screen, where the pills act again.
  ASSERT_TRUE(h.tap("root.hostResult.btn_menu"));
  EXPECT_EQ(frame("root"), 1);
  ASSERT_TRUE(h.tap("root.hostMenu.dif_2"));
  EXPECT_EQ(toolkit::VarClass::_nivDif, 2);
}

}  // namespace
