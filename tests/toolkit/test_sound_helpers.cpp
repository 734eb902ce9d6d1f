// The music loop with its toggle, and voice lines: resume where switched off, the global
// volume flag, lines that end at their natural length whatever is heard, unloadSound, and
// sounds that cannot be played.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "reusables/VarClass.h"
#include "reusables/playOtherSound.h"
#include "reusables/playSoundB.h"
#include "runtime/input.h"
#include "runtime/trace.h"
#include "tests/toolkit/toolkit_fixture.h"

using namespace toolkit;

using toolkit_test::ToolkitTest;

namespace {

// soundB lasts 2000 ms, voice 500 ms (30 ticks).
constexpr double kMusicMs = 2000;
constexpr uint64_t kVoiceTicks = 30;
// The fixture's toggle `btn_sound` stands at (740, 60).
constexpr double kToggleX = 740, kToggleY = 60;

class SoundTest : public ToolkitTest {
 protected:
  // A room's set-up stops its mouths; they talk only while a line plays.
  SoundTest() {
    if (auto mouth = get("gura")) mouth->gotoAndStop(1);
  }
  void pressToggle() {
    R.input().press(kToggleX, kToggleY);
    R.step();
    R.input().release(kToggleX, kToggleY);
    R.step();
  }
  double nowMs() const { return R.now(); }
};

TEST_F(SoundTest, ToggleResumesWhereTheMusicWasSwitchedOff) {
  auto toggle = get("btn_sound");
  playSoundB music("soundB", toggle);
  ASSERT_EQ(rec->playsOf("soundB").size(), 1u);
  EXPECT_EQ(rec->playsOf("soundB")[0].startMs, 0);
  EXPECT_EQ(VarClass::_vol, 1);
  EXPECT_EQ(toggle->currentFrame(), 1);
  const double started = nowMs();

  R.run(200);  // into the second pass
  R.input().press(kToggleX, kToggleY);
  R.step();
  const double expected = std::fmod(nowMs() - started, kMusicMs);
  EXPECT_FALSE(music.musicOn());
  EXPECT_EQ(toggle->currentFrame(), 2);
  EXPECT_EQ(VarClass::_vol, 0);
  EXPECT_FALSE(music.channel()->playing());
  EXPECT_NEAR(music.lastPosition(), expected, 1e-6);
  R.input().release(kToggleX, kToggleY);

  R.run(300);  // the music stays off
  EXPECT_EQ(rec->playsOf("soundB").size(), 1u);
  pressToggle();
  EXPECT_TRUE(music.musicOn());
  EXPECT_EQ(toggle->currentFrame(), 1);
  EXPECT_EQ(VarClass::_vol, 1);
  auto plays = rec->playsOf("soundB");
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_NEAR(plays[1].startMs, expected, 1e-6);
  EXPECT_EQ(plays[1].passes, 1);

  // The rest of that pass, then the loop from the start.
  const double rest = kMusicMs - expected;
  R.run(static_cast<int>(std::ceil(rest * 60 / 1000)) + 1);
  plays = rec->playsOf("soundB");
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_EQ(plays[2].startMs, 0);
  EXPECT_GT(plays[2].passes, 50);
  EXPECT_TRUE(music.channel()->playing());
}

// The music must never fall silent on its own: not after 50 passes, nor after the passes of
// one looping play.
TEST_F(SoundTest, MusicLoopsForTheWholeRun) {
  R.sound().overrideLength("soundB", 1);
  playSoundB music("soundB", get("btn_sound"));
  const int loopTicks = playSoundB::kLoopPasses * 60 / 1000;
  for (int t = 0; t < 2 * loopTicks + 30; t += 30) {
    R.run(30);
    ASSERT_TRUE(music.channel() && music.channel()->playing()) << "silent at tick " << R.tickCount();
  }
  EXPECT_EQ(rec->playsOf("soundB").size(), 3u);
}

// With the toggle off every line plays at volume 0, the mouth still talks, and the
// continuation comes when the sound's length has run out.
TEST_F(SoundTest, SilentLineStillEndsAtItsLength) {
  playSoundB music("soundB", get("btn_sound"));
  pressToggle();
  ASSERT_EQ(VarClass::_vol, 0);
  auto mouth = get("gura");
  std::vector<uint64_t> ends;
  const uint64_t start = R.tickCount();
  playOtherSound line("voice", mouth, [&] { ends.push_back(R.tickCount()); });
  ASSERT_EQ(rec->playsOf("voice").size(), 1u);
  EXPECT_EQ(rec->playsOf("voice")[0].volume, 0);
  R.step();
  EXPECT_TRUE(mouth->playing());
  R.run(40);
  EXPECT_EQ(ends, std::vector<uint64_t>{start + kVoiceTicks});
  EXPECT_EQ(mouth->currentFrame(), 1);
  EXPECT_FALSE(mouth->playing());
}

// A line already playing follows the toggle within one frame; its end does not move.
TEST_F(SoundTest, PlayingLineFollowsTheToggle) {
  playSoundB music("soundB", get("btn_sound"));
  std::vector<uint64_t> ends;
  const uint64_t start = R.tickCount();
  playOtherSound line("voice", get("gura"), [&] { ends.push_back(R.tickCount()); });
  EXPECT_EQ(line.channel()->volume(), 1);
  R.input().press(kToggleX, kToggleY);
  R.step();  // the toggle is pressed in this tick's input phase
  EXPECT_EQ(line.channel()->volume(), 0);
  R.input().release(kToggleX, kToggleY);
  pressToggle();
  EXPECT_EQ(line.channel()->volume(), 1);
  R.run(40);
  EXPECT_EQ(ends, std::vector<uint64_t>{start + kVoiceTicks});
}

TEST_F(SoundTest, UnloadSoundNeverContinues) {
  auto mouth = get("gura");
  int ends = 0;
  playOtherSound line("voice", mouth, [&] { ++ends; });
  R.run(5);
  const int mouthFrame = mouth->currentFrame();
  line.unloadSound();
  EXPECT_FALSE(line.channel()->playing());
  EXPECT_FALSE(line.playing());
  // The mouth is the caller's to settle: it goes on talking.
  EXPECT_EQ(mouth->currentFrame(), mouthFrame);
  R.run(120);
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(mouth->playing());
}

TEST_F(SoundTest, UnloadSoundAfterTheEndChangesNothing) {
  auto mouth = get("gura");
  int ends = 0;
  playOtherSound line("voice", mouth, [&] { ++ends; });
  R.run(40);
  ASSERT_EQ(ends, 1);
  line.unloadSound();
  R.run(40);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(mouth->currentFrame(), 1);
}

TEST_F(SoundTest, FirstLineToEndClosesASharedMouth) {
  // The music's class serves as a longer (2 s) line.
  auto mouth = get("gura");
  int longEnded = 0;
  playOtherSound longLine("soundB", mouth, [&] { ++longEnded; });
  playOtherSound shortLine("voice", mouth, [] {});
  R.run(kVoiceTicks + 1);
  EXPECT_EQ(mouth->currentFrame(), 1);
  EXPECT_FALSE(mouth->playing());
  EXPECT_TRUE(longLine.playing());
  EXPECT_EQ(longEnded, 0);
}

// A class missing from the library: no channel, but the line still ends (at the length a
// test gave the class, or on the next tick) with a trace line, never inside the constructor.
TEST_F(SoundTest, UnplayableLineStillEnds) {
  struct Case {
    const char* what;
    double overrideMs;  // < 0: none
    uint64_t ticks;
  };
  for (const Case& c : {Case{"no length", -1, 1}, Case{"length 700 ms", 700, 42}}) {
    SCOPED_TRACE(c.what);
    if (c.overrideMs >= 0) R.sound().overrideLength("ghost", c.overrideMs);
    rt::clearTrace();
    auto mouth = get("gura");
    std::vector<uint64_t> ends;
    const uint64_t start = R.tickCount();
    playOtherSound line("ghost", mouth, [&] { ends.push_back(R.tickCount()); });
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(line.channel(), nullptr);
    EXPECT_TRUE(rt::traceContains("[playOtherSound] sound ghost cannot be played"));
    R.run(60);
    EXPECT_EQ(ends, std::vector<uint64_t>{start + c.ticks});
    EXPECT_EQ(mouth->currentFrame(), 1);
    EXPECT_FALSE(mouth->playing());
  }
}

TEST_F(SoundTest, UnplayableLineStoppedBeforeItsEndNeverContinues) {
  int ends = 0;
  playOtherSound line("ghost", nullptr, [&] { ++ends; });
  line.unloadSound();
  R.run(5);
  EXPECT_EQ(ends, 0);
}

}  // namespace
