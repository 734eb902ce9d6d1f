// Frame cost of two mini-games on their real boards: one frame is one tick (the game's logic,
// its tweens, timers and clips) and the render of the stage. Every frame is timed on its own;
// the counters give the median, the 99th percentile and the maximum, in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "reusables/GameSettings.h"
#include "reusables/VarClass.h"
#include "runtime/clip.h"
#include "runtime/harness.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/surface.h"
#include "runtime/trace.h"

#include "frame_stats.h"

namespace {

struct Board {
  rt::Runtime R{toolkit::gameOptions()};
  rt::Renderer ren;
  rt::Surface frame{800, 480, false, 0xFFFFFFFF};
  rt::Harness h;
  std::vector<double> ms;

  explicit Board(const char* module) {
    rt::setTraceEcho(false);
    toolkit::VarClass::resetForNewRun();
    h.boot(module);
  }
  ~Board() { toolkit::VarClass::resetForNewRun(); }

  // Frames until `done` holds (at most `limit`), rendered as a window would but not timed.
  template <class F>
  void framesUntil(F done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) {
      R.step();
      ren.render(R.stage(), frame);
    }
  }
  void timedFrame() {
    const auto t0 = std::chrono::steady_clock::now();
    R.step();
    ren.render(R.stage(), frame);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  void report(benchmark::State& state) {
    if (ms.empty()) return;
    bench::reportFrameTimes(state, ms);
    state.counters["frames"] = static_cast<double>(ms.size());
  }
};

// The school's catch game at its hardest level: an object every 500 ms, each falling 5 s, so
// ten are in the air at once. The basket's hit strip is kept out of reach so the game goes on.
void BM_CatchFrameTenObjectsFalling(benchmark::State& state) {
  for (auto _ : state) {
    Board b("board_catch_school");
    b.h.tap("root.hostMenu.dif_2");
    b.h.tap("root.hostMenu.btn_play");
    auto board = b.h.clip("root.gameMc");
    board->findAs<rt::Clip>("cos.hitMc")->setY(5000);
    b.h.arrowKeys(true, false);  // the basket rolls to and fro meanwhile
    auto falling = [&] {
      int n = 0;
      for (int k = 0; k < 10; ++k) n += board->child<rt::Clip>("pica_" + std::to_string(k))->alpha() > 0;
      return n;
    };
    b.framesUntil([&] { return falling() == 10; }, 600);
    for (int f = 0; f < 1200; ++f) {
      if (f % 40 == 0) b.h.arrowKeys(f % 80 == 0, f % 80 != 0);
      b.timedFrame();
    }
    state.counters["falling"] = falling();
    b.report(state);
  }
}
BENCHMARK(BM_CatchFrameTenObjectsFalling)->Iterations(1)->Unit(benchmark::kMillisecond);

// The hide game at its hardest level (five holes), timed over the 23 frames of a hole's digging
// clip, dig after dig: the game is played up to the moment a hole may be dug, the tap starts the
// dig, then every frame until "gataSapat" is timed.
void BM_HideFrameWhileDigging(benchmark::State& state) {
  for (auto _ : state) {
    Board b("board_hide");
    b.h.tap("root.hostMenu.dif_2");
    b.h.tap("root.hostMenu.btn_play");
    for (int dig = 0; dig < 30; ++dig) {
      auto hole = [&](int i) { return b.h.clip("root.hideMc.gr_" + std::to_string(i)); };
      b.framesUntil([&] { return hole(0) && hole(0)->listenerCount(rt::ev::kClick) > 0; }, 1800);
      const int i = dig % 5;
      b.h.moveTo(hole(i)->localToGlobal({0, 0}).x, 300);
      b.h.pressAt(hole(i)->localToGlobal({0, 0}).x, 340);
      b.h.releaseAt(hole(i)->localToGlobal({0, 0}).x, 340);
      for (int f = 0; f < 24 && hole(i)->currentFrame() == 3; ++f) b.timedFrame();
    }
    b.report(state);
  }
}
BENCHMARK(BM_HideFrameWhileDigging)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
