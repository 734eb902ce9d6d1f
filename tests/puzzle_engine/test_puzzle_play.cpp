// Play on the board: the spread, hover and socket highlight, drags that snap (or do not), the
// solved picture, failures in the release handling and the time-out.
#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

#include "runtime/trace.h"
#include "tests/puzzle_engine/puzzle_fixture.h"

using namespace puzzle_test;
using Engine = puzzle::Puzzle2DEngine;

namespace {

class PuzzlePlay : public PuzzleTest {
 protected:
  // The pieces layer's top-most piece that is not in its own socket yet.
  std::shared_ptr<puzzle::PuzzlePiece> topLoosePiece(const Engine& e) {
    auto layer = container->findAs<rt::Container>("puzzle_pieces");
    for (int k = layer->numChildren() - 1; k >= 0; --k) {
      auto p = std::static_pointer_cast<puzzle::PuzzlePiece>(layer->getChildAt(k));
      if (e.socket(p->rowIndex, p->columnIndex)->pieceMC != p) return p;
    }
    return nullptr;
  }
  static bool atHome(const Engine& e, const rt::DisplayObject& p, int i, int j) {
    rt::Point c = cellCentre(e, i, j);
    return onStage(p).x == c.x && onStage(p).y == c.y;
  }
  std::vector<std::string> take() { return std::exchange(events, {}); }
};

const std::vector<std::string> kSnapDrop = {Engine::PAUSE_ACTIVITY, Engine::RESUME_ACTIVITY, Engine::PIECE_SNAP_TO_SOCKET};

TEST_F(PuzzlePlay, TheSpreadThrowsOnePieceEvery50MsColumnByColumnBesideTheBoard) {
  R.random().script({kSquare, 0.7, 0.5, 0.25});  // the shape, then b, u, v of the first piece
  auto e = Engine::create(settings(3));
  const std::vector<std::pair<int, int>> order = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}};
  for (size_t k = 0; k < order.size(); ++k) {
    // Piece k moves in tick 3k + 1 (50 ms are exactly three ticks).
    ticks(k == 0 ? 1 : 3);
    for (size_t m = 0; m < order.size(); ++m) {
      auto [i, j] = order[m];
      EXPECT_EQ(atHome(*e, *e->piece(i, j), i, j), m > k) << "step " << k << ", piece " << i << "," << j;
    }
  }
  EXPECT_EQ(R.tickCount(), 25u);  // 400 ms after the first piece moved
  EXPECT_DOUBLE_EQ(e->piece(1, 1)->x(), 450 + 25 - 50);
  EXPECT_DOUBLE_EQ(e->piece(1, 1)->y(), 60 + 75);
  for (auto [i, j] : order) {
    auto p = e->piece(i, j);
    EXPECT_TRUE((p->x() >= -50 && p->x() <= 0) || (p->x() >= 400 && p->x() <= 450)) << p->x();
    EXPECT_TRUE(p->y() >= 60 && p->y() <= 360) << p->y();
  }
  EXPECT_FALSE(e->gamePlayEnabled);  // the spread runs whether play is on or not
}

// The bands beside the board reach past the stage's edges for the bigger pieces: wherever the
// spread throws a piece, all of it stays on the stage, for every board size. The right band
// is not pulled in at all, so its pieces still lie over the preview.
TEST_F(PuzzlePlay, EverySpreadPieceLiesWhollyOnTheStage) {
  struct Throw {
    const char* where;
    double b, u, v;  // the random values of each piece's throw
  };
  const Throw throws[] = {
      {"left, top", 0, 0, 0},
      {"left, bottom", 0, 0, 0.999},
      {"right, top", 0.9, 0.999, 0},
      {"right, bottom", 0.9, 0.999, 0.999},
  };
  for (int n : {2, 3, 4}) {
    for (const Throw& t : throws) {
      SCOPED_TRACE(testing::Message() << n << " a side, " << t.where);
      R.random().script({kSquare});
      for (int k = 0; k < n * n; ++k) R.random().script({t.b, t.u, t.v});
      auto e = Engine::create(settings(n));
      e->enableGamePlay();
      // From the board's first frame to the end of the spread.
      for (int tick = 0; tick < 60; ++tick) {
        for (int i = 1; i <= n; ++i)
          for (int j = 1; j <= n; ++j) {
            const rt::Rect b = e->piece(i, j)->getBounds(&R.stage());
            ASSERT_TRUE(b.left() >= 0 && b.right() <= 800 && b.top() >= 0 && b.bottom() <= 480)
                << "tick " << tick << ", piece " << i << "," << j << ": " << b.left() << ".." << b.right()
                << " x " << b.top() << ".." << b.bottom();
          }
        ticks(1);
      }
      // The right band keeps its place over the preview.
      if (t.b > 0.5) {
        const double x = e->piece(1, 1)->x();
        EXPECT_GE(x, 400);
        EXPECT_LE(x, 450);
      }
      e.reset();
      container->removeAllChildren();
    }
  }
}

TEST_F(PuzzlePlay, APieceTakenBeforeItsTurnIsLeftWhereThePlayerPutIt) {
  auto e = board(3);
  record(*e);
  // Piece (1, 2) is pressed in the tick after its spread step began (its step is at 50 ms).
  auto held = e->piece(1, 2);
  ticks(3);
  ASSERT_TRUE(atHome(*e, *held, 1, 2));
  press(cellCentre(*e, 1, 2));
  EXPECT_TRUE(atHome(*e, *held, 1, 2)) << "pulled to " << held->x() << "," << held->y();
  release(cellCentre(*e, 1, 2));
  // Piece (3, 3), still on its own cell long before its turn, is put into its socket.
  auto last = e->piece(3, 3);
  drop(*last, cellCentre(*e, 3, 3));
  EXPECT_EQ(take(), (std::vector<std::string>{Engine::PAUSE_ACTIVITY, Engine::RESUME_ACTIVITY,
                                              Engine::PIECE_SNAP_TO_SOCKET, Engine::PAUSE_ACTIVITY,
                                              Engine::RESUME_ACTIVITY, Engine::PIECE_SNAP_TO_SOCKET}));
  // Piece (3, 2), lying still on its cell, is put into its socket by a release alone.
  auto still = e->piece(3, 2);
  press({790, 470});
  release(cellCentre(*e, 3, 2));
  EXPECT_EQ(take(), (std::vector<std::string>{Engine::RESUME_ACTIVITY, Engine::PIECE_SNAP_TO_SOCKET}));
  spreadAll();
  for (auto [p, i, j] : {std::tuple{held, 1, 2}, std::tuple{last, 3, 3}, std::tuple{still, 3, 2}}) {
    EXPECT_TRUE(atHome(*e, *p, i, j)) << p->name() << " moved to " << p->x() << "," << p->y();
    EXPECT_EQ(e->socket(i, j)->pieceMC, p);
  }
  EXPECT_FALSE(atHome(*e, *e->piece(3, 1), 3, 1));  // the others were spread
}

TEST_F(PuzzlePlay, EveryPieceDroppedOnItsOwnCellSnapsHomeAndTheLastOneSolves) {
  for (int n = 2; n <= 4; ++n) {
    SCOPED_TRACE("N = " + std::to_string(n));
    container->removeAllChildren();
    auto e = board(n);
    record(*e);
    spreadAll();
    for (int k = 0; k < n * n; ++k) {
      auto p = topLoosePiece(*e);
      ASSERT_TRUE(p);
      const int i = p->rowIndex, j = p->columnIndex;
      drop(*p, cellCentre(*e, i, j));
      SCOPED_TRACE(p->name());
      EXPECT_TRUE(atHome(*e, *p, i, j));
      EXPECT_EQ(e->socket(i, j)->pieceMC, p);
      EXPECT_EQ(container->findAs<rt::Container>("puzzle_pieces")->getChildIndex(p.get()), 0);
      std::vector<std::string> want = kSnapDrop;
      if (k == n * n - 1) want.push_back(Engine::PUZZLE_SOLVED);
      EXPECT_EQ(take(), want);
      if (k == n * n - 2) {
        // Taking a piece out of its socket frees the socket; putting it back snaps again.
        auto layer = container->findAs<rt::Container>("puzzle_pieces");
        layer->setChildIndex(p, layer->numChildren() - 1);
        press(onStage(*p));
        EXPECT_FALSE(e->socket(i, j)->pieceMC);
        release(onStage(*p));
        EXPECT_EQ(e->socket(i, j)->pieceMC, p);
        EXPECT_EQ(take(), kSnapDrop);
      }
    }
    EXPECT_TRUE(container->getChildByName("puzzle_image")->visible());
    EXPECT_FALSE(container->getChildByName("puzzle_grid")->visible());
    EXPECT_FALSE(container->getChildByName("puzzle_pieces")->visible());
    EXPECT_TRUE(e->gamePlayEnabled);  // until the caller switches it off
  }
}

TEST_F(PuzzlePlay, OnFourByFourADropOnATwinsSocketHandsTheOccupantToThePointer) {
  auto e = board(4);
  record(*e);
  spreadAll();
  auto twin = e->piece(2, 2), owner = e->piece(3, 3);
  auto layer = container->findAs<rt::Container>("puzzle_pieces");
  layer->setChildIndex(twin, layer->numChildren() - 1);
  drop(*twin, cellCentre(*e, 3, 3));
  EXPECT_EQ(e->socket(3, 3)->pieceMC, twin);
  EXPECT_EQ(take(), kSnapDrop);
  // The owner takes its socket back; the twin follows the pointer.
  layer->setChildIndex(owner, layer->numChildren() - 1);
  drop(*owner, cellCentre(*e, 3, 3));
  EXPECT_EQ(take(), (std::vector<std::string>{Engine::PAUSE_ACTIVITY, Engine::RESUME_ACTIVITY, Engine::PAUSE_ACTIVITY,
                                              Engine::PIECE_SNAP_TO_SOCKET}));
  EXPECT_EQ(e->socket(3, 3)->pieceMC, owner);
  EXPECT_EQ(R.input().dragged(), twin);
  EXPECT_TRUE(e->pieceDragging);
  EXPECT_EQ(layer->getChildIndex(twin.get()), layer->numChildren() - 1);
  rt::Point home = cellCentre(*e, 2, 2);
  move(home);
  EXPECT_TRUE(atHome(*e, *twin, 2, 2));
  // The next press puts it down (with a snap attempt), and its release runs the handling again.
  press(home);
  EXPECT_EQ(take(), (std::vector<std::string>{Engine::RESUME_ACTIVITY, Engine::PIECE_SNAP_TO_SOCKET}));
  release(home);
  EXPECT_EQ(take(), (std::vector<std::string>{Engine::RESUME_ACTIVITY, Engine::PIECE_SNAP_TO_SOCKET}));
  EXPECT_EQ(e->socket(2, 2)->pieceMC, twin);
  EXPECT_FALSE(R.input().dragged());
  EXPECT_FALSE(e->checkPuzzleUnpuzzled());
}

// The highlight follows the pointer; the drop probes from the piece's centre plus half its size
// (then +50 on row 2), as a stage point: just above a tall piece's socket the pointer lights the
// socket above while the piece goes into its own.
TEST_F(PuzzlePlay, TheHighlightAndTheProbeNameDifferentSocketsAtARowsEdge) {
  auto e = board(3);
  record(*e);
  spreadAll();
  auto p = e->piece(3, 2);
  auto layer = container->findAs<rt::Container>("puzzle_pieces");
  layer->setChildIndex(p, layer->numChildren() - 1);
  const rt::Rect own = e->socket(3, 2)->getBounds(nullptr), above = e->socket(3, 1)->getBounds(nullptr);
  const rt::Point at{own.x + own.w / 2, own.y - 0.5};
  const rt::Point probe{at.x - kBoardX + p->width() / 2 + 50, at.y - kBoardY + p->height() / 2};
  ASSERT_TRUE(above.contains(at.x, at.y));
  ASSERT_FALSE(own.contains(at.x, at.y));
  ASSERT_TRUE(own.contains(probe.x, probe.y));
  const rt::Point from = onStage(*p);
  press(from);
  for (int k = 1; k <= 4; ++k) move({from.x + (at.x - from.x) * k / 4, from.y + (at.y - from.y) * k / 4});
  EXPECT_EQ(e->lastHilitedSocket, e->socket(3, 1));
  release(at);
  EXPECT_EQ(take(), kSnapDrop);
  EXPECT_EQ(e->socket(3, 2)->pieceMC, p);
  EXPECT_TRUE(atHome(*e, *p, 3, 2));
}

// While a handed-over occupant follows the pointer, a tap on another piece ends the drag and
// runs the release handling for the piece pressed, not the dragged one (on 4 x 4).
TEST_F(PuzzlePlay, APressOnAnotherPieceDuringAnOccupantsDragReleasesForThePressedOne) {
  auto e = board(4);
  record(*e);
  spreadAll();
  auto twin = e->piece(2, 2), owner = e->piece(3, 3);
  auto layer = container->findAs<rt::Container>("puzzle_pieces");
  layer->setChildIndex(twin, layer->numChildren() - 1);
  drop(*twin, cellCentre(*e, 3, 3));
  layer->setChildIndex(owner, layer->numChildren() - 1);
  drop(*owner, cellCentre(*e, 3, 3));
  ASSERT_EQ(R.input().dragged(), twin);
  take();
  move(onStage(600, 300));  // the twin beside the board
  // A piece lying on its own cell, pressed with no move before (a tap elsewhere).
  auto other = e->piece(1, 4);
  other->setPosition(cellCentre(*e, 1, 4).x - kBoardX, cellCentre(*e, 1, 4).y - kBoardY);
  layer->setChildIndex(other, layer->numChildren() - 1);
  press(cellCentre(*e, 1, 4));
  EXPECT_EQ(take(), (std::vector<std::string>{Engine::RESUME_ACTIVITY, Engine::PIECE_SNAP_TO_SOCKET}));
  EXPECT_EQ(e->socket(1, 4)->pieceMC, other);
  EXPECT_FALSE(R.input().dragged());
  EXPECT_FALSE(e->pieceDragging);
  EXPECT_EQ(onStage(*twin).x, cellCentre(*e, 1, 4).x);  // put down under the press, on top
  EXPECT_EQ(onStage(*twin).y, cellCentre(*e, 1, 4).y);
  EXPECT_EQ(e->socket(3, 3)->pieceMC, owner);
  // The release over it handles the twin, which is no piece of that socket.
  release(cellCentre(*e, 1, 4));
  EXPECT_EQ(take(), (std::vector<std::string>{Engine::RESUME_ACTIVITY}));
  EXPECT_EQ(e->socket(1, 4)->pieceMC, other);
}

TEST_F(PuzzlePlay, AProbeInAnUpperSocketsTabBoxIsRefusedForTheWholeColumn) {
  auto e = board(3);
  record(*e);
  spreadAll();
  auto p = e->piece(1, 2);
  auto layer = container->findAs<rt::Container>("puzzle_pieces");
  layer->setChildIndex(p, layer->numChildren() - 1);
  // Aim the probe (piece centre + half its size, then +60 for row 1 and +50 for row 2) where
  // the box of socket (1, 1) and the top tab of socket (1, 2) overlap.
  rt::Rect upper = e->socket(1, 1)->getBounds(nullptr), own = e->socket(1, 2)->getBounds(nullptr);
  ASSERT_LT(own.top(), upper.bottom());
  const double probeY = (own.top() + upper.bottom()) / 2, probeX = own.left() + 10;
  rt::Point at{probeX - 50 - p->width() / 2 + kBoardX, probeY - p->height() / 2 + kBoardY};
  ASSERT_TRUE(upper.contains(probeX + 10, probeY));
  ASSERT_TRUE(own.contains(probeX, probeY));
  drop(*p, at);
  EXPECT_EQ(take(), (std::vector<std::string>{Engine::PAUSE_ACTIVITY, Engine::RESUME_ACTIVITY}));
  EXPECT_FALSE(e->socket(1, 2)->pieceMC);
  // The highlight follows the pointer, not the probe: it promised a socket that refused.
  EXPECT_TRUE(e->lastHilitedSocket);
  EXPECT_DOUBLE_EQ(onStage(*p).x, at.x);
  EXPECT_DOUBLE_EQ(onStage(*p).y, at.y);
}

TEST_F(PuzzlePlay, ADropBesideTheBoardStaysWhereItFell) {
  auto e = board(3);
  record(*e);
  spreadAll();
  auto p = topLoosePiece(*e);
  drop(*p, {700, 420});
  EXPECT_EQ(take(), (std::vector<std::string>{Engine::PAUSE_ACTIVITY, Engine::RESUME_ACTIVITY}));
  EXPECT_EQ(onStage(*p).x, 700);
  EXPECT_EQ(onStage(*p).y, 420);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_FALSE(e->socket(i, j)->pieceMC);
  // A drag is held inside the pieces layer's rectangle x -200..800, y 0..800.
  press(onStage(*p));
  move({5, 2});
  EXPECT_DOUBLE_EQ(p->x(), 5 - kBoardX);
  EXPECT_DOUBLE_EQ(p->y(), 0);
}

// A piece let go where its centre lies off the stage would be out of every press's reach: it
// is put down with its centre on the nearest point of the stage instead.
TEST_F(PuzzlePlay, APieceLetGoOffTheStageIsPutDownAtTheNearestPointOnIt) {
  struct Row {
    rt::Point to, put;
  };
  const Row rows[] = {
      {{400, 700}, {400, 480}},  // below
      {{-60, 300}, {0, 300}},    // left
      {{900, 820}, {800, 480}},  // beyond the corner
      {{700, 420}, {700, 420}},  // on the stage: where it fell
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.to.x << ", " << r.to.y);
    auto e = board(3);
    record(*e);
    spreadAll();
    auto p = topLoosePiece(*e);
    drop(*p, r.to);
    EXPECT_EQ(take(), (std::vector<std::string>{Engine::PAUSE_ACTIVITY, Engine::RESUME_ACTIVITY}));
    EXPECT_DOUBLE_EQ(onStage(*p).x, r.put.x);
    EXPECT_DOUBLE_EQ(onStage(*p).y, r.put.y);
    // A press there takes it again.
    press(onStage(*p));
    EXPECT_EQ(take(), (std::vector<std::string>{Engine::PAUSE_ACTIVITY}));
    release(onStage(*p));
    e.reset();
    container->removeAllChildren();
    events.clear();
  }
}

// A release beyond the drag rectangle is not over the piece, which stays at the rectangle's
// edge: it reaches no piece, and the drag goes on until the next press.
TEST_F(PuzzlePlay, AReleaseBeyondTheDragRectangleReachesNoPiece) {
  auto e = board(3);
  record(*e);
  spreadAll();
  auto p = topLoosePiece(*e);
  press(onStage(*p));
  move({400, 1200});
  EXPECT_DOUBLE_EQ(p->y(), 800);  // held at the rectangle's bottom edge
  release({400, 1200});
  EXPECT_EQ(take(), (std::vector<std::string>{Engine::PAUSE_ACTIVITY}));
  move({300, 300});
  EXPECT_DOUBLE_EQ(onStage(*p).x, 300);  // still dragged
  EXPECT_DOUBLE_EQ(onStage(*p).y, 300);
  press({300, 300});
  EXPECT_EQ(take(), (std::vector<std::string>{Engine::RESUME_ACTIVITY}));
  move({200, 200});
  EXPECT_DOUBLE_EQ(onStage(*p).x, 300);  // put down by that press
}

TEST_F(PuzzlePlay, AReleaseOverAStillPieceTriesToSnapIt) {
  auto e = board(3);
  record(*e);
  spreadAll();
  auto p = e->piece(2, 3);
  p->setPosition(cellCentre(*e, 2, 3).x - kBoardX, cellCentre(*e, 2, 3).y - kBoardY);
  auto layer = container->findAs<rt::Container>("puzzle_pieces");
  layer->setChildIndex(p, layer->numChildren() - 1);
  press({790, 470});  // on nothing
  release(onStage(*p));
  EXPECT_EQ(take(), (std::vector<std::string>{Engine::RESUME_ACTIVITY, Engine::PIECE_SNAP_TO_SOCKET}));
  EXPECT_EQ(e->socket(2, 3)->pieceMC, p);
}

TEST_F(PuzzlePlay, AFailureWhileReleasingGoesToTheTraceAndPlayGoesOn) {
  auto e = board(3);
  spreadAll();
  int snaps = 0;
  e->addListener(Engine::PIECE_SNAP_TO_SOCKET, rt::ListenerKey(this, "boom"), [&](rt::Event&) {
    if (++snaps == 1) throw std::runtime_error("the caller's handler broke");
  });
  auto p = topLoosePiece(*e);
  drop(*p, cellCentre(*e, p->rowIndex, p->columnIndex));
  EXPECT_TRUE(rt::traceContains("[Puzzle2DEngine] release of " + p->name() + " failed: the caller's handler broke"));
  EXPECT_FALSE(e->pieceDragging);
  auto q = topLoosePiece(*e);
  drop(*q, cellCentre(*e, q->rowIndex, q->columnIndex));
  EXPECT_EQ(snaps, 2);
  EXPECT_EQ(e->socket(q->rowIndex, q->columnIndex)->pieceMC, q);
}

TEST_F(PuzzlePlay, HoverLightsThePieceUnderThePointerAndTheSocketsFollowIt) {
  auto e = board(3);
  spreadAll();
  auto p = topLoosePiece(*e);
  auto tale = p->getChildByName("taleImage");
  move(onStage(*p));
  EXPECT_EQ(tale->filters(), std::vector<rt::Filter>{Engine::pieceHoverGlow()});
  EXPECT_EQ(e->rollOverTaleName, p->name());
  // Over socket (2, 1) where the right tab of socket (1, 1) reaches in: the later one lights.
  rt::Point overlap = onStage(e->taleSize + 5, e->taleSize / 2.0);
  move(overlap);
  EXPECT_TRUE(tale->filters().empty());
  EXPECT_EQ(e->rollOverTaleName, "none");
  EXPECT_EQ(e->lastHilitedSocket, e->socket(2, 1));
  EXPECT_EQ(e->socket(2, 1)->filters(), std::vector<rt::Filter>{Engine::socketHighlightGlow()});
  EXPECT_EQ(e->socket(1, 1)->filters(), std::vector<rt::Filter>{Engine::socketRestGlow()});
  // Still in the container but over no socket: the highlight stays.
  move(onStage(430 + 70, 70));
  EXPECT_EQ(e->lastHilitedSocket, e->socket(2, 1));
  // Out of the container: every socket rests.
  move({790, 470});
  EXPECT_FALSE(e->lastHilitedSocket);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_EQ(e->socket(i, j)->filters(), std::vector<rt::Filter>{Engine::socketRestGlow()});
  EXPECT_FALSE(R.stage().hasListener(rt::ev::kPointerMove));
  // With play off nothing lights.
  e->disableGamePlay();
  move(onStage(*p));
  EXPECT_TRUE(tale->filters().empty());
}

TEST_F(PuzzlePlay, TheTimeOutLeavesADraggedPieceWhereItIsAndEndsPlay) {
  auto e = board(3);
  record(*e);
  spreadAll();
  auto p = topLoosePiece(*e);
  press(onStage(*p));
  rt::Point home = cellCentre(*e, p->rowIndex, p->columnIndex);
  move(home);
  e->timeExpired();
  EXPECT_FALSE(R.input().dragged());
  EXPECT_FALSE(e->gamePlayEnabled);
  EXPECT_EQ(take(), (std::vector<std::string>{Engine::PAUSE_ACTIVITY, Engine::PAUSE_ACTIVITY}));
  move({home.x + 40, home.y});
  release({home.x + 40, home.y});
  press(home);
  release(home);
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(atHome(*e, *p, p->rowIndex, p->columnIndex));
  EXPECT_FALSE(e->socket(p->rowIndex, p->columnIndex)->pieceMC);
}

TEST_F(PuzzlePlay, NothingOfAnEngineThatIsGoneRunsOnItsBoard) {
  auto e = board(3);
  move(onStage(200, 200));  // the highlight now follows the pointer
  ASSERT_TRUE(R.stage().hasListener(rt::ev::kPointerMove));
  auto p = e->piece(1, 1);
  const double T = e->taleSize;
  e.reset();
  EXPECT_FALSE(R.stage().hasListener(rt::ev::kPointerMove));
  EXPECT_FALSE(p->getChildByName("taleImage")->hasListener(rt::ev::kPointerDown));
  spreadAll();
  EXPECT_FALSE(container->hasListener(rt::ev::kRollOver));
  // A press on the piece takes nothing up, a move carries nothing, and a release on the
  // piece's own cell snaps nothing: the piece stays as the engine left it.
  const double x = p->x(), y = p->y();
  const auto filters = p->filters().size();
  const rt::Point cell = onStage(T / 2, T / 2);
  press(onStage(*p));
  move(cell);
  EXPECT_DOUBLE_EQ(p->x(), x);
  EXPECT_DOUBLE_EQ(p->y(), y);
  p->setPosition(cell.x - kBoardX, cell.y - kBoardY);  // as if it had been carried there
  auto layer = p->parent();
  layer->setChildIndex(p, layer->numChildren() - 1);
  release(cell);
  EXPECT_EQ(layer->getChildIndex(p.get()), layer->numChildren() - 1);  // a snap sends it to the bottom
  EXPECT_EQ(p->filters().size(), filters);
  EXPECT_TRUE(rt::traceLines().empty()) << rt::traceLines().front();
}

}  // namespace
