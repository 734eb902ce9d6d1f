// The gold mine's picture preload, headless: from the module's boot until its scene map stands,
// the game thread's work in all (every tick's), the number of ticks it takes and the slowest
// tick. One iteration is one load of the module on a fresh runtime.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "reusables/GameSettings.h"
#include "reusables/VarClass.h"
#include "runtime/harness.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

void BM_GoldPicturePreload(benchmark::State& state) {
  rt::setTraceEcho(false);
  std::vector<double> totals, slowest, ticks;
  for (auto _ : state) {
    state.PauseTiming();
    toolkit::VarClass::resetForNewRun();
    rt::RuntimeOptions o = toolkit::gameOptions();
    o.assetsDir = ZORELLE_SOURCE_DIR "/assets";
    o.dataDir = "/tmp/zorelle-bench-gold";
    rt::Runtime R(o);
    rt::Harness h;
    state.ResumeTiming();
    auto t0 = Clock::now();
    if (!h.boot("Princess Zorelle Gold Mine")) {
      state.SkipWithError("the gold mine did not boot");
      return;
    }
    double total = msSince(t0), worst = 0;
    int n = 0;
    while (toolkit::VarClass::_incarcate < 10 && n < 100) {
      auto t = Clock::now();
      R.step();
      const double ms = msSince(t);
      total += ms;
      worst = std::max(worst, ms);
      ++n;
    }
    totals.push_back(total);
    slowest.push_back(worst);
    ticks.push_back(n);
  }
  auto stats = [&](std::vector<double> v, const std::string& name) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return;
    state.counters[name + "_p50"] = v[v.size() / 2];
    state.counters[name + "_p99"] = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    state.counters[name + "_max"] = v.back();
  };
  stats(totals, "total_ms");
  stats(slowest, "tick_ms");
  stats(ticks, "ticks");
}

}  // namespace

BENCHMARK(BM_GoldPicturePreload)->Unit(benchmark::kMillisecond)->Iterations(30);
