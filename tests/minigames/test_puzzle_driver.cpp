// The timed jigsaw: the clock text, the countdown bar, the warning, the bonus on a solve, the
// penalty and the retry through root frames 8 and 9 on a time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "reusables/VarClass.h"
#include "reusables/minigames/puzzleAs.h"
#include "runtime/clip.h"
#include "runtime/input.h"
#include "runtime/library.h"
#include "runtime/random.h"
#include "runtime/sound.h"
#include "runtime/tween.h"
#include "tests/support/recording_audio.h"
#include "tests/toolkit/fresh_run.h"

using minigames::clockText;
using minigames::puzzleAs;
using Engine = puzzle::Puzzle2DEngine;

namespace {

// The two halves of the text run in opposite directions: the seconds are the limit less the whole
// seconds elapsed, while the hundredths are those already elapsed in the current second. For 80 s
// at 1250 ms that is 80 - 1 = 79 and 250 / 10 = 25, so "79:25". This is why 500 ms reads "80:50"
// and not "79:50", and why 39 990 ms of 40 s reads "01:99".
TEST(PuzzleClock, TextAndLevels) {
  struct Case {
    int seconds;
    int64_t ms;
    const char* text;
  };
  const Case cases[] = {
      {80, 0, "80:00"},      {80, 500, "80:50"},    {80, 999, "80:99"},  {80, 1000, "79:00"},
      {80, 1250, "79:25"},   {80, 1290, "79:29"},   {80, 69500, "11:50"}, {80, 75500, "05:50"},
      {80, 80000, "00:00"},  {120, 20500, "100:50"}, {120, 21000, "99:00"}, {40, 39990, "01:99"},
      // Tick times where hundredths worked out in floating point come out one short.
      {80, 1150, "79:15"},   {80, 1200, "79:20"},   {80, 1650, "79:65"},  {80, 2050, "78:05"},
      {80, 60150, "20:15"},  {120, 1900, "119:90"},
  };
  for (const Case& c : cases) EXPECT_EQ(clockText(c.seconds, c.ms), c.text) << c.seconds << " s at " << c.ms << " ms";
  struct Level {
    int nivDif, grid, seconds;
  };
  // Each step of difficulty adds one to the grid's side and 40 s to the limit;
  // TheBoardFollowsTheDifficulty relies on the same progression with d + 2 and 40 * (d + 1).
  for (Level l : {Level{0, 2, 40}, Level{1, 3, 80}, Level{2, 4, 120}}) {
    EXPECT_EQ(minigames::puzzleLevel(l.nivDif).grid, l.grid);
    EXPECT_EQ(minigames::puzzleLevel(l.nivDif).seconds, l.seconds);
  }
}

// An episode-like root: frame 8 a room, frame 9 a cut-scene, frame 10 the jigsaw board; the
// score text stands on frames 8 to 10.
const char* kLibrary = R"({
  "main": "root",
  "sounds": {"warning": "tone.wav", "bad_sound": "tone.wav", "magic": "tone.wav"},
  "symbols": {
    "root": {
      "frames": 10,
      "scripts": {"1": "stop", "2": "stop", "3": "stop", "4": "stop", "5": "stop", "6": "stop", "7": "stop",
                  "8": "stop", "9": "stop", "10": "stop"},
      "layers": [
        {"name": "room", "spans": [{"name": "sc_2a", "frames": 8, "empty": true}]},
        {"name": "movie", "spans": [{"name": "movie", "frames": 9, "empty": true}]},
        {"name": "board", "spans": [{"name": "containerMc", "frames": 10, "x": 125, "y": 40, "empty": true}]},
        {"name": "bar", "spans": [{"name": "baraTimer", "frames": 10, "symbol": "bar", "x": 560, "y": 300}]},
        {"name": "stars", "spans": [{"name": "stars", "frames": 10, "symbol": "sparkle", "alpha": 0}]},
        {"name": "clock", "spans": [{"name": "txt_T", "frames": 10, "x": 600, "y": 250, "text": {"box": [0, 0, 100, 30]}}]},
        {"name": "score", "spans": [{"name": "txtPT", "frames": [8, 10], "x": 600, "y": 400,
                                     "text": {"box": [0, 0, 100, 30], "text": "0"}}]}
      ]
    },
    "bar": {
      "layers": [
        {"name": "fill", "spans": [{"name": "fill", "shape": [{"fill": "#F5C542"}, {"rect": [50, 0, 200, 20]}, "endFill"]}]},
        {"name": "maskLayer", "mask": "fill", "spans": [{"name": "masca", "x": 250,
          "shape": [{"fill": "#000000"}, {"rect": [-200, 0, 200, 20]}, "endFill"]}]}
      ]
    },
    "sparkle": {"children": [{"shape": [{"fill": "#FFE38A"}, {"circle": [300, 200, 30]}, "endFill"]}]},
    "picture": {"children": [{"shape": [{"fill": "#7A5C4A"}, {"rect": [0, 0, 400, 400]}, "endFill"]}]},
    "frame": {"children": [{"shape": [{"fill": "#2B2140"}, {"rect": [0, 0, 145, 146]}, "endFill"]}]}
  }})";

// Lengths forced on the three sounds, in milliseconds. The tests turn them into ticks at 60 a
// second: 1200 ms is 72 ticks, 900 ms is 54. They usually run one tick more, so that the end of
// the sound has been handled.
constexpr double kWinMs = 1200, kFailMs = 900, kWarningMs = 500;

// Holds a root clip parked on the jigsaw's frame, a recorder in place of audible sound, and every
// driver started. Tests call start(), advance the runner by ticks, and play through simulated
// pointer input, so timings are exact and repeatable.
class PuzzleDriver : public test_support::FreshRun {
 protected:
  PuzzleDriver() : FreshRun("jigsaw") {
    rec = &test_support::recorder(R.sound());
    std::string err;
    lib = rt::Library::fromJson("jigsaw", ZORELLE_TEST_DIR "/fixtures/sounds", "library.json", kLibrary, &err);
    EXPECT_TRUE(lib) << err;
    // start() asks for its sounds by name alone, so the library has to be set on the scope. Tests
    // that open a scope of their own set it there too.
    R.rootScope()->setLibrary(lib);
    R.sound().overrideLength("magic", kWinMs);
    R.sound().overrideLength("bad_sound", kFailMs);
    R.sound().overrideLength("warning", kWarningMs);
    root = lib->create("root");
    R.stage().addChild(root);
    root->gotoAndStop(10);
    // Added after the first jump to frame 10, so that visit is not recorded; `frames` then holds
    // later visits in the order they happen.
    for (int f : {8, 9, 10}) root->addFrameScript(f, [this, f] { frames.push_back(f); });
    toolkit::VarClass::_nivDif = 1;
  }

  // Gives null both when the current frame has no child of that name and when the child is of
  // another type.
  template <class T = rt::DisplayObject>
  std::shared_ptr<T> child(const std::string& name) const {
    return std::dynamic_pointer_cast<T>(root->getChildByName(name));
  }
  rt::NodeRef mask() const { return root->find("baraTimer.masca"); }

  // Starts an attempt on frame 10 as the gold mine does; on-replay starts the next one there.
  void start() {
    auto next = std::make_shared<puzzleAs>(
        puzzle::ClipClass(lib, "picture"), puzzle::ClipClass(lib, "frame"), root, child<rt::Container>("containerMc"),
        child("baraTimer"), mask(), child("stars"), child<rt::TextField>("txt_T"), child<rt::TextField>("txtPT"),
        rt::Sound::fromLibrary("warning"), rt::Sound::fromLibrary("bad_sound"), rt::Sound::fromLibrary("magic"),
        [this] { ++solvedCalls; }, creator, [this] {
          // Frame 10 must be shown again before start(), which looks up the board's clips by name
          // among the root's current children.
          ++replayCalls;
          root->gotoAndStop(10);
          start();
        });
    // Earlier attempts stay in the list. On a retry this runs inside the replay callback of the
    // previous driver, which must outlive the call.
    drivers.push_back(next);
  }
  // The engine of the latest attempt. It is null once a solved board has been let go, so take a
  // copy beforehand if it is needed later.
  std::shared_ptr<Engine> engine() const { return drivers.back()->engine(); }

  // Indices start at 1, and the first one runs along x. 125 and 40 are the position of containerMc
  // in the library above. With a tile size of 100, cell (2, 1) has its centre at x 125 + 100 + 50
  // = 275 and y 40 + 0 + 50 = 90.
  rt::Point cellCentre(int i, int j) const {
    const double T = engine()->taleSize;
    return {125 + (i - 1) * T + T / 2, 40 + (j - 1) * T + T / 2};
  }
  // Puts every piece home by hand (after the spread), the last one only once `beforeLast` has run.
  void solve(const std::function<void()>& beforeLast = {}) {
    // Half a second for the pieces to spread; positions read earlier would be out of date by the
    // time of the press.
    R.run(30);
    auto e = engine();
    auto layer = std::static_pointer_cast<rt::Container>(e->settings_.containerMC->getChildByName("puzzle_pieces"));
    const int n = e->gridSize;
    for (int k = 0; k < n * n; ++k) {
      std::shared_ptr<puzzle::PuzzlePiece> p;
      // Searches from the top of the display list down, so the piece chosen is not covered by
      // another loose one at the point pressed. Pieces already held by their own socket are passed
      // over.
      for (int m = layer->numChildren() - 1; m >= 0 && !p; --m) {
        auto q = std::static_pointer_cast<puzzle::PuzzlePiece>(layer->getChildAt(m));
        if (e->socket(q->rowIndex, q->columnIndex)->pieceMC != q) p = q;
      }
      // Ends the helper before `p` is used if no loose piece was found.
      ASSERT_TRUE(p);
      // Runs before the piece's position is read, since it may let many ticks go by.
      if (k == n * n - 1 && beforeLast) beforeLast();
      rt::Point from = p->localToGlobal({0, 0});
      rt::Point to = cellCentre(p->rowIndex, p->columnIndex);
      // Pressing at the piece's origin and releasing at the cell's centre carries the origin
      // exactly there. The step in between lets the press take effect before the release.
      R.input().press(from.x, from.y);
      R.step();
      R.input().release(to.x, to.y);
      R.step();
    }
  }
  // The tick is an absolute count, not a number of ticks to run; one already reached returns at
  // once.
  void runUntilTick(uint64_t tick) {
    while (R.tickCount() < tick) R.step();
  }
  int score() { return toolkit::VarClass::_level.number("punctaj"); }
  std::string timeText() const { return child<rt::TextField>("txt_T")->text(); }
  size_t plays(const std::string& cls) const { return rec->playsOf(cls).size(); }

  // Not owned: it points at the recorder obtained from the runner's sound system.
  test_support::RecordingAudioBackend* rec = nullptr;
  std::shared_ptr<rt::Library> lib;
  rt::ClipRef root;
  std::shared_ptr<int> creator = std::make_shared<int>(0);
  std::vector<std::shared_ptr<puzzleAs>> drivers;
  std::vector<int> frames;
  int solvedCalls = 0, replayCalls = 0;
};

TEST_F(PuzzleDriver, TheBoardFollowsTheDifficulty) {
  for (int d = 0; d <= 2; ++d) {
    toolkit::VarClass::_nivDif = d;
    // Leaving frame 10 and returning gives each round new board clips, as the previous round's
    // driver has already used the old ones.
    root->gotoAndStop(9);
    root->gotoAndStop(10);
    start();
    EXPECT_EQ(engine()->gridSize, d + 2);
    EXPECT_TRUE(engine()->gamePlayEnabled);
    EXPECT_DOUBLE_EQ(engine()->settings_.previewPosition->x, 430);
    EXPECT_DOUBLE_EQ(engine()->settings_.previewPosition->y, 0);
    EXPECT_EQ(engine()->settings_.puzzleDisplayAreaSize, 400);
    R.step();
    // One tick is 16 ms in whole milliseconds, so level 0 reads "40:01".
    EXPECT_EQ(timeText(), clockText(40 * (d + 1), 16));
  }
}

TEST_F(PuzzleDriver, TheClockCountsEvenlyWhileTheBarRunsAheadThenWarnsOnce) {
  const double startX = mask()->x();
  start();
  R.run(60);  // one second
  EXPECT_EQ(timeText(), "79:00");
  R.run(2340);  // 40 s: the mask has made three quarters of its way
  EXPECT_EQ(timeText(), "40:00");
  // Half the time gives 1 - 0.5 * 0.5 = 0.75 of the way, as a quadratic ease-out does. From x 250
  // to 50 the mask is then at 100, while the text has counted evenly to 40.
  EXPECT_NEAR(mask()->x(), startX + (50 - startX) * 0.75, 1e-9);
  auto bar = child("baraTimer");
  auto text = child("txt_T");
  // The first step with less than 11 seconds left is at 69 016 ms (tick 4141).
  runUntilTick(4140);
  // Tick 4140 is 69 000 ms, with exactly 11 s left: the limit is strict, so nothing happens yet.
  EXPECT_TRUE(bar->filters().empty());
  EXPECT_EQ(plays("warning"), 0u);
  R.step();
  // Just under 11 s remain, yet 11 is shown, because the seconds drop only when a whole one has
  // passed.
  EXPECT_EQ(timeText(), "11:01");
  const std::vector<rt::Filter> red{toolkit::VarClass::GLOWS.glowsGresit};
  EXPECT_EQ(bar->filters(), red);
  EXPECT_EQ(text->filters(), red);
  ASSERT_EQ(plays("warning"), 1u);
  EXPECT_EQ(rec->playsOf("warning")[0].passes, 6);
  EXPECT_EQ(rec->playsOf("warning")[0].volume, toolkit::VarClass::_vol);
  R.run(24);  // the swell: scale 1.1 in 0.4 s, and it stays
  EXPECT_DOUBLE_EQ(bar->scaleX(), 1.1);
  // Clearing both glows tells apart the one renewed at every step, on the bar, from the one set
  // just once, on the text.
  bar->setFilters({});
  text->setFilters({});
  R.step();
  EXPECT_EQ(bar->filters(), red);  // set again at every step
  EXPECT_TRUE(text->filters().empty());
  EXPECT_EQ(plays("warning"), 1u);
}

TEST_F(PuzzleDriver, ASolveAddsFivePointsPerSecondShownAndCallsBackAfterTheWinSound) {
  toolkit::VarClass::_level.set("punctaj", 10);
  start();
  solve();
  // Solved well inside the first second: 80 seconds shown.
  EXPECT_LT(R.tickCount(), 60u);
  // 80 seconds shown times 5 is 400, added to the 10 points held before.
  EXPECT_EQ(score(), 10 + 400);
  EXPECT_EQ(child<rt::TextField>("txtPT")->text(), "410");
  EXPECT_EQ(child("stars")->alpha(), 1);
  EXPECT_EQ(plays("magic"), 1u);
  EXPECT_FALSE(engine()->gamePlayEnabled);
  EXPECT_EQ(solvedCalls, 0);
  EXPECT_TRUE(R.stage().hasListener(rt::ev::kPointerMove));  // the highlight still follows the pointer
  const std::string frozen = timeText();
  // 1200 ms is 72 ticks; the extra one lets the callback run.
  R.run(static_cast<int>(kWinMs * 60 / 1000) + 1);
  EXPECT_EQ(solvedCalls, 1);
  EXPECT_FALSE(drivers.back()->running());
  EXPECT_FALSE(drivers.back()->engine());  // the board is let go: nothing of it runs
  EXPECT_FALSE(R.stage().hasListener(rt::ev::kPointerMove));
  // The countdown has stopped: no time-out, no retry, ever.
  R.run(100 * 60);
  EXPECT_EQ(timeText(), frozen);
  EXPECT_EQ(solvedCalls, 1);
  EXPECT_EQ(replayCalls, 0);
  EXPECT_EQ(plays("bad_sound"), 0u);
  EXPECT_EQ(score(), 410);
}

TEST_F(PuzzleDriver, TheBonusCountsTheSecondsShownWhenTheLastPieceGoesHome) {
  struct Case {
    uint64_t lastDropTick;  // the tween's elapsed time is that of the tick before
    int bonus;
  };
  // The bonus takes the whole seconds shown. A drop near tick 1830 comes about 30.5 s in, so 80 -
  // 30 = 50 are shown, worth 250. Near 2130 it is 45, worth 225. Near 4790, just short of the
  // time-out at 4800, 1 is shown, worth 5.
  for (Case c : {Case{1830, 250}, Case{2130, 225}, Case{4790, 5}}) {
    SCOPED_TRACE(c.bonus);
    toolkit::VarClass::_level.set("punctaj", 0);
    root->gotoAndStop(9);
    root->gotoAndStop(10);
    start();
    // The tick count carries on from one case to the next, so drop times are measured from this
    // attempt's start.
    const uint64_t t0 = R.tickCount();
    solve([&] { runUntilTick(t0 + c.lastDropTick); });
    EXPECT_EQ(score(), c.bonus);
    // Longer than the 73 ticks the win sound needs, so this attempt is over before the next
    // begins.
    R.run(100);
  }
}

TEST_F(PuzzleDriver, ASolveDuringTheWarningStopsItAndKeepsTheGlows) {
  start();
  // Tick 4200 is 70 s in: about a second after the warning began, and 10 s before the time-out.
  solve([&] { runUntilTick(4200); });
  ASSERT_EQ(plays("warning"), 1u);
  auto& stops = rec->stops;
  EXPECT_NE(std::find(stops.begin(), stops.end(), rec->playsOf("warning")[0].id), stops.end());
  // The swell is undone by the solve, unlike the glows checked next.
  EXPECT_DOUBLE_EQ(child("baraTimer")->scaleX(), 1);
  EXPECT_EQ(child("baraTimer")->filters(), std::vector<rt::Filter>{toolkit::VarClass::GLOWS.glowsGresit});
  EXPECT_EQ(child("txt_T")->filters(), std::vector<rt::Filter>{toolkit::VarClass::GLOWS.glowsGresit});
}

TEST_F(PuzzleDriver, ATimeOutCostsAHundredAndRetriesOnAFreshBoard) {
  struct Case {
    int before, after;
  };
  // A warning long enough that its six repeats, begun 11 s before the end, outlast the time-out.
  R.sound().overrideLength("warning", 2000);
  // Counts the channels still sounding, where plays() counts every start, finished or not.
  auto warningsPlaying = [this] {
    int n = 0;
    for (auto& ch : R.sound().playingChannels()) n += ch->soundClass() == "warning";
    return n;
  };
  // The penalty stops at zero: 101 leaves 1, 100 leaves 0, and 0 stays 0.
  for (Case c : {Case{350, 250}, Case{101, 1}, Case{100, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.before);
    // Each case in a scope of its own, cancelled at its end, as an episode's unload would.
    auto scope = rt::Scope::make("case");
    scope->setLibrary(lib);
    rt::ScopeGuard inCase(scope);
    toolkit::VarClass::_level.set("punctaj", c.before);
    toolkit::VarClass::_nivDif = 0;  // 40 s
    // Emptied so that the two drivers counted later are this case's first attempt and its retry.
    drivers.clear();
    frames.clear();
    replayCalls = 0;
    rec->clear();
    root->gotoAndStop(9);
    root->gotoAndStop(10);
    // Cleared a second time because the two jumps just above were recorded; only the retry's
    // visits may remain.
    frames.clear();
    R.random().script({0.1});  // a circle board
    const uint64_t t0 = R.tickCount();
    start();
    auto firstEngine = engine();
    auto oldContainer = child<rt::Container>("containerMc");
    auto oldBar = child("baraTimer");
    auto score = child<rt::TextField>("txtPT");
    R.run(30);
    // A piece in the hand when the time runs out stays where it is.
    auto p = firstEngine->piece(2, 2);
    rt::Point at = p->localToGlobal({0, 0});
    // Brought to the top of its layer, so that the press takes this piece and not one lying over
    // it.
    std::static_pointer_cast<rt::Container>(p->parent()->shared_from_this())
        ->setChildIndex(p, p->parent()->numChildren() - 1);
    R.input().press(at.x, at.y);
    R.step();
    ASSERT_EQ(R.input().dragged(), p);
    R.input().moveTo(300, 300);
    // 40 s is 2400 ticks, and the time-out falls on the last of them.
    runUntilTick(t0 + 40 * 60);
    EXPECT_EQ(timeText(), "00:00");
    // Needs this->, because the local `score` is the text field and hides the method.
    EXPECT_EQ(this->score(), c.after);
    EXPECT_EQ(score->text(), std::to_string(c.after));
    EXPECT_FALSE(firstEngine->gamePlayEnabled);
    EXPECT_FALSE(R.input().dragged());
    const rt::Point left = p->localToGlobal({0, 0});
    R.input().moveTo(500, 100);
    R.step();
    EXPECT_EQ(p->localToGlobal({0, 0}).x, left.x);
    EXPECT_DOUBLE_EQ(oldBar->scaleX(), 1);
    EXPECT_EQ(oldBar->filters(), std::vector<rt::Filter>{toolkit::VarClass::GLOWS.glowsGresit});  // the glows stay
    EXPECT_EQ(plays("bad_sound"), 1u);
    EXPECT_TRUE(rec->stops.empty());  // the warning plays out its repeats
    EXPECT_EQ(warningsPlaying(), 1);
    EXPECT_EQ(replayCalls, 0);
    R.random().script({0.9});  // the retry draws its shape again
    // The warning begins about 29 s in and its six passes of 2 s last until about 41 s. The retry
    // comes after the 900 ms sound, at about 40.9 s, so the warning is still heard in the checks
    // below.
    R.run(static_cast<int>(kFailMs * 60 / 1000) + 1);
    EXPECT_EQ(replayCalls, 1);
    EXPECT_EQ(warningsPlaying(), 1);  // the retry does not stop it either
    EXPECT_TRUE(rec->stops.empty());
    // The driver goes through 8 and 9; the 10 comes from the replay callback set in start().
    EXPECT_EQ(frames, (std::vector<int>{8, 9, 10}));
    // The retry's board is made of fresh clips; the score text is the same one.
    ASSERT_EQ(drivers.size(), 2u);
    EXPECT_NE(engine(), firstEngine);
    EXPECT_EQ(engine()->shapeGenerator, puzzle::drawTriangle);
    EXPECT_NE(child("containerMc"), oldContainer);
    EXPECT_NE(child("baraTimer"), oldBar);
    EXPECT_TRUE(child("baraTimer")->filters().empty());
    EXPECT_EQ(child<rt::TextField>("txtPT"), score);
    EXPECT_EQ(score->text(), std::to_string(c.after));
    EXPECT_EQ(oldContainer->numChildren(), 4);  // the old board went with its frame
    EXPECT_FALSE(oldContainer->onStage());
    EXPECT_EQ(child<rt::Container>("containerMc")->numChildren(), 4);
    EXPECT_TRUE(drivers.back()->running());
    EXPECT_FALSE(drivers.front()->running());
    EXPECT_EQ(plays("warning"), 1u);
    // The retry is still counting down here; cancelling its scope keeps it out of the next case.
    scope->cancel();
  }
}

TEST_F(PuzzleDriver, SilentSoundsStillSetThePace) {
  toolkit::VarClass::_vol = 0;
  start();
  solve();
  ASSERT_EQ(plays("magic"), 1u);
  EXPECT_EQ(rec->playsOf("magic")[0].volume, 0);
  // 70 of the 72 ticks, so the callback is still due; the three that follow take it past the end.
  R.run(static_cast<int>(kWinMs * 60 / 1000) - 2);
  EXPECT_EQ(solvedCalls, 0);
  R.run(3);
  EXPECT_EQ(solvedCalls, 1);
}

TEST_F(PuzzleDriver, NothingRunsOnceItsModuleIsGone) {
  auto scope = rt::Scope::make("episode");
  scope->setLibrary(lib);
  {
    // The guard makes the scope current only while the attempt starts. The attempt belongs to that
    // scope afterwards too, which is what cancel() acts on.
    rt::ScopeGuard inEpisode(scope);
    start();
  }
  R.run(30);
  // A weak reference, so the test does not itself keep the engine alive. It expires only if
  // nothing else, such as a listener or a tween, still holds the engine once the scope is
  // cancelled and the driver dropped.
  std::weak_ptr<Engine> engineLeft = engine();
  scope->cancel();
  drivers.clear();
  EXPECT_TRUE(engineLeft.expired());
  // 100 s is well beyond the 80 s limit, so a countdown still alive would have timed out and
  // sounded by now.
  R.run(100 * 60);
  EXPECT_EQ(solvedCalls + replayCalls, 0);
  EXPECT_EQ(plays("bad_sound"), 0u);
}

}  // namespace
