// Frame cost of the gold mine's kitchen while the troll walks in on his first pass: the heroine
// hidden in the crate, the warning sign pulsing, the cauldron bubbling, the troll's walk cycle
// stepping and his caught test running on every step. One iteration is one tick and one frame,
// all within the walk in (4 s).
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
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/store.h"
#include "runtime/surface.h"
#include "runtime/trace.h"

#include "frame_stats.h"

namespace {

const std::string kScripts = ZORELLE_SOURCE_DIR "/tests/goldmine/scripts/";

void BM_GoldKitchenTrollWalkFrame(benchmark::State& state) {
  rt::Runtime R(bench::freshBenchOptions("/tmp/zorelle-bench-gold-kitchen"));
  rt::Store& store = R.stores().open("level");
  store.set("l1_1", 2);
  store.set("l2_1", 2);
  store.set("l3_1", 1);
  for (const char* f : {"f1_1", "f2_1", "f3_1"}) store.set(f, false);
  store.set("punctaj", 1310);
  rt::Harness h;
  if (!h.boot("Princess Zorelle Gold Mine") || !h.runScriptFile(kScripts + "kitchen_from_map.txt") ||
      !h.runScript("until visible root.semnI 6000\ntap root.sc_3.cutie1\nwait 1950")) {
    state.SkipWithError("the kitchen's first pass was not reached");
    return;
  }
  rt::Renderer ren;
  rt::Surface frame{800, 480, false, 0xFFFFFFFF};
  ren.render(R.stage(), frame);
  std::vector<double> ms;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    R.step();
    ren.render(R.stage(), frame);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  bench::reportFrameTimes(state, std::move(ms));
}

}  // namespace

BENCHMARK(BM_GoldKitchenTrollWalkFrame)->Unit(benchmark::kMillisecond)->Iterations(230);
