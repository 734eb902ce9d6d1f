// Tweens: eases at known ticks, timing rules, overwrite, kill / pause / resume, scopes, filter
// tweens and physics tweens. Ticks are run on the virtual clock; 60 ticks make one second.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "runtime/tween.h"
#include "tests/support/run_options.h"

using namespace rt;

namespace {

// Steps tweens tick by tick on a virtual clock and compares positions, callback counts and handle
// state with values worked out by hand. The tween calls name no runtime, so a test just creates
// the tween and then runs its Runtime to advance it. Tests on this fixture share one runtime and
// one shape. The table tests use a plain suite and build a new Runtime for each row, so no clock
// or leftover tween carries over between rows. At 60 ticks a second, a 1 s tween from 0 to 60
// moves one pixel a tick, which is where many of the expected numbers come from.
struct TweenTest : ::testing::Test {
  TweenTest() { setTraceEcho(false); }
  Runtime R{test_support::runtimeOptions()};
  std::shared_ptr<Shape> node = std::make_shared<Shape>();
};

// ---- Eases and stepping ----

struct EaseCase {
  const char* name;
  Ease ease;
  int tick;
  // With p = tick / 60, quad-out is 1 - (1 - p)^2, so tick 15 gives 1 - 0.75^2 = 0.4375, or 43.75.
  // Cubic-in-out at the same tick is 4 * 0.25^3 = 0.0625, or 6.25. Back-in-out leaves the 0 to 100
  // range near both ends by design.
  double x;  // x of a 1 s tween from 0 to 100 after `tick` ticks
};

TEST(TweenTable, EasesGiveTheirValuesAtKnownTicks) {
  const EaseCase cases[] = {
      {"quadOut", Ease::QuadOut, 15, 43.75},
      {"quadOut", Ease::QuadOut, 30, 75},
      {"linear", Ease::Linear, 15, 25},
      {"linear", Ease::Linear, 45, 75},
      {"cubicInOut", Ease::CubicInOut, 15, 6.25},
      {"cubicInOut", Ease::CubicInOut, 45, 93.75},
      {"backInOut undershoots", Ease::BackInOut, 6, -3.7518552},
      {"backInOut middle", Ease::BackInOut, 30, 50},
      {"backInOut overshoots", Ease::BackInOut, 54, 103.7518552},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " tick " + std::to_string(c.tick));
    setTraceEcho(false);
    Runtime local;
    auto n = std::make_shared<Shape>();
    auto t = tween::to(n, 1.0, {.x = 100}, {.ease = c.ease});
    local.run(c.tick);
    // Values on the way are compared with a tolerance, because they go through the ease formula.
    // The end value two lines down must match exactly.
    EXPECT_NEAR(n->x(), c.x, 1e-6);
    local.run(60 - c.tick);
    EXPECT_EQ(n->x(), 100);
    EXPECT_TRUE(t->completed());
  }
}

TEST_F(TweenTest, DefaultEaseIsQuadOut) {
  tween::to(node, 1.0, {.x = 100});
  R.run(15);
  EXPECT_DOUBLE_EQ(node->x(), 43.75);
}

TEST_F(TweenTest, LastStepLandsExactlyOnEndValuesThenCompletes) {
  node->setX(0.1);
  node->setProp("level", 2);  // an int in the property bag
  std::vector<std::string> log;
  // Declared before the assignment so that the callbacks can capture it by reference. It is
  // already filled when they read it, since creating a tween does not step it.
  TweenRef t;
  t = tween::to(node, 0.5,
                {.x = 0.7, .y = -3.3, .scale = 0.3, .alpha = 0.9, .rotation = 90,
                 .custom = {{"level", 12.5}}},
                {.ease = Ease::BackInOut,
                 .onUpdate = [&] { log.push_back("update " + std::to_string(t->elapsedMs())); },
                 .onComplete = [&] {
                   log.push_back("complete");
                   EXPECT_EQ(node->x(), 0.7);
                   // The handle must already be inactive when the completion callback runs, and
                   // the end values must already be in place.
                   EXPECT_FALSE(t->active());
                 }});
  R.run(29);
  EXPECT_EQ(log.size(), 29u);
  EXPECT_TRUE(t->active());
  // Tweened nodes count as moved by code, so the timeline stops placing them.
  EXPECT_TRUE(node->codeTransformed());
  R.run(1);
  // 0.5 s is 30 ticks. The 30th adds two entries, its update and then the completion, which makes
  // 29 + 2 = 31.
  ASSERT_EQ(log.size(), 31u);
  EXPECT_EQ(log[29], "update 500");
  EXPECT_EQ(log[30], "complete");
  EXPECT_EQ(node->x(), 0.7);
  EXPECT_EQ(node->y(), -3.3);
  EXPECT_EQ(node->scaleX(), 0.3);
  EXPECT_EQ(node->scaleY(), 0.3);
  EXPECT_EQ(node->alpha(), 0.9);
  EXPECT_EQ(node->rotation(), 90);
  EXPECT_EQ(node->prop<double>("level"), 12.5);
  EXPECT_EQ(t->elapsed(), t->duration());
  R.run(10);
  EXPECT_EQ(log.size(), 31u);
}

TEST_F(TweenTest, ElapsedMsIsExactAtEveryStep) {
  // A countdown shows D - floor(elapsed): whole seconds must come out whole.
  std::vector<int64_t> ms;
  TweenRef t;
  t = tween::to(node, 2.0, {.x = 50}, {.onUpdate = [&] { ms.push_back(t->elapsedMs()); }});
  // Ten ticks more than the tween needs, so an update after completion would make the count exceed
  // 120.
  R.run(130);
  ASSERT_EQ(ms.size(), 120u);
  // The expected value is an integer division: step 10 gives 10000 / 60 = 166. Adding up rounded
  // sixtieths of a second could leave step 60 at 999 instead of 1000, and a countdown would then
  // show the wrong second.
  for (int k = 1; k <= 120; ++k) EXPECT_EQ(ms[k - 1], k * 1000 / 60) << "step " << k;
  EXPECT_EQ(ms[59], 1000);
  EXPECT_EQ(ms[119], 2000);
}

// ---- When a tween is first stepped ----

TEST_F(TweenTest, TweenMadeDuringATickIsFirstSteppedInTheNext) {
  R.run(5);
  TweenRef a, b;
  int aUpdates = 0, bUpdates = 0, physicsUpdates = 0;
  auto ball = std::make_shared<Shape>();
  R.post([&] {
    tween::physics(ball, 1.0, {.x = {.v = 60}}, [&] { ++physicsUpdates; });
    a = tween::to(node, 1.0, {.x = 60}, {.ease = Ease::Linear, .onUpdate = [&] {
      // The new tween animates y while the first animates x, so the default overwrite does not
      // kill the tween whose callback is running. It must also wait for tick 8, even though the
      // engine is still going through its tweens when it is added.
      if (++aUpdates == 1)  // made in phase 5 while the engine steps
        b = tween::to(node, 1.0, {.y = 60}, {.ease = Ease::Linear, .onUpdate = [&] { ++bUpdates; }});
    }});
  });
  R.run(1);  // tick 6: made in phase 1, not stepped
  EXPECT_EQ(aUpdates, 0);
  EXPECT_EQ(physicsUpdates, 0);
  EXPECT_EQ(node->x(), 0);
  R.run(1);  // tick 7: one tick since creation
  EXPECT_EQ(aUpdates, 1);
  EXPECT_EQ(physicsUpdates, 1);
  EXPECT_DOUBLE_EQ(node->x(), 1);
  EXPECT_EQ(bUpdates, 0);
  R.run(1);
  EXPECT_EQ(bUpdates, 1);
  EXPECT_DOUBLE_EQ(node->y(), 1);
}

TEST(TweenTable, ShortTweensCountWholeTicks) {
  struct Case {
    double seconds;
    int completesAtTick;
  } cases[] = {{0.01, 1}, {0.0, 1}, {1.0 / 60, 1}, {0.02, 2}, {0.5, 30}, {0.51, 31}};
  for (auto c : cases) {
    SCOPED_TRACE("seconds " + std::to_string(c.seconds));
    setTraceEcho(false);
    Runtime local;
    auto n = std::make_shared<Shape>();
    int completions = 0;
    tween::to(n, c.seconds, {.x = 10}, {.onComplete = [&] { ++completions; }});
    // Stopping one tick short shows that completion comes neither early nor late. For one-tick
    // rows this runs zero ticks, so it also shows that creation alone does not complete the tween.
    local.run(c.completesAtTick - 1);
    EXPECT_EQ(completions, 0);
    local.run(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(n->x(), 10);
  }
}

TEST_F(TweenTest, StartValuesAreReadAtCreationOrWhenTheDelayRunsOut) {
  auto other = std::make_shared<Shape>();
  auto now = tween::to(node, 1.0, {.x = 100}, {.ease = Ease::Linear});
  int updates = 0;
  auto later = tween::to(other, 1.0, {.x = 100},
                         {.ease = Ease::Linear, .delay = 0.5, .onUpdate = [&] { ++updates; }});
  node->setX(40);   // after creation: the running tween started from 0
  R.run(10);
  other->setX(40);  // during the delay: the delayed tween will start from here
  R.run(20);        // tick 30: the delay has just run out
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(other->x(), 40);
  // Half way from the recorded start 0 to 100 is 50. Had the start been read again after the node
  // was moved to 40, this would be 70.
  EXPECT_DOUBLE_EQ(node->x(), 50);
  R.run(1);
  EXPECT_EQ(updates, 1);
  // From 40 to 100 is 60 pixels over 60 ticks, so the first step after the delay adds exactly one.
  EXPECT_DOUBLE_EQ(other->x(), 41);
  R.run(59);
  EXPECT_EQ(other->x(), 100);
  EXPECT_TRUE(later->completed());
  EXPECT_TRUE(now->completed());
}

// ---- Overwrite and killing ----

TEST(TweenTable, OverwriteKillsOlderTweensSharingAProperty) {
  struct Case {
    const char* name;
    TweenProps first, second;
    bool overwrite;
    double delay;  // of the first tween
    // Overwriting goes by shared property, and one in common ends the whole older tween. In the
    // second row x stops too, although the new tween only touches y. Scale counts as scaleX and
    // scaleY, while custom properties clash only when their keys are equal.
    bool firstKilled;
  };
  const Case cases[] = {
      {"same property", {.x = 10}, {.x = 20}, true, 0, true},
      {"one shared of several", {.x = 10, .y = 10}, {.y = 20}, true, 0, true},
      {"scale against scaleX", {.scale = 2}, {.scaleX = 3}, true, 0, true},
      {"waiting tween", {.x = 10}, {.x = 20}, true, 0.5, true},
      {"same custom key", {.custom = {{"k", 1}}}, {.custom = {{"k", 2}}}, true, 0, true},
      {"different properties", {.x = 10}, {.alpha = 0}, true, 0, false},
      {"different custom keys", {.custom = {{"a", 1}}}, {.custom = {{"b", 2}}}, true, 0, false},
      {"overwrite off", {.x = 10}, {.x = 20}, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setTraceEcho(false);
    Runtime local;
    auto n = std::make_shared<Shape>();
    // Gets the same properties as the first tween but is another target, so it shows that
    // overwriting stays within one node.
    auto bystander = std::make_shared<Shape>();
    int completions = 0;
    auto first = tween::to(n, 1.0, c.first,
                           {.delay = c.delay, .onComplete = [&] { ++completions; }});
    auto unrelated = tween::to(bystander, 1.0, c.first);
    local.run(5);
    tween::to(n, 0.5, c.second, {.overwrite = c.overwrite});
    EXPECT_EQ(first->active(), !c.firstKilled);
    EXPECT_TRUE(unrelated->active());
    // Long enough for a surviving first tween to finish its 60 ticks. A killed one must still have
    // reported no completion by then.
    local.run(120);
    EXPECT_EQ(completions, c.firstKilled ? 0 : 1);
  }
}

TEST_F(TweenTest, LaterTweenWinsWhenBothAnimateTheSameProperty) {
  std::vector<int> order;
  tween::to(node, 1.0, {.x = 10}, {.onUpdate = [&] { order.push_back(1); }});
  // With overwrite off both tweens write x on each tick. They are stepped in creation order, so
  // the later one writes last and its end value 90 stays.
  tween::to(node, 1.0, {.x = 90}, {.onUpdate = [&] { order.push_back(2); }, .overwrite = false});
  R.run(60);
  EXPECT_EQ(node->x(), 90);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], 1);  // creation order
  EXPECT_EQ(order[1], 2);
}

TEST_F(TweenTest, KillInsideOnUpdateStopsEverything) {
  int updates = 0, completions = 0;
  TweenRef t;
  t = tween::to(node, 1.0, {.x = 100}, {.ease = Ease::Linear, .onUpdate = [&] {
    if (++updates == 3) {
      t->kill();
      t->kill();  // twice is harmless
    }
  }, .onComplete = [&] { ++completions; }});
  R.run(100);
  EXPECT_EQ(updates, 3);
  EXPECT_EQ(completions, 0);
  // Three linear steps of 100 / 60 pixels make 5. The step that called kill keeps its movement,
  // and nothing is rolled back.
  EXPECT_DOUBLE_EQ(node->x(), 5);
  EXPECT_FALSE(t->active());
  EXPECT_FALSE(t->completed());
}

TEST_F(TweenTest, KillOnTheLastStepPreventsCompletion) {
  int completions = 0;
  TweenRef t;
  t = tween::to(node, 0.1, {.x = 1}, {.onUpdate = [&] {
    // Elapsed time equals the duration exactly on the last of the 6 steps, so this kill falls
    // between the final update and the completion callback. The end value is already written, but
    // the completion must not follow.
    if (t->elapsed() == t->duration()) t->kill();
  }, .onComplete = [&] { ++completions; }});
  R.run(10);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(node->x(), 1);
}

TEST_F(TweenTest, KillTweensOfKillsEveryKindOnThatTargetOnly) {
  auto other = std::make_shared<Shape>();
  auto p = tween::to(node, 1.0, {.x = 10});
  auto f = tween::filterTween(node, 1.0, Filter::glow(0xFF0000, 1, 10, 10, 2, 1));
  auto ph = tween::physics(node, 1.0, {.x = {.v = 100}});
  auto keep = tween::to(other, 1.0, {.x = 10});
  R.run(3);
  tween::killTweensOf(node);
  EXPECT_FALSE(p->active());
  EXPECT_FALSE(f->active());
  EXPECT_FALSE(ph->active());
  EXPECT_TRUE(keep->active());
  // Killing a filter tween also takes its glow off the node, so a half-faded filter is not left
  // behind.
  EXPECT_TRUE(node->filters().empty());
  // Taken after the kill, so that any movement in the next three ticks would show as a difference.
  const double x = node->x();
  R.run(3);
  EXPECT_EQ(node->x(), x);
}

TEST_F(TweenTest, TweenKeepsItsTargetAliveUntilItEnds) {
  std::weak_ptr<DisplayObject> watchNode;
  std::weak_ptr<Tween> watchTween;
  {
    auto n = std::make_shared<Shape>();
    watchNode = n;
    // The callback holds the handle: the tween must still let go of everything when it ends.
    auto holder = std::make_shared<TweenRef>();
    *holder = tween::to(n, 0.5, {.alpha = 0}, {.onComplete = [holder] { (void)holder; }});
    watchTween = *holder;
  }
  R.run(29);
  // The local handle to the shape went away with the block, so at tick 29 the running tween is
  // what keeps it alive.
  EXPECT_FALSE(watchNode.expired());
  R.run(1);
  EXPECT_TRUE(watchNode.expired());
  EXPECT_TRUE(watchTween.expired());
}

// ---- Pause and resume ----

TEST_F(TweenTest, PauseFreezesElapsedAndResumeCarriesOn) {
  int completions = 0;
  auto t = tween::to(node, 1.0, {.x = 60},
                     {.ease = Ease::Linear, .onComplete = [&] { ++completions; }});
  R.run(10);
  t->pause();
  R.run(20);
  EXPECT_DOUBLE_EQ(node->x(), 10);
  // Ten steps are 10 * 1000 / 60 = 166 ms, and the 20 paused ticks add nothing. One step after
  // resuming, 11 steps give 183.
  EXPECT_EQ(t->elapsedMs(), 166);
  EXPECT_TRUE(t->active());
  t->resume();
  R.run(1);
  EXPECT_DOUBLE_EQ(node->x(), 11);
  EXPECT_EQ(t->elapsedMs(), 183);
  // 10 + 1 + 48 = 59 active steps, one short of the end. The paused ticks do not count towards
  // completion.
  R.run(48);
  EXPECT_EQ(completions, 0);
  R.run(1);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(node->x(), 60);
}

TEST_F(TweenTest, PauseDuringTheDelayLengthensIt) {
  int updates = 0;
  auto t = tween::to(node, 1.0, {.x = 60},
                     {.ease = Ease::Linear, .delay = 0.5, .onUpdate = [&] { ++updates; }});
  R.run(10);
  t->pause();
  R.run(10);
  t->resume();
  R.run(20);  // tick 40: the 30-tick delay plus the 10 paused ticks have just passed
  EXPECT_EQ(updates, 0);
  R.run(1);
  EXPECT_EQ(updates, 1);
  EXPECT_DOUBLE_EQ(node->x(), 1);
}

// ---- Scopes ----

TEST_F(TweenTest, CallbacksRunInTheTweenScopeAndCancelSilencesIt) {
  auto scope = Scope::make("episode");
  int updates = 0, completions = 0;
  TweenRef t;
  {
    ScopeGuard g(scope);
    t = tween::to(node, 1.0, {.x = 100}, {.onUpdate = [&] {
      ++updates;
      // The guard ended with its block, so the tween must have remembered the scope it was created
      // in and enter it again around the callback.
      EXPECT_EQ(Scope::current(), scope);
    }, .onComplete = [&] { ++completions; }});
  }
  R.run(5);
  scope->cancel();
  EXPECT_FALSE(t->active());
  const double x = node->x();
  R.run(100);
  EXPECT_EQ(updates, 5);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(node->x(), x);

  // A tween asked for by a torn-down scope never runs.
  ScopeGuard g(scope);
  // Asking under a cancelled scope still returns a usable handle, but one that is already
  // inactive. Callers need not check for null, and x stays where the cancel left it.
  auto late = tween::to(node, 0.1, {.x = 0}, {.onComplete = [&] { ++completions; }});
  EXPECT_FALSE(late->active());
  R.run(10);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(node->x(), x);
}

TEST_F(TweenTest, CancelFromAnotherTweensCallbackStopsLaterTweensThatTick) {
  auto scope = Scope::make("episode");
  int updates = 0;
  // Created outside the scope, so it survives the cancel and calls it again on each of the three
  // ticks. It is stepped before the scoped tween, which must therefore be skipped within the same
  // tick, before its first update.
  tween::to(node, 1.0, {.x = 1}, {.onUpdate = [&] { scope->cancel(); }});
  {
    ScopeGuard g(scope);
    tween::to(node, 1.0, {.y = 1}, {.onUpdate = [&] { ++updates; }});
  }
  R.run(3);
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(node->y(), 0);
}

// ---- Filter tweens ----

TEST(TweenTable, FilterTweenAddsFadesAndRemovesItsFilter) {
  struct Case {
    const char* name;
    Filter filter;
    double delay;
    // Picks the value that the tween fades for this kind of filter: alpha for the glow, strength
    // for the bevel. The other field holds that value at full strength.
    double (*faded)(const Filter&);
    double full;
  };
  const Filter resting = Filter::glow(0x000080, 0.5, 10, 2, 2, 3, true);
  const Case cases[] = {
      {"glow", Filter::glow(0xFFFF00, 1, 10, 10, 4, 5), 0,
       [](const Filter& f) { return f.alpha; }, 1},
      {"bevel after a delay", Filter::bevel(10, 25, 0xFFFFFF, 1, 0, 1, 10, 10, 3, 1), 0.2,
       [](const Filter& f) { return f.strength; }, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setTraceEcho(false);
    Runtime local;
    auto n = std::make_shared<Shape>();
    n->setFilters({resting});
    std::vector<size_t> filtersAtEnd;
    auto t = tween::filterTween(n, 0.5, c.filter, {.delay = c.delay, .onComplete = [&] {
      filtersAtEnd.push_back(n->filters().size());
    }});
    // Rounded rather than truncated, so that a product such as 0.2 * 60 landing just below 12
    // would not lose a tick.
    const int delayTicks = static_cast<int>(std::lround(c.delay * 60));
    if (delayTicks > 0) {
      local.run(delayTicks - 1);
      EXPECT_EQ(n->filters().size(), 1u);
      local.run(1);
    }
    // On at full strength, after the filters already there.
    ASSERT_EQ(n->filters().size(), 2u);
    EXPECT_EQ(n->filters()[0], resting);
    EXPECT_EQ(n->filters()[1], c.filter);
    local.run(15);  // half way: quad-out has covered three quarters
    ASSERT_EQ(n->filters().size(), 2u);
    // Quad-out at half time is 0.75, which leaves a quarter of the full value: 0.25 of alpha for
    // the glow, 0.75 of strength for the bevel.
    EXPECT_NEAR(c.faded(n->filters()[1]), c.full * 0.25, 1e-12);
    local.run(14);
    EXPECT_TRUE(filtersAtEnd.empty());
    local.run(1);
    ASSERT_EQ(filtersAtEnd.size(), 1u);
    EXPECT_EQ(filtersAtEnd[0], 1u);  // removed before the completion callback
    ASSERT_EQ(n->filters().size(), 1u);
    EXPECT_EQ(n->filters()[0], resting);
  }
}

TEST_F(TweenTest, FilterTweenLeavesAReplacedFilterListAlone) {
  auto t = tween::filterTween(node, 0.5, Filter::glow(0xFFFF00, 1, 10, 10, 4, 5));
  R.run(5);
  const Filter mine = Filter::glow(0xFF0000, 1, 20, 20, 3, 1);
  node->setFilters({mine});
  // Well past the tween's 30 ticks. Its end must not remove or change a filter it did not add, nor
  // put its own back into the new list.
  R.run(40);
  EXPECT_TRUE(t->completed());
  ASSERT_EQ(node->filters().size(), 1u);
  EXPECT_EQ(node->filters()[0], mine);
}

// ---- Physics tweens ----

TEST(TweenTable, PhysicsTweenPositionsAfterNSteps) {
  // The catapult: the ball starts at (-40, -160) in the arm; dx, dy is the last pull.
  struct Case {
    double dx, dy;
    double x40, y40, x60, y60;  // whole pixels
  } cases[] = {
      {-40, 0, 418, 212, 592, 497},
      {-40, 150, 418, 55, 592, 333},
      {-69, 200, 503, 2, 703, 279},
      {-10, 0, 330, 212, 477, 497},
  };
  for (auto c : cases) {
    SCOPED_TRACE("dx " + std::to_string(c.dx) + " dy " + std::to_string(c.dy));
    setTraceEcho(false);
    Runtime local;
    auto ball = std::make_shared<Shape>();
    ball->setPosition(-40, -160);
    int updates = 0, completions = 0;
    // The expected positions fit this step: add a / 60 to the velocity, multiply it by 1 - f, then
    // move by velocity / 60. In the first row v is 930 and a is 1150, so the first step gives (930
    // + 19.17) * 0.96 = 911.2 px/s and moves the ball about 15.19 px. Applying friction before the
    // acceleration would end up several pixels off.
    PhysicsMotion m{.x = {.v = 650 - 7 * c.dx, .a = 950 - 5 * c.dx, .f = 0.04},
                    .y = {.v = -160 - 5 * c.dy, .a = 4000, .f = 0.07}};
    tween::physics(ball, 1.0, m, [&] { ++updates; }, [&] {
      ++completions;
      EXPECT_EQ(updates, 60);
    });
    local.run(40);
    EXPECT_EQ(updates, 40);
    EXPECT_NEAR(ball->x(), c.x40, 0.5);
    EXPECT_NEAR(ball->y(), c.y40, 0.5);
    local.run(20);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(ball->x(), c.x60, 0.5);
    EXPECT_NEAR(ball->y(), c.y60, 0.5);
    local.run(10);
    EXPECT_EQ(updates, 60);
  }
}

TEST(TweenTable, PhysicsStepCountAndFrictionAlone) {
  struct Case {
    double seconds;
    int steps;
  } cases[] = {{1.0, 60}, {0.51, 31}, {0.258, 15}, {0.005, 0}};
  for (auto c : cases) {
    SCOPED_TRACE("seconds " + std::to_string(c.seconds));
    setTraceEcho(false);
    Runtime local;
    auto n = std::make_shared<Shape>();
    // Starts at -1 so that a completion after zero updates, as in the last row, differs from no
    // completion at all.
    int updates = 0, completedAfter = -1;
    tween::physics(n, c.seconds, {.x = {.v = 60, .f = 0.5}}, [&] { ++updates; },
                   [&] { completedAfter = updates; });
    local.run(c.steps + 5);
    EXPECT_EQ(updates, c.steps);
    EXPECT_EQ(completedAfter, c.steps);
    // Halving a 60 px/s velocity each step: 0.5 + 0.25 + ... px.
    EXPECT_NEAR(n->x(), 1 - std::pow(0.5, c.steps), 1e-12);
    EXPECT_EQ(n->y(), 0);
  }
}

TEST_F(TweenTest, PhysicsStopInsideOnUpdate) {
  int updates = 0, completions = 0;
  TweenRef t;
  t = tween::physics(node, 1.0, {.x = {.v = 600}}, [&] {
    if (++updates == 10) t->stop();
  }, [&] { ++completions; });
  R.run(60);
  EXPECT_EQ(updates, 10);
  EXPECT_EQ(completions, 0);
  // 600 px/s is 10 pixels a step, so ten steps make 100. The step in which stop is called still
  // counts, and as with kill no completion follows.
  EXPECT_DOUBLE_EQ(node->x(), 100);
  EXPECT_FALSE(t->active());
}

}  // namespace
