// The board the engine cuts: the tab rule, the geometry for 2, 3 and 4 pieces a side, the
// exact pixels of sockets and pieces, the tab shapes and what ends up in the container.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "reusables/puzzle_engine/PuzzleCut.h"
#include "tests/puzzle_engine/puzzle_fixture.h"

using namespace puzzle_test;
using puzzle::Ear;
using puzzle::Ears;
using puzzle::Side;

namespace {

class PuzzleCut : public PuzzleTest {};

std::string pattern(const Ears& ears) {
  std::string s;
  for (const auto& e : ears) {
    s += "LRTB"[static_cast<int>(e.side)];
    s += e.ear == Ear::Out ? '+' : '-';
  }
  return s;
}

TEST(PuzzleTabRule, SidesFollowTheParityOfTheCell) {
  struct Case {
    int n, i, j;
    const char* ears;
  };
  const Case cases[] = {
      {3, 1, 1, "R+B-"},     {3, 2, 1, "L-R-B+"}, {3, 2, 2, "L+R+T-B-"}, {3, 3, 3, "L+T-"},
      {3, 1, 2, "R-T+B+"},   {2, 1, 1, "R+B-"},   {2, 2, 2, "L+T-"},     {4, 4, 1, "L-B+"},
      {4, 2, 3, "L-R-T+B+"}, {1, 1, 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pattern(puzzle::getEars(c.i, c.j, c.n)), c.ears) << c.n << ": " << c.i << "," << c.j;

  for (int n = 2; n <= 4; ++n) {
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        const int border = (i == 1) + (i == n) + (j == 1) + (j == n);
        EXPECT_EQ(puzzle::getEars(i, j, n).size(), 4u - border) << n << ": " << i << "," << j;
        // A tab always meets a notch.
        if (i < n) {
          EXPECT_NE(puzzle::hasTab(puzzle::getEars(i, j, n), Side::Right),
                    puzzle::hasTab(puzzle::getEars(i + 1, j, n), Side::Left));
        }
        if (j < n) {
          EXPECT_NE(puzzle::hasTab(puzzle::getEars(i, j, n), Side::Bottom),
                    puzzle::hasTab(puzzle::getEars(i, j + 1, n), Side::Top));
        }
      }
    }
  }
}

TEST(PuzzleTabRule, OnlyTheFourByFourBoardHasTwinCells) {
  for (int n = 2; n <= 4; ++n) {
    std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> twins;
    for (int a = 0; a < n * n; ++a)
      for (int b = a + 1; b < n * n; ++b)
        if (puzzle::earsMatch(puzzle::getEars(a / n + 1, a % n + 1, n), puzzle::getEars(b / n + 1, b % n + 1, n)))
          twins.insert({{a / n + 1, a % n + 1}, {b / n + 1, b % n + 1}});
    if (n < 4) {
      EXPECT_TRUE(twins.empty()) << n;
    } else {
      EXPECT_EQ(twins, (decltype(twins){{{2, 2}, {3, 3}}, {{2, 3}, {3, 2}}}));
    }
  }
}

TEST(PuzzleTabShapes, TheCircleIsEightTangentQuadraticCurves) {
  rt::Graphics g;
  puzzle::drawCircle(g, 10, 20, 8);
  const auto& cmds = g.commands();
  ASSERT_EQ(cmds.size(), 9u);
  EXPECT_EQ(cmds[0].op, rt::PathCmd::Op::Move);
  EXPECT_DOUBLE_EQ(cmds[0].a, 18);
  EXPECT_DOUBLE_EQ(cmds[0].b, 20);
  const double t = std::tan(M_PI / 8), s = std::sin(M_PI / 4);
  EXPECT_NEAR(cmds[1].a, 18, 1e-9);
  EXPECT_NEAR(cmds[1].b, 20 + 8 * t, 1e-9);
  EXPECT_NEAR(cmds[1].c, 10 + 8 * s, 1e-9);
  EXPECT_NEAR(cmds[1].d, 20 + 8 * s, 1e-9);
  // Through (cx, cy + r), (cx - r, cy), (cx, cy - r) and back to the start.
  EXPECT_NEAR(cmds[2].c, 10, 1e-9);
  EXPECT_NEAR(cmds[2].d, 28, 1e-9);
  EXPECT_NEAR(cmds[4].c, 2, 1e-9);
  EXPECT_NEAR(cmds[6].d, 12, 1e-9);
  EXPECT_NEAR(cmds[8].c, 18, 1e-9);
  EXPECT_NEAR(cmds[8].d, 20, 1e-9);
  for (size_t k = 1; k < cmds.size(); ++k) {
    EXPECT_EQ(cmds[k].op, rt::PathCmd::Op::Curve);
    EXPECT_NEAR(std::hypot(cmds[k].a - 10, cmds[k].b - 20), 8 / std::cos(M_PI / 8), 1e-9);
    EXPECT_NEAR(std::hypot(cmds[k].c - 10, cmds[k].d - 20), 8, 1e-9);
  }
  // All three shapes span exactly r around their centre.
  for (auto draw : puzzle::kShapeDrawers) {
    rt::Graphics h;
    draw(h, 0, 0, 25);
    rt::Rect b = h.bounds();
    EXPECT_NEAR(b.x, -25, 1e-9);
    EXPECT_NEAR(b.w, 50, 1e-9);
    EXPECT_NEAR(b.h, 50, 1e-9);
  }
}

// Where each piece is cut from. d is where the cell's own corner lies inside the piece's
// picture; the picture is cut from the picture at the cell's corner minus d.
struct CellCase {
  int i, j;
  int W, H;
  int dx, dy;
};

TEST_F(PuzzleCut, GeometryOfEveryBoardSize) {
  struct BoardCase {
    int n, T;
    std::vector<CellCase> cells;
  };
  const std::vector<BoardCase> boards = {
      {2, 200, {{1, 1, 250, 199, 0, 0}, {1, 2, 199, 249, 0, 50}, {2, 1, 199, 250, 0, 0}, {2, 2, 249, 199, 50, 0}}},
      {3, 133, {{1, 1, 166, 132, 0, 0},  {1, 2, 132, 199, 0, 33}, {1, 3, 166, 132, 0, 0},
                {2, 1, 132, 166, 0, 0},  {2, 2, 199, 132, 33, 0}, {2, 3, 132, 165, 0, 33},
                {3, 1, 165, 132, 33, 0}, {3, 2, 132, 199, 0, 33}, {3, 3, 165, 132, 33, 0}}},
      {4, 100, {{1, 1, 125, 99, 0, 0},  {1, 2, 99, 150, 0, 25}, {1, 4, 99, 124, 0, 25}, {2, 2, 150, 99, 25, 0},
                {2, 3, 99, 150, 0, 25}, {4, 1, 99, 125, 0, 0},  {4, 4, 124, 99, 25, 0}}},
  };
  for (const BoardCase& bc : boards) {
    SCOPED_TRACE("N = " + std::to_string(bc.n));
    container->removeAllChildren();
    auto e = board(bc.n);
    EXPECT_EQ(e->taleSize, bc.T);
    EXPECT_EQ(e->gridSize, bc.n);
    for (const CellCase& c : bc.cells) {
      SCOPED_TRACE(std::to_string(c.i) + "," + std::to_string(c.j));
      auto s = e->socket(c.i, c.j);
      auto p = e->piece(c.i, c.j);
      ASSERT_TRUE(s && p);
      EXPECT_EQ(s->x(), (c.i - 1) * bc.T);
      EXPECT_EQ(s->y(), (c.j - 1) * bc.T);
      EXPECT_EQ(imageOf(*s)->width(), bc.T - 1);
      EXPECT_EQ(imageOf(*s)->height(), bc.T - 1);
      EXPECT_EQ(s->rowIndex, c.i);  // the column number, as the field has always held it
      EXPECT_EQ(s->columnIndex, c.j);
      auto pic = pictureOf(*p);
      ASSERT_TRUE(pic);
      EXPECT_EQ(pic->width(), c.W);
      EXPECT_EQ(pic->height(), c.H);
      // Built on its own cell: its registration point at the cell's centre, its picture over
      // the cell.
      EXPECT_DOUBLE_EQ(p->x(), (c.i - 1) * bc.T + bc.T / 2.0);
      EXPECT_DOUBLE_EQ(p->y(), (c.j - 1) * bc.T + bc.T / 2.0);
      auto holder = p->findAs<rt::Clip>("taleImage.bitmap");
      EXPECT_DOUBLE_EQ(holder->x(), -(bc.T / 2.0 + c.dx));
      EXPECT_DOUBLE_EQ(holder->y(), -(bc.T / 2.0 + c.dy));
      EXPECT_EQ(p->width(), c.W);
      EXPECT_EQ(p->height(), c.H);
    }
  }
}

TEST_F(PuzzleCut, SocketsAreExactlyTheirColourOrExactlyTransparent) {
  for (double shape : {kCircle, kSquare, kDiamond}) {
    container->removeAllChildren();
    auto e = board(3, shape);
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        auto img = imageOf(*e->socket(i, j));
        int clear = 0, other = 0;
        for (int y = 0; y < img->height(); ++y) {
          for (int x = 0; x < img->width(); ++x) {
            uint32_t p = img->getPixel(x, y);
            if (p == 0) ++clear;
            else if (p != 0xFF2D8CD7u) ++other;
          }
        }
        // No edge of a notch survives as a blend of the key and the socket colour.
        EXPECT_EQ(other, 0) << i << "," << j;
        int notches = 0;
        for (const auto& ear : e->getEars(i, j)) notches += ear.ear == Ear::In;
        EXPECT_EQ(clear > 0, notches > 0) << i << "," << j;
      }
    }
  }
}

TEST_F(PuzzleCut, TheBoardsShapeShowsInItsNotches) {
  // Offsets from the centre of the bottom notch of cell (1, 1), in units of r.
  struct Case {
    double u;
    void (*drawer)(rt::Graphics&, double, double, double);
    bool at06, at08;  // (0.6, -0.6) and (0.8, -0.8) inside the notch
  };
  const Case cases[] = {
      {kCircle, puzzle::drawCircle, true, false},
      {kSquare, puzzle::drawSquare, true, true},
      {kDiamond, puzzle::drawTriangle, false, false},
  };
  for (const Case& c : cases) {
    container->removeAllChildren();
    auto e = board(3, c.u);
    EXPECT_EQ(e->shapeGenerator, c.drawer);
    auto img = imageOf(*e->socket(1, 1));
    const double T = e->taleSize, r = T / 4;
    auto at = [&](double k) { return img->getPixel(static_cast<int>(T / 2 + k * r), static_cast<int>(T - k * r)); };
    EXPECT_EQ(img->getPixel(static_cast<int>(T / 2), static_cast<int>(T - 2)), 0u);
    EXPECT_EQ(at(0.6) == 0, c.at06) << c.u;
    EXPECT_EQ(at(0.8) == 0, c.at08) << c.u;
    // The tab of the cell below is the same shape at the same place.
    auto tabs = e->socket(1, 2)->getChildByName("earMC_1");
    ASSERT_TRUE(tabs);
    const auto& tab = std::static_pointer_cast<rt::Shape>(tabs)->graphics();
    int outside = 0;
    for (int y = 0; y < img->height(); ++y)
      for (int x = 0; x < img->width(); ++x)
        if (img->getPixel(x, y) == 0 && !tab.fillContains({x + 0.5, y + 0.5 - T})) ++outside;
    EXPECT_EQ(outside, 0);
  }
}

TEST_F(PuzzleCut, PiecesShowThePictureInsideTheirSocketsOutline) {
  for (int n = 2; n <= 4; ++n) {
    container->removeAllChildren();
    auto e = board(n, kCircle);
    const int T = e->taleSize;
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        SCOPED_TRACE(std::to_string(n) + ": " + std::to_string(i) + "," + std::to_string(j));
        auto img = imageOf(*e->socket(i, j));
        auto pic = pictureOf(*e->piece(i, j));
        auto holder = e->piece(i, j)->findAs<rt::Clip>("taleImage.bitmap");
        const int dx = static_cast<int>(-holder->x() - T / 2.0), dy = static_cast<int>(-holder->y() - T / 2.0);
        int wrong = 0;
        // Every pixel of the socket's body is opaque in the piece and shows the picture at the
        // same place of the board; every notch pixel is clear.
        for (int v = 0; v < T - 1; ++v) {
          for (int u = 0; u < T - 1; ++u) {
            uint32_t want = img->getPixel(u, v) == 0 ? 0u : pictureColour((i - 1) * T + u, (j - 1) * T + v);
            if (pic->getPixel(u + dx, v + dy) != want) ++wrong;
          }
        }
        EXPECT_EQ(wrong, 0);
        // A tab's centre is opaque and shows the picture beyond the cell's edge.
        for (const auto& ear : e->getEars(i, j)) {
          if (ear.ear != Ear::Out) continue;
          rt::Point m = puzzle::sideMidpoint(ear.side, T);
          const double push = T / 8.0;  // half way out into the tab
          double mx = m.x + (ear.side == Side::Right ? push : ear.side == Side::Left ? -push : 0);
          double my = m.y + (ear.side == Side::Bottom ? push : ear.side == Side::Top ? -push : 0);
          int bx = static_cast<int>(std::floor((i - 1) * T + mx)), by = static_cast<int>(std::floor((j - 1) * T + my));
          EXPECT_EQ(pic->getPixel(static_cast<int>(std::floor(mx)) + dx, static_cast<int>(std::floor(my)) + dy),
                    pictureColour(bx, by));
          // Beside the round tab, in the corner of its box, the piece is clear.
          const double out = 0.9 * T / 4;
          const bool across = ear.side == Side::Left || ear.side == Side::Right;
          double cx = m.x + (ear.side == Side::Right ? out : ear.side == Side::Left ? -out : out);
          double cy = m.y + (ear.side == Side::Bottom ? out : ear.side == Side::Top ? -out : out);
          if (across) cy = m.y - out;
          EXPECT_EQ(pic->getPixel(static_cast<int>(std::floor(cx)) + dx, static_cast<int>(std::floor(cy)) + dy) >> 24, 0u);
        }
      }
    }
  }
}

TEST_F(PuzzleCut, TheContainerHoldsGridPreviewPictureAndPiecesInThatOrder) {
  auto marker = std::make_shared<rt::Clip>();  // what the container held before
  marker->setName("before");
  container->addChild(marker);
  auto e = board(3);
  std::vector<std::string> names;
  for (auto& c : container->children()) names.push_back(c->name());
  EXPECT_EQ(names, (std::vector<std::string>{"before", "puzzle_grid", "chenar_preview", "puzzle_image", "puzzle_pieces"}));
  auto image = container->getChildByName("puzzle_image");
  EXPECT_FALSE(image->visible());
  EXPECT_DOUBLE_EQ(image->width(), 400);
  EXPECT_DOUBLE_EQ(image->height(), 400);
  EXPECT_DOUBLE_EQ(image->x(), 0);
  auto frame = container->findAs<rt::Clip>("chenar_preview");
  EXPECT_DOUBLE_EQ(frame->x(), 430);
  EXPECT_DOUBLE_EQ(frame->y(), 0);
  EXPECT_NEAR(frame->width(), 140, 1e-9);
  EXPECT_NEAR(frame->height(), 140, 1e-9);
  auto small = frame->getChildByName("puzzle_preview");
  ASSERT_TRUE(small);
  EXPECT_EQ(frame->getChildIndex(small.get()), frame->numChildren() - 1);
  EXPECT_DOUBLE_EQ(small->x(), 2);
  EXPECT_DOUBLE_EQ(small->y(), 3);
  EXPECT_NEAR(small->width(), 140, 1e-9);  // 145 - 5 and 146 - 6, in the frame's own units
  EXPECT_NEAR(small->height(), 140, 1e-9);
  // The image surface is the picture, pixel for pixel.
  ASSERT_TRUE(e->imageBitmap);
  EXPECT_EQ(e->imageBitmap->width(), 400);
  for (int k = 0; k < 400; k += 37) EXPECT_EQ(e->imageBitmap->getPixel(k, 399 - k), pictureColour(k, 399 - k));

  auto grid = container->findAs<rt::Clip>("puzzle_grid");
  ASSERT_EQ(grid->numChildren(), 9);
  for (int k = 0; k < 9; ++k) {
    auto s = std::static_pointer_cast<rt::Clip>(grid->getChildAt(k));
    EXPECT_EQ(s->name(), "socket_" + std::to_string(k / 3 + 1) + "_" + std::to_string(k % 3 + 1));
    EXPECT_EQ(s->filters(), std::vector<rt::Filter>{puzzle::Puzzle2DEngine::socketRestGlow()});
    for (int c = 1; c < s->numChildren(); ++c) EXPECT_EQ(s->getChildAt(c)->name(), "earMC_" + std::to_string(k));
  }
  EXPECT_EQ(e->socket(2, 2)->numChildren(), 3);  // two tabs, both "earMC_4"
  EXPECT_EQ(e->piece(2, 3)->findAs<rt::Clip>("taleImage.bitmap")->filters(),
            std::vector<rt::Filter>{puzzle::Puzzle2DEngine::pieceBevel()});
  EXPECT_FALSE(e->lastHilitedSocket);
}

}  // namespace
