// The countdown clock and the lives row of the timed puzzles, with the hunt's and the
// spot-the-difference's values: ticks and texts, wrong taps, the time-out, the reset, and the
// guards (no wrong tap past the row, nothing after the goal or after the scene was left).
#include "runtime/timer.h"
#include "specialized/Niv1/scene/Countdown.h"
#include "tests/scene/scene_fixture.h"

namespace scene_test {
namespace {


class CountdownTest : public SceneRun {
 protected:
  // A scene with a puzzle on the root: its clock and icons, a reset that counts itself.
  void puzzle(const scene::CountdownValues& values) {
    ep = std::make_unique<TestEpisode>(EpisodeId::Castle);
    ep->values.scenes[1].room = "sc_1";
    ep->values.scenes[1].roomFrame = 0;
    owner = startScene(*ep, 2);
    owner->disableGame();
    clock = std::make_unique<scene::Countdown>(*owner, values, root(),
                                               scene::Countdown::Hooks{[this] { inputOn = false; },
                                                                       [this] { inputOn = true; },
                                                                       [this] {
                                                                         ++resets;
                                                                         clock->restart();
                                                                         inputOn = true;
                                                                       }});
    clock->start();
    inputOn = true;
  }
  std::string shown() const { return *h->text("root.txt_Min") + ":" + *h->text("root.txt_Sec"); }
  std::vector<int> icons() const {
    std::vector<int> f;
    for (const char* v : {"v_0", "v_1", "v_2"}) f.push_back(clip(v)->currentFrame());
    return f;
  }
  int points() { return h->storeInt("punctaj").value_or(0); }
  // Runs n clock ticks (1000 ms each).
  void seconds(int n) { ms(n * 1000.0); }

  std::unique_ptr<TestEpisode> ep;
  std::shared_ptr<FixtureScene> owner;
  std::unique_ptr<scene::Countdown> clock;
  bool inputOn = false;
  int resets = 0;
};

TEST_F(CountdownTest, TheClockCountsDownToItsTimeOut) {
  puzzle(huntClock());
  store().set("punctaj", 500);
  EXPECT_EQ(shown(), "02:00");
  const std::vector<std::pair<int, std::string>> marks = {{1, "01:59"}, {60, "01:00"}, {61, "00:59"}, {119, "00:01"}};
  int at = 0;
  for (auto& [tick, text] : marks) {
    seconds(tick - at);
    at = tick;
    EXPECT_EQ(shown(), text) << tick;
  }
  EXPECT_EQ(plays("bad_sound"), 0u);
  seconds(1);
  EXPECT_EQ(shown(), "00:00");
  EXPECT_FALSE(inputOn);
  EXPECT_EQ(points(), 400);
  EXPECT_EQ(clock->_nrVieti, 3);
  EXPECT_EQ(plays("bad_sound"), 1u);
  ms(kBadMs);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(shown(), "02:00");
  EXPECT_TRUE(clock->running());
}

TEST_F(CountdownTest, TwoWrongTapsAreForgivenTheThirdRestartsThePuzzle) {
  puzzle(huntClock());
  store().set("punctaj", 100);
  clock->wrongTap();
  EXPECT_FALSE(inputOn);
  EXPECT_EQ(icons(), (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(points(), 90);
  EXPECT_EQ(h->text("root.txtPunctaj2"), "-10");
  ms(kWrongMs);
  EXPECT_TRUE(inputOn);
  clock->wrongTap();
  ms(kWrongMs);
  EXPECT_EQ(icons(), (std::vector<int>{2, 2, 1}));
  EXPECT_EQ(plays("soundG"), 2u);
  clock->wrongTap();
  EXPECT_EQ(icons(), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(plays("bad_sound"), 1u);
  EXPECT_EQ(points(), 70);
  // The hunt's clock runs on through the bad sound.
  EXPECT_TRUE(clock->running());
  ms(kBadMs);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(icons(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(clock->_nrVieti, 0);
  EXPECT_EQ(shown(), "02:00");
  EXPECT_EQ(points(), 70);
}

TEST_F(CountdownTest, SpotTheDifferencesThirdTapCostsMoreAndStopsTheClockAtOnce) {
  puzzle(spotTheDifferenceClock());
  store().set("punctaj", 300);
  EXPECT_EQ(shown(), "01:00");
  for (int i = 0; i < 2; ++i) {
    clock->wrongTap();
    ms(kWrongMs);
  }
  EXPECT_EQ(points(), 260);
  seconds(5);
  const std::string before = shown();
  clock->wrongTap();
  EXPECT_EQ(points(), 140);
  EXPECT_EQ(h->text("root.txtPunctaj"), "-100");
  EXPECT_FALSE(clock->running());
  ms(kBadMs - 20);
  EXPECT_EQ(shown(), before);
  ms(40);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(shown(), "01:00");
  EXPECT_TRUE(clock->running());
  // Its time-out comes after the minute, through the same extra.
  seconds(60);
  EXPECT_EQ(points(), 40);
  EXPECT_EQ(plays("bad_sound"), 2u);
}

TEST_F(CountdownTest, ATimeOutKeepsTheLostIconsUntilTheReset) {
  puzzle(huntClock());
  store().set("punctaj", 50);
  clock->wrongTap();
  ms(kWrongMs);
  seconds(120);
  EXPECT_EQ(icons(), (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(points(), 0);  // never below 0
  ms(kBadMs);
  EXPECT_EQ(icons(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(resets, 1);
}

TEST_F(CountdownTest, ATimeOutDuringAWrongTapsSoundResetsTwice) {
  // Kept as designed: both sounds end in a reset, and the hunt pays for its time-out.
  for (int earlier : {2, 0}) {
    SCOPED_TRACE(earlier);
    puzzle(huntClock());
    store().set("punctaj", 500);
    resets = 0;
    for (int i = 0; i < earlier; ++i) {
      clock->wrongTap();
      ms(kWrongMs);
    }
    ms(119400 - earlier * kWrongMs);
    clock->wrongTap();  // 0.6 s before the time-out
    seconds(1);
    EXPECT_EQ(points(), 500 - 10 * (earlier + 1) - 100);
    EXPECT_EQ(resets, 1);
    ms(kBadMs);
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(clock->_nrVieti, 0);
  }
}

TEST_F(CountdownTest, AWrongTapWhileAResetIsOnItsWayIsIgnored) {
  // After the time-out the row has no icon left to lose; something that opens the input
  // before the bad sound has ended (a hint's arrow, a chime) must not let a wrong tap in.
  puzzle(spotTheDifferenceClock());
  store().set("punctaj", 500);
  seconds(60);
  ASSERT_EQ(clock->_nrVieti, 3);
  const int afterTimeOut = points();
  const size_t wrongSounds = plays("soundG") + plays("bad_sound");
  clock->wrongTap();
  EXPECT_EQ(points(), afterTimeOut);
  EXPECT_EQ(plays("soundG") + plays("bad_sound"), wrongSounds);
  EXPECT_EQ(icons(), (std::vector<int>{1, 1, 1}));
  ms(kBadMs);
  EXPECT_EQ(resets, 1);
  // After the reset wrong taps count again.
  clock->wrongTap();
  EXPECT_EQ(icons(), (std::vector<int>{2, 1, 1}));
}

TEST_F(CountdownTest, OnceSolvedNoSoundEndResetsOrRestartsTheClock) {
  puzzle(spotTheDifferenceClock());
  store().set("punctaj", 500);
  for (int i = 0; i < 3; ++i) {
    clock->wrongTap();
    if (i < 2) ms(kWrongMs);
  }
  // Solved while the third tap's sound still plays.
  clock->stopForGood();
  const int solvedWith = points();
  ms(kBadMs);
  EXPECT_EQ(resets, 0);
  EXPECT_FALSE(clock->running());
  seconds(200);
  EXPECT_EQ(points(), solvedWith);
  EXPECT_EQ(plays("bad_sound"), 1u);
  clock->restart();
  EXPECT_FALSE(clock->running());
}

TEST_F(CountdownTest, ALeftScenesLateWrongTapSoundOpensNothing) {
  puzzle(huntClock());
  seconds(5);
  clock->wrongTap();
  owner->handOver();
  clock->stopForGood();
  ms(kWrongMs);
  EXPECT_FALSE(inputOn);
  clock->restart();
  EXPECT_EQ(shown(), "01:55");
  EXPECT_FALSE(clock->running());
}

}  // namespace
}  // namespace scene_test
