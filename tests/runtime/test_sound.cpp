// Sounds and channels: ends at exact ticks whatever is heard, silent stops, scope teardown,
// positions on the game clock, and decoding of real files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "runtime/library.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"
#include "runtime/trace.h"
#include "tests/support/recording_audio.h"
#include "tests/support/run_options.h"

namespace fs = std::filesystem;
using namespace rt;
using namespace test_support;

namespace {

std::shared_ptr<SoundAsset> fakeAsset(const std::string& cls, double lengthMs) {
  auto a = std::make_shared<SoundAsset>();
  a->className = cls;
  a->lengthMs = lengthMs;
  return a;
}

class ChannelTest : public ::testing::Test {
 protected:
  ChannelTest() {
    setTraceEcho(false);
    clearTrace();
    lib = std::make_shared<Library>();
    R.rootScope()->setLibrary(lib);
    rec = &test_support::recorder(R.sound());
  }
  SoundRef sound(const std::string& cls, double lengthMs) {
    lib->sounds[cls] = fakeAsset(cls, lengthMs);
    return Sound::fromLibrary(cls);
  }
  // Records the tick of each complete notice of `c`, checking the notice carries `c`.
  void watch(const ChannelRef& c, std::vector<uint64_t>* ticks) {
    Channel* raw = c.get();
    c->addListener(ev::kSoundComplete, ListenerKey(this), [this, raw, ticks](Event& e) {
      EXPECT_EQ(e.payload.get(), static_cast<void*>(raw));
      EXPECT_FALSE(e.bubbles);
      ticks->push_back(R.tickCount());
    });
  }

  Runtime R{test_support::runtimeOptions()};
  std::shared_ptr<Library> lib;
  RecordingAudioBackend* rec = nullptr;
};

TEST(SoundEnds, AtTheExactTickWhateverIsHeard) {
  setTraceEcho(false);
  struct Case {
    const char* what;
    double length, startMs;
    int passes;
    int startTick;     // ticks run before play()
    uint64_t endTick;  // the tick of the notice
  };
  const Case cases[] = {
      {"one pass", 1000, 0, 1, 0, 60},
      {"passes 0 means once", 1000, 0, 0, 0, 60},
      {"three passes", 1000, 0, 3, 0, 180},
      {"from 400 ms, twice", 1000, 400, 2, 0, 72},         // 2 x 600 ms
      {"end between ticks rounds up", 1010, 0, 1, 0, 61},  // 1010 ms -> tick 60.6
      {"started later", 500, 0, 1, 7, 37},                 // 116.7 + 500 ms -> tick 37
      {"zero length waits a tick", 0, 0, 1, 5, 6},
      {"start past the end waits a tick", 500, 800, 4, 5, 6},
  };
  enum Mute { None, ChannelZero, MixZero };
  for (Mute mute : {None, ChannelZero, MixZero}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", mute mode " + std::to_string(mute));
      Runtime R{test_support::runtimeOptions()};  // each case from tick 0
      R.sound().setMixVolume(mute == MixZero ? 0 : 1);
      R.run(c.startTick);
      auto ch = Sound::fromAsset(fakeAsset("s", c.length))
                    ->play(c.startMs, c.passes, mute == ChannelZero ? 0 : 1);
      std::vector<uint64_t> ticks;
      Channel* raw = ch.get();
      ch->addListener(ev::kSoundComplete, ListenerKey(raw), [&](Event& e) {
        EXPECT_EQ(e.payload.get(), static_cast<void*>(raw));
        EXPECT_FALSE(e.bubbles);
        ticks.push_back(R.tickCount());
      });
      ch.reset();  // nobody holds the channel: it still plays and ends
      R.run(static_cast<int>(c.endTick) + 100 - c.startTick);
      ASSERT_EQ(ticks.size(), 1u);
      EXPECT_EQ(ticks[0], c.endTick);
    }
  }
}

TEST_F(ChannelTest, EndsOfOneTickComeInDueTimeOrderThenCreationOrder) {
  // All three are due in tick 61 (1016.7 ms).
  std::vector<std::string> order;
  for (auto [name, len] : {std::pair{"late", 1005.0}, {"early1", 1001.0}, {"early2", 1001.0}}) {
    auto ch = sound(name, len)->play();
    std::string n = name;
    ch->addListener(ev::kSoundComplete, ListenerKey(this),
                    [&order, n, this](Event&) { order.push_back(n + "@" + std::to_string(R.tickCount())); });
  }
  R.run(70);
  EXPECT_EQ(order, (std::vector<std::string>{"early1@61", "early2@61", "late@61"}));
}

TEST_F(ChannelTest, StopGivesNoNoticeAlsoFromAnEarlierHandlerOfTheSameTick) {
  auto a = sound("a", 500)->play();
  auto b = sound("b", 500)->play();
  std::vector<uint64_t> aTicks, bTicks;
  watch(a, &aTicks);
  watch(b, &bTicks);
  a->addListener(ev::kSoundComplete, ListenerKey(this, "stopper"), [&](Event&) { b->stop(); });
  auto c = sound("c", 200)->play();
  std::vector<uint64_t> cTicks;
  watch(c, &cTicks);
  R.run(3);
  c->stop();
  c->stop();  // idempotent
  R.run(100);
  EXPECT_EQ(aTicks, (std::vector<uint64_t>{30}));
  EXPECT_TRUE(bTicks.empty());
  EXPECT_TRUE(cTicks.empty());
  EXPECT_FALSE(b->playing());
  // The backend hears one stop per stopped channel, none for the one that ended.
  EXPECT_EQ(rec->stops, (std::vector<uint64_t>{c->id(), b->id()}));
}

TEST_F(ChannelTest, ASoundStartedInATickEndsNoSoonerThanTheNextTick) {
  // Zero-length sounds are due the moment they start; each one started during a tick (by
  // a deferred call in phase 1, then by the end handler in phase 6) waits for the next tick.
  auto blip = sound("blip", 0);
  std::vector<uint64_t> ticks;
  int chained = 0;
  std::function<void(Event&)> again = [&](Event&) {
    ticks.push_back(R.tickCount());
    if (++chained < 3) blip->play()->addListener(ev::kSoundComplete, ListenerKey(this), again);
  };
  R.post([&] { blip->play()->addListener(ev::kSoundComplete, ListenerKey(this), again); });
  R.run(10);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{2, 3, 4}));
}

TEST_F(ChannelTest, CancellingTheOwnerScopeStopsItsChannelsSilently) {
  auto episode = Scope::make("episode");
  episode->setLibrary(lib);
  sound("voice", 1000);
  ChannelRef mine, done;
  std::vector<uint64_t> mineTicks, doneTicks, rootTicks;
  {
    ScopeGuard g(episode);
    mine = Sound::fromLibrary("voice")->play();
    done = sound("short", 100)->play();
  }
  auto rootChannel = sound("music", 1000)->play();
  watch(mine, &mineTicks);
  watch(done, &doneTicks);
  watch(rootChannel, &rootTicks);
  R.run(30);  // "short" has ended at tick 6
  episode->cancel();
  EXPECT_FALSE(mine->playing());
  EXPECT_NEAR(mine->position(), 500, 1e-6);  // frozen where it was cut
  R.run(100);
  EXPECT_TRUE(mineTicks.empty());
  EXPECT_EQ(doneTicks, (std::vector<uint64_t>{6}));
  EXPECT_EQ(rootTicks, (std::vector<uint64_t>{60}));
  EXPECT_EQ(rec->stops, (std::vector<uint64_t>{mine->id()}));

  // A dead scope owns nothing new: the channel is born stopped and is never heard.
  size_t plays = rec->plays.size();
  ScopeGuard g(episode);
  auto late = sound("late", 10)->play();
  EXPECT_FALSE(late->playing());
  EXPECT_EQ(rec->plays.size(), plays);
}

TEST_F(ChannelTest, PositionFollowsGameTimeAndFreezesAtStop) {
  auto snd = sound("loop", 1000);
  auto ch = snd->play(200, 2);  // passes of 800 ms, ends at 1600 ms = tick 96
  auto stopped = snd->play();
  struct Probe {
    int tick;
    double pos;
  };
  const Probe probes[] = {{0, 200},  {30, 700},   {48, 200},  {54, 300},
                          {95, 983.333333}, {96, 1000}, {150, 1000}};
  int at = 0;
  for (const Probe& p : probes) {
    R.run(p.tick - at);
    at = p.tick;
    SCOPED_TRACE("tick " + std::to_string(p.tick));
    EXPECT_NEAR(ch->position(), p.pos, 1e-5);
    if (p.tick == 30) stopped->stop();
    if (p.tick >= 30) {
      EXPECT_NEAR(stopped->position(), 500, 1e-6);
    }
  }
  EXPECT_FALSE(ch->playing());
}

TEST_F(ChannelTest, BackendHearsPlaysVolumesAndTheMix) {
  auto snd = sound("cheer", 300);
  auto a = snd->play(50, 6, 0.5);
  auto b = snd->play();  // a new channel never stops an older one
  a->setVolume(0);
  a->setPan(-2);  // clamped to full left
  R.sound().setMixVolume(0);
  ASSERT_EQ(rec->plays.size(), 2u);
  EXPECT_EQ(rec->plays[0].className, "cheer");
  EXPECT_EQ(rec->plays[0].startMs, 50);
  EXPECT_EQ(rec->plays[0].passes, 6);
  EXPECT_EQ(rec->plays[0].volume, 0.5);
  EXPECT_EQ(rec->plays[1].passes, 1);
  EXPECT_EQ(rec->plays[1].volume, 1);
  ASSERT_EQ(rec->volumes.size(), 2u);
  EXPECT_EQ(rec->volumes[1].volume, 0);
  EXPECT_EQ(rec->volumes[1].pan, -1);
  EXPECT_EQ(rec->mixVolume, 0);
  EXPECT_TRUE(a->playing() && b->playing());
  // Once a channel is over, changing it reaches no backend.
  R.run(200);
  a->setVolume(1);
  EXPECT_EQ(rec->volumes.size(), 2u);
}

// The debug trace names every sound started, once per start, a muted one as such; a sound
// that a finished scope asks for starts nothing and is not named.
TEST_F(ChannelTest, TheTraceNamesEverySoundStarted) {
  auto line = sound("j1", 500), chime = sound("magic", 300);
  line->play(0, 1, 1);
  chime->play(0, 1, 0);
  line->play(0, 1, 1);
  std::vector<std::string> started;
  for (const auto& l : traceLines())
    if (l.rfind("[sound] ", 0) == 0) started.push_back(l);
  EXPECT_EQ(started, (std::vector<std::string>{"[sound] j1 started", "[sound] magic started (muted)", "[sound] j1 started"}));
  auto scope = Scope::make("gone");
  scope->cancel();
  clearTrace();
  {
    ScopeGuard g(scope);
    line->play();
  }
  EXPECT_FALSE(traceContains("[sound] "));
}

TEST_F(ChannelTest, LengthOverrideAndMissingClass) {
  auto snd = sound("line", 4321);
  R.sound().overrideLength("line", 250);
  EXPECT_EQ(snd->lengthMs(), 250);
  std::vector<uint64_t> ticks;
  watch(snd->play(), &ticks);
  R.run(30);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{15}));

  EXPECT_EQ(Sound::fromLibrary("nope"), nullptr);
  EXPECT_TRUE(traceContains("[runtime] no sound class nope"));
}

TEST(SoundEnds, ChannelsOutlivingTheRuntimeAreInert) {
  setTraceEcho(false);
  auto episode = Scope::make("episode");
  ChannelRef ch;
  {
    Runtime other;
    ScopeGuard g(episode);
    ch = Sound::fromAsset(fakeAsset("x", 1000))->play();
    other.run(10);
  }
  // The runtime and its sound engine are gone; none of this may touch them.
  episode->cancel();
  ch->setVolume(0.3);
  ch->stop();
  EXPECT_FALSE(ch->playing());
}

// ---------------------------------------------------------------------------------------------
// Decoding

const std::string kFixtures = std::string(ZORELLE_TEST_DIR) + "/fixtures/sounds/";

TEST(SoundDecode, FixtureLengthsComeFromTheSamples) {
  struct Case {
    const char* file;
    double lengthMs;
    int rate, channels;
    size_t frames;
  };
  for (const Case& c : {Case{"tone.wav", 150, 8000, 1, 1200}, Case{"tone.ogg", 300, 44100, 2, 13230}}) {
    SCOPED_TRACE(c.file);
    std::string err;
    auto a = decodeSoundFile(kFixtures + c.file, &err);
    ASSERT_TRUE(a) << err;
    EXPECT_NEAR(a->lengthMs, c.lengthMs, 1e-9);
    EXPECT_EQ(a->rate, c.rate);
    EXPECT_EQ(a->channels, c.channels);
    EXPECT_EQ(a->frames(), c.frames);
    EXPECT_EQ(a->pcm.size(), c.frames * c.channels);
    // A 440 Hz tone at about a quarter of full scale, not silence.
    int16_t peak = 0;
    for (int16_t s : a->pcm) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
    EXPECT_GT(peak, 6000);
    EXPECT_LT(peak, 10000);
  }
}

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/zorelle-sound-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::string p = path_ + "/" + name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

 private:
  std::string path_;
};

std::string le(uint32_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A mono 1000 Hz WAV of the given encoding, with an odd-sized chunk before "fmt ".
std::string wav(int format, int bits, const std::string& samples) {
  std::string fmt = le(format, 2) + le(1, 2) + le(1000, 4) + le(1000 * bits / 8, 4) +
                    le(bits / 8, 2) + le(bits, 2);
  std::string body = "WAVE";
  body += "LIST" + le(3, 4) + "abc" + std::string(1, '\0');  // padded to even
  body += "fmt " + le(fmt.size(), 4) + fmt;
  body += "data" + le(samples.size(), 4) + samples;
  return "RIFF" + le(body.size(), 4) + body;
}

TEST(SoundDecode, WavEncodingsBecome16Bit) {
  float half = 0.5f;
  std::string halfBytes(4, '\0');
  std::memcpy(halfBytes.data(), &half, 4);
  struct Case {
    const char* what;
    int format, bits;
    std::string samples;  // two samples
    int16_t first, second;
  };
  const Case cases[] = {
      {"8-bit is unsigned", 1, 8, std::string("\xC0\x00", 2), 16384, -32768},
      {"16-bit", 1, 16, le(0x1234, 2) + le(0x8000, 2), 0x1234, -32768},
      {"24-bit keeps the top bytes", 1, 24, le(0x123456, 3) + le(0xFFFFFF, 3), 0x1234, -1},
      {"32-bit float", 3, 32, halfBytes + le(0xBF800000u, 4), 16384, -32767},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string err;
    auto a = decodeSoundFile(dir.write("s.wav", wav(c.format, c.bits, c.samples)), &err);
    ASSERT_TRUE(a) << err;
    ASSERT_EQ(a->pcm.size(), 2u);
    EXPECT_EQ(a->pcm[0], c.first);
    EXPECT_EQ(a->pcm[1], c.second);
    EXPECT_NEAR(a->lengthMs, 2, 1e-9);  // two frames at 1000 Hz
  }
}

TEST(SoundDecode, BadFilesFailWithTheFileNamed) {
  TempDir dir;
  std::ifstream ogg(kFixtures + "tone.ogg", std::ios::binary);
  std::string oggBytes((std::istreambuf_iterator<char>(ogg)), std::istreambuf_iterator<char>());
  const std::pair<const char*, std::string> cases[] = {
      {"text.wav", "hello, not a sound"},
      {"nodata.wav", wav(1, 16, "").substr(0, 48)},  // ends before the data chunk
      {"adpcm.wav", wav(2, 4, "\x11\x22")},
      {"torn.ogg", oggBytes.substr(0, 60)},
  };
  for (auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    std::string path = dir.write(name, bytes), err;
    EXPECT_EQ(decodeSoundFile(path, &err), nullptr);
    EXPECT_NE(err.find(path), std::string::npos) << err;
  }
  std::string err;
  EXPECT_EQ(decodeSoundFile("/nonexistent/x.ogg", &err), nullptr);
  EXPECT_NE(err.find("/nonexistent/x.ogg"), std::string::npos);
}

// Sounds read from their headers: a library load opens every sound file but decodes none of
// them; the samples come when first asked for and match a whole decode exactly.
TEST(SoundDecode, HeadersGiveTheLengthAndTheSamplesComeLater) {
  std::vector<std::string> files = {kFixtures + "tone.wav", kFixtures + "tone.ogg"};
  const std::string hub = std::string(ZORELLE_SOURCE_DIR) + "/assets/main/";
  const nlohmann::json table = nlohmann::json::parse(std::ifstream(hub + "sounds.json"));
  for (const auto& [cls, file] : table.at("sounds").items()) files.push_back(hub + file.get<std::string>());
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::string err;
    auto whole = decodeSoundFile(path, &err);
    auto opened = openSoundFile(path, &err);
    ASSERT_TRUE(whole && opened) << err;
    EXPECT_TRUE(opened->fromHeader);
    EXPECT_TRUE(opened->pcm.empty());
    EXPECT_EQ(opened->lengthMs, whole->lengthMs);
    EXPECT_EQ(opened->frames(), whole->frames());
    EXPECT_EQ(opened->rate, whole->rate);
    EXPECT_EQ(opened->channels, whole->channels);
    // Only the long music loop is played from its file instead of being decoded.
    EXPECT_EQ(opened->streamed(), opened->lengthMs > 10000);
    const std::vector<int16_t>* samples = opened->samples(&err);
    ASSERT_TRUE(samples) << err;
    EXPECT_TRUE(*samples == whole->pcm);
  }
}

TEST(SoundDecode, ABodyThatCannotBeReadLaterHasNoSamples) {
  TempDir dir;
  std::ifstream in(kFixtures + "tone.ogg", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct Case {
    const char* what;
    std::string replacement;  // what the file holds by the time it is played; "" = gone
  };
  const Case cases[] = {
      {"removed", ""},
      {"replaced by junk", "hello, not a sound any more"},
      {"cut short", bytes.substr(0, 60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.write("late.ogg", bytes);
    std::string err;
    auto a = openSoundFile(path, &err);
    ASSERT_TRUE(a) << err;
    EXPECT_NEAR(a->lengthMs, 300, 1e-9);
    if (c.replacement.empty()) fs::remove(path);
    else dir.write("late.ogg", c.replacement);
    err.clear();
    EXPECT_EQ(a->samples(&err), nullptr);
    EXPECT_NE(err.find(path), std::string::npos) << err;
    // The length the game plays it for stays the header's.
    EXPECT_NEAR(a->lengthMs, 300, 1e-9);
  }
}

// ---------------------------------------------------------------------------------------------
// The hub's shipped sounds (made by tools/make_sounds.py): every declared file decodes with the
// runtime's decoder, in the format the game expects, without clicks at the ends, and the music
// loops without a gap at its seam.

TEST(HubSounds, TheHubLibraryDecodesNoSoundWhenItLoads) {
  Runtime R;
  std::string err;
  auto lib = Library::load("main", std::string(ZORELLE_SOURCE_DIR) + "/assets", &err);
  ASSERT_TRUE(lib) << err;
  ASSERT_FALSE(lib->sounds.empty());
  for (const auto& [cls, asset] : lib->sounds) {
    SCOPED_TRACE(cls);
    ASSERT_TRUE(asset);
    EXPECT_TRUE(asset->fromHeader);
    EXPECT_TRUE(asset->pcm.empty());
    EXPECT_GT(asset->lengthMs, 100);
  }
  EXPECT_TRUE(lib->sound("soundB")->streamed());
}

TEST(HubSounds, AllDeclaredSoundsDecode) {
  const std::string dir = std::string(ZORELLE_SOURCE_DIR) + "/assets/main/";
  std::ifstream in(dir + "sounds.json");
  ASSERT_TRUE(in) << dir << "sounds.json";
  const nlohmann::json table = nlohmann::json::parse(in).at("sounds");
  for (const char* cls : {"soundB", "aparitie_in", "aparitie_out", "lacat", "magic", "soundG",
                          "soundC", "bad_sound", "beep_click", "warning"})
    EXPECT_TRUE(table.contains(cls)) << cls;

  auto rms = [](const std::vector<int16_t>& pcm, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += double(pcm[i]) * pcm[i];
    return std::sqrt(sum / double(count));
  };
  for (const auto& [cls, file] : table.items()) {
    SCOPED_TRACE(cls);
    std::string err;
    auto a = decodeSoundFile(dir + file.get<std::string>(), &err);
    ASSERT_TRUE(a) << err;
    int peak = 0;
    for (int16_t s : a->pcm) peak = std::max(peak, std::abs(int(s)));
    const size_t n = a->pcm.size();
    if (cls == "soundB") {
      // Stereo 44.1 kHz, 30 s: 12 bars at 96 beats a minute.
      EXPECT_EQ(a->rate, 44100);
      EXPECT_EQ(a->channels, 2);
      EXPECT_EQ(a->frames(), 1323000u);
      EXPECT_GT(peak, 11000);  // quieter than the effects, but well above silence
      EXPECT_LT(peak, 23000);
      // Played 50 times in a row: the level just before the seam and just after it match
      // (no fade to silence), and the step across it is no bigger than one inside the music.
      const size_t half = 22050 * 2;
      const double head = rms(a->pcm, 0, half), tail = rms(a->pcm, n - half, half);
      EXPECT_GT(std::min(head, tail), 0.4 * std::max(head, tail));
      EXPECT_GT(std::min(head, tail), 1000);
      int maxStep = 0;
      for (size_t i = 2; i < n; ++i) maxStep = std::max(maxStep, std::abs(a->pcm[i] - a->pcm[i - 2]));
      for (int c = 0; c < 2; ++c) EXPECT_LE(std::abs(a->pcm[c] - a->pcm[n - 2 + c]), maxStep);
    } else {
      // Effects: mono 22.05 kHz, short, near -3 dBFS, starting and ending at rest.
      EXPECT_EQ(a->rate, 22050);
      EXPECT_EQ(a->channels, 1);
      EXPECT_GE(a->lengthMs, 100);
      EXPECT_LE(a->lengthMs, 1500);
      EXPECT_GT(peak, 16000);
      EXPECT_LT(peak, 30000);
      // (the codec leaves a little ripple on the first sample; a cut wave would be far above)
      EXPECT_LT(std::abs(int(a->pcm.front())), 1500);
      EXPECT_LT(std::abs(int(a->pcm.back())), 1500);
    }
  }
}

}  // namespace
