// The castle on the real game: frames of scene 1's room, its first zoom onto a container, and
// the load from the hub's episode map to the castle's scene map. One frame is one tick and
// its rendering. Each benchmark reports the median, the 99th percentile and the maximum of its
// frames (or runs) in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "reusables/GameSettings.h"
#include "reusables/VarClass.h"
#include "runtime/clip.h"
#include "runtime/harness.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/surface.h"
#include "runtime/trace.h"
#include "runtime/tween.h"
#include "specialized/Niv1/Episode.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The thread's own processor time in ms: on a busy machine a frame's wall time also counts the
// time other programs held the processor.
double threadMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

void report(benchmark::State& state, std::vector<double> ms, std::vector<double> cpu = {}) {
  for (auto* list : {&ms, &cpu}) {
    if (list->empty()) continue;
    std::sort(list->begin(), list->end());
    const std::string unit = list == &ms ? "_ms" : "_cpu_ms";
    state.counters["median" + unit] = (*list)[list->size() / 2];
    state.counters["p99" + unit] = (*list)[std::min(list->size() - 1, list->size() * 99 / 100)];
    state.counters["max" + unit] = list->back();
  }
}

// A run of the game with its store in a temporary folder.
struct Run {
  std::string dir;
  std::unique_ptr<rt::Runtime> R;
  std::unique_ptr<rt::Harness> h;
  std::unique_ptr<rt::Renderer> ren;
  rt::Surface frame{800, 480, false, 0xFFFFFFFF};

  Run() {
    rt::setTraceEcho(false);
    toolkit::VarClass::resetForNewRun();
    std::string tmpl = "/tmp/zorelle-bench-XXXXXX";
    dir = mkdtemp(tmpl.data());
    rt::RuntimeOptions o = toolkit::gameOptions();
    o.dataDir = dir;
    R = std::make_unique<rt::Runtime>(o);
    h = std::make_unique<rt::Harness>();
    ren = std::make_unique<rt::Renderer>();
  }
  ~Run() {
    ren.reset();
    h.reset();
    R.reset();
    toolkit::VarClass::resetForNewRun();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void draw() { ren->render(R->stage(), frame); }
  // One frame: a tick and its picture. Its processor time goes into `cpu` when given.
  double timedFrame(std::vector<double>* cpu = nullptr) {
    auto t = Clock::now();
    const double c = threadMs();
    R->step();
    draw();
    if (cpu) cpu->push_back(threadMs() - c);
    return msSince(t);
  }
  // The castle module booted alone, on scene 1's room with its gate open.
  bool toRoom() {
    if (!h->boot(castle::kModuleName)) return false;
    if (!h->runScript("wait 500\ntap root.scena_1\nuntil frame root 5 12000\nwait 10000")) return false;
    draw();
    return true;
  }
  // ... and tapped on the drawer, with the picture cache emptied (it lives for the process)
  // and the room drawn at rest again before the tap: the zoom's first frame comes next.
  bool zoomStarting() {
    if (!toRoom()) return false;
    ren->clearCaches();
    draw();
    if (!h->tap("root.sc_1.sertar")) return false;
    draw();
    return true;
  }
  // The whole game booted, on the hub's episode map.
  bool onHubMap() {
    if (!h->boot("root")) return false;
    if (!h->runScript("until frame root.hub.main 2 8000\nwait 500\ntap root.hub.main.btn_playGame\nwait 2500")) return false;
    draw();
    return true;
  }
};

// Times `measure` on a fresh run made ready by `ready` (neither counts in the time), once per
// iteration.
void freshRuns(benchmark::State& state, bool (Run::*ready)(),
               const std::function<void(Run&)>& measure) {
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<Run>();
    if (!((*run).*ready)()) {
      state.SkipWithError("the run did not get ready");
      return;
    }
    state.ResumeTiming();
    measure(*run);
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
}

// The room at rest in its middle view: both mouths talking, the hint button and its pointer
// bubble shown, the hint arrow bobbing at the star.
// A run on scene 1's room, or none (the benchmark fails) when the room did not come up.
std::unique_ptr<Run> roomRun(benchmark::State& state) {
  auto run = std::make_unique<Run>();
  if (run->toRoom()) return run;
  state.SkipWithError("the castle's room did not come up");
  return nullptr;
}

void BM_CastleRoomAtRest(benchmark::State& state) {
  auto made = roomRun(state);
  if (!made) return;
  Run& run = *made;
  auto root = run.h->clip("root");
  root->findAs<rt::Clip>("sc_1")->setX(-450);
  for (const char* m : {"sc_1.mcZorelle.gura", "sc_1.mcZorelle.gura1", "mcSageataHint"}) root->findAs<rt::Clip>(m)->play();
  for (const char* v : {"btHint", "mcSageataHint"}) root->findAs<rt::Clip>(v)->setVisible(true);
  auto arrow = root->findAs<rt::Clip>("sc_1.mcSageata");
  arrow->setPosition(1145, 150);
  arrow->setVisible(true);
  arrow->play();
  for (int i = 0; i < 30; ++i) run.timedFrame();
  std::vector<double> ms, cpu;
  for (auto _ : state) ms.push_back(run.timedFrame(&cpu));
  report(state, ms, cpu);
}
BENCHMARK(BM_CastleRoomAtRest)->Unit(benchmark::kMillisecond)->Iterations(600);

// Every frame of the first zoom onto a container (the drawer: scale 1 to 2 in 0.5 s), with the
// picture caches as a fresh run has them: the room has been drawn at rest, never zoomed.
void BM_CastleFirstZoomCold(benchmark::State& state) {
  std::vector<double> ms, cpu;
  freshRuns(state, &Run::zoomStarting, [&](Run& run) {
    for (int f = 0; f < 30; ++f) ms.push_back(run.timedFrame(&cpu));
  });
  report(state, ms, cpu);
}
BENCHMARK(BM_CastleFirstZoomCold)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same zoom again and again, in and out, with warm caches.
void BM_CastleZoomWarm(benchmark::State& state) {
  auto made = roomRun(state);
  if (!made) return;
  Run& run = *made;
  auto room = run.h->clip("root.sc_1");
  std::vector<double> ms, cpu;
  bool in = true;
  for (auto _ : state) {
    rt::tween::to(room, 0.5, in ? rt::TweenProps{.x = -305, .y = -340, .scale = 2} : rt::TweenProps{.x = 0, .y = 0, .scale = 1});
    in = !in;
    for (int f = 0; f < 31; ++f) ms.push_back(run.timedFrame(&cpu));
  }
  report(state, ms, cpu);
}
BENCHMARK(BM_CastleZoomWarm)->Unit(benchmark::kMillisecond)->Iterations(10);

// From the press on the castle in the hub's episode map to the first rendered frame of the
// castle's scene map.
void BM_CastleFromTheHubMap(benchmark::State& state) {
  std::vector<double> ms, cpu;
  freshRuns(state, &Run::onHubMap, [&](Run& run) {
    auto t = Clock::now();
    const double c = threadMs();
    run.h->press("root.hub.main.niv1");
    while (!run.h->node("root.hub.main.mcLoad.episode.content.scena_1") && run.R->tickCount() < 1000000) run.R->step();
    run.draw();
    ms.push_back(msSince(t));
    cpu.push_back(threadMs() - c);
  });
  report(state, ms, cpu);
}
BENCHMARK(BM_CastleFromTheHubMap)->Unit(benchmark::kMillisecond)->Iterations(7);

// The resident memory of the process, in MB.
double residentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0));
}

// A long session: 400 passes from the hub's episode map into the castle (its scene map up) and
// back with the back button. Reports each pass's time (median, p99, max) and the resident
// memory after 50 and after 400 passes.
void BM_HubMapPasses(benchmark::State& state) {
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<Run>();
    if (!run->onHubMap()) {
      state.SkipWithError("the hub's map did not come up");
      return;
    }
    state.ResumeTiming();
    for (int pass = 1; pass <= 400; ++pass) {
      auto t = Clock::now();
      run->h->press("root.hub.main.niv1");
      const uint64_t limit = run->R->tickCount() + 100000;
      while (!run->h->node("root.hub.main.mcLoad.episode.content.scena_1") && run->R->tickCount() < limit) run->R->step();
      run->h->tap("root.hub.main.btn_back");
      for (int i = 0; i < 3; ++i) run->R->step();
      ms.push_back(msSince(t));
      if (pass == 50) state.counters["rss_mb_after_50"] = residentMb();
    }
    state.counters["rss_mb_after_400"] = residentMb();
  }
  report(state, ms);
}
BENCHMARK(BM_HubMapPasses)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
