// Frame cost of the castle's hunt room and potion room at rest: the characters' mouths talk, the
// hint button's pointer bubble and the hint arrow bob, everything else stands still. One
// iteration is one tick and one frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/clip.h"
#include "runtime/library.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/surface.h"
#include "runtime/trace.h"

#include "frame_stats.h"

namespace {

struct Room {
  rt::Runtime R;
  rt::Renderer ren;
  rt::Surface frame{800, 480, false, 0xFFFFFFFF};
  rt::ClipRef root;
  std::vector<rt::ClipRef> talking;

  // The castle's episode root on `rootFrame`, the mouths at `mouths` talking and the room's hint
  // arrow shown at (x, y) and bobbing.
  Room(int rootFrame, const std::string& room, const std::vector<std::string>& mouths, double x, double y) {
    rt::setTraceEcho(false);
    std::string err;
    auto lib = rt::Library::load("Princess Zorelle Castle Escape", ZORELLE_SOURCE_DIR "/assets", &err);
    if (!lib) return;
    R.rootScope()->setLibrary(lib);
    root = lib->create(lib->mainSymbol());
    R.stage().addChild(root);
    root->gotoAndStop(rootFrame);
    for (const char* hidden : {"tabelaScor", "fer_wait", "btn_next", "formula", "mcInter", "moregames"})
      if (auto c = root->findAs<rt::Clip>(hidden)) c->setVisible(false);
    // The hint button with its pointer bubble, as ten seconds into a room.
    for (const char* shown : {"btHint", "mcSageataHint"})
      if (auto c = root->findAs<rt::Clip>(shown)) c->setVisible(true);
    if (auto pointer = root->findAs<rt::Clip>("mcSageataHint")) pointer->play();
    for (auto& m : mouths)
      if (auto c = root->findAs<rt::Clip>(room + "." + m)) {
        c->play();
        talking.push_back(c);
      }
    if (auto arrow = root->findAs<rt::Clip>(room + ".mcSageata")) {
      arrow->setPosition(x, y);
      arrow->setVisible(true);
      arrow->play();
    }
    ren.render(R.stage(), frame);
  }
};

void run(benchmark::State& state, Room& room) {
  if (!room.root) {
    state.SkipWithError("the castle library did not load");
    return;
  }
  for (int i = 0; i < 30; ++i) {  // the picture caches warm, as after a second in the room
    room.R.step();
    room.ren.render(room.R.stage(), room.frame);
  }
  std::vector<double> ms;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    // A mouth that has come round to its closed frame talks on, as during a long line.
    for (auto& m : room.talking)
      if (!m->playing()) m->gotoAndPlay(2);
    room.R.step();
    room.ren.render(room.R.stage(), room.frame);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  // The slowest frame and the middle one, besides the mean the library reports.
  bench::reportFrameTimes(state, std::move(ms));
}

void BM_CastleHuntRoomAtRest(benchmark::State& state) {
  Room room(7, "sc_2", {"zorelle.gura", "dorbo.gura1"}, 160, -160);
  run(state, room);
}

void BM_CastlePotionRoomAtRest(benchmark::State& state) {
  Room room(8, "sc_3", {"mcZorelle.gura", "mcZorelle.gura1"}, 645, 325);
  run(state, room);
}

}  // namespace

BENCHMARK(BM_CastleHuntRoomAtRest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CastlePotionRoomAtRest)->Unit(benchmark::kMillisecond);
