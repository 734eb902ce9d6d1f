// The lifetime kit: a bound call is skipped once its owner's life has ended or the owner is
// gone, what the owner registered is cancelled at the end, and a sound's continuation runs
// when it has ended (a missing sound's on the next tick).
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "reusables/Lifetime.h"
#include "runtime/timer.h"
#include "runtime/tween.h"
#include "tests/toolkit/toolkit_fixture.h"

using toolkit::Lifetime;
using toolkit_test::ToolkitTest;

namespace {

class LifetimeTest : public ToolkitTest {
 protected:
  void ticks(int n) {
    for (int i = 0; i < n; ++i) R.step();
  }
};

TEST_F(LifetimeTest, BoundCallsAreSkippedOnceTheLifeHasEndedOrGone) {
  int owner = 0;
  int runs = 0;
  for (const char* how : {"running", "ended", "gone"}) {
    SCOPED_TRACE(how);
    runs = 0;
    auto life = std::make_unique<Lifetime>(&owner);
    auto call = life->bind([&] { ++runs; });
    std::function<void(rt::Event&)> handler = life->bind([&](rt::Event&) { ++runs; });
    if (std::string(how) == "ended") life->end();
    if (std::string(how) == "gone") life.reset();
    rt::Event e("x");
    call();
    handler(e);
    EXPECT_EQ(runs, std::string(how) == "running" ? 2 : 0);
  }
}

// Each kind of registration, left pending at the end of its life, never runs.
TEST_F(LifetimeTest, EverythingRegisteredIsCancelledAtTheEnd) {
  struct Case {
    const char* name;
    std::function<void(Lifetime&, int&)> arm;
    std::function<void()> fire;
  };
  auto node = std::make_shared<rt::Clip>();
  root->addChild(node);
  const Case cases[] = {
      {"listener", [&](Lifetime& l, int& n) { l.listen(node, "poke", [&n](rt::Event&) { ++n; }); },
       [&] { node->dispatch("poke"); }},
      {"wait", [&](Lifetime& l, int& n) { l.once(node, "poke", [&n] { ++n; }); }, [&] { node->dispatch("poke"); }},
      {"timer", [](Lifetime& l, int& n) { l.after(100, [&n] { ++n; }); }, [] {}},
      {"tween", [&](Lifetime& l, int& n) { l.tween(node, 0.1, {.x = 50}, {.onComplete = [&n] { ++n; }}); }, [] {}},
      {"frame", [](Lifetime& l, int& n) { l.everyFrame("f", [&n] { ++n; }); }, [] {}},
      {"sound end", [&](Lifetime& l, int& n) {
         l.playOnce(rt::Sound::fromLibrary("voice"), 1, [&n](rt::Event&) { ++n; });
       }, [] {}},
      {"missing sound", [](Lifetime& l, int& n) { l.playOnce(nullptr, 1, [&n](rt::Event&) { ++n; }); }, [] {}},
  };
  int owner = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool end : {false, true}) {
      int n = 0;
      Lifetime life(&owner);
      c.arm(life, n);
      if (end) life.end();
      c.fire();
      ticks(60);
      if (end) EXPECT_EQ(n, 0);
      else EXPECT_GE(n, 1);
      EXPECT_FALSE(node->hasListener("poke") && end);
    }
  }
}

TEST_F(LifetimeTest, AMissingSoundEndsOnTheNextTick) {
  int owner = 0;
  Lifetime life(&owner);
  int ends = 0;
  life.playOnce(nullptr, 1, [&](rt::Event& e) {
    EXPECT_EQ(e.type, rt::ev::kSoundComplete);
    ++ends;
  });
  EXPECT_EQ(ends, 0);
  ticks(1);
  EXPECT_EQ(ends, 1);
  ticks(5);
  EXPECT_EQ(ends, 1);
}

}  // namespace
