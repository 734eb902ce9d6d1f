// The two tilt catch games: the carrier's tilt, the drops of each difficulty and their kinds,
// the judging of a catch, the ends of both games, and `inchideJoc`.
#include <set>

#include "reusables/minigames/boards/boardClips.h"
#include "reusables/minigames/catchGame.h"
#include "tests/minigames/board_fixture.h"

using namespace minigames_test;
using minigames::catchGame;
using minigames::catchGameSchool;

namespace {

// Draws that leave a shuffled list of n entries as it is (entry k swaps with itself).
std::vector<double> keepOrder(int n) {
  std::vector<double> u;
  for (int k = n - 1; k >= 0; --k) u.push_back((k + 0.5) / n);
  return u;
}

class Catch : public BoardTest {
 protected:
  explicit Catch(bool school) : BoardTest(school ? "board_catch_school" : "board_catch_gold"), school(school) {
    lengths({{"soundG", 500}, {"beep_click", 300}});
    for (int n = 1; n <= 10; ++n) R.sound().overrideLength("jn" + std::to_string(n), 400);
  }

  void start(int level) {
    auto root = onBoardAt(level);
    board = root->child<rt::Clip>("gameMc");
    carrier = board->child<rt::Clip>(school ? "cos" : "vagon");
    auto won = [this] { ++wins; };
    auto lost = [this](rt::Event& e) {
      ++losses;
      auto c = std::static_pointer_cast<rt::Channel>(e.payload);
      lostTo = c ? c->soundClass() : "?";
    };
    using minigames::numbered;
    if (school) {
      schoolGame = std::make_unique<catchGameSchool>(
          numbered(board, "pica_", 10), numbered(board, "v_", 5), root,
          rt::Sound::fromLibrary("beep_click"), rt::Sound::fromLibrary("soundG"), won, lost);
    } else {
      std::vector<std::string> voices;
      for (int n = 1; n <= 10; ++n) voices.push_back("jn" + std::to_string(n));
      goldGame = std::make_unique<catchGame>(numbered(board, "pica_", 10), numbered(board, "v_", 3), root,
                                             rt::Sound::fromLibrary("soundC"),
                                             rt::Sound::fromLibrary("soundG"), voices, won, lost);
    }
  }
  rt::ClipRef object(int k) const { return board->child<rt::Clip>("pica_" + std::to_string(k)); }
  std::vector<int> falling() const {
    std::vector<int> f;
    for (int k = 0; k < 10; ++k)
      if (object(k)->alpha() > 0) f.push_back(k);
    return f;
  }
  // The carrier's hit strip out of every object's way, or back.
  void reach(bool on) { carrier->getChildByName("hitMc")->setY(on ? 0 : 2000); }
  // Catches judged so far: each plays its sound.
  int caught() const {
    int n = 0;
    for (auto& p : rec->plays) n += p.className == "soundG" || p.className == "beep_click" || p.className.rfind("jn", 0) == 0;
    return n;
  }
  // Puts the carrier under the lowest falling object whose kind `want` accepts, once no other
  // object is low near it, until one catch has been judged. The carrier cannot catch meanwhile.
  void catchOne(const std::function<bool(int)>& want, const std::function<void()>& justBefore = {}) {
    const int before = caught();
    for (int t = 0; t < 60 * 30 && caught() == before; ++t) {
      rt::ClipRef best;
      for (int k : falling())
        if (want(object(k)->currentFrame()) && (!best || object(k)->y() > best->y())) best = object(k);
      // Low enough to be caught in this very tick.
      bool alone = best && best->y() > 324;
      for (int k : falling())
        if (alone && object(k) != best && object(k)->y() > 260 && std::abs(object(k)->x() - best->x()) < 110)
          alone = false;
      reach(alone);
      if (alone) carrier->setX(best->x());
      if (alone && justBefore) justBefore();
      h.ticks(1);
    }
    reach(false);
  }
  bool good(int kind) const { return school ? kind == carrier->currentFrame() : kind < 5; }
  void catchGood() {
    catchOne([this](int k) { return good(k); });
  }
  void catchBad() {
    catchOne([this](int k) { return !good(k); });
  }
  size_t tiltListeners() { return R.input().accelerometer().listenerCount(rt::Accelerometer::kUpdate); }

  bool school;
  rt::ClipRef board, carrier;
  std::unique_ptr<catchGame> goldGame;
  std::unique_ptr<catchGameSchool> schoolGame;
  int wins = 0, losses = 0;
  std::string lostTo;
};

class GoldCatch : public Catch {
 protected:
  GoldCatch() : Catch(false) {}
};
class SchoolCatch : public Catch {
 protected:
  SchoolCatch() : Catch(true) {}
};

// A reading of a g moves the carrier a x its factor to the left a tick, within its limits.
struct TiltRow {
  bool school;
  double factor, left, right;
};

class Tilt : public Catch, public ::testing::WithParamInterface<TiltRow> {
 protected:
  Tilt() : Catch(GetParam().school) {}
};

TEST_P(Tilt, MovesTheCarrierByItsFactorWithinItsLimits) {
  const TiltRow& row = GetParam();
  start(1);
  const double x0 = carrier->x();
  h.tilt(0.1);
  h.ticks(1);
  EXPECT_NEAR(carrier->x(), x0 - 0.1 * row.factor, 1e-9);
  h.tilt(-0.1);
  h.ticks(2);
  EXPECT_NEAR(carrier->x(), x0 + 0.1 * row.factor, 1e-9);
  h.tilt(1);
  h.ticks(60);
  EXPECT_EQ(carrier->x(), row.left);
  h.tilt(-1);
  h.ticks(60);
  EXPECT_EQ(carrier->x(), row.right);
  // The arrow keys of the emulated source: 0.3 g.
  h.tiltOff();
  h.arrowKeys(true, false);
  h.ticks(1);
  EXPECT_NEAR(carrier->x(), row.right - 0.3 * row.factor, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Catch, Tilt,
                         ::testing::Values(TiltRow{false, 70, -360, 320}, TiltRow{true, 100, -330, 340}),
                         [](const auto& info) { return info.param.school ? "SchoolBasket" : "GoldCart"; });

// The first drop after 500 ms, the next after the interval; a missed object reaches y 380 after
// the fall time, then vanishes and goes home.
struct DropRow {
  bool school;
  int level;
  double intervalMs, fallS;
};

class Drops : public BoardTest, public ::testing::WithParamInterface<DropRow> {
 protected:
  Drops() : BoardTest(GetParam().school ? "board_catch_school" : "board_catch_gold") {}
};

TEST_P(Drops, FollowTheDifficulty) {
  const DropRow& row = GetParam();
  toolkit::VarClass::_nivDif = row.level;
  auto root = onBoard();
  auto board = root->child<rt::Clip>("gameMc");
  auto carrier = board->child<rt::Clip>(row.school ? "cos" : "vagon");
  carrier->getChildByName("hitMc")->setY(2000);
  using minigames::numbered;
  std::unique_ptr<catchGame> gold;
  std::unique_ptr<catchGameSchool> school;
  if (row.school)
    school = std::make_unique<catchGameSchool>(numbered(board, "pica_", 10), numbered(board, "v_", 5),
                                               root, nullptr, nullptr, [] {}, [](rt::Event&) {});
  else
    gold = std::make_unique<catchGame>(numbered(board, "pica_", 10), numbered(board, "v_", 3), root,
                                       nullptr, nullptr, std::vector<std::string>{}, [] {},
                                       [](rt::Event&) {});
  auto visible = [&] {
    std::vector<rt::ClipRef> v;
    for (int k = 0; k < 10; ++k)
      if (auto o = board->child<rt::Clip>("pica_" + std::to_string(k)); o->alpha() > 0) v.push_back(o);
    return v;
  };
  const int64_t t0 = R.millis();
  ASSERT_TRUE(h.runUntil([&] { return !visible().empty(); }, 1000));
  EXPECT_NEAR(R.millis() - t0, 500, 17);
  auto first = visible().front();
  const double homeX = first->x(), homeY = first->y();
  ASSERT_TRUE(h.runUntil([&] { return visible().size() == 2; }, row.intervalMs + 100));
  EXPECT_NEAR(R.millis() - t0, 500 + row.intervalMs, 17);
  if (10 * row.intervalMs == row.fallS * 1000) return;  // dropped again as its fall ends (below)
  ASSERT_TRUE(h.runUntil([&] { return first->alpha() == 0; }, row.fallS * 1000 + 100));
  EXPECT_NEAR(R.millis() - t0, 500 + row.fallS * 1000, 34);
  EXPECT_EQ(first->x(), homeX);
  EXPECT_EQ(first->y(), homeY);
}

INSTANTIATE_TEST_SUITE_P(Catch, Drops,
                         ::testing::Values(DropRow{false, 0, 2000, 4}, DropRow{false, 1, 1500, 3},
                                           DropRow{false, 2, 1000, 2}, DropRow{true, 0, 2000, 7},
                                           DropRow{true, 1, 1000, 6}, DropRow{true, 2, 500, 5}),
                         [](const auto& info) {
                           return std::string(info.param.school ? "School" : "Gold") + "Level" +
                                  std::to_string(info.param.level);
                         });

TEST_F(GoldCatch, EachRoundOfTenDropsHoldsEveryKindAndTwoAndThreeTwice) {
  start(2);
  reach(false);
  std::multiset<int> round;
  std::set<rt::ClipRef> inAir;
  for (int t = 0; t < 60 * 25; ++t) {
    h.ticks(1);
    for (int k : falling())
      if (inAir.insert(object(k)).second) round.insert(object(k)->currentFrame());
    for (auto it = inAir.begin(); it != inAir.end();) it = (*it)->alpha() > 0 ? std::next(it) : inAir.erase(it);
    if (round.size() == 10) {
      EXPECT_EQ(round, (std::multiset<int>{1, 2, 2, 3, 3, 4, 5, 6, 7, 8}));
      round.clear();
    }
  }
}

TEST_F(SchoolCatch, KindsComeRoundInTheListsOrderBetweenReshuffles) {
  start(0);  // one object in the air at a time at most twice: drops every 2 s, falls of 7 s
  reach(false);
  std::vector<int> kinds;
  std::set<rt::ClipRef> inAir;
  for (int t = 0; t < 60 * 42 && kinds.size() < 20; ++t) {
    h.ticks(1);
    for (int k : falling())
      if (inAir.insert(object(k)).second) kinds.push_back(object(k)->currentFrame());
    for (auto it = inAir.begin(); it != inAir.end();) it = (*it)->alpha() > 0 ? std::next(it) : inAir.erase(it);
  }
  ASSERT_EQ(kinds.size(), 20u);
  EXPECT_EQ(std::set<int>(kinds.begin(), kinds.begin() + 4), (std::set<int>{1, 2, 3, 4}));
  for (int i = 0; i + 4 < 10; ++i) EXPECT_EQ(kinds[i], kinds[i + 4]) << i;
  // After the tenth drop the list is shuffled again; the cursor goes on where it was.
  for (int i = 10; i + 4 < 20; ++i) EXPECT_EQ(kinds[i], kinds[i + 4]) << i;
}

TEST_F(GoldCatch, TenGoodCatchesAreCountedAloudAndWinWhenTheTenthVoiceEnds) {
  start(1);
  for (int n = 1; n <= 9; ++n) {
    catchGood();
    EXPECT_EQ(frame("root.gameMc.vagon.nr"), n + 1);
  }
  catchGood();
  EXPECT_EQ(frame("root.gameMc.vagon.nr"), 11);
  std::vector<std::string> voices;
  for (auto& p : rec->plays)
    if (p.className.rfind("jn", 0) == 0) voices.push_back(p.className);
  ASSERT_EQ(voices.size(), 10u);
  for (int n = 0; n < 10; ++n) EXPECT_EQ(voices[n], "jn" + std::to_string(n + 1));
  // End of play: every object at home and nothing dropped any more; the cart rolls on until
  // the voice ends.
  const auto shown = falling();
  for (int k = 0; k < 10; ++k) EXPECT_EQ(object(k)->y(), 112) << k;
  EXPECT_EQ(wins, 0);
  const double x = carrier->x();
  h.tilt(0.1);
  h.ticks(2);
  EXPECT_LT(carrier->x(), x);
  EXPECT_EQ(tiltListeners(), 1u);
  h.advanceMs(400);
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(tiltListeners(), 0u);
  const double stopped = carrier->x();
  h.ticks(10);
  EXPECT_EQ(carrier->x(), stopped);
  EXPECT_EQ(falling(), shown);
  EXPECT_EQ(losses, 0);
}

TEST_F(GoldCatch, AGoodCatchWhileAVoicePlaysStartsTheNextOverIt) {
  R.sound().overrideLength("jn1", 20000);
  start(2);
  catchGood();
  catchGood();
  EXPECT_EQ(rec->playsOf("jn1").size(), 1u);
  EXPECT_EQ(rec->playsOf("jn2").size(), 1u);
  EXPECT_TRUE(rec->stops.empty());
}

TEST_F(GoldCatch, ThreeBadCatchesLoseWithTheBadSoundsEndNotice) {
  start(1);
  catchBad();
  catchBad();
  EXPECT_EQ(frame("root.gameMc.v_1"), 2);
  EXPECT_EQ(frame("root.gameMc.v_2"), 1);
  catchBad();
  EXPECT_EQ(frame("root.gameMc.v_2"), 2);
  EXPECT_EQ(plays("soundG"), 3u);
  EXPECT_EQ(tiltListeners(), 0u);  // the cart stops at once
  for (int k = 0; k < 10; ++k) EXPECT_EQ(object(k)->y(), 112) << k;  // all at home
  h.advanceMs(450);
  EXPECT_EQ(losses, 0);
  h.advanceMs(100);
  EXPECT_EQ(losses, 1);
  EXPECT_EQ(lostTo, "soundG");
  EXPECT_EQ(wins, 0);
  EXPECT_EQ(plays("soundC"), 0u);  // kept, never played
}

TEST_F(SchoolCatch, FiveRightCatchesWinAndTheBasketAlreadyShowsANewKind) {
  start(1);
  for (int n = 1; n <= 4; ++n) {
    catchGood();
    EXPECT_EQ(frame("root.gameMc.v_" + std::to_string(n - 1)), 2);
  }
  catchOne([this](int k) { return good(k); }, [this] { R.random().script({0.99}); });
  EXPECT_EQ(frame("root.gameMc.v_4"), 2);
  EXPECT_EQ(carrier->currentFrame(), 4);
  EXPECT_EQ(plays("beep_click"), 5u);
  EXPECT_EQ(wins, 0);
  EXPECT_EQ(tiltListeners(), 0u);
  h.advanceMs(320);
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(losses, 0);
}

TEST_F(SchoolCatch, OneWrongCatchLosesWithTheWrongSoundsEndNotice) {
  start(1);
  catchGood();
  catchBad();
  EXPECT_EQ(losses, 0);
  // End of play: every object at home, what was in the air still shown there; no more drops.
  const auto shown = falling();
  h.advanceMs(400);
  EXPECT_EQ(falling(), shown);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(object(k)->y(), 114) << k;
  h.advanceMs(120);
  EXPECT_EQ(losses, 1);
  EXPECT_EQ(lostTo, "soundG");
  EXPECT_EQ(frame("root.gameMc.v_1"), 1);
}

TEST_F(SchoolCatch, TwoObjectsOnTheBasketInOneStepAreJudgedInListOrder) {
  R.random().script(keepOrder(10));  // the objects keep the board's order
  start(1);
  reach(false);
  ASSERT_TRUE(h.runUntil([&] { return !falling().empty(); }, 1000));  // one fall runs the tests
  for (int k : {5, 3}) {
    object(k)->setAlpha(1);
    object(k)->gotoAndStop(carrier->currentFrame());
    object(k)->setPosition(carrier->x(), carrier->y());
  }
  reach(true);
  h.ticks(1);
  EXPECT_EQ(object(3)->alpha(), 0);
  EXPECT_EQ(object(5)->alpha(), 1);
  EXPECT_EQ(frame("root.gameMc.v_0"), 2);
  object(5)->gotoAndStop(carrier->currentFrame());  // still right, though w changed
  h.ticks(1);
  EXPECT_EQ(object(5)->alpha(), 0);
  EXPECT_EQ(frame("root.gameMc.v_1"), 2);
}

TEST_F(SchoolCatch, AReDroppedObjectsNewFallReplacesItsOldOne) {
  // At the hardest level ten drops take as long as one fall: an object is dropped again in the
  // very tick its first fall would end, and that end must not hide it.
  start(2);
  reach(false);
  ASSERT_TRUE(h.runUntil([&] { return !falling().empty(); }, 1000));
  auto first = object(falling().front());
  h.advanceMs(5000);
  EXPECT_EQ(first->alpha(), 1);
  h.ticks(1);
  EXPECT_EQ(first->alpha(), 1);
  EXPECT_LT(first->y(), 200);  // falling from home again
}

TEST_F(SchoolCatch, ClosingStopsEverythingAndCallsNothing) {
  struct Case {
    const char* when;
    std::function<void()> before;
  };
  const Case cases[] = {
      {"before the first drop", [this] { h.advanceMs(300); }},
      {"while objects fall", [this] { h.advanceMs(2500); }},
      // The report that the sound's end would bring is dropped too.
      {"while the losing sound plays", [this] { catchBad(); }},
      {"while the winning sound plays",
       [this] {
         for (int n = 0; n < 5; ++n) catchGood();
       }},
  };
  for (const Case& c : cases) {
    start(1);
    c.before();
    ASSERT_EQ(wins + losses, 0) << c.when;
    schoolGame->inchideJoc();
    EXPECT_EQ(tiltListeners(), 0u) << c.when;
    const double x = carrier->x();
    std::vector<double> ys;
    for (int k = 0; k < 10; ++k) ys.push_back(object(k)->y());
    h.tilt(0.2);
    h.advanceMs(8000);
    h.tiltOff();
    EXPECT_EQ(wins + losses, 0) << c.when;
    EXPECT_EQ(carrier->x(), x) << c.when;
    for (int k = 0; k < 10; ++k) EXPECT_EQ(object(k)->y(), ys[k]) << c.when << " " << k;
    if (std::string(c.when) == "before the first drop") {
      EXPECT_TRUE(falling().empty());
    }
  }
}

}  // namespace

namespace {

// The basket catches what falls into its opening: an object in its own lane, not one in the
// lane beside it (lanes are the ten drop places, about 67 px apart).
TEST_F(SchoolCatch, TheBasketCatchesOnlyWhatFallsIntoItsOwnLane) {
  start(1);
  auto hit = carrier->getChildByName("hitMc");
  const double lane = object(1)->x() - object(0)->x();
  ASSERT_NEAR(lane, 67, 1);
  struct Row {
    double offset;  // the object's x from the basket's, in lanes
    bool caught;
  };
  for (int k = 1; k < 9; ++k) {
    auto o = object(k);
    o->setAlpha(1);
    for (const Row& row : {Row{0, true}, Row{0.4, true}, Row{-0.4, true}, Row{1, false}, Row{-1, false}}) {
      SCOPED_TRACE(testing::Message() << "lane " << k << ", " << row.offset << " lanes off");
      carrier->setX(o->x() - row.offset * lane);
      // Level with the opening.
      o->setY(board->globalToLocal(hit->localToGlobal({0, 0})).y);
      EXPECT_EQ(o->hitTestObject(*hit), row.caught);
    }
  }
}

// The window's arrow keys tilt gently: a short tap moves the basket about one lane, a held key
// still takes it across the board.
TEST_F(SchoolCatch, AnArrowTapMovesTheBasketAboutOneLaneAndAHeldArrowCrossesTheBoard) {
  start(1);
  const double lane = object(1)->x() - object(0)->x();
  const double from = carrier->x();
  R.input().setArrowKeys(true, false, /*ramped=*/true);
  h.advanceMs(150);
  R.input().setArrowKeys(false, false, true);
  h.ticks(3);
  const double moved = from - carrier->x();
  EXPECT_GT(moved, 0.5 * lane);
  EXPECT_LT(moved, 1.5 * lane);
  R.input().setArrowKeys(false, true, true);
  h.advanceMs(1500);
  R.input().setArrowKeys(false, false, true);
  EXPECT_EQ(carrier->x(), 340);  // the right end
}

}  // namespace

