// The shape sorter: the layouts of the difficulties, the judging of a drop, the loss at the
// third wrong drop and the win when the last outline is filled.
#include <set>

#include "reusables/minigames/shapeGameAs.h"
#include "tests/minigames/board_fixture.h"

using namespace minigames_test;
using minigames::shapeGameAs;

namespace {

class Shapes : public BoardTest {
 protected:
  Shapes() : BoardTest("board_shapes") { lengths({{"beep_click", 400}, {"soundG", 600}}); }

  void start(int level) {
    game = std::make_unique<shapeGameAs>(onBoardAt(level), sound("beep_click"), sound("soundG"), lose.fn(),
                                         win.fn());
  }
  std::string target(int k) const {
    return "root.shapeMc.forme.drop_" + std::to_string(toolkit::VarClass::_nivDif) + std::to_string(k);
  }
  int targets() const {
    int n = 0;
    while (h.node(target(n))) ++n;
    return n;
  }
  // The shape that fits outline k.
  std::string fits(int k) const { return "root.shapeMc.drag_" + std::to_string(frame(target(k)) - 1); }
  // A shape that fits no outline.
  std::string decoy() const {
    std::set<int> wanted;
    for (int k = 0; k < targets(); ++k) wanted.insert(frame(target(k)) - 1);
    for (int i = 0; i < 12; ++i)
      if (!wanted.count(i)) return "root.shapeMc.drag_" + std::to_string(i);
    return "";
  }
  rt::Result dropOn(const std::string& shape, int k) {
    auto c = h.centre(target(k)).value();
    return h.drag(shape, c.x, c.y, 6);
  }
  int fill(int k) const { return frame(target(k) + ".fill"); }
  bool armed(const std::string& shape) const { return listeners(shape, rt::ev::kPointerDown) > 0; }

  std::unique_ptr<shapeGameAs> game;
  Calls win, lose;
};

TEST_F(Shapes, EachDifficultyShowsItsLayoutWithDifferentWantedKinds) {
  struct Row {
    int level, formeFrame, targets;
  };
  for (const Row& r : {Row{0, 1, 6}, Row{1, 2, 9}, Row{2, 3, 12}}) {
    start(r.level);
    EXPECT_EQ(frame("root.shapeMc.forme"), r.formeFrame);
    ASSERT_EQ(targets(), r.targets) << "level " << r.level;
    std::set<int> kinds;
    for (int k = 0; k < r.targets; ++k) kinds.insert(frame(target(k)));
    EXPECT_EQ(kinds.size(), static_cast<size_t>(r.targets));
    EXPECT_EQ(decoy().empty(), r.level == 2);
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(armed("root.shapeMc.drag_" + std::to_string(i)));
  }
  // Outline k wants kind list[k] + 1 of the shuffled list 0..11: every draw 0 turns it into
  // 1 2 .. 11 0.
  R.random().script(std::vector<double>(12, 0.0));
  start(0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(frame(target(k)), k + 2);
}

TEST_F(Shapes, ARightDropFillsTheOutlineWhenItsSoundEnds) {
  start(1);
  const std::string shape = fits(4);
  auto node = h.node(shape);
  const double x = node->x(), y = node->y();
  const int depth = node->parent()->getChildIndex(node.get());
  ASSERT_TRUE(dropOn(shape, 4));
  EXPECT_FALSE(h.visible(shape).value());
  EXPECT_EQ(node->x(), x);
  EXPECT_EQ(node->y(), y);
  EXPECT_EQ(node->parent()->getChildIndex(node.get()), depth);
  EXPECT_EQ(fill(4), 2);
  EXPECT_EQ(plays("beep_click"), 1u);
  // No shape can be dragged while the sound plays.
  EXPECT_FALSE(armed(fits(0)));
  h.advanceMs(300);
  EXPECT_EQ(fill(4), 2);
  h.advanceMs(150);
  EXPECT_EQ(fill(4), 3);
  EXPECT_TRUE(armed(fits(0)));
  // A filled outline keeps its area: any other shape dropped there is wrong.
  ASSERT_TRUE(dropOn(fits(0), 4));
  EXPECT_EQ(frame("root.shapeMc.v_0"), 2);
  EXPECT_EQ(plays("soundG"), 1u);
  EXPECT_TRUE(h.visible(fits(0)).value());
}

TEST_F(Shapes, TheThirdWrongDropLosesWhenItsSoundEnds) {
  start(1);
  ASSERT_TRUE(h.drag(decoy(), 760, 420, 6));  // beside every outline: not counted
  EXPECT_EQ(frame("root.shapeMc.v_0"), 1);
  EXPECT_TRUE(armed(decoy()));
  for (int m = 0; m < 3; ++m) {
    ASSERT_TRUE(dropOn(decoy(), m)) << h.lastError();
    EXPECT_EQ(frame("root.shapeMc.v_" + std::to_string(m)), 2);
    EXPECT_FALSE(armed(decoy()));
    h.advanceMs(550);
    EXPECT_EQ(lose.n, 0);
    h.advanceMs(100);
    EXPECT_EQ(armed(decoy()), m < 2) << m;
  }
  EXPECT_EQ(lose.n, 1);
  EXPECT_EQ(win.n, 0);
  EXPECT_EQ(listeners(decoy(), rt::ev::kPointerUp), 0u);
}

TEST_F(Shapes, ADropOverTwoOutlinesIsJudgedByTheLowerIndex) {
  start(1);
  // Outline 1 pulled next to outline 0: a drop between them overlaps both drop areas.
  auto c0 = h.centre(target(0)).value();
  at(target(1))->setPosition(c0.x + 30, c0.y);
  ASSERT_TRUE(h.drag(fits(1), c0.x + 15, c0.y, 6));
  EXPECT_EQ(frame("root.shapeMc.v_0"), 2);  // outline 0 judged it: wrong
  h.advanceMs(700);
  ASSERT_TRUE(h.drag(fits(0), c0.x + 15, c0.y, 6));
  EXPECT_EQ(fill(0), 2);  // right for outline 0
}

TEST_F(Shapes, TheLastOutlineWinsOnceItsSoundEndsEvenWithoutVolume) {
  toolkit::VarClass::_vol = 0;
  start(0);
  for (int k = 0; k < 6; ++k) {
    ASSERT_TRUE(dropOn(fits(k), k));
    EXPECT_EQ(win.n, 0);
    h.advanceMs(450);
  }
  EXPECT_EQ(win.n, 1);
  EXPECT_EQ(lose.n, 0);
  for (const auto& p : rec->playsOf("beep_click")) EXPECT_EQ(p.volume, 0);
  EXPECT_EQ(listeners(decoy(), rt::ev::kPointerDown), 0u);
  EXPECT_EQ(listeners(decoy(), rt::ev::kPointerUp), 0u);
}

}  // namespace
