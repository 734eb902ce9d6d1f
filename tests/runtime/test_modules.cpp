// Modules: asynchronous arrival, load errors and unloading that silences everything a module
// owns, wherever it put it.
#include <gtest/gtest.h>

#include "runtime/clip.h"
#include "runtime/input.h"
#include "runtime/module.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"
#include "runtime/surface.h"
#include "runtime/timer.h"
#include "runtime/trace.h"
#include "runtime/tween.h"
#include "tests/support/run_options.h"

using namespace rt;

namespace {

// Something that outlives the episode, like the advert wrapper.
EventSource* gGlobal = nullptr;
std::vector<std::string>* gLog = nullptr;

// An episode that starts one of everything that can call back later.
struct Busy {
  explicit Busy(const ClipRef& root) {
    auto log = [](std::string s) { return [s] { gLog->push_back(s); }; };
    keep.push_back(after(1000, log("timer")));
    R().onEnterFrame(this, [] { gLog->push_back("frame"); });
    gGlobal->addListener("closeAdMob", this, [](Event&) { gLog->push_back("closeAdMob"); });
    tween = tween::to(root, 2, {.x = 300}, {.onUpdate = log("tween")});
    if (auto s = Sound::fromLibrary("beep")) {
      channel = s->play(0, 100);
      channel->addListener(ev::kSoundComplete, this, [](Event&) { gLog->push_back("sound"); });
    }
    R().post(log("posted"));
    auto door = root->findAs<Clip>("door");
    door->addListener("gataUsa", this, [](Event&) { gLog->push_back("gataUsa"); });
    door->gotoAndPlay(2);
    // A node put outside the module's own tree.
    stray = std::make_shared<Clip>();
    R().stage().addChild(stray);
  }
  std::vector<TimerRef> keep;
  TweenRef tween;
  std::shared_ptr<Channel> channel;
  NodeRef stray;
};

// An episode that hides the system pointer, as a tilt game does, and never shows it again.
struct Hider {
  explicit Hider(const ClipRef&) { hidePointer(); }
};

struct Registrar {
  Registrar() {
    registerModule(
        "busy episode", [](const ClipRef& root) { return std::make_shared<Busy>(root); }, "fixture");
    registerModule(
        "hiding episode", [](const ClipRef& root) { return std::make_shared<Hider>(root); },
        "fixture");
  }
} registrar;

struct ModulesTest : ::testing::Test {
  ModulesTest() : R(opts()) {
    setTraceEcho(false);
    gGlobal = &global;
    gLog = &log;
  }
  static RuntimeOptions opts() {
    RuntimeOptions o;
    o.assetsDir = ZORELLE_TEST_DIR "/fixtures/assets";
    return o;
  }
  Runtime R;
  EventSource global;
  std::vector<std::string> log;
};

TEST_F(ModulesTest, ArrivesOnALaterTickWithItsContent) {
  auto loader = std::make_shared<ModuleLoader>();
  R.stage().addChild(loader);
  int complete = 0;
  loader->addListener(ev::kComplete, this, [&](Event&) { ++complete; });
  loader->load("busy episode.zmod");  // a module extension is ignored
  EXPECT_EQ(complete, 0);
  EXPECT_EQ(loader->content(), nullptr);
  R.step();
  EXPECT_EQ(complete, 1);
  ASSERT_NE(loader->content(), nullptr);
  EXPECT_NE(loader->content()->find("door.knob"), nullptr);
  EXPECT_EQ(loader->loadAddress(), "app:/busy episode");
}

TEST_F(ModulesTest, UnknownModuleIsAnIoErrorLater) {
  auto loader = std::make_shared<ModuleLoader>();
  std::string err;
  loader->addListener(ev::kIoError, this, [&](Event& e) { err = e.text; });
  loader->load("Princess Nowhere");
  EXPECT_TRUE(err.empty());
  R.step();
  EXPECT_NE(err.find("Princess Nowhere"), std::string::npos);
}

TEST_F(ModulesTest, UnloadSilencesEveryKindOfCallback) {
  auto loader = std::make_shared<ModuleLoader>();
  R.stage().addChild(loader);
  loader->load("busy episode");
  R.step();
  R.run(3);
  ASSERT_FALSE(log.empty());  // it is running
  auto stray = std::static_pointer_cast<Busy>(loader->mainObject())->stray;
  ASSERT_TRUE(stray->onStage());
  auto root = loader->content();
  loader->unload();
  log.clear();
  global.dispatch("closeAdMob");
  R.run(600);
  EXPECT_TRUE(log.empty()) << log.front();
  EXPECT_FALSE(stray->onStage());
  EXPECT_EQ(loader->content(), nullptr);
  EXPECT_FALSE(root->onStage());
  // Handles still held stay valid and inert.
  root->setX(5);
}

TEST_F(ModulesTest, ThePointerAModuleHidComesBackWhenItUnloads) {
  auto loader = std::make_shared<ModuleLoader>();
  R.stage().addChild(loader);
  loader->load("hiding episode");
  R.step();
  EXPECT_TRUE(R.platform().pointerHidden);
  loader->unload();
  EXPECT_FALSE(R.platform().pointerHidden);

  // Shown by the code that hid it: a later unload changes nothing, even after another hide
  // by someone else.
  loader->load("hiding episode");
  R.step();
  showPointer();
  {
    ScopeGuard g(R.rootScope());
    hidePointer();
  }
  loader->unload();
  EXPECT_TRUE(R.platform().pointerHidden);
  showPointer();
  EXPECT_FALSE(R.platform().pointerHidden);
}

TEST_F(ModulesTest, UnloadLetsGoOfTheModulesPictures) {
  Renderer ren;
  Surface frame(800, 480, false, 0xFFFFFFFF);
  auto loader = std::make_shared<ModuleLoader>();
  R.stage().addChild(loader);
  loader->load("busy episode");
  R.step();
  ren.render(R.stage(), frame);
  EXPECT_GT(Renderer::pictureCacheBytes(), 0u);
  loader->unload();
  EXPECT_EQ(Renderer::pictureCacheBytes(), 0u);
}

TEST_F(ModulesTest, UnloadBeforeArrivalDropsTheLoad) {
  auto loader = std::make_shared<ModuleLoader>();
  int complete = 0;
  loader->addListener(ev::kComplete, this, [&](Event&) { ++complete; });
  loader->load("busy episode");
  loader->unload();
  R.run(5);
  EXPECT_EQ(complete, 0);
  EXPECT_EQ(loader->content(), nullptr);
}

// In the window a module's library is read on a worker while the game goes on; the module
// arrives at the first tick after that, complete, and a load dropped meanwhile never arrives.
struct RealTimePlatform : Platform {
  bool realTime() const override { return true; }
};

TEST_F(ModulesTest, InTheWindowTheLibraryIsReadOnAWorker) {
  R.setPlatform(std::make_unique<RealTimePlatform>());
  auto loader = std::make_shared<ModuleLoader>();
  R.stage().addChild(loader);
  int complete = 0;
  std::string err;
  loader->addListener(ev::kComplete, this, [&](Event&) { ++complete; });
  loader->addListener(ev::kIoError, this, [&](Event& e) { err = e.text; });
  loader->load("busy episode");
  loader->finishReading();
  EXPECT_EQ(complete, 0);  // never inside the call
  EXPECT_TRUE(loader->pending());
  R.step();
  EXPECT_EQ(complete, 1);
  EXPECT_FALSE(loader->pending());
  ASSERT_NE(loader->content(), nullptr);
  EXPECT_NE(loader->content()->find("door.knob"), nullptr);

  auto dropped = std::make_shared<ModuleLoader>();
  int droppedComplete = 0;
  dropped->addListener(ev::kComplete, this, [&](Event&) { ++droppedComplete; });
  dropped->load("busy episode");
  dropped->unload();
  dropped->finishReading();
  R.run(5);
  EXPECT_EQ(droppedComplete, 0);
  EXPECT_FALSE(dropped->pending());
  EXPECT_TRUE(err.empty()) << err;
}

}  // namespace
