// One tick of a 1,000-object tree with 20 playing clips and 30 tweens, and a hit test on it.
#include <benchmark/benchmark.h>

#include "runtime/clip.h"
#include "runtime/input.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "runtime/tween.h"

using namespace rt;

namespace {

// The clip's only content is a 20 x 20 hit box placed by two keys: x runs linearly to 30 at frame
// 24, so a playing copy has a placement to work out as well as a frame to advance.
std::shared_ptr<SymbolDef> looping() {
  auto d = std::make_shared<SymbolDef>();
  d->className = "Loop";
  d->totalFrames = 24;
  Layer l;
  Span s;
  s.id = 0;
  s.name = "blob";
  s.first = 1, s.last = 24;
  s.content.kind = InstanceContent::Kind::Hit;
  s.content.box = Rect::of(0, 0, 20, 20);
  Keyframe a, b;
  a.frame = 1, a.tween = "linear";
  b.frame = 24, b.place.x = 30;
  s.keys = {a, b};
  l.spans.push_back(s);
  d->layers.push_back(l);
  return d;
}

struct Scene {
  Runtime R;
  std::vector<NodeRef> movers;
  Scene() {
    setTraceEcho(false);
    auto def = looping();
    // Per group: 1 for itself, 2 for the loop and its blob, 47 shapes, so 20 x 50 = 1000.
    int made = 0;
    for (int g = 0; g < 20; ++g) {
      auto group = std::make_shared<Clip>();
      group->setPosition(g * 40, g * 20);
      R.stage().addChild(group);
      ++made;
      auto loop = std::make_shared<Clip>();
      loop->initFromSymbol(def, nullptr);
      group->addChild(loop);
      made += 2;
      for (int k = 0; k < 47; ++k) {
        auto s = std::make_shared<Shape>();
        s->graphics().beginFill(0xFFD23F);
        s->graphics().drawRect(0, 0, 30, 30);
        s->graphics().endFill();
        s->setPosition(k * 12, k * 7);
        group->addChild(s);
        // Group 0 alone has 47 shapes, so all 30 movers are siblings in it.
        if (movers.size() < 30) movers.push_back(s);
        ++made;
      }
    }
  }
  void retween(int i) {
    auto& n = movers[i];
    tween::to(n, 10, {.x = n->x() + 100, .alpha = 0.5});
  }
};

void BM_Tick(benchmark::State& st) {
  Scene sc;
  for (size_t i = 0; i < sc.movers.size(); ++i) sc.retween(static_cast<int>(i));
  sc.R.step();
  int n = 0;
  for (auto _ : st) {
    sc.R.step();
    // Each restart aims 100 beyond the x reached so far, while alpha keeps the same target of 0.5.
    // Its cost falls inside the timed loop, on one tick in 500.
    if (++n % 500 == 0)
      for (size_t i = 0; i < sc.movers.size(); ++i) sc.retween(static_cast<int>(i));
  }
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& st) {
  Scene sc;
  double x = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(sc.R.input().hitTarget(x, 240));
    // x takes 0, 7, ... 798, 805, then 0 again: 116 points along one row.
    x = x >= 799 ? 0 : x + 7;
  }
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
