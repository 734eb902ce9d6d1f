// Frame cost of the gold mine's catapult room while the arm is pulled back: the boulder loaded,
// the pointer held on the arm's head and moving, so that every frame measures the pull, turns
// the arm and draws the room with the pulley, the pile and the bars. One iteration is one tick
// and one frame, in the game as the scene 2 scripts leave it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "reusables/GameSettings.h"
#include "reusables/VarClass.h"
#include "runtime/harness.h"
#include "runtime/input.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/store.h"
#include "runtime/surface.h"
#include "runtime/trace.h"

#include "frame_stats.h"

namespace {

const std::string kScripts = ZORELLE_SOURCE_DIR "/tests/goldmine/scripts/";

void BM_GoldCatapultPullFrame(benchmark::State& state) {
  rt::Runtime R(bench::freshBenchOptions("/tmp/zorelle-bench-gold-catapult"));
  rt::Store& store = R.stores().open("level");
  store.set("l1_1", 2);
  store.set("l2_1", 1);
  store.set("l3_1", 0);
  for (const char* f : {"f1_1", "f2_1", "f3_1"}) store.set(f, false);
  store.set("punctaj", 490);
  rt::Harness h;
  if (!h.boot("Princess Zorelle Gold Mine") || !h.runScriptFile(kScripts + "scene2_enter.txt") ||
      !h.runScriptFile(kScripts + "scene2_find.txt") || !h.runScript("tap root.sc_2a.el_4\npressAt 210 230")) {
    state.SkipWithError("the catapult room was not reached");
    return;
  }
  rt::Renderer ren;
  rt::Surface frame{800, 480, false, 0xFFFFFFFF};
  for (int i = 0; i < 30; ++i) {  // the picture caches warm
    R.step();
    ren.render(R.stage(), frame);
  }
  std::vector<double> ms;
  int t = 0;
  for (auto _ : state) {
    // The pointer swings between 5 and 65 pixels left of the press point, and 0 to 150 down.
    const double k = (t++ % 60) / 59.0;
    R.input().moveTo(205 - 60 * k, 230 + 150 * k);
    auto t0 = std::chrono::steady_clock::now();
    R.step();
    ren.render(R.stage(), frame);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  bench::reportFrameTimes(state, std::move(ms));
}

}  // namespace

BENCHMARK(BM_GoldCatapultPullFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
