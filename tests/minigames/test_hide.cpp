// The hide game: the holes of each difficulty, the steps of a turn, what is asked, the digs and
// the close at any moment.
#include <functional>
#include <map>
#include <set>

#include "reusables/minigames/hideGame.h"
#include "tests/minigames/board_fixture.h"

using namespace minigames_test;
using minigames::hideGame;

namespace {

const std::map<int, int> kKindOfStripY = {{170, 1}, {65, 2}, {-45, 3}, {-155, 4}, {-250, 5}};

class Hide : public BoardTest {
 protected:
  Hide() : BoardTest("board_hide") { lengths({{"j8_2", 1000}, {"beep_click", 300}, {"soundG", 500}}); }

  void start(int level) {
    game = std::make_unique<hideGame>(onBoardAt(level), sound("beep_click"), sound("soundG"), win.fn());
  }
  static std::string ob(int i) { return "root.hideMc.ob_" + std::to_string(i); }
  static std::string gr(int i) { return "root.hideMc.gr_" + std::to_string(i); }
  std::vector<int> inPlay() const {
    std::vector<int> v;
    for (int i = 0; i < 5; ++i)
      if (h.visible(gr(i)).value()) v.push_back(i);
    return v;
  }
  bool armed() const { return listeners(gr(inPlay().front()), rt::ev::kClick) > 0; }
  // Runs until the holes may be dug; the kind the bubble shows then.
  int untilAsked() {
    EXPECT_TRUE(h.runUntil([this] { return armed(); }, 20000));
    return kKindOfStripY.at(static_cast<int>(std::lround(h.y("root.hideMc.bula.mc").value())));
  }
  // The hole over which the object of `kind` was buried.
  int holeOf(int kind) const {
    for (int i : inPlay())
      if (frame(ob(i)) == kind) return i;
    return -1;
  }
  int wrongHole(int kind) const {
    for (int i : inPlay())
      if (frame(ob(i)) != kind) return i;
    return -1;
  }
  // Digs hole i and lets its digging clip end.
  void dig(int i) {
    ASSERT_TRUE(h.tap(gr(i))) << h.lastError();
    ASSERT_TRUE(h.waitEvent(gr(i), "gataSapat", 1000));
  }
  void digRight() { dig(holeOf(untilAsked())); }
  // Shovels drawn on the board: visible pictures of a shovel, at any depth.
  int shovelsShown() const {
    int n = 0;
    std::function<void(const rt::NodeRef&)> walk = [&](const rt::NodeRef& node) {
      if (!node->visible() || node->alpha() == 0) return;
      if (auto art = std::dynamic_pointer_cast<rt::Art>(node))
        n += art->file().find("shovel") != std::string::npos;
      if (auto c = std::dynamic_pointer_cast<rt::Container>(node))
        for (auto& child : c->children()) walk(child);
    };
    walk(at<rt::DisplayObject>("root.hideMc"));
    return n;
  }

  std::unique_ptr<hideGame> game;
  Calls win;
};

TEST_F(Hide, TheDifficultyDecidesTheHolesAndKindsInPlay) {
  struct Row {
    int level;
    std::vector<int> holes;
  };
  for (const Row& r : {Row{0, {1, 2, 3}}, Row{1, {0, 1, 2, 3}}, Row{2, {0, 1, 2, 3, 4}}}) {
    start(r.level);
    EXPECT_EQ(inPlay(), r.holes) << "level " << r.level;
    std::set<int> kinds;
    for (int i = 0; i < 5; ++i) {
      const bool playing = std::count(r.holes.begin(), r.holes.end(), i) > 0;
      EXPECT_EQ(h.visible(ob(i)).value(), playing) << r.level << " " << i;
      if (playing) kinds.insert(frame(ob(i)));
    }
    std::set<int> expected;
    for (int k = 1; k <= static_cast<int>(r.holes.size()); ++k) expected.insert(k);
    EXPECT_EQ(kinds, expected) << "level " << r.level;
  }
}

TEST_F(Hide, ATurnGrowsWaitsDropsCoversRollsAndAsks) {
  start(1);
  h.advanceMs(250);
  EXPECT_NEAR(at(ob(0))->scaleX(), 0.05 + 0.95 * 0.5, 0.03);  // growing, linear
  h.advanceMs(300);
  EXPECT_EQ(at(ob(0))->scaleX(), 1);
  h.advanceMs(1900);
  EXPECT_EQ(at(ob(0))->y(), -93);  // still looking
  h.advanceMs(350);
  EXPECT_GT(at(ob(0))->y(), -93);  // falling
  h.advanceMs(300);
  for (int i : inPlay()) {
    EXPECT_FALSE(h.visible(ob(i)).value()) << i;
    EXPECT_EQ(frame(gr(i)), 2) << i;
  }
  EXPECT_EQ(h.alpha("root.hideMc.bula"), 0);
  ASSERT_TRUE(h.waitEvent(gr(0), "gataAcoperit", 1000));
  h.ticks(1);
  EXPECT_EQ(frame("root.hideMc.mcZorelle"), 2);
  EXPECT_EQ(h.alpha("root.hideMc.bula"), 1);
  h.advanceMs(2950);
  EXPECT_NEAR(h.y("root.hideMc.bula.mc").value(), 170, 6);  // the first roll, through every kind
  // The second roll, to the kind asked, takes 3 s at the most; then she says it.
  ASSERT_TRUE(h.runUntil([this] { return frame("root.hideMc.mcZorelle") == 1; }, 3100));
  EXPECT_EQ(plays("j8_2"), 1u);
  EXPECT_TRUE(at<rt::Clip>("root.hideMc.mcZorelle.gura")->playing());
  EXPECT_FALSE(armed());
  h.advanceMs(980);
  EXPECT_FALSE(armed());
  h.advanceMs(40);
  EXPECT_TRUE(armed());
  EXPECT_TRUE(at(gr(2))->handCursor());
  // The shovel follows the pointer until a hole is dug.
  h.moveTo(300, 320);
  h.ticks(1);
  EXPECT_EQ(at("root.hideMc.sapa")->localToGlobal({0, 0}).x, 300);
}

TEST_F(Hide, EachSeriesAsksTwoKindsOfTheListThenTheFirstKind) {
  for (int level : {0, 1}) {
    start(level);
    std::vector<int> asked;
    for (int turn = 0; turn < 3; ++turn) {
      const int kind = untilAsked();
      asked.push_back(kind);
      dig(holeOf(kind));
      h.advanceMs(310);
    }
    EXPECT_EQ(win.n, level + 1) << level;
    EXPECT_NE(asked[0], asked[1]);
    for (int t = 0; t < 2; ++t) {
      EXPECT_GE(asked[t], 2);
      EXPECT_LE(asked[t], level + 3);
    }
    EXPECT_EQ(asked[2], 1);
  }
}

TEST_F(Hide, TheDugObjectShowsWhenTheHoleIsDugAndARightDigMarksTheSeries) {
  start(1);
  const int kind = untilAsked();
  const int hole = holeOf(kind);
  ASSERT_TRUE(h.tap(gr(hole)));
  EXPECT_FALSE(armed());
  EXPECT_EQ(h.x("root.hideMc.sapa"), 500);  // parked
  EXPECT_EQ(frame(gr(hole)), 3);
  EXPECT_FALSE(h.visible(ob(hole)).value());  // not before the digging clip's end
  // While the hole is dug one shovel shows: the parked one.
  for (int f = 1; f < 22; f = frame(gr(hole) + ".dig")) {
    EXPECT_EQ(shovelsShown(), 1) << "digging frame " << f;
    h.ticks(1);
  }
  ASSERT_TRUE(h.waitEvent(gr(hole), "gataSapat", 1000));
  EXPECT_TRUE(h.visible(ob(hole)).value());
  EXPECT_EQ(frame("root.hideMc.v_0"), 2);
  EXPECT_EQ(plays("beep_click"), 1u);
  // At the sound's end the bubble goes and a new turn deals again.
  h.advanceMs(320);
  EXPECT_EQ(h.alpha("root.hideMc.bula"), 0);
  EXPECT_EQ(h.y("root.hideMc.bula.mc"), -350);
  for (int i : inPlay()) {
    EXPECT_EQ(frame(gr(i)), 1);
    EXPECT_TRUE(h.visible(ob(i)).value());
    EXPECT_EQ(at(ob(i))->y(), -93);
  }
  EXPECT_EQ(frame("root.hideMc.v_0"), 2);
}

TEST_F(Hide, AWrongDigStartsTheSeriesAgainEvenInItsThirdTurn) {
  start(1);
  digRight();
  h.advanceMs(310);
  digRight();
  h.advanceMs(310);
  EXPECT_EQ(frame("root.hideMc.v_1"), 2);
  const int kind = untilAsked();
  EXPECT_EQ(kind, 1);
  dig(wrongHole(kind));
  EXPECT_EQ(plays("soundG"), 1u);
  EXPECT_EQ(frame("root.hideMc.v_1"), 2);
  h.advanceMs(520);
  for (int m = 0; m < 3; ++m) EXPECT_EQ(frame("root.hideMc.v_" + std::to_string(m)), 1);
  // A new series: two of the list again before the first kind.
  EXPECT_NE(untilAsked(), 1);
  EXPECT_EQ(win.n, 0);
}

TEST_F(Hide, TheThirdRightDigWinsWhenItsSoundEndsEvenWithoutVolume) {
  toolkit::VarClass::_vol = 0;
  start(1);
  for (int turn = 0; turn < 3; ++turn) {
    digRight();
    if (turn < 2) h.advanceMs(310);
  }
  EXPECT_EQ(win.n, 0);
  h.advanceMs(310);
  EXPECT_EQ(win.n, 1);
  for (const char* cls : {"j8_2", "beep_click"})
    for (auto& p : rec->playsOf(cls)) EXPECT_EQ(p.volume, 0) << cls;
  for (int i : inPlay()) EXPECT_EQ(listeners(gr(i), rt::ev::kClick), 0u);
}

TEST_F(Hide, ClosingAtAnyMomentStopsTheGameAndCallsNothing) {
  const std::vector<std::pair<std::string, std::function<void()>>> moments = {
      {"while the toys grow", [this] { h.advanceMs(200); }},
      {"during the look", [this] { h.advanceMs(1500); }},
      {"while the holes are covered", [this] { h.advanceMs(3050); }},
      {"while the bubble rolls", [this] { h.advanceMs(5000); }},
      {"while she speaks", [this] { h.advanceMs(8500); }},
      {"while a hole may be dug", [this] { untilAsked(); }},
      {"while a hole is dug",
       [this] {
         ASSERT_TRUE(h.tap(gr(holeOf(untilAsked()))));
       }},
      {"during the third right sound",
       [this] {
         for (int t = 0; t < 3; ++t) {
           digRight();
           if (t < 2) h.advanceMs(310);
         }
       }},
  };
  for (const auto& [when, before] : moments) {
    start(1);
    before();
    ASSERT_EQ(win.n, 0) << when;
    game->inchideJoc();
    std::vector<int> frames;
    for (int i : inPlay()) frames.push_back(frame(gr(i)));
    const double strip = h.y("root.hideMc.bula.mc").value();
    h.moveTo(100, 100);
    h.advanceMs(20000);
    EXPECT_EQ(win.n, 0) << when;
    EXPECT_FALSE(armed()) << when;
    EXPECT_EQ(h.y("root.hideMc.bula.mc").value(), strip) << when;
    std::vector<int> after;
    for (int i : inPlay()) after.push_back(frame(gr(i)));
    EXPECT_EQ(after, frames) << when;
    EXPECT_NE(at("root.hideMc.sapa")->localToGlobal({0, 0}).x, 100) << when;
    EXPECT_FALSE(at<rt::Clip>("root.hideMc.mcZorelle.gura")->playing()) << when;
  }
}

}  // namespace

namespace {

// The board as it is heard: its own sounds, at their own lengths.
class HideAsHeard : public Hide {
 protected:
  HideAsHeard() { R.sound().clearLengthOverrides(); }
};

// A child has to see which toy came out of the hole: on the board as the host plays it, the
// dug toy stands in its own hole, in view, for half a second at least, after a right dig as
// after a wrong one.
TEST_F(HideAsHeard, TheDugToyStaysInItsHoleLongEnoughToBeSeen) {
  h.seed(1);
  ASSERT_TRUE(h.tap("root.hostMenu.btn_play"));
  for (bool right : {true, false}) {
    SCOPED_TRACE(right ? "a right dig" : "a wrong dig");
    const int kind = untilAsked();
    const int hole = right ? holeOf(kind) : wrongHole(kind);
    dig(hole);
    int ticks = 0;
    while (h.visible(ob(hole)).value() && at(ob(hole))->y() == 90 && at(ob(hole))->x() == at(gr(hole))->x() &&
           ticks < 600) {
      ++ticks;
      h.ticks(1);
    }
    EXPECT_GE(ticks, 30) << "the toy was in view for " << ticks << " ticks";
  }
}

}  // namespace
