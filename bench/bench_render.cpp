// Frame cost of the renderer on scenes like the game's: one iteration is one rendered frame
// (one tick and one render), each reported with its median, p99 and worst frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frame_stats.h"
#include "runtime/clip.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/surface.h"
#include "runtime/trace.h"

using namespace rt;

namespace {

std::string fixture(const std::string& name) { return std::string(ZORELLE_SOURCE_DIR) + "/bench/fixtures/" + name; }

struct Scene {
  Runtime R;
  Renderer ren;
  Surface frame{800, 480, false, 0xFFFFFFFF};
  std::shared_ptr<Clip> room;
  std::vector<std::shared_ptr<Clip>> clips;

  Scene() { setTraceEcho(false); }

  std::shared_ptr<Clip> critter(double x, double y, double scale = 1) {
    auto c = std::make_shared<Clip>();
    c->addChild(std::make_shared<Art>(fixture("critter.svg"), Rect::of(-60, -60, 120, 120)));
    c->setPosition(x, y);
    c->setScale(scale);
    return c;
  }

  // A room three views wide with its background and `n` clips spread over it.
  void buildRoom(int n) {
    room = std::make_shared<Clip>();
    room->addChild(std::make_shared<Art>(fixture("room.svg"), Rect::of(0, 0, 2400, 480)));
    for (int i = 0; i < n; ++i) {
      auto c = critter(60 + (i % 25) * 95.0, 70 + (i / 25) * 100.0);
      clips.push_back(c);
      room->addChild(c);
    }
    R.stage().addChild(room);
  }

  void draw() { ren.render(R.stage(), frame); }
};

// (a) A still screen: 100 clips on a room, one small clip walking.
void BM_StillScreenOneSmallClipMoves(benchmark::State& state) {
  Scene s;
  s.buildRoom(0);
  for (int i = 0; i < 100; ++i) {
    auto c = s.critter(40 + (i % 10) * 80.0, 30 + (i / 10) * 45.0, 0.8);
    s.R.stage().addChild(c);
  }
  auto walker = s.critter(100, 440, 0.3);
  s.R.stage().addChild(walker);
  s.draw();
  bench::timeFrames(state, s.R, s.ren, s.frame, [&](uint64_t t) { walker->setX(100 + ((t + 1) % 200) * 1.5); });
}
BENCHMARK(BM_StillScreenOneSmallClipMoves)->UseManualTime()->Unit(benchmark::kMillisecond);

// Nothing changes at all.
void BM_StillScreenNothingMoves(benchmark::State& state) {
  Scene s;
  s.buildRoom(100);
  s.draw();
  bench::timeFrames(state, s.R, s.ren, s.frame, [](uint64_t) {});
}
BENCHMARK(BM_StillScreenNothingMoves)->UseManualTime()->Unit(benchmark::kMicrosecond);

// (b) A busy frame: the room scrolls, 10 of its 100 clips turn and breathe, two glow, and a
// score field changes. The clips keep their size and transforms but all stand in the view (ten
// rows of ten over the stage, above the scrolling room), so every frame draws all of them.
void BM_BusyFrame(benchmark::State& state) {
  Scene s;
  s.buildRoom(100);
  for (int i = 0; i < 100; ++i) {
    s.clips[i]->setPosition(40 + (i % 10) * 80.0, 30 + (i / 10) * 45.0);
    s.R.stage().addChild(s.clips[i]);
  }
  s.clips[3]->setFilters({Filter::glow(0xFFFF00, 1, 20, 20, 2, 1)});
  s.clips[8]->setFilters({Filter::glow(0xFF0000, 1, 20, 20, 3, 1)});
  TextStyle st;
  st.size = 22;
  auto score = std::make_shared<TextField>(Rect::of(0, 0, 200, 30), st, "Score 0");
  score->setPosition(590, 10);
  s.R.stage().addChild(score);
  s.draw();
  bench::timeFrames(state, s.R, s.ren, s.frame, [&](uint64_t frame) {
    const double t = static_cast<double>(frame + 1);
    s.room->setX(-std::fmod(t * 3.7, 1600.0));
    for (int i = 0; i < 10; ++i) {
      auto& c = s.clips[i * 10 + 1];
      c->setRotation(t * 3.0 + i * 20);
      c->setScale(1 + 0.2 * std::sin(t * 0.1 + i));
    }
    if ((frame + 1) % 10 == 0) score->setText("Score " + std::to_string(frame + 1));
  });
}
BENCHMARK(BM_BusyFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// (c) The whole room zooms from scale 1 to 2 about the middle of the view, again and again.
void zoomStep(Scene& s, int t) {
  double k = 1 + (t % 60) / 59.0;
  s.room->setScale(k);
  s.room->setPosition(400 - 1200 * k, 240 - 240 * k);  // the point under the view's middle stays
}

void BM_RoomZoom(benchmark::State& state) {
  Scene s;
  s.buildRoom(100);
  s.draw();
  for (int t = 0; t < 60; ++t) {  // every scale bucket rasterised once
    zoomStep(s, t);
    s.draw();
  }
  bench::timeFrames(state, s.R, s.ren, s.frame, [&](uint64_t t) { zoomStep(s, static_cast<int>(t)); });
}
BENCHMARK(BM_RoomZoom)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same zoom the first time through: each iteration is a whole 60-frame zoom with empty
// caches, so the time includes rasterising every scale bucket.
void BM_RoomZoomFirstTime60Frames(benchmark::State& state) {
  Scene s;
  s.buildRoom(100);
  for (auto _ : state) {
    state.PauseTiming();
    s.ren.clearCaches();
    zoomStep(s, 0);
    state.ResumeTiming();
    for (int t = 0; t < 60; ++t) {
      zoomStep(s, t);
      s.draw();
    }
  }
}
BENCHMARK(BM_RoomZoomFirstTime60Frames)->Unit(benchmark::kMillisecond)->Iterations(3);

// (d) A glow on a 200 x 200 object: computed every frame (its content changes) ...
std::shared_ptr<Shape> bigShape(Scene& s, uint32_t rgb) {
  auto sh = std::make_shared<Shape>();
  sh->graphics().lineStyle(3, 0x2B2140);
  sh->graphics().beginFill(rgb);
  sh->graphics().drawRect(0, 0, 200, 200);
  sh->graphics().endFill();
  sh->setPosition(300, 140);
  s.R.stage().addChild(sh);
  return sh;
}

void BM_Glow200FirstTime(benchmark::State& state) {
  Scene s;
  auto sh = bigShape(s, 0x3A86FF);
  sh->setFilters({Filter::glow(0xFFFF00, 1, 20, 20, 2, state.range(0))});
  s.draw();
  bench::timeFrames(state, s.R, s.ren, s.frame, [&](uint64_t t) {
    sh->graphics().clear();
    sh->graphics().beginFill(t % 2 ? 0xFFD23F : 0x3A86FF);
    sh->graphics().drawRect(0, 0, 200, 200);
    sh->graphics().endFill();
  });
}
BENCHMARK(BM_Glow200FirstTime)->Arg(1)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// ... and cached (the object only moves).
void BM_Glow200Cached(benchmark::State& state) {
  Scene s;
  auto sh = bigShape(s, 0x3A86FF);
  sh->setFilters({Filter::glow(0xFFFF00, 1, 20, 20, 2, 3)});
  s.draw();
  bench::timeFrames(state, s.R, s.ren, s.frame, [&](uint64_t t) { sh->setX(300 + ((t + 1) % 100)); });
}
BENCHMARK(BM_Glow200Cached)->UseManualTime()->Unit(benchmark::kMillisecond);

// For reference: the whole frame of (b) redrawn from scratch every time.
void BM_FullRedraw100Clips(benchmark::State& state) {
  Scene s;
  s.buildRoom(100);
  s.draw();
  bench::timeFrames(state, s.R, s.ren, s.frame, [&](uint64_t) { s.ren.invalidate(); });
}
BENCHMARK(BM_FullRedraw100Clips)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
