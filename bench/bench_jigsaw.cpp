// The timed jigsaw on its board: building a board (the cut, the pieces, the preview) together
// with the first frame that shows it, and a frame with a piece dragged while the clock warns.
// One iteration is one measurement; the counters give the median, p99 and max in ms:
//
//   build/bench/zorelle_bench --benchmark_filter=Jigsaw
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "reusables/VarClass.h"
#include "reusables/minigames/puzzleAs.h"
#include "runtime/clip.h"
#include "runtime/harness.h"
#include "runtime/input.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"
#include "runtime/surface.h"
#include "runtime/trace.h"

namespace {

double percentile(const std::vector<double>& v, double q) {
  std::vector<double> s(v);
  std::sort(s.begin(), s.end());
  if (s.empty()) return 0;
  size_t k = static_cast<size_t>(std::ceil(q * static_cast<double>(s.size()))) - 1;
  return s[std::min(k, s.size() - 1)];
}

// Times of single measurements, reported as counters.
struct Samples {
  std::vector<double> ms;
  std::chrono::steady_clock::time_point t0;
  void begin() { t0 = std::chrono::steady_clock::now(); }
  void end() { ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count()); }
  void report(benchmark::State& state) const {
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["max_ms"] = percentile(ms, 1.0);
  }
};

// The jigsaw's host module booted headless, its root on the board frame.
struct Board {
  rt::Runtime R{options()};
  rt::Harness h;
  rt::Renderer ren;
  rt::Surface frame{800, 480, false, 0xFFFFFFFF};
  rt::ClipRef root;
  std::string error;  // why the host did not boot, or ""

  static rt::RuntimeOptions options() {
    rt::RuntimeOptions o;
    o.assetsDir = ZORELLE_SOURCE_DIR "/assets";  // wherever the benchmark is run from
    return o;
  }

  explicit Board(int nivDif) {
    rt::setTraceEcho(false);
    rt::Result booted = h.boot("board_jigsaw");
    root = h.clip("root");
    if (!booted || !root) {
      error = "the jigsaw host did not boot: " + (booted ? std::string("no root") : booted.error);
      return;
    }
    toolkit::VarClass::_nivDif = nivDif;
    ren.render(R.stage(), frame);  // the host screen, as the player sees it first
  }
  bool booted(benchmark::State& state) const {
    if (error.empty()) return true;
    state.SkipWithError(error.c_str());
    return false;
  }

  // A fresh board frame and an attempt on it, as the gold mine's jigsaw start makes them, in
  // `scope` (the module's by default).
  std::shared_ptr<minigames::puzzleAs> start(rt::ScopeRef scope = nullptr) {
    rt::ScopeGuard inModule(scope ? scope : root->scope());
    root->gotoAndStop(9);
    root->gotoAndStop(10);
    auto r = root;
    return std::make_shared<minigames::puzzleAs>(
        puzzle::ClipClass::byName("peisaj_1"), puzzle::ClipClass::byName("chenar_preview"), r,
        r->child<rt::Container>("containerMc"), r->getChildByName("baraTimer"), r->find("baraTimer.masca"),
        r->getChildByName("stars"), r->child<rt::TextField>("txt_T"), r->child<rt::TextField>("txtPT"),
        rt::Sound::fromLibrary("warning"), rt::Sound::fromLibrary("bad_sound"), rt::Sound::fromLibrary("magic"),
        [] {}, std::make_shared<int>(0), [] {});
  }
};

// Board construction plus its first rendered frame, at S = 400, on a fresh board frame each
// time (the attempt before is stopped as an unload would stop it).
void BM_JigsawBoardAndFirstFrame(benchmark::State& state) {
  Board b(static_cast<int>(state.range(0)) - 2);
  if (!b.booted(state)) return;
  Samples samples;
  for (auto _ : state) {
    auto attempt = rt::Scope::make("attempt");
    attempt->setLibrary(b.root->scope()->library());
    samples.begin();
    auto game = b.start(attempt);
    b.ren.render(b.R.stage(), b.frame);
    samples.end();
    state.PauseTiming();
    attempt->cancel();
    state.ResumeTiming();
  }
  samples.report(state);
  state.SetLabel("N = " + std::to_string(state.range(0)));
}
BENCHMARK(BM_JigsawBoardAndFirstFrame)->Arg(3)->Arg(4)->Iterations(100)->Unit(benchmark::kMillisecond);

// One frame (a tick and its render) while a piece is dragged round in the last seconds: the
// bar's mask moves, the bar and the clock glow red and the clock text changes.
void BM_JigsawFrameDraggingDuringWarning(benchmark::State& state) {
  Board b(1);
  if (!b.booted(state)) return;
  auto game = b.start();
  b.R.run(60);
  auto piece = game->engine()->piece(2, 2);
  rt::Point at = piece->localToGlobal({0, 0});
  b.R.input().press(at.x, at.y);
  b.R.step();
  b.R.run(69 * 60 + 30 - 61);  // 69.5 s: the clock warns
  int t = 0;
  auto frame = [&] {
    ++t;
    b.R.input().moveTo(320 + 60 * std::cos(t / 9.0), 240 + 60 * std::sin(t / 9.0));
    b.R.step();
    b.ren.render(b.R.stage(), b.frame);
  };
  for (int k = 0; k < 30; ++k) frame();
  Samples samples;
  for (auto _ : state) {
    samples.begin();
    frame();
    samples.end();
  }
  samples.report(state);
}
BENCHMARK(BM_JigsawFrameDraggingDuringWarning)->Iterations(500)->Unit(benchmark::kMillisecond);

}  // namespace
