// The window: coordinate mapping, link checks, tilt, audio output bookkeeping, and a smoke
// run of the real window under a private X server with scripted SDL input.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/audio_sdl.h"
#include "runtime/clip.h"
#include "runtime/input.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"
#include "runtime/surface.h"
#include "runtime/trace.h"
#include "runtime/window.h"
#include "tests/support/capture_stderr.h"
#include "tests/support/run_options.h"
#include "tests/support/x_display.h"

using namespace rt;
using test_support::EnvVar;
namespace fs = std::filesystem;

namespace {

std::string tempDir(const std::string& tag) {
  fs::path d = fs::temp_directory_path() / ("zorelle-window-" + tag + "-" + std::to_string(getpid()));
  fs::create_directories(d);
  return d.string();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Mapping and checks without a window

TEST(WindowMapping, WindowPointsStretchOntoTheStage) {
  struct Case {
    int ww, wh;
    double wx, wy, sx, sy;
  } cases[] = {
      {800, 480, 123, 45, 123, 45},      // the natural size maps one to one
      {1600, 960, 800, 480, 400, 240},   // twice the size: halved
      {1024, 768, 512, 384, 400, 240},   // aspect not kept: each axis on its own
      {400, 600, 100, 600, 200, 480},    // narrow and tall
      {1920, 1080, 1920, 0, 800, 0},     // the far edge is the stage's far edge
      {800, 480, -10, 500, -10, 500},    // outside the window (captured drags) stays outside
  };
  for (const Case& c : cases) {
    Point p = windowToStage(c.wx, c.wy, c.ww, c.wh);
    EXPECT_DOUBLE_EQ(p.x, c.sx) << c.ww << "x" << c.wh << " at " << c.wx << "," << c.wy;
    EXPECT_DOUBLE_EQ(p.y, c.sy) << c.ww << "x" << c.wh << " at " << c.wx << "," << c.wy;
  }
  // Touch points come normalised to the window, whatever its size.
  Point t = touchToStage(0.25, 0.75);
  EXPECT_DOUBLE_EQ(t.x, 200);
  EXPECT_DOUBLE_EQ(t.y, 360);
}

TEST(WindowLinks, OnlyWebAndStoreAddressesAreOpened) {
  const std::string longest = "https://example.com/?q=" + std::string(kMaxLinkBytes - 23, 'a');
  ASSERT_EQ(longest.size(), 2048u);
  struct Case {
    std::string url;
    bool allowed;
  } cases[] = {
      {longest, true},
      {longest + "a", false},  // one byte too long
      {"http://example.com/a?b=c", true},
      {"https://example.com/", true},
      {"HTTPS://EXAMPLE.COM/", true},
      {"market://details?id=com.example.zorelle", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"mailto:someone@example.com", false},
      {"ftp://example.com/", false},
      {"www.example.com", false},
      {"", false},
      {" http://example.com/", false},          // not a scheme with a leading space
      {"httpx://example.com/", false},
      {"http://example.com/\nrm -rf", false},  // control characters never pass
  };
  for (const Case& c : cases) EXPECT_EQ(linkAllowed(c.url), c.allowed) << c.url;
}

TEST(WindowLinks, RefusedLinkTracesAndReturnsFalse) {
  setTraceEcho(false);
  Runtime R{test_support::runtimeOptions()};
  clearTrace();
  SdlPlatform p(nullptr, nullptr);
  bool opened = true;
  EXPECT_NO_THROW(opened = p.openLink("javascript:alert(1)"));
  EXPECT_FALSE(opened);
  EXPECT_TRUE(traceContains("[runtime] link refused: javascript:alert(1)"));
  EXPECT_TRUE(p.openedLinks.empty());
  // A line break in the address cannot split the trace line.
  clearTrace();
  EXPECT_FALSE(p.openLink("file:///x\n[runtime] fake"));
  for (const auto& l : traceLines()) EXPECT_EQ(l.find('\n'), std::string::npos);
  // A link too long is refused like an unsafe one, headless too, and the line says its length.
  const std::string tooLong = "market://details?id=" + std::string(3000, 'x');
  for (Platform* platform : {static_cast<Platform*>(&p), &R.platform()}) {
    clearTrace();
    EXPECT_FALSE(platform->openLink(tooLong));
    EXPECT_TRUE(platform->openedLinks.empty());
    EXPECT_TRUE(traceContains("[runtime] link refused: market://details?id=xxx"));
    EXPECT_TRUE(traceContains("... (3020 bytes, at most 2048)"));
  }
}

TEST(WindowPlatform, TakesOverTheRecordedState) {
  // The game may set services before the window opens; the window keeps them.
  Platform before;
  before.setKeepAwake(true);
  before.setQuality("medium");
  before.openLink("https://example.com/");
  SdlPlatform p(nullptr, &before);
  EXPECT_TRUE(p.keepAwake);
  EXPECT_EQ(p.quality, "medium");
  EXPECT_EQ(p.openedLinks, std::vector<std::string>{"https://example.com/"});
}

TEST(WindowTilt, AccelerometerReadingsBecomeSidewaysG) {
  struct Case {
    double ms2, g;
  } cases[] = {
      {9.80665, 1.0},     // right edge straight up
      {-4.903325, -0.5},  // left edge raised: negative
      {0, 0},
      {NAN, 0},           // a broken reading is level, never NaN in the game
  };
  for (const Case& c : cases) EXPECT_NEAR(tiltFromAccel(c.ms2), c.g, 1e-12) << c.ms2;
}

TEST(WindowPacing, TicksKeepUpWithRealTimeAtMostFourAFrame) {
  // A millisecond counter: a tick is 16.67 counts, so rounding would show quickly.
  TickPacer ms(1000);
  int total = 0;
  for (int i = 0; i < 1000; ++i) total += ms.ticksFor(1);
  EXPECT_EQ(total, 60);  // one second of one-count frames is exactly 60 ticks

  // Ten counts a tick: frames of uneven length, a stall, and what follows it.
  struct Step {
    uint64_t elapsed;
    int ticks;
  } steps[] = {
      {10, 1}, {5, 0}, {5, 1},  // half ticks add up
      {35, 3},                  // several ticks late: caught up, the half tick kept
      {5, 1},
      {1000, 4},                // a stall: four ticks, the rest is dropped...
      {9, 0}, {1, 1},           // ...so nothing of it is left over afterwards
      {45, 4}, {5, 1},          // exactly at the cap keeps the remainder below a tick
  };
  TickPacer p(600);
  int i = 0;
  for (const Step& s : steps) EXPECT_EQ(p.ticksFor(s.elapsed), s.ticks) << "step " << i++;
}

TEST(WindowPacing, AStillPictureWakesTheWindowEverySecondPeriod) {
  StillRest rest;
  EXPECT_EQ(rest.periods(), 1);
  for (int i = 1; i < StillRest::kStillFrames; ++i) rest.frame(false);
  EXPECT_EQ(rest.periods(), 1);  // not yet: a pause between two moves is not stillness
  rest.frame(false);
  EXPECT_EQ(rest.periods(), 2);
  rest.frame(false);
  EXPECT_EQ(rest.periods(), 2);
  rest.frame(true);  // something is shown: every period again, from the next frame on
  EXPECT_EQ(rest.periods(), 1);
  for (int i = 0; i < StillRest::kStillFrames; ++i) rest.frame(false);
  EXPECT_EQ(rest.periods(), 2);
  rest.input();  // a touch is answered at the next period
  EXPECT_EQ(rest.periods(), 1);
}

// ---------------------------------------------------------------------------------------------
// Audio output (on SDL's dummy device: mixed in real time, heard by nobody)

TEST(SdlAudio, LevelsCombineChannelAndMix) {
  using L = SdlAudioBackend::Levels;
  struct Case {
    double vol, pan, mixVol, mixPan;
    L want;
  } cases[] = {
      {1, 0, 1, 0, {128, 255, 255}},
      {0.5, 0, 1, 0, {64, 255, 255}},
      {0.5, 0, 0.5, 0, {32, 255, 255}},      // the mix multiplies
      {1, 0, 0, 0, {0, 255, 255}},           // a muted mix silences, nothing else
      {1, -1, 1, 0, {128, 255, 0}},          // hard left
      {1, 0.5, 1, 0, {128, 128, 255}},       // half right lowers the left side only
      {1, 0.75, 1, 0.75, {128, 0, 255}},     // pans add and clamp
      {2, 0, 1, 0, {128, 255, 255}},         // out of range clamps
      {NAN, NAN, 1, 0, {0, 255, 255}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SdlAudioBackend::levels(c.vol, c.pan, c.mixVol, c.mixPan), c.want)
        << c.vol << " " << c.pan << " " << c.mixVol << " " << c.mixPan;
}

namespace {
std::shared_ptr<SoundAsset> toneAsset(double seconds, int rate, int channels) {
  auto a = std::make_shared<SoundAsset>();
  a->className = "Tone";
  a->rate = rate;
  a->channels = channels;
  const size_t frames = static_cast<size_t>(seconds * rate);
  a->pcm.resize(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < a->pcm.size(); ++i) a->pcm[i] = static_cast<int16_t>((i % 64) * 16);
  a->lengthMs = frames * 1000.0 / rate;
  return a;
}
}  // namespace

TEST(SdlAudio, ChannelsStartStopAndGrowOnTheMixer) {
  setTraceEcho(false);
  EnvVar driver("SDL_AUDIODRIVER", "dummy");
  auto audio = SdlAudioBackend::open();
  if (!audio) GTEST_SKIP() << "no dummy audio device";
  // Long sounds, so none runs out on its own while the test looks at it.
  std::shared_ptr<const SoundAsset> music = toneAsset(30, 44100, 2);
  std::shared_ptr<const SoundAsset> voice = toneAsset(30, 22050, 1);  // converted on the way

  const int first = audio->mixerChannels();
  const int many = first + 5;
  for (int i = 1; i <= many; ++i) audio->start(i, i % 2 ? music : voice, 0, 1, 1, 0);
  // More sounds than mixer channels: channels are added, no sound is dropped.
  EXPECT_GE(audio->mixerChannels(), many);
  for (int i = 1; i <= many; ++i) EXPECT_TRUE(audio->audible(i)) << i;
  // Each asset is converted once, however often it plays.
  EXPECT_EQ(audio->convertedSounds(), 2u);

  audio->stop(3);
  EXPECT_FALSE(audio->audible(3));
  EXPECT_TRUE(audio->audible(2));
  EXPECT_TRUE(audio->audible(4));
  audio->stop(3);   // again: ignored
  audio->stop(999); // unknown: ignored

  // A resume from an offset plays; one from the very end has nothing to play.
  audio->start(100, music, 15000, 2, 0.5, 0.2);
  EXPECT_TRUE(audio->audible(100));
  audio->start(101, music, music->lengthMs, 1, 1, 0);
  EXPECT_FALSE(audio->audible(101));

  // Volume and mix changes reach playing channels and leave them playing.
  audio->setVolume(100, 0, 0);
  audio->setMix(0, 0);
  EXPECT_TRUE(audio->audible(100));

  // A freed mixer channel is reused for the next start, and stopping the old id then
  // leaves the new sound alone.
  audio->stop(1);
  audio->start(200, music, 0, 1, 1, 0);
  audio->stop(1);
  EXPECT_TRUE(audio->audible(200));

  // An asset that is gone is forgotten at the next start.
  voice.reset();
  for (int i = 1; i <= many; ++i) audio->stop(i);
  audio->start(300, music, 0, 1, 1, 0);
  EXPECT_EQ(audio->convertedSounds(), 1u);
}

namespace {

// A mono 16-bit WAV at `rate` Hz whose samples are `samples`.
std::string monoWav(int rate, const std::vector<int16_t>& samples) {
  auto le = [](uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  std::string data(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
  std::string fmt = le(1, 2) + le(1, 2) + le(rate, 4) + le(rate * 2, 4) + le(2, 2) + le(16, 2);
  std::string body = "WAVE" + ("fmt " + le(16, 4) + fmt) + ("data" + le(data.size(), 4) + data);
  return "RIFF" + le(body.size(), 4) + body;
}

std::string writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

}  // namespace

TEST(SdlAudio, AStreamedSoundComesFromItsFilePassAfterPass) {
  const std::string dir = tempDir("stream");
  std::vector<int16_t> samples(800);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 7 - 2000);
  const std::string path = writeFile(dir + "/ramp.wav", monoWav(8000, samples));
  // In the file's own format the output is the samples themselves: from 50 ms (frame 400) to
  // the end, twice, then silence.
  std::string err;
  auto s = SoundStreamer::open(path, 50, 2, 8000, AUDIO_S16SYS, 1, &err);
  ASSERT_TRUE(s) << err;
  std::vector<int16_t> out(1000, 1234);
  s->fill(reinterpret_cast<uint8_t*>(out.data()), 600);  // in two unequal pieces
  s->fill(reinterpret_cast<uint8_t*>(out.data()) + 600, 1400);
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < 400; ++i) ASSERT_EQ(out[pass * 400 + i], samples[400 + i]) << pass << " " << i;
  for (int i = 800; i < 1000; ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_TRUE(s->ended());

  // Converted to the device's rate and channels: twice the frames, two channels each.
  auto wide = SoundStreamer::open(path, 0, 1, 16000, AUDIO_S16SYS, 2, &err);
  ASSERT_TRUE(wide) << err;
  std::vector<int16_t> stereo(800 * 2 * 2 + 400, 1234);
  wide->fill(reinterpret_cast<uint8_t*>(stereo.data()), static_cast<int>(stereo.size() * 2));
  EXPECT_TRUE(wide->ended());
  EXPECT_NE(stereo[1000], 0);
  EXPECT_EQ(stereo[1000], stereo[1001]);  // the one channel on both sides

  // Nothing to play from the end on, or from a file that is not a sound.
  EXPECT_FALSE(SoundStreamer::open(path, 100, 1, 8000, AUDIO_S16SYS, 1, &err));
  EXPECT_FALSE(SoundStreamer::open(writeFile(dir + "/junk.wav", "junk"), 0, 1, 8000,
                                   AUDIO_S16SYS, 1, &err));
  EXPECT_NE(err.find("junk.wav"), std::string::npos) << err;

  // A file that breaks off after it was opened: silence, and the voice ends.
  auto cut = SoundStreamer::open(path, 0, 3, 8000, AUDIO_S16SYS, 1, &err);
  ASSERT_TRUE(cut) << err;
  fs::resize_file(path, 44 + 100);
  std::vector<int16_t> rest(500, 1234);
  cut->fill(reinterpret_cast<uint8_t*>(rest.data()), static_cast<int>(rest.size() * 2));
  for (int16_t v : rest) ASSERT_EQ(v, 0);
  EXPECT_TRUE(cut->ended());
  fs::remove_all(dir);
}

TEST(SdlAudio, LongSoundsStreamAndBrokenOnesPlaySilenceOnce) {
  setTraceEcho(false);
  clearTrace();
  EnvVar driver("SDL_AUDIODRIVER", "dummy");
  auto audio = SdlAudioBackend::open();
  if (!audio) GTEST_SKIP() << "no dummy audio device";
  const std::string dir = tempDir("long");
  std::string err;
  // Twelve seconds: long enough to be played from the file.
  auto music = openSoundFile(writeFile(dir + "/long.wav", monoWav(8000, std::vector<int16_t>(96000, 300))), &err);
  ASSERT_TRUE(music) << err;
  ASSERT_TRUE(music->streamed());
  audio->start(1, music, 0, 50, 1, 0);
  audio->start(2, music, 11000, 1, 0.5, -0.5);
  EXPECT_TRUE(audio->audible(1));
  EXPECT_TRUE(audio->audible(2));
  EXPECT_EQ(audio->streamingVoices(), 2);
  EXPECT_EQ(audio->convertedSounds(), 0u);  // never decoded whole
  audio->start(3, music, music->lengthMs, 1, 1, 0);  // from its very end: nothing to hear
  EXPECT_FALSE(audio->audible(3));
  audio->setVolume(1, 0.2, 0.3);
  audio->stop(1);
  EXPECT_FALSE(audio->audible(1));
  EXPECT_EQ(audio->streamingVoices(), 1);

  // Short sounds whose file is gone by their first play, one played from its file and one
  // decoded: silent, one trace line each, however often they play.
  auto longGone = openSoundFile(writeFile(dir + "/gone.wav", monoWav(8000, std::vector<int16_t>(96000, 5))), &err);
  auto shortGone = openSoundFile(writeFile(dir + "/short.wav", monoWav(8000, std::vector<int16_t>(800, 5))), &err);
  ASSERT_TRUE(longGone && shortGone) << err;
  fs::remove(dir + "/gone.wav");
  fs::remove(dir + "/short.wav");
  for (uint64_t id : {10, 11, 12}) {
    audio->start(id, longGone, 0, 1, 1, 0);
    audio->start(id + 10, shortGone, 0, 1, 1, 0);
    EXPECT_FALSE(audio->audible(id));
    EXPECT_FALSE(audio->audible(id + 10));
  }
  // The short one is decoded on the worker: its failure is known once that is taken in.
  audio->finishConversions();
  audio->update();
  audio->start(23, shortGone, 0, 1, 1, 0);
  EXPECT_FALSE(audio->audible(23));
  for (const char* name : {"gone.wav", "short.wav"}) {
    SCOPED_TRACE(name);
    int lines = 0;
    for (const std::string& l : traceLines())
      if (l.find(name) != std::string::npos && l.find("plays silence") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
  }
  EXPECT_TRUE(audio->audible(2));  // the others go on
  audio.reset();  // halts the streaming voice and frees it
  fs::remove_all(dir);
}

// A two-second mono line written into `dir` and opened from its header: its samples stay in the
// file until the worker decodes them.
std::shared_ptr<const SoundAsset> lineIn(const std::string& dir, const char* name) {
  std::string err;
  auto a = openSoundFile(writeFile(dir + "/" + name, monoWav(8000, std::vector<int16_t>(16000, 300))), &err);
  EXPECT_TRUE(a && a->fromHeader && !a->streamed()) << err;
  return std::shared_ptr<const SoundAsset>(a);
}

// A sound whose samples are still in its file is decoded and converted on the worker: a voice
// started before they are ready is heard once they are, from where it has got to meanwhile; a
// sound asked for ahead, or one of several passes, is heard from its first play.
TEST(SdlAudio, LinesDecodedOnTheWorkerStartFromWhereTheyHaveGotTo) {
  setTraceEcho(false);
  EnvVar driver("SDL_AUDIODRIVER", "dummy");
  auto audio = SdlAudioBackend::open();
  if (!audio) GTEST_SKIP() << "no dummy audio device";
  double now = 1000;
  audio->setClock([&now] { return now; });
  const std::string dir = tempDir("lines");
  auto file = [&](const char* name) { return lineIn(dir, name); };
  auto line = file("line.wav"), stopped = file("stopped.wav"), ahead = file("ahead.wav"),
       looped = file("looped.wav");

  audio->start(1, line, 0, 1, 1, 0);
  audio->start(2, stopped, 0, 1, 1, 0);
  EXPECT_FALSE(audio->audible(1));  // its samples are on their way
  EXPECT_EQ(audio->startedFromMs(1), -1);
  audio->stop(2);
  now += 250;  // the frames go on meanwhile
  audio->finishConversions();
  audio->update();
  EXPECT_TRUE(audio->audible(1));
  EXPECT_NEAR(audio->startedFromMs(1), 250, 1e-9);
  EXPECT_FALSE(audio->audible(2));  // stopped while it waited: never heard

  audio->prepare(ahead);
  audio->finishConversions();
  audio->update();
  audio->start(3, ahead, 0, 1, 1, 0);
  EXPECT_TRUE(audio->audible(3));
  EXPECT_EQ(audio->startedFromMs(3), 0);

  audio->start(4, looped, 100, 3, 1, 0);
  EXPECT_TRUE(audio->audible(4));
  EXPECT_EQ(audio->startedFromMs(4), 100);

  // Converted copies nobody has played for a while are let go of (the scene is over); a
  // later play converts its line again.
  EXPECT_EQ(audio->convertedSounds(), 4u);  // the stopped one's too: it had been asked for
  audio->stop(1);
  audio->stop(3);
  now += SdlAudioBackend::kIdleKeepMs / 2;
  audio->start(5, ahead, 0, 1, 1, 0);  // played again: kept longer
  audio->stop(5);
  now += SdlAudioBackend::kIdleKeepMs / 2 + 1;
  audio->update();
  EXPECT_EQ(audio->convertedSounds(), 2u);  // the looped one still plays, `ahead` was just used
  audio->start(6, line, 0, 1, 1, 0);
  EXPECT_FALSE(audio->audible(6));
  audio->finishConversions();
  audio->update();
  EXPECT_TRUE(audio->audible(6));
  audio.reset();
  fs::remove_all(dir);
}

// ---------------------------------------------------------------------------------------------
// The real window under a private X server

namespace {

void push(SDL_Event e) { ASSERT_TRUE(test_support::pushEvent(e)) << SDL_GetError(); }

SDL_Event mouseButton(bool down, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.which = which;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x, e.button.y = y;
  return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x, e.tfinger.y = y;
  return e;
}

// A coloured button that turns green once clicked.
std::shared_ptr<Shape> paint(uint32_t colour) {
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(colour);
  s->graphics().drawRect(0, 0, 200, 80);
  s->graphics().endFill();
  return s;
}

}  // namespace

// An environment variable taken away for the life of the object.
class NoEnvVar {
 public:
  explicit NoEnvVar(const char* name) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    unsetenv(name);
  }
  ~NoEnvVar() {
    if (old_) setenv(name_, old_->c_str(), 1);
  }
  NoEnvVar(const NoEnvVar&) = delete;
  NoEnvVar& operator=(const NoEnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A scene's lines are converted ahead when it starts and let go of when it ends, except one
// that still sounds.
TEST(SdlAudio, AScenesLinesAreMadeReadyAheadAndLetGoOfWhenItEnds) {
  setTraceEcho(false);
  EnvVar driver("SDL_AUDIODRIVER", "dummy");
  auto audio = SdlAudioBackend::open();
  if (!audio) GTEST_SKIP() << "no dummy audio device";
  double now = 1000;
  audio->setClock([&now] { return now; });
  const std::string dir = tempDir("scene_lines");
  auto file = [&](const char* name) { return lineIn(dir, name); };
  auto first = file("first.wav"), second = file("second.wav"), never = file("never.wav");

  // The scene starts: its lines are converted on the worker before any of them plays.
  audio->prepare(first);
  audio->prepare(second);
  audio->finishConversions();
  audio->update();
  EXPECT_EQ(audio->convertedSounds(), 2u);
  EXPECT_GE(audio->convertedBytes(), size_t(2) * 16000);
  // Each holds its 2 s in the device format and no more: the converter's working room (many
  // times the line's size) is not kept.
  const double held = 2.0 * 2 * audio->deviceRate() * audio->deviceFrameBytes();
  EXPECT_LE(static_cast<double>(audio->convertedBytes()), held * 1.01);
  // What is kept is the line itself: all of its 2 s (its end is not cut off) at its level.
  if (const auto* pcm = audio->convertedOf(first.get());
      pcm && audio->deviceFrameBytes() == 2 * audio->deviceChannels()) {
    EXPECT_EQ(pcm->size(), size_t(2) * audio->deviceRate() * audio->deviceFrameBytes());
    const auto* s16 = reinterpret_cast<const int16_t*>(pcm->data());
    const size_t n = pcm->size() / 2;
    for (size_t i : {n / 4, n / 2, n - n / 100})
      EXPECT_NEAR(s16[i], 300, 3) << "sample " << i << " of " << n;
  } else {
    ADD_FAILURE() << "no 16-bit conversion kept";
  }
  audio->start(1, first, 0, 1, 1, 0);
  EXPECT_TRUE(audio->audible(1));  // ready: heard at once, from its start
  EXPECT_EQ(audio->startedFromMs(1), 0);

  // The scene ends while its first line still sounds: that one stays until it is over, the
  // other goes at once, long before the idle time would have let go of it.
  audio->releasePrepared(first);
  audio->releasePrepared(second);
  audio->releasePrepared(never);  // never made ready: nothing happens
  EXPECT_EQ(audio->convertedSounds(), 1u);
  EXPECT_TRUE(audio->audible(1));
  audio->stop(1);
  audio->releasePrepared(first);
  EXPECT_EQ(audio->convertedSounds(), 0u);
  EXPECT_EQ(audio->convertedBytes(), 0u);

  // Played again later (the scene is replayed): converted again and heard.
  audio->start(2, second, 0, 1, 1, 0);
  audio->finishConversions();
  audio->update();
  EXPECT_TRUE(audio->audible(2));
  audio.reset();
  fs::remove_all(dir);
}

// With no display the window says so in one line of its own and the run ends with 1.
TEST(WindowNoDisplay, SaysSoInOneLineAndEndsTheRun) {
  NoEnvVar display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
  setTraceEcho(true);
  clearTrace();
  RuntimeOptions ro = test_support::runtimeOptions();
  ro.dataDir = tempDir("nodisplay");
  Runtime R(ro);
  WindowOptions o;
  o.virtualTime = true;
  o.maxFrames = 5;
  int rc = -1;
  const std::string err = test_support::stderrOf([&] { rc = runWindow(R, o); });
  setTraceEcho(false);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("[runtime] no display"), std::string::npos) << err;
  EXPECT_EQ(R.tickCount(), 0u);
}

// A machine without a sound card: the console shows our one line, not the sound system's.
TEST(SdlAudio, NoSoundCardGivesOneLineOfOurOwn) {
  EnvVar driver("SDL_AUDIODRIVER", "alsa");
  setTraceEcho(false);
  clearTrace();
  std::unique_ptr<SdlAudioBackend> audio;
  const std::string err = test_support::stderrOf([&] { audio = SdlAudioBackend::open(); });
  if (audio) GTEST_SKIP() << "this machine has a sound card";
  EXPECT_EQ(err, "");
  int ours = 0;
  for (const auto& l : traceLines()) ours += l.rfind("[runtime] no audio output", 0) == 0;
  EXPECT_EQ(ours, 1);
}

TEST(WindowSmoke, ScriptedInputReachesTheGameAndTheWindowShowsTheFrame) {
  setTraceEcho(false);
  test_support::WindowDisplay screen;
  if (!screen.why().empty()) GTEST_SKIP() << screen.why();
  const std::string dir = tempDir("smoke");

  RuntimeOptions ro = test_support::runtimeOptions();
  ro.dataDir = dir;
  Runtime R(ro);
  auto button = std::make_shared<Clip>();
  button->setName("btn");
  button->setPosition(300, 200);
  button->addChild(paint(0xE63946));
  button->setHandCursor(true);
  R.stage().addChild(button);
  int clicks = 0;
  button->addListener(ev::kClick, ListenerKey(&clicks, "click"), [&](Event&) {
    ++clicks;
    button->removeAllChildren();
    button->addChild(paint(0x2A9D8F));
  });
  std::vector<int> keys;
  R.stage().addListener(ev::kKeyDown, ListenerKey(&keys, "key"),
                        [&](Event& e) { keys.push_back(e.keyCode); });
  std::vector<std::pair<uint64_t, double>> tilt;
  R.input().accelerometer().addListener(Accelerometer::kUpdate, ListenerKey(&tilt, "tilt"),
                                        [&](Event& e) { tilt.push_back({R.tickCount(), e.value}); });

  WindowOptions o;
  o.virtualTime = true;
  o.maxFrames = 40;  // a safety net: the back key below ends the run long before
  o.screenshotPath = dir + "/frame.png";
  o.windowShotPath = dir + "/window.png";
  // Frame f reads its events before tick f + 1 runs.
  bool audioOpen = false, windowServices = false, handShown = false;
  o.onFrame = [&](int f) {
    if (f == 0) {
      audioOpen = dynamic_cast<SdlAudioBackend*>(&R.sound().backend()) != nullptr;
      windowServices = dynamic_cast<SdlPlatform*>(&R.platform()) != nullptr;
    }
    if (f == 2) handShown = R.platform().cursorHand;  // the pointer went onto the button
    switch (f) {
      case 1: push(mouseButton(true, 400, 240)); break;
      case 2: push(mouseButton(false, 400, 240)); break;
      case 3:  // what SDL makes of a touch as mouse events: the fingers already count
        push(mouseButton(true, 400, 240, SDL_TOUCH_MOUSEID));
        push(mouseButton(false, 400, 240, SDL_TOUCH_MOUSEID));
        break;
      case 4:
        push(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));  // on the button
        push(finger(SDL_FINGERDOWN, 8, 0.05f, 0.05f));  // a second finger: ignored
        break;
      case 5:
        push(finger(SDL_FINGERUP, 8, 0.05f, 0.05f));
        push(finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
        break;
      case 6: push(test_support::keyEvent(true, SDL_SCANCODE_LEFT, SDLK_LEFT)); break;
      case 7: push(test_support::keyEvent(false, SDL_SCANCODE_LEFT, SDLK_LEFT)); break;
      case 8: push(test_support::keyEvent(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)); break;
      default: break;
    }
  };
  ASSERT_EQ(runWindow(R, o), 0) << (traceLines().empty() ? "" : traceLines().back());

  EXPECT_TRUE(audioOpen);
  EXPECT_TRUE(windowServices);
  EXPECT_TRUE(handShown);
  EXPECT_EQ(clicks, 2);  // the mouse click and the first finger's tap, nothing doubled
  EXPECT_EQ(std::count(keys.begin(), keys.end(), KEY_BACK), 1);
  EXPECT_TRUE(R.exitRequested());
  EXPECT_EQ(R.tickCount(), 9u);  // the back key in tick 9 ended the run after that tick
  // The left arrow held through tick 7 tilted the stage for that tick only, and gently: the
  // first tick of a held arrow reads a 24th of the full 0.3 g.
  ASSERT_GE(tilt.size(), 8u);
  for (auto [tick, a] : tilt) EXPECT_DOUBLE_EQ(a, tick == 7 ? 0.3 / 24 : 0.0) << "tick " << tick;
  // The runtime is back on the recording platform and the silent mixer: it outlives the
  // window.
  EXPECT_EQ(dynamic_cast<SdlPlatform*>(&R.platform()), nullptr);
  EXPECT_EQ(dynamic_cast<SdlAudioBackend*>(&R.sound().backend()), nullptr);

  // What the window showed is the headless render of the same tick, pixel for pixel.
  Renderer headless;
  Surface expect(800, 480, false, 0xFFFFFFFF);
  headless.render(R.stage(), expect);
  for (const std::string& file : {o.screenshotPath, o.windowShotPath}) {
    auto got = Surface::loadPng(file);
    ASSERT_TRUE(got) << file;
    ASSERT_EQ(got->width(), 800) << file;
    ASSERT_EQ(got->height(), 480) << file;
    int differing = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 800; ++x)
        if ((got->getPixel(x, y) | 0xFF000000) != (expect.getPixel(x, y) | 0xFF000000))
          ++differing;
    EXPECT_EQ(differing, 0) << file;
  }
  // The clicked button really is on the frame (green), so the comparison saw the change.
  EXPECT_EQ(expect.getPixel(400, 240) & 0xFFFFFF, 0x2A9D8Fu);
  fs::remove_all(dir);
}

// A still window costs nothing: a frame in which nothing changed is neither uploaded nor
// presented, until the picture changes or the window system asks for it again. The very first
// frame presented already shows what the first tick put on the stage.
TEST(WindowSmoke, OnlyFramesThatChangedArePresented) {
  setTraceEcho(false);
  // SDL's own off-screen video: no window system sends events of its own, so every present
  // below has a cause the test made.
  EnvVar videoDriver("SDL_VIDEODRIVER", "dummy");
  EnvVar audioDriver("SDL_AUDIODRIVER", "dummy");
  const std::string dir = tempDir("still");

  Runtime R(RuntimeOptions{.dataDir = dir});
  auto holder = std::make_shared<Clip>();
  holder->setPosition(300, 200);
  R.stage().addChild(holder);
  // Put on the stage by the first tick, as a module that arrives then.
  R.post([&] { holder->addChild(paint(0xE63946)); });

  WindowOptions o;
  o.virtualTime = true;
  o.maxFrames = 9;
  o.frameTimesPath = dir + "/frames.csv";
  o.onFrame = [&](int f) {
    if (f == 3) holder->setX(320);  // the picture changes
    if (f == 6) {                   // the window system asks for the picture again
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_EXPOSED;
      push(e);
    }
  };
  ASSERT_EQ(runWindow(R, o), 0) << (traceLines().empty() ? "" : traceLines().back());

  std::ifstream in(o.frameTimesPath);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line,
            "frame,ticks,tick_ms,render_ms,upload_ms,present_ms,since_start_ms,presented,content,"
            "picture_mb,sound_mb,waited");
  std::vector<std::pair<int, int>> shown;  // (presented, content) per frame
  double lastSinceStart = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    for (std::string c; std::getline(ss, c, ',');) cols.push_back(c);
    ASSERT_EQ(cols.size(), 12u) << line;
    EXPECT_EQ(cols[0], std::to_string(shown.size()));
    EXPECT_EQ(cols[1], "1") << line;  // one tick a frame on the virtual clock
    const double since = std::stod(cols[6]);
    EXPECT_GE(since, lastSinceStart) << line;
    lastSinceStart = since;
    shown.emplace_back(std::stoi(cols[7]), std::stoi(cols[8]));
  }
  const std::vector<std::pair<int, int>> want = {
      {1, 1}, {0, 1}, {0, 1}, {1, 1}, {0, 1}, {0, 1}, {1, 1}, {0, 1}, {0, 1}};
  EXPECT_EQ(shown, want);

  // On real time too, the first frame runs the tick the boot left waiting before it is shown.
  auto late = std::make_shared<Clip>();
  R.post([&] { late->addChild(paint(0x2A9D8F)); });
  R.stage().removeAllChildren();
  R.stage().addChild(late);
  WindowOptions once;
  once.maxFrames = 1;
  once.frameTimesPath = dir + "/once.csv";
  ASSERT_EQ(runWindow(R, once), 0);
  std::ifstream first(once.frameTimesPath);
  std::getline(first, line);
  ASSERT_TRUE(std::getline(first, line));
  EXPECT_EQ(line.substr(0, 4), "0,1,") << line;
  {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    for (std::string c; std::getline(ss, c, ',');) cols.push_back(c);
    ASSERT_EQ(cols.size(), 12u) << line;
    EXPECT_EQ(cols[7] + "," + cols[8], "1,1") << line;  // presented, with content
  }
  fs::remove_all(dir);
}
