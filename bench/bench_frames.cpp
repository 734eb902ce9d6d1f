// Frames of real content, one iteration per frame, each reported with its median, 99th
// percentile and worst frame (p50_ms, p99_ms, max_ms): the hub's title booted from its
// module, a dressed room zoomed the first time, fading glows, particles and scaled clips, and
// the start of the headless game as a process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame_stats.h"
#include "reusables/GameSettings.h"
#include "reusables/VarClass.h"
#include "runtime/clip.h"
#include "runtime/harness.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/surface.h"
#include "runtime/trace.h"
#include "runtime/tween.h"

extern char** environ;

using namespace rt;

namespace {

std::string fixture(const std::string& name) {
  return std::string(ZORELLE_SOURCE_DIR) + "/bench/fixtures/" + name;
}

std::string tempDir() {
  std::string tmpl = "/tmp/zorelle-bench-XXXXXX";
  const char* d = mkdtemp(tmpl.data());
  return d ? d : "/tmp";
}

RuntimeOptions quietOptions(const std::string& dir) {
  RuntimeOptions o = toolkit::gameOptions();
  o.dataDir = dir;
  o.services = "unsupported";
  o.promoServer = "http://127.0.0.1:9/";  // nothing listens there: every download fails
  return o;
}

// A runtime, a renderer that draws as the window's does, and its frame.
struct WindowFrames {
  explicit WindowFrames(RuntimeOptions o = {}) : R(std::move(o)) {
    setTraceEcho(false);
    ren.setProgressive(true);
  }
  Runtime R;
  Renderer ren;
  Surface frame{800, 480, false, 0xFFFFFFFF};
};

struct TempFolder {
  std::string dir = tempDir();
};

// ---------------------------------------------------------------- the hub's title

// The hub booted from its root module and left on its title screen.
struct HubTitle : TempFolder, WindowFrames {
  Harness h;

  HubTitle() : WindowFrames(quietOptions(dir)) {
    toolkit::VarClass::resetForNewRun();
    if (!h.boot("root")) return;
    // The promotion overlay decides within 5 s; then the title shows.
    h.runUntil([&] { return h.frame("root.hub.main") == 2; }, 6000);
    h.ticks(30);
  }
  ~HubTitle() {
    toolkit::VarClass::resetForNewRun();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  bool ok() const { return h.frame("root.hub.main") == 2; }
};

// The title drawn with every picture rasterised afresh: the first picture of a start.
void BM_HubTitleFirstFrame(benchmark::State& state) {
  HubTitle t;
  if (!t.ok()) return state.SkipWithError("the hub did not reach its title");
  bench::timeFrames(state, t.R, t.ren, t.frame, [&](uint64_t) { t.ren.clearCaches(); });
}

BENCHMARK(BM_HubTitleFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The still title: one tick and one frame, as the window runs them while nothing happens.
void BM_HubTitleStillTick(benchmark::State& state) {
  HubTitle t;
  if (!t.ok()) return state.SkipWithError("the hub did not reach its title");
  t.ren.render(t.R.stage(), t.frame);
  bench::timeFrames(state, t.R, t.ren, t.frame, [](uint64_t) {});
}

BENCHMARK(BM_HubTitleStillTick)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- a dressed room zoomed

// A room three views wide with 28 different props on it (29 pictures in all), shown at its
// middle view.
struct DressedRoom : WindowFrames {
  std::shared_ptr<Clip> room;

  DressedRoom() {
    room = std::make_shared<Clip>();
    room->addChild(std::make_shared<Art>(fixture("room.svg"), Rect::of(0, 0, 2400, 480)));
    for (int i = 0; i < 28; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "dressed/prop%02d.svg", i + 1);
      auto prop = std::make_shared<Clip>();
      // Its box is read from the file's own size through the library in the game; here the
      // props are given a box that fits them all.
      prop->addChild(std::make_shared<Art>(fixture(name), Rect::of(-84, -94, 168, 188)));
      prop->setPosition(90 + (i % 14) * 165.0, 150 + (i / 14) * 190.0 + (i % 3) * 20);
      room->addChild(prop);
    }
    room->setPosition(-800, 0);
    R.stage().addChild(room);
  }
};

// The first zoom into the room: from its middle view at scale 1 to scale 2 about the view's
// centre in one second, every frame a tick and a render. Before each zoom every cache is
// emptied and the room is drawn once at scale 1, as it was on screen before the zoom began.
void BM_DressedRoomFirstZoom(benchmark::State& state) {
  DressedRoom s;
  constexpr uint64_t kFrames = 66;  // the 60 frames of the tween and a few after it
  bench::timeFrames(state, s.R, s.ren, s.frame, [&](uint64_t t) {
    if (t % kFrames != 0) return;
    tween::killTweensOf(s.room);
    s.ren.clearCaches();
    s.room->setScale(1);
    s.room->setPosition(-800, 0);
    s.ren.render(s.R.stage(), s.frame);
    // The point under the view's centre (stage 400, 240 = room 1200, 240) stays put.
    tween::to(s.room, 1.0, {.x = 400 - 1200 * 2.0, .y = 240 - 240 * 2.0, .scale = 2});
  });
}

BENCHMARK(BM_DressedRoomFirstZoom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(66 * 5);

// ---------------------------------------------------------------- glows, particles, scale

struct Stage800 : WindowFrames {
  Stage800() {
    auto room = std::make_shared<Art>(fixture("room.svg"), Rect::of(0, 0, 2400, 480));
    auto holder = std::make_shared<Clip>();
    holder->addChild(room);
    holder->setX(-800);
    R.stage().addChild(holder);
  }
  std::shared_ptr<Clip> critter(double x, double y, double scale = 1) {
    auto c = std::make_shared<Clip>();
    c->addChild(std::make_shared<Art>(fixture("critter.svg"), Rect::of(-60, -60, 120, 120)));
    c->setPosition(x, y);
    c->setScale(scale);
    R.stage().addChild(c);
    return c;
  }
};

// Three clips whose glows fade out over a second, started a third of a second apart, and
// started again when they are gone: only the glows' alpha changes from frame to frame.
void BM_ThreeFadingGlows(benchmark::State& state) {
  Stage800 s;
  std::vector<std::shared_ptr<Clip>> clips = {s.critter(200, 240), s.critter(400, 240),
                                              s.critter(600, 240)};
  const Filter glow = Filter::glow(0xFFFF00, 1, 10, 10, 4, 5);
  s.ren.render(s.R.stage(), s.frame);
  bench::timeFrames(state, s.R, s.ren, s.frame, [&](uint64_t t) {
    for (size_t i = 0; i < clips.size(); ++i)
      if ((t + i * 20) % 60 == 0) tween::filterTween(clips[i], 1.0, glow);
  });
}

BENCHMARK(BM_ThreeFadingGlows)->UseManualTime()->Unit(benchmark::kMillisecond);

// A hundred small particles flying and fading over the room, every one moving every frame.
void BM_HundredParticles(benchmark::State& state) {
  Stage800 s;
  std::vector<std::shared_ptr<Clip>> parts;
  for (int i = 0; i < 100; ++i) parts.push_back(s.critter(400, 240, 0.25 + 0.05 * (i % 4)));
  s.ren.render(s.R.stage(), s.frame);
  bench::timeFrames(state, s.R, s.ren, s.frame, [&](uint64_t t) {
    for (int i = 0; i < 100; ++i) {
      const double life = std::fmod((t + 1) * 0.02 + i * 0.01, 1.0), a = i * 2.399;
      parts[i]->setPosition(400 + std::cos(a) * 380 * life, 240 + std::sin(a) * 230 * life);
      parts[i]->setAlpha(1 - life);
    }
  });
}

BENCHMARK(BM_HundredParticles)->UseManualTime()->Unit(benchmark::kMillisecond);

// A hundred clips kept at one scale, the whole frame drawn again every time (as after a
// scroll or a change of screen); scale 1 for comparison.
void BM_StaticScaledClipsFullRedraw(benchmark::State& state) {
  Stage800 s;
  const double scale = state.range(0) / 100.0;
  for (int i = 0; i < 100; ++i) s.critter(40 + (i % 10) * 80.0, 30 + (i / 10) * 45.0, scale);
  for (int i = 0; i < 5; ++i) {  // the scale has been steady for a while
    s.ren.invalidate();
    s.ren.render(s.R.stage(), s.frame);
  }
  bench::timeFrames(state, s.R, s.ren, s.frame, [&](uint64_t) { s.ren.invalidate(); });
}

BENCHMARK(BM_StaticScaledClipsFullRedraw)->Arg(100)->Arg(70)->Arg(130)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the process

// `zorelle --headless --frames 1` from exec to exit: the hub's start without a window.
void BM_HeadlessHubStart(benchmark::State& state) {
  const std::string bin = ZORELLE_BINARY;
  const std::string dir = tempDir();
  std::vector<std::string> args = {bin, "--headless", "--frames", "1", "--data-dir", dir};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  bench::FrameClock clock;
  for (auto _ : state) {
    clock.start();
    pid_t pid = -1;
    int status = 0;
    if (posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("zorelle did not run");
      break;
    }
    clock.stop(state);
  }
  posix_spawn_file_actions_destroy(&fa);
  clock.report(state);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_HeadlessHubStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
