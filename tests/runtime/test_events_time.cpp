// Events, deferred calls, per-frame subscriptions, timers and the order of one tick.
#include <gtest/gtest.h>

#include "runtime/clip.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"
#include "runtime/timer.h"
#include "runtime/trace.h"
#include "tests/support/run_options.h"

using namespace rt;

namespace {

// Checks event dispatch, listener lifetime, posted calls, frame subscriptions and timers by what
// runs, in what order and on which tick. The fixture gives its tests a fresh Runtime `R`, and time
// moves only when a test calls `R.step()` or `R.run(n)`, so the expected values are exact tick
// numbers. Callbacks append to a local log or raise a counter, which the test compares between
// runs. A tick lasts 1/60 s, which is where figures such as 60 ticks for 1000 ms come from. The
// last test does without the fixture because it needs two runtimes, one after the other.
struct EventsTest : ::testing::Test {
  EventsTest() { setTraceEcho(false); }
  Runtime R{test_support::runtimeOptions()};
};

TEST_F(EventsTest, BubblingTargetsAndStop) {
  auto top = std::make_shared<Clip>(), mid = std::make_shared<Clip>(), leaf = std::make_shared<Clip>();
  top->setName("top"), mid->setName("mid"), leaf->setName("leaf");
  top->addChild(mid);
  mid->addChild(leaf);
  auto sibling = std::make_shared<Clip>();
  top->addChild(sibling);
  std::vector<std::string> log;
  // The sibling listens too, though it must never show up in the log: an event bubbles through the
  // parents of its target, not through their other children.
  for (auto* n : {top.get(), mid.get(), leaf.get(), sibling.get()})
    n->addListener("gata", this, [&log](Event& e) { log.push_back(e.currentName() + "<" + e.targetName()); });
  leaf->dispatchBubbling("gata");
  EXPECT_EQ(log, (std::vector<std::string>{"leaf<leaf", "mid<leaf", "top<leaf"}));

  log.clear();
  // This needs a key of its own, since a listener under an existing key is not added again. The
  // logging listener on `mid` still runs; only `top` misses the event.
  mid->addListener("gata", ListenerKey(this, "stop"), [](Event& e) { e.stopPropagation(); });
  leaf->dispatchBubbling("gata");
  EXPECT_EQ(log, (std::vector<std::string>{"leaf<leaf", "mid<leaf"}));

  // A non-bubbling event stays on its target.
  log.clear();
  Event plain("gata");
  leaf->dispatch(plain);
  EXPECT_EQ(log, (std::vector<std::string>{"leaf<leaf"}));
}

TEST_F(EventsTest, ListenerKeysAndRemovalDuringDispatch) {
  EventSource src;
  int a = 0, b = 0, c = 0;
  src.addListener("x", ListenerKey(this, "a"), [&](Event&) { ++a; });
  src.addListener("x", ListenerKey(this, "a"), [&](Event&) { a += 100; });  // same key: kept once
  src.addListener("x", ListenerKey(this, "b"), [&](Event&) {
    ++b;
    src.removeListener("x", ListenerKey(this, "b"));  // remove itself
    src.removeListener("x", ListenerKey(this, "c"));  // and one not yet run
    src.addListener("x", ListenerKey(this, "late"), [&](Event&) { c += 10; });  // waits
  });
  // Added after "b", so it is still waiting its turn when "b" removes it.
  src.addListener("x", ListenerKey(this, "c"), [&](Event&) { ++c; });
  src.dispatch("x");
  // The value 1 shows that the first callback stayed: a replacement would give 100, and both
  // together 101.
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 0);
  src.dispatch("x");
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 10);
}

TEST_F(EventsTest, CancelledScopeSilencesListeners) {
  EventSource src;
  auto s = Scope::make("episode");
  int n = 0;
  {
    // A listener belongs to the scope that is current when it is added. Leaving the block ends
    // only that, not the scope itself, so the first dispatch still counts.
    ScopeGuard g(s);
    src.addListener("x", this, [&](Event&) { ++n; });
  }
  src.dispatch("x");
  s->cancel();
  src.dispatch("x");
  EXPECT_EQ(n, 1);
  EXPECT_EQ(src.listenerCount("x"), 0u);
}

TEST_F(EventsTest, TimersFireAtExactTicks) {
  std::vector<std::pair<std::string, uint64_t>> log;
  // 1000 ms are 60 ticks, so the three firings fall on ticks 60, 120 and 180, and completion
  // follows the last one within the same tick.
  auto t = Timer::make(1000, 3);
  t->addListener(ev::kTimer, this, [&](Event&) { log.push_back({"t", R.tickCount()}); });
  t->addListener(ev::kTimerComplete, this, [&](Event&) { log.push_back({"done", R.tickCount()}); });
  t->start();  // tick 0
  // 10 ms is less than one tick, so this fires on tick 1, the first one past its time.
  auto once = after(10, [&] { log.push_back({"10ms", R.tickCount()}); });
  auto cancelled = after(500, [&] { log.push_back({"never", R.tickCount()}); });
  cancelled->cancel();
  R.run(200);
  using P = std::pair<std::string, uint64_t>;
  EXPECT_EQ(log, (std::vector<P>{{"10ms", 1}, {"t", 60}, {"t", 120}, {"t", 180}, {"done", 180}}));
  EXPECT_FALSE(t->running());
  EXPECT_EQ(t->currentCount(), 3);
}

TEST_F(EventsTest, TimerStopResetAndRestart) {
  int fired = 0;
  auto t = Timer::make(100, 0);
  t->addListener(ev::kTimer, this, [&](Event&) { ++fired; });
  t->start();
  R.run(6);  // 100 ms
  EXPECT_EQ(fired, 1);
  t->start();  // running: does nothing
  t->stop();
  R.run(30);
  EXPECT_EQ(fired, 1);
  t->start();  // a full delay from now
  // Five ticks are 83 ms, still short of the delay; the sixth makes 100 ms. The 30 ticks spent
  // stopped do not count towards it.
  R.run(5);
  EXPECT_EQ(fired, 1);
  R.run(1);
  EXPECT_EQ(fired, 2);
  t->reset();
  EXPECT_EQ(t->currentCount(), 0);
  EXPECT_FALSE(t->running());
}

TEST_F(EventsTest, TimerStoppedByEarlierCallbackOfSameTickDoesNotFire) {
  // Declared first because the callback of `first` refers to it before it is assigned.
  TimerRef second;
  int secondFired = 0;
  auto first = after(100, [&] { second->stop(); });
  second = after(100, [&] { ++secondFired; });
  // Both timers fall due on tick 6 and the one made first runs first, so the stop has to reach a
  // timer that is already due.
  R.run(10);
  EXPECT_EQ(secondFired, 0);
}

TEST_F(EventsTest, PostRunsAfterHandlerNextTickInOrder) {
  std::vector<std::string> log;
  R.post([&] {
    log.push_back("a");
    R.post([&] { log.push_back("c"); });  // posted during phase 1: next tick
  });
  R.post([&] { log.push_back("b"); });
  EXPECT_TRUE(log.empty());
  R.step();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  R.step();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(EventsTest, TickOrder) {
  std::vector<std::string> log;
  // Everything is set up at tick 0 and first looked at in tick 1 or later.
  auto clip = std::make_shared<Clip>();
  R.stage().addChild(clip);
  R.onEnterFrame(this, [&] { log.push_back("frame"); });
  // 16 ms is just under one tick, so the timer is due in the same step as the other two. They are
  // registered as frame, timer, post, which shows that the order comes from the tick and not from
  // registration.
  auto t = after(16, [&] { log.push_back("timer"); });
  R.post([&] { log.push_back("post"); });
  R.step();
  EXPECT_EQ(log, (std::vector<std::string>{"post", "frame", "timer"}));
  // A subscription made during a tick waits for the next one.
  log.clear();
  R.post([&] { R.onEnterFrame(ListenerKey(this, "late"), [&] { log.push_back("late"); }); });
  R.step();
  EXPECT_EQ(log, (std::vector<std::string>{"frame"}));
  R.step();
  EXPECT_EQ(log, (std::vector<std::string>{"frame", "frame", "late"}));
  R.offEnterFrame(this);
  R.offEnterFrame(ListenerKey(this, "late"));
  log.clear();
  R.step();
  EXPECT_TRUE(log.empty());
}

TEST_F(EventsTest, ClockIsExact) {
  R.run(3);
  EXPECT_EQ(R.millis(), 50);
  R.run(57);
  // Time is not rounded tick by tick: 60 ticks of 16 ms would give 960. Only the reading is cut to
  // whole milliseconds, as 1016.67 to 1016 below.
  EXPECT_EQ(R.millis(), 1000);
  EXPECT_DOUBLE_EQ(R.now(), 1000.0);
  R.run(1);
  EXPECT_EQ(R.millis(), 1016);
}

// What a run made keeps that run's clock and engines: used after the run has ended, under a
// new runtime, a timer never fires and a sound never plays, and the new run holds none of them.
TEST(RunClock, ObjectsKeepTheClockOfTheRuntimeThatMadeThem) {
  setTraceEcho(false);
  TimerRef timer;
  SoundRef sound;
  int fired = 0;
  {
    Runtime first;
    first.run(30);
    timer = Timer::make(100, 1);
    timer->addListener(ev::kTimer, ListenerKey(&fired), [&fired](Event&) { ++fired; });
    auto asset = std::make_shared<SoundAsset>();
    asset->lengthMs = 500;
    sound = Sound::fromAsset(asset);
  }
  Runtime second;
  // Puts the new clock at 10 s, far beyond the 0.5 s at which the first run ended.
  second.run(600);
  timer->start();
  EXPECT_FALSE(timer->running());
  EXPECT_EQ(second.timers().runningCount(), 0u);
  // `play()` still returns a channel here, but one that is not playing and stays at position 0.
  auto channel = sound->play();
  EXPECT_FALSE(channel->playing());
  EXPECT_EQ(second.sound().playingCount(), 0u);
  second.run(60);
  EXPECT_EQ(fired, 0);
  EXPECT_DOUBLE_EQ(channel->position(), 0);
}

}  // namespace
