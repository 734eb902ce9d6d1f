// Timelines: frames, labels, scripts, instance persistence and rebuilds.
#include <gtest/gtest.h>

#include "runtime/clip.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "tests/support/run_options.h"

using namespace rt;

namespace {

Span hitSpan(int id, std::string name, int first, int last, double x = 0) {
  Span s;
  s.id = id;
  s.name = std::move(name);
  s.first = first, s.last = last;
  s.content.kind = InstanceContent::Kind::Hit;
  s.content.box = Rect::of(0, 0, 10, 10);
  Keyframe k;
  k.frame = first;
  k.place.x = x;
  s.keys.push_back(k);
  return s;
}

// A 10-frame symbol: "a" on 1-4, "b" on 3-10 (above), labels closed=1, open=5; frame 1 stops
// and raises "start" (silent at creation); frame 5 raises "opened"; frame 10 stops and raises
// "gataUsa".
std::shared_ptr<SymbolDef> door() {
  auto d = std::make_shared<SymbolDef>();
  d->className = "Door";
  d->totalFrames = 10;
  d->labels = {{"closed", 1}, {"open", 5}};
  d->scripts[1] = {{FrameAction::Op::Stop}, {FrameAction::Op::Event, 0, "start"}};
  d->scripts[5] = {{FrameAction::Op::Event, 0, "opened"}};
  d->scripts[10] = {{FrameAction::Op::Stop}, {FrameAction::Op::Event, 0, "gataUsa"}};
  Layer l0, l1;
  l0.spans.push_back(hitSpan(0, "a", 1, 4));
  Span b = hitSpan(1, "b", 3, 10, 0);
  Keyframe k2;
  k2.frame = 10;
  k2.place.x = 70;
  b.keys[0].tween = "linear";
  b.keys.push_back(k2);
  l1.spans.push_back(b);
  d->layers = {l0, l1};
  return d;
}

ClipRef make(std::shared_ptr<SymbolDef> def) {
  auto c = std::make_shared<Clip>();
  c->initFromSymbol(def, nullptr);
  return c;
}

struct TimelineTest : ::testing::Test {
  TimelineTest() { setTraceEcho(false); }
  Runtime R{test_support::runtimeOptions()};
  std::vector<std::string> events;
  void listen(const ClipRef& c) {
    for (auto name : {"start", "opened", "gataUsa"})
      c->addListener(name, ListenerKey(this, name), [this](Event& e) { events.push_back(e.type); });
  }
};

TEST_F(TimelineTest, CreationIsSilentAndRestsOnStop) {
  auto c = make(door());
  listen(c);
  R.stage().addChild(c);
  R.run(5);
  EXPECT_EQ(c->currentFrame(), 1);
  EXPECT_FALSE(c->playing());
  EXPECT_TRUE(events.empty());
  EXPECT_NE(c->getChildByName("a"), nullptr);
  EXPECT_EQ(c->getChildByName("b"), nullptr);
}

TEST_F(TimelineTest, GotoBuildsChildrenAtOnceAndRunsScript) {
  auto c = make(door());
  listen(c);
  R.stage().addChild(c);
  c->gotoAndStop("open");
  EXPECT_EQ(c->currentFrame(), 5);
  EXPECT_EQ(c->getChildByName("a"), nullptr);
  ASSERT_NE(c->getChildByName("b"), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"opened"}));
  // Same frame: only the playing state changes, no script.
  c->gotoAndPlay(5);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_TRUE(c->playing());
  // Labels.
  EXPECT_EQ(c->currentFrameLabel(), "open");
  R.run(1);
  EXPECT_EQ(c->currentFrame(), 6);
  EXPECT_EQ(c->currentFrameLabel(), "");
  EXPECT_EQ(c->currentLabel(), "open");
}

TEST_F(TimelineTest, PlaysOneFramePerTickToTheStopFrame) {
  auto c = make(door());
  listen(c);
  R.stage().addChild(c);
  R.post([&] { c->gotoAndPlay(2); });  // set in tick 1: shown for that whole tick
  R.step();
  EXPECT_EQ(c->currentFrame(), 2);
  R.step();
  EXPECT_EQ(c->currentFrame(), 3);
  R.run(7);
  EXPECT_EQ(c->currentFrame(), 10);
  EXPECT_FALSE(c->playing());
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "gataUsa"}));
  // A wrap runs frame 1's script (its stop and its event).
  c->play();
  R.step();
  EXPECT_EQ(c->currentFrame(), 1);
  EXPECT_EQ(events.back(), "start");
  EXPECT_FALSE(c->playing());
}

TEST_F(TimelineTest, PersistenceAndFreshRebuild) {
  auto c = make(door());
  R.stage().addChild(c);
  c->gotoAndStop(3);
  auto a = c->getChildByName("a"), b = c->getChildByName("b");
  a->setProp("state", 7);
  c->gotoAndStop(4);
  EXPECT_EQ(c->getChildByName("a"), a);  // same object across its span
  EXPECT_EQ(c->getChildByName("a")->prop<int>("state"), 7);
  c->gotoAndStop(5);
  EXPECT_EQ(c->getChildByName("a"), nullptr);
  EXPECT_EQ(a->parent(), nullptr);
  c->gotoAndStop(2);
  auto fresh = c->getChildByName("a");
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, a);  // built fresh in its authored state
  EXPECT_FALSE(fresh->hasProp("state"));
  (void)b;
}

TEST_F(TimelineTest, DepthOrderFollowsLayers) {
  auto c = make(door());
  auto mine = std::make_shared<Clip>();
  c->addChild(mine);  // code-added children survive frame changes
  c->gotoAndStop(3);
  // "b" is on the upper layer: directly above "a".
  EXPECT_EQ(c->getChildIndex(c->getChildByName("a").get()), 0);
  EXPECT_EQ(c->getChildIndex(c->getChildByName("b").get()), 1);
  c->gotoAndStop(8);
  c->gotoAndStop(1);
  EXPECT_EQ(c->getChildIndex(mine.get()), 1);
  EXPECT_EQ(c->getChildIndex(c->getChildByName("a").get()), 0);
}

TEST_F(TimelineTest, RemovedByCodeStaysOutWhileInsideSpan) {
  auto c = make(door());
  c->gotoAndStop(3);
  auto b = c->getChildByName("b");
  c->removeChild(b);
  c->gotoAndStop(6);
  EXPECT_EQ(c->getChildByName("b"), nullptr);
  c->gotoAndStop(1);  // span left
  c->gotoAndStop(4);  // and entered again
  EXPECT_NE(c->getChildByName("b"), nullptr);
  EXPECT_NE(c->getChildByName("b"), b);
}

TEST_F(TimelineTest, TweenedPlacementsUntilCodeMovesTheInstance) {
  auto c = make(door());
  c->gotoAndStop(3);
  auto b = c->getChildByName("b");
  EXPECT_DOUBLE_EQ(b->x(), 0);
  c->gotoAndStop(6);
  EXPECT_DOUBLE_EQ(b->x(), 30);  // linear 0..70 over frames 3..10
  b->setX(500);
  c->gotoAndStop(9);
  EXPECT_DOUBLE_EQ(b->x(), 500);
}

TEST_F(TimelineTest, FrameNumbersClampAndUnknownLabelsAreIgnored) {
  auto c = make(door());
  c->gotoAndStop(99);
  EXPECT_EQ(c->currentFrame(), 10);
  c->gotoAndStop(-3);
  EXPECT_EQ(c->currentFrame(), 1);
  clearTrace();
  c->gotoAndStop("nowhere");
  EXPECT_EQ(c->currentFrame(), 1);
  EXPECT_TRUE(traceContains("unknown label"));
}

TEST_F(TimelineTest, FrameScriptAddedForCurrentFrameRunsOnceNow) {
  auto c = make(door());
  R.stage().addChild(c);
  int runs = 0;
  c->addFrameScript(1, [&] { ++runs; });  // the clip entered frame 1 this tick
  EXPECT_EQ(runs, 1);
  R.step();
  c->addFrameScript(1, [&] { runs += 10; });  // replaces; not entered this tick
  EXPECT_EQ(runs, 1);
  c->gotoAndStop(2);
  c->gotoAndStop(1);
  EXPECT_EQ(runs, 11);
}

TEST_F(TimelineTest, LeavingTheStageStopsAClip) {
  auto c = make(door());
  R.stage().addChild(c);
  c->gotoAndPlay(2);
  R.run(2);
  int at = c->currentFrame();
  R.stage().removeChild(c);
  EXPECT_FALSE(c->playing());
  R.stage().addChild(c);
  R.run(3);
  EXPECT_EQ(c->currentFrame(), at);
}

// A 3-frame loop with nothing on it.
std::shared_ptr<SymbolDef> looper() {
  auto d = std::make_shared<SymbolDef>();
  d->className = "Looper";
  d->totalFrames = 3;
  return d;
}

// Each tick every playing clip in the tree moves one frame, however deep and however many
// siblings it has; a clip taken out by an earlier one's frame script in that tick is skipped
// and let go when the tick ends.
TEST_F(TimelineTest, EveryClipOfTheTreeAdvancesOncePerTick) {
  struct Case {
    int depth, width;
  };
  for (Case k : {Case{1, 1}, Case{3, 2}, Case{6, 3}}) {
    SCOPED_TRACE("depth " + std::to_string(k.depth) + " width " + std::to_string(k.width));
    std::vector<ClipRef> all;
    std::vector<ClipRef> level{make(looper())};
    R.stage().addChild(level[0]);
    all.push_back(level[0]);
    for (int d = 1; d < k.depth; ++d) {
      std::vector<ClipRef> next;
      for (auto& p : level)
        for (int w = 0; w < k.width; ++w) {
          auto c = make(looper());
          p->addChild(c);
          next.push_back(c);
          all.push_back(c);
        }
      level = next;
    }
    for (auto& c : all) c->gotoAndPlay(1);
    R.run(2);
    for (auto& c : all) EXPECT_EQ(c->currentFrame(), 3);
    R.stage().removeChild(all[0]);
  }

  auto parent = make(looper());
  R.stage().addChild(parent);
  auto first = make(looper()), last = make(looper());
  std::weak_ptr<Clip> gone;
  {
    auto middle = make(looper());
    parent->addChild(first), parent->addChild(middle), parent->addChild(last);
    gone = middle;
    for (auto& c : {parent, first, middle, last}) c->gotoAndPlay(1);
  }
  first->addFrameScript(2, [&] {
    if (auto m = gone.lock()) parent->removeChild(m);
  });
  R.step();
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(first->currentFrame(), 2);
  EXPECT_EQ(last->currentFrame(), 2);
}

TEST_F(TimelineTest, GotoChainsAreCut) {
  auto d = std::make_shared<SymbolDef>();
  d->className = "Loop";
  d->totalFrames = 2;
  d->scripts[1] = {{FrameAction::Op::GotoAndStop, 2, ""}};
  d->scripts[2] = {{FrameAction::Op::GotoAndStop, 1, ""}};
  auto c = std::make_shared<Clip>();
  c->initFromSymbol(d, nullptr);
  clearTrace();
  c->gotoAndStop(2);
  EXPECT_TRUE(traceContains("go-to chain too deep"));
}

}  // namespace
