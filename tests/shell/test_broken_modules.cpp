// Packaged modules that do not load. The hub's: a short message in its place and the back key
// leaves. The exit dialog's: the hub plays on and the back key leaves at once. A headless run
// that stops on a broken module stops at the end of the failing tick, also inside a script.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "reusables/VarClass.h"
#include "runtime/harness.h"
#include "runtime/runtime.h"
#include "runtime/surface.h"
#include "runtime/trace.h"
#include "runtime/window.h"
#include "tests/support/broken_assets.h"
#include "tests/support/x_display.h"
#include "tests/toolkit/fresh_run.h"

namespace {

using test_support::ModuleDamage;

// One run of the real game on assets with `d` applied; the game is booted, nothing ticked.
class BrokenRun {
 public:
  BrokenRun(const ModuleDamage& d, bool stopWhenBroken)
      : dir_(test_support::makeTempDir("broken")), R_(options(d, stopWhenBroken)) {
    rt::setTraceEcho(false);
    rt::clearTrace();
    toolkit::VarClass::resetForNewRun();
    booted_ = h.boot("root");
  }
  ~BrokenRun() {
    toolkit::VarClass::resetForNewRun();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool booted() const { return static_cast<bool>(booted_); }
  rt::Runtime& R() { return R_; }
  const std::string& dir() const { return dir_; }

  rt::Harness h;

 private:
  rt::RuntimeOptions options(const ModuleDamage& d, bool stop) {
    rt::RuntimeOptions o = test_support::optionsFor(dir_);
    o.assetsDir = test_support::brokenAssets(ZORELLE_SOURCE_DIR "/assets", dir_, d);
    o.stopWhenBroken = stop;
    return o;
  }

  std::string dir_;
  rt::Runtime R_;
  rt::Result booted_;
};

std::string brokenBecause(const ModuleDamage& d) {
  return std::string("module \"") + d.module + "\" failed to load: ";
}

bool hubDamaged(const ModuleDamage& d) { return std::string(d.module) == "main"; }

// Boots the game once for every damage of the table and hands it to `check`.
void forEveryDamage(bool stopWhenBroken, const std::function<void(BrokenRun&, const ModuleDamage&)>& check) {
  for (const ModuleDamage& d : test_support::moduleDamages()) {
    SCOPED_TRACE(std::string(d.module) + ": " + d.what);
    BrokenRun run(d, stopWhenBroken);
    ASSERT_TRUE(run.booted());
    check(run, d);
  }
}

TEST(BrokenModule, TheHubShowsAMessageTheDialogLeavesTheHubPlayingAndBackLeaves) {
  forEveryDamage(/*stopWhenBroken=*/false, [](BrokenRun& run, const ModuleDamage& d) {
    rt::Harness& h = run.h;
    h.ticks(3);  // both modules arrive in tick 1; the game plays on
    EXPECT_EQ(run.R().tickCount(), 3u);
    const std::string& why = run.R().brokenReason();
    EXPECT_EQ(why.rfind(brokenBecause(d), 0), 0u) << why;
    EXPECT_NE(why.find(d.reason), std::string::npos) << why;
    if (hubDamaged(d)) {
      EXPECT_EQ(h.shown("root.startFailed"), true);
      EXPECT_EQ(h.text("root.startFailed.txtMesaj"), "The game could not start.");
      EXPECT_EQ(h.node("root.hub.main"), nullptr);
    } else {
      EXPECT_EQ(h.shown("root.hub.main"), true);
      EXPECT_EQ(h.node("root.startFailed"), nullptr);
    }
    // The back key asks nothing: it leaves at once.
    h.backKey();
    EXPECT_TRUE(run.R().exitRequested());
    EXPECT_EQ(h.node("root.exitHolder"), nullptr);
    EXPECT_TRUE(rt::traceContains("Main: the back key leaves the game"));
  });
}

TEST(BrokenModule, AHeadlessRunStopsAtTheEndOfTheFailingTick) {
  forEveryDamage(/*stopWhenBroken=*/true, [](BrokenRun& run, const ModuleDamage& d) {
    rt::Harness& h = run.h;
    h.ticks(100);
    EXPECT_EQ(run.R().tickCount(), 1u);
    EXPECT_TRUE(run.R().stopped());
    EXPECT_FALSE(run.R().exitRequested());
    // A script goes no further either, and says why.
    rt::Result r = h.runScript("wait 1000");
    EXPECT_EQ(r.error, "line 1: wait 1000: the game is broken: " + run.R().brokenReason());
    r = h.runScript("until shown root.hub.main.btn_playGame 5000");
    EXPECT_NE(r.error.find(": the game is broken: " + brokenBecause(d)), std::string::npos) << r.error;
    EXPECT_EQ(run.R().tickCount(), 1u);
  });
}

// The same in the real window under a private X server: what the player sees, and the back
// key (Escape) ending the run.
TEST(BrokenModuleWindow, TheMessageIsShownAndEscapeLeaves) {
  rt::setTraceEcho(false);
  test_support::WindowDisplay screen;
  if (!screen.why().empty()) GTEST_SKIP() << screen.why();
  const auto& damages = test_support::moduleDamages();
  for (const ModuleDamage* d : {&damages.front(), &damages.back()}) {
    SCOPED_TRACE(std::string(d->module) + ": " + d->what);
    BrokenRun run(*d, /*stopWhenBroken=*/false);
    ASSERT_TRUE(run.booted());
    rt::WindowOptions o;
    o.virtualTime = true;
    o.maxFrames = 60;  // a safety net: Escape ends the run long before
    o.windowShotPath = run.dir() + "/window.png";
    o.onFrame = [](int f) {
      if (f == 5) test_support::pushEvent(test_support::keyEvent(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
    };
    ASSERT_EQ(rt::runWindow(run.R(), o), 0);
    EXPECT_TRUE(run.R().exitRequested());
    EXPECT_EQ(run.R().tickCount(), 6u) << "Escape in tick 6 ended the run after it";
    EXPECT_FALSE(run.R().brokenReason().empty());
    // What the window showed last: the message over the sky, or the hub's own screen.
    auto shot = rt::Surface::loadPng(o.windowShotPath);
    ASSERT_TRUE(shot);
    const uint32_t header = shot->getPixel(400, 150) & 0xFFFFFF, sky = shot->getPixel(20, 200) & 0xFFFFFF;
    if (hubDamaged(*d)) {
      EXPECT_EQ(run.h.shown("root.startFailed"), true);
      EXPECT_EQ(header, 0xB85FD0u);
      EXPECT_EQ(sky, 0x9ED8F5u);
    } else {
      EXPECT_EQ(run.h.shown("root.hub.main"), true);
      EXPECT_NE(header, 0xFFFFFFu) << "a blank stage";
    }
  }
}

}  // namespace
