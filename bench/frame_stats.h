// Per-frame timing for the frame benchmarks: every iteration is one frame, timed by hand, and
// the benchmark reports the median, the 99th percentile and the worst frame next to the mean.
// The frame benchmarks register with ->UseManualTime(); those that time their frames with the
// steady clock themselves report through reportFrameTimes().
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "reusables/GameSettings.h"
#include "reusables/VarClass.h"

#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/surface.h"
#include "runtime/trace.h"

namespace bench {

class FrameClock {
 public:
  // Starts timing one frame.
  void start() { t0_ = Clock::now(); }
  // Ends the frame started last and hands its time to the benchmark.
  void stop(benchmark::State& state) {
    const double s = std::chrono::duration<double>(Clock::now() - t0_).count();
    state.SetIterationTime(s);
    ms_.push_back(s * 1000.0);
  }
  // Adds p50_ms, p99_ms and max_ms to the benchmark's counters.
  void report(benchmark::State& state) const {
    if (ms_.empty()) return;
    std::vector<double> v = ms_;
    std::sort(v.begin(), v.end());
    auto at = [&](double p) {
      const size_t k = static_cast<size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
      return v[std::min(k, v.size() - 1)];
    };
    state.counters["p50_ms"] = at(50);
    state.counters["p99_ms"] = at(99);
    state.counters["max_ms"] = v.back();
  }
  size_t frames() const { return ms_.size(); }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point t0_;
  std::vector<double> ms_;
};

// Adds median_ms, p99_ms and max_ms of the frame times `ms` (in milliseconds) to the
// benchmark's counters, for the benchmarks that time their frames themselves.
inline void reportFrameTimes(benchmark::State& state, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return;
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["max_ms"] = ms.back();
}

// The game's runtime options for a benchmark that boots the game: the source tree's assets and
// a store in `dataDir`, emptied first; the trace quiet and the game state at its start.
inline rt::RuntimeOptions freshBenchOptions(const std::string& dataDir) {
  rt::setTraceEcho(false);
  toolkit::VarClass::resetForNewRun();
  rt::RuntimeOptions o = toolkit::gameOptions();
  o.assetsDir = ZORELLE_SOURCE_DIR "/assets";
  o.dataDir = dataDir;
  std::filesystem::remove_all(o.dataDir);
  return o;
}

// Times the benchmark's frames as the window runs them, one tick and one render each; before
// each frame (not timed) `setUp(t)` prepares frame t.
template <class SetUp>
void timeFrames(benchmark::State& state, rt::Runtime& R, rt::Renderer& ren, rt::Surface& frame, SetUp setUp) {
  FrameClock clock;
  uint64_t t = 0;
  for (auto _ : state) {
    setUp(t++);
    clock.start();
    R.step();
    ren.render(R.stage(), frame);
    clock.stop(state);
  }
  clock.report(state);
}

}  // namespace bench
