// The board host: the host screen with its difficulty switch, the start of a game on a fresh
// board, and the result card with its two ways on. Played on the pawn ring's host.
#include "reusables/minigames/boards/BoardHost.h"
#include "runtime/module.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/surface.h"
#include "tests/minigames/board_fixture.h"

using namespace minigames_test;

namespace {

class Host : public BoardTest {
 protected:
  Host() : BoardTest("board_pawn") {}

  // Solves the level 1 deal that all-zero draws give (1 4 2 3 5): the last slide is still
  // under way when this returns.
  void solve() {
    for (int i : {1, 2, 3, 5}) {
      ASSERT_TRUE(h.tap("root.pawnMc.p_" + std::to_string(i))) << h.lastError();
      if (i != 5) h.advanceMs(520);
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
  ASSERT_TRUE(h.runUntil([this] { return h.traceContains("[boardhost] Pawn Ring: won"); }, 1000));
  // The won board shows for a moment, then the card.
  EXPECT_EQ(h.shown("root.hostResult"), false);
  h.advanceMs(880);
  EXPECT_EQ(h.shown("root.hostResult"), false);
  h.advanceMs(40);
  EXPECT_EQ(h.shown("root.hostResult"), true);
  EXPECT_EQ(h.text("root.hostResult.txtResult"), "You did it!");
  EXPECT_EQ(frame("root.hostResult"), 1);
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
  h.advanceMs(1500);
  EXPECT_EQ(h.shown("root.hostResult"), true);

  // Choose level: back to the host screen, where the pills act again.
  ASSERT_TRUE(h.tap("root.hostResult.btn_menu"));
  EXPECT_EQ(frame("root"), 1);
  ASSERT_TRUE(h.tap("root.hostMenu.dif_2"));
  EXPECT_EQ(toolkit::VarClass::_nivDif, 2);
}

class HanoiHostTest : public BoardTest {
 protected:
  HanoiHostTest() : BoardTest("board_hanoi") {}
};

TEST_F(HanoiHostTest, AGameClosedByItsExitButtonIsReportedAtOnce) {
  ASSERT_TRUE(h.tap("root.hostMenu.btn_play"));
  h.advanceMs(3050);  // the goal picture
  ASSERT_TRUE(h.press("root.matchMc.bt_exit"));
  EXPECT_EQ(h.shown("root.hostResult"), true);
  EXPECT_EQ(frame("root.hostResult"), 2);
  EXPECT_EQ(h.text("root.hostResult.txtResult"), "Closed");
  // Play again: a fresh board with its goal picture.
  ASSERT_TRUE(h.tap("root.hostResult.btn_again"));
  EXPECT_NE(h.node("root.matchMc.modelMc"), nullptr);
}

class GoldCartHost : public BoardTest {
 protected:
  GoldCartHost() : BoardTest("board_catch_gold") {}
};

TEST_F(GoldCartHost, HidesThePointerWhileTheGameRunsAndShowsItAfterItsCallback) {
  EXPECT_FALSE(R.platform().pointerHidden);
  ASSERT_TRUE(h.tap("root.hostMenu.btn_play"));
  EXPECT_TRUE(R.platform().pointerHidden);
  // Three bad catches: the cart goes under every bad thing low enough to be caught.
  auto board = h.clip("root.gameMc");
  auto cart = board->child<rt::Clip>("vagon");
  for (int t = 0; t < 60 * 60 && !h.traceContains("Gold Cart: lost"); ++t) {
    for (int k = 0; k < 10; ++k) {
      auto o = board->child<rt::Clip>("pica_" + std::to_string(k));
      if (o->alpha() > 0 && o->currentFrame() >= 5 && o->y() > 300) cart->setX(o->x());
      if (o->alpha() > 0 && o->currentFrame() < 5 && o->y() > 300 && std::abs(o->x() - cart->x()) < 100)
        cart->setX(o->x() > 0 ? -340 : 300);
    }
    EXPECT_TRUE(R.platform().pointerHidden);
    h.ticks(1);
  }
  ASSERT_TRUE(h.traceContains("Gold Cart: lost"));
  EXPECT_FALSE(R.platform().pointerHidden);
}

// Every board: how a player leaves it, and its host screen.
struct BoardRow {
  const char* module;
  int boardFrame;
  const char* closeButton;  // the board's way out, or the host's; none where the game has none
};
void PrintTo(const BoardRow& b, std::ostream* os) { *os << b.module; }

class EveryBoard : public BoardTest, public ::testing::WithParamInterface<BoardRow> {
 protected:
  EveryBoard() : BoardTest(GetParam().module) {}
  void play() {
    ASSERT_TRUE(h.tap("root.hostMenu.btn_play")) << h.lastError();
    h.advanceMs(3100);  // past the Tower of Hanoi's goal picture
    ASSERT_EQ(frame("root"), GetParam().boardFrame);
  }
};

// The back key during a game stops the game and shows the card that says so; on the card it
// goes to the host screen, and only there does it leave the application.
TEST_P(EveryBoard, TheBackKeyLeavesTheGameThenTheCardAndOnlyOnTheHostScreenTheApplication) {
  play();
  h.backKey();
  h.ticks(1);
  EXPECT_FALSE(R.exitRequested());
  EXPECT_EQ(h.shown("root.hostResult"), true);
  EXPECT_EQ(h.text("root.hostResult.txtResult").value_or(""), "Closed");
  EXPECT_FALSE(R.platform().pointerHidden);
  // The game has stopped: nothing of it reports later.
  h.advanceMs(20000);
  EXPECT_EQ(h.text("root.hostResult.txtResult").value_or(""), "Closed");
  EXPECT_EQ(frame("root"), GetParam().boardFrame);
  h.backKey();
  h.ticks(1);
  EXPECT_FALSE(R.exitRequested());
  EXPECT_EQ(frame("root"), 1);
  h.backKey();
  h.ticks(1);
  EXPECT_TRUE(R.exitRequested());
}

TEST_P(EveryBoard, ItsWayOutShowsTheCard) {
  if (!GetParam().closeButton) GTEST_SKIP() << "left by the back key";
  play();
  ASSERT_TRUE(h.tap(GetParam().closeButton)) << h.lastError();
  h.advanceMs(100);
  EXPECT_EQ(h.shown("root.hostResult"), true);
  EXPECT_EQ(h.text("root.hostResult.txtResult").value_or(""), "Closed");
}

// The host screen offers the difficulty only where the game reads it, and its how-to lines end
// above "How hard?".
TEST_P(EveryBoard, ItsHostScreenReadsCleanly) {
  const bool levels = std::string(GetParam().module) != "board_hanoi";
  for (const char* n : {"txtLevel", "dif_0", "dif_1", "dif_2"})
    EXPECT_EQ(h.shown(std::string("root.hostMenu.") + n), levels) << n;
  EXPECT_EQ(h.node("root.hostMenu.dif_0")->hasListener(rt::ev::kPointerDown), levels);
  // The rows the how-to text draws in: the frame with it and without it.
  auto how = h.node("root.hostMenu.txtHow");
  ASSERT_TRUE(how);
  rt::Surface with{800, 480, false, 0xFFFFFFFF}, without{800, 480, false, 0xFFFFFFFF};
  rt::Renderer().render(R.stage(), with);
  how->setVisible(false);
  rt::Renderer().render(R.stage(), without);
  how->setVisible(true);
  int lowest = -1;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 800; ++x)
      if (with.getPixel(x, y) != without.getPixel(x, y)) lowest = y;
  ASSERT_GT(lowest, 0) << "no how-to text drawn";
  if (levels) {
    EXPECT_LT(lowest, 240) << "the how-to text reaches row " << lowest << ", where \"How hard?\" stands";
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, EveryBoard,
                         ::testing::Values(BoardRow{"board_jigsaw", 10, "root.hostClose"},
                                           BoardRow{"board_catch_gold", 2, nullptr},
                                           BoardRow{"board_catch_school", 2, "root.gameMc.bt_exit"},
                                           BoardRow{"board_hide", 2, "root.hideMc.bt_exit"},
                                           BoardRow{"board_pawn", 2, "root.hostClose"},
                                           BoardRow{"board_hanoi", 2, "root.matchMc.bt_exit"},
                                           BoardRow{"board_shapes", 2, nullptr},
                                           BoardRow{"board_runner", 2, "root.hostClose"}),
                         [](const auto& info) { return std::string(info.param.module).substr(6); });

}  // namespace
