// The gold mine jigsaw's board: its content as the gold mine will place it, and its host.
#include "reusables/minigames/puzzleAs.h"
#include "reusables/puzzle_engine/Puzzle2DEngine.h"
#include "runtime/library.h"
#include "tests/minigames/board_fixture.h"

using namespace minigames_test;

namespace {

class JigsawBoard : public BoardTest {
 protected:
  JigsawBoard() : BoardTest("board_jigsaw") {}
  std::shared_ptr<rt::Library> library() const { return root()->library(); }
};

TEST_F(JigsawBoard, ThePictureAndThePreviewFrameHaveTheSizesTheCutNeeds) {
  auto picture = library()->create("peisaj_1");
  ASSERT_TRUE(picture);
  rt::Rect box = picture->contentBounds();
  EXPECT_EQ(box.x, 0);  // registered at its top-left corner
  EXPECT_EQ(box.y, 0);
  EXPECT_EQ(box.w, 400);
  EXPECT_EQ(box.h, 400);
  auto frame = library()->create("chenar_preview");
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width(), 145);
  EXPECT_EQ(frame->height(), 146);
}

TEST_F(JigsawBoard, TheBoardFrameAndTheFramesATimeOutPassesThrough) {
  auto r = onBoard(10);
  auto container = at<rt::Container>("root.containerMc");
  ASSERT_TRUE(container);
  EXPECT_EQ(container->numChildren(), 0);
  EXPECT_TRUE(puzzle::containerFitsBoard(*container, 400));
  // Where every piece dropped on its own cell's centre snaps home, for 2, 3 and 4 a side.
  EXPECT_EQ(container->x(), 125);
  EXPECT_EQ(container->y(), 40);
  EXPECT_TRUE(h.node("root.baraTimer.masca"));
  EXPECT_EQ(h.alpha("root.stars"), 0);
  EXPECT_FALSE(at<rt::Clip>("root.stars")->mouseEnabled());  // its sparkles never catch a piece's press
  auto score = h.node("root.txtPT");
  auto bar = h.node("root.baraTimer");
  // 10 -> 8 -> 9 -> 10: the score text is the same, the rest is made afresh.
  r->gotoAndStop(8);
  EXPECT_EQ(h.node("root.txtPT"), score);
  EXPECT_FALSE(h.node("root.containerMc"));
  r->gotoAndStop(9);
  EXPECT_EQ(h.node("root.txtPT"), score);
  r->gotoAndStop(10);
  EXPECT_EQ(h.node("root.txtPT"), score);
  EXPECT_NE(h.node("root.baraTimer"), bar);
  // The frames passed through only stop, and hold nothing that code attaches behaviour to.
  const rt::SymbolDef* def = r->symbol();
  for (int f : {8, 9}) {
    auto it = def->scripts.find(f);
    ASSERT_NE(it, def->scripts.end());
    ASSERT_EQ(it->second.size(), 1u);
    EXPECT_EQ(it->second[0].op, rt::FrameAction::Op::Stop);
    for (const auto& layer : def->layers) {
      for (const auto& span : layer.spans) {
        if (span.first <= f && f <= span.last && span.content.kind == rt::InstanceContent::Kind::Symbol) {
          EXPECT_TRUE(library()->symbol(span.content.symbol)->linkage.empty()) << span.name;
        }
      }
    }
  }
}

TEST_F(JigsawBoard, PlayStartsTheJigsawOnlyOnceTheButtonIsLetGo) {
  h.seed(3);
  ASSERT_TRUE(h.press("root.hostMenu.btn_play"));
  EXPECT_EQ(frame("root"), 10);
  EXPECT_EQ(at<rt::Container>("root.containerMc")->numChildren(), 0);
  // The release falls where a piece of the new board would lie on its own cell.
  h.releaseAt(400, 365);
  auto pieces = at<rt::Container>("root.containerMc.puzzle_pieces");
  ASSERT_TRUE(pieces);
  EXPECT_EQ(pieces->numChildren(), 9);
  h.advanceMs(600);
  int home = 0;
  for (auto& c : pieces->children()) {
    auto p = std::static_pointer_cast<puzzle::PuzzlePiece>(c);
    home += p->x() == (p->rowIndex - 1) * 133 + 66.5 && p->y() == (p->columnIndex - 1) * 133 + 66.5;
  }
  EXPECT_EQ(home, 0);  // every piece was thrown beside the board; none went into its socket
  EXPECT_EQ(h.text("root.txt_T").value_or("").substr(0, 3), "80:");  // the clock runs
}

// Thrown to the far corners of the bands beside the board, the pieces still lie wholly on the
// stage: on the first board of every level and on the board a time-out brings back.
struct JigsawLevel {
  int level, n;
  double seconds;
};
void PrintTo(const JigsawLevel& l, std::ostream* os) { *os << "level " << l.level; }

class JigsawLevels : public JigsawBoard, public ::testing::WithParamInterface<JigsawLevel> {
 protected:
  // The shape, then for every piece the left band's far edge, top and bottom in turn.
  void throwToTheEdges() {
    R.random().script({0.5});
    const int n = GetParam().n;
    for (int k = 0; k < n * n; ++k) R.random().script({0.0, 0.0, k % 2 ? 0.999 : 0.0});
  }
  // Every tick from the board's first to the end of the spread.
  void everyPieceOnTheStage(const char* board) {
    const int n = GetParam().n;
    for (int tick = 0; tick < 60; ++tick) {
      auto pieces = at<rt::Container>("root.containerMc.puzzle_pieces");
      ASSERT_TRUE(pieces);
      ASSERT_EQ(pieces->numChildren(), n * n);
      for (auto& p : pieces->children()) {
        const rt::Rect b = p->getBounds(&R.stage());
        ASSERT_TRUE(b.left() >= 0 && b.right() <= 800 && b.top() >= 0 && b.bottom() <= 480)
            << board << " board, tick " << tick << ", " << p->name() << ": " << b.left() << ".." << b.right()
            << " x " << b.top() << ".." << b.bottom();
      }
      h.ticks(1);
    }
  }
};

TEST_P(JigsawLevels, EveryPieceLiesWhollyOnTheStageOnTheFirstBoardAndOnTheRetry) {
  const JigsawLevel& c = GetParam();
  ASSERT_TRUE(h.tap("root.hostMenu.dif_" + std::to_string(c.level)));
  ASSERT_TRUE(h.press("root.hostMenu.btn_play"));
  throwToTheEdges();
  h.releaseAt(790, 10);
  everyPieceOnTheStage("first");
  // The clock runs out; the card's other go is thrown the same way.
  ASSERT_TRUE(h.runUntil([&] { return h.visible("root.hostResult").value_or(false); }, c.seconds * 1000 + 3000));
  throwToTheEdges();
  ASSERT_TRUE(h.tap("root.hostResult.btn_again"));
  everyPieceOnTheStage("retry");
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, JigsawLevels,
                         ::testing::Values(JigsawLevel{0, 2, 40}, JigsawLevel{1, 3, 80}, JigsawLevel{2, 4, 120}),
                         [](const auto& info) { return "level" + std::to_string(info.param.level); });

}  // namespace
