// The root module: start-up, pause on deactivation, and the back key with the exit dialog.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/toolkit/fresh_run.h"
#include "reusables/build_config.h"
#include "reusables/VarClass.h"
#include "runtime/clip.h"
#include "runtime/download.h"
#include "runtime/harness.h"
#include "runtime/input.h"
#include "runtime/module.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"
#include "runtime/trace.h"
#include "shell/Main.h"
#include "tests/support/fake_network.h"

using namespace toolkit;
using namespace shell;

namespace {

namespace fs = std::filesystem;

// A hub stand-in: a title-like background with a play zone that counts its clicks.
int gHubClicks = 0;
struct TestHub {
  explicit TestHub(const rt::ClipRef& clip) {
    if (auto play = clip->getChildByName("btn_playGame"))
      play->addListener(rt::ev::kClick, rt::ListenerKey(this), [](rt::Event&) { ++gHubClicks; });
  }
};

const std::string kHub = "shell test hub";
// A point in the stand-in's play zone that the shown dialog covers with its panel, away from
// the dialog's own buttons and tiles.
constexpr double kPlayX = 170, kPlayY = 335;

class ShellRoot : public test_support::FreshRun {
 protected:
  ShellRoot() : FreshRun("shell") {
    gHubClicks = 0;
    // The hub stand-in's folder, as seen from the game's assets folder.
    std::string hubFolder =
        fs::relative(ZORELLE_TEST_DIR "/fixtures/shell/hub", R.assetsDir()).string();
    rt::registerModule(kHub, [](const rt::ClipRef& c) { return std::make_shared<TestHub>(c); },
                       hubFolder);
    net = std::make_shared<test_support::FakeNetwork>();
    rt::Network::setScripted(net);
    root = std::make_shared<rt::Clip>();
    root->setName("shellRoot");
    R.stage().addChild(root);
  }
  ~ShellRoot() override { main.reset(); }

  void start(std::string exitModule = "fer_iesire") {
    main = std::make_unique<Main>(root, Main::Modules{kHub, std::move(exitModule)});
  }
  // Lets the modules arrive.
  void arrive() { h.ticks(2); }
  void tapAt(double x, double y) {
    h.pressAt(x, y);
    h.releaseAt(x, y);
  }
  bool holderShown() const { return main->exitHolder()->parent() == root.get(); }
  void expectPlaying() {
    EXPECT_FALSE(main->exitOpen());
    EXPECT_FALSE(holderShown());
    EXPECT_EQ(R.sound().mixVolume(), 1);
    EXPECT_EQ(R.platform().quality, "high");
    EXPECT_TRUE(R.platform().keepAwake);
  }
  void expectAsking() {
    EXPECT_TRUE(main->exitOpen());
    EXPECT_TRUE(holderShown());
    EXPECT_EQ(root->getChildAt(root->numChildren() - 1), main->exitHolder()) << "dialog not on top";
    EXPECT_EQ(R.sound().mixVolume(), 0);
    EXPECT_EQ(R.platform().quality, "medium");
    EXPECT_FALSE(R.platform().keepAwake);
  }

  rt::Harness h;
  std::shared_ptr<test_support::FakeNetwork> net;
  rt::ClipRef root;
  std::unique_ptr<Main> main;
};

TEST_F(ShellRoot, StartsAwakeLoadsHubAndDialogAndRecordsTheAppId) {
  start();
  EXPECT_TRUE(R.platform().keepAwake);
  EXPECT_EQ(VarClass::_appID, cfg::kAppId);
  EXPECT_TRUE(R.stores().isOpen("level"));
  arrive();
  ASSERT_TRUE(main->hubLoader()->content());
  EXPECT_TRUE(main->hubLoader()->content()->onStage());
  // The dialog is built at once but stays off the display, its downloads already running.
  ASSERT_TRUE(main->exitHolder()->content());
  EXPECT_FALSE(main->exitHolder()->onStage());
  EXPECT_EQ(net->requestCount("zorelle/promoExit.xml"), 1u);
  expectPlaying();
}

TEST_F(ShellRoot, BackKeyAsksNuResumesAndTheSameDialogComesBack) {
  start();
  arrive();
  VarClass::_vol = 0;  // the music toggle is off and must stay so
  auto dialog = main->exitHolder()->content();
  auto tilePictures = dialog->findAs<rt::Container>("joc1.mc")->numChildren();

  h.backKey();
  EXPECT_FALSE(R.exitRequested());
  expectAsking();
  // A second back key changes nothing and still does not leave.
  h.backKey();
  EXPECT_FALSE(R.exitRequested());
  expectAsking();
  // Nothing under the dialog can be pressed.
  tapAt(kPlayX, kPlayY);
  EXPECT_EQ(gHubClicks, 0);

  ASSERT_TRUE(h.tap("shellRoot.exitHolder.dialog.bt_nu")) << h.lastError();
  expectPlaying();
  EXPECT_EQ(VarClass::_vol, 0);
  // With the dialog gone the hub takes taps again.
  tapAt(kPlayX, kPlayY);
  EXPECT_EQ(gHubClicks, 1);

  size_t requests = net->requests().size();
  h.backKey();
  expectAsking();
  EXPECT_EQ(main->exitHolder()->content(), dialog);
  EXPECT_EQ(dialog->findAs<rt::Container>("joc1.mc")->numChildren(), tilePictures);
  EXPECT_EQ(net->requests().size(), requests) << "the dialog downloaded again";
  // Re-shown, the dialog's answers are armed once: one NU listener, one link per tap.
  EXPECT_EQ(main->exitHolder()->listenerCount("NU"), 1u);
  ASSERT_TRUE(h.tap("shellRoot.exitHolder.dialog.joc1")) << h.lastError();
  EXPECT_EQ(R.platform().openedLinks.size(), 1u);

  ASSERT_TRUE(h.tap("shellRoot.exitHolder.dialog.bt_da")) << h.lastError();
  EXPECT_TRUE(R.exitRequested());
}

TEST_F(ShellRoot, ForegroundChangesPauseAndRestoreEvenWithTheDialogOpen) {
  start();
  arrive();
  VarClass::_vol = 0;
  h.deactivate();
  EXPECT_EQ(R.sound().mixVolume(), 0);
  EXPECT_EQ(R.platform().quality, "medium");
  EXPECT_FALSE(R.platform().keepAwake);
  h.activate();
  expectPlaying();

  h.backKey();
  expectAsking();
  h.deactivate();
  h.activate();
  // The notice restores sound, quality and keep-awake; the dialog stays open.
  EXPECT_TRUE(main->exitOpen());
  EXPECT_TRUE(holderShown());
  EXPECT_EQ(R.sound().mixVolume(), 1);
  EXPECT_EQ(R.platform().quality, "high");
  EXPECT_TRUE(R.platform().keepAwake);
  EXPECT_EQ(VarClass::_vol, 0);
  // And "NU" still closes it.
  ASSERT_TRUE(h.tap("shellRoot.exitHolder.dialog.bt_nu")) << h.lastError();
  expectPlaying();
}

TEST_F(ShellRoot, BackKeyBeforeTheDialogArrivesShowsItWhenItComes) {
  R.input().keyDown(rt::KEY_BACK);  // delivered before the module's arrival
  start();
  R.step();
  EXPECT_FALSE(R.exitRequested());
  EXPECT_TRUE(main->exitOpen());
  EXPECT_TRUE(holderShown());
  EXPECT_EQ(R.sound().mixVolume(), 0);
  ASSERT_TRUE(main->exitHolder()->content());
  EXPECT_TRUE(main->exitHolder()->content()->onStage());
}

TEST_F(ShellRoot, WithoutADialogTheGamePlaysOnAndTheBackKeyLeavesAtOnce) {
  start("no such dialog");
  arrive();
  EXPECT_TRUE(rt::traceContains("exit dialog module no such dialog failed to load"));
  // The game goes on, not muted.
  expectPlaying();
  tapAt(kPlayX, kPlayY);
  EXPECT_EQ(gHubClicks, 1);
  h.backKey();
  EXPECT_TRUE(R.exitRequested());
  EXPECT_FALSE(holderShown());
}

TEST_F(ShellRoot, ADialogThatFailsAfterTheBackKeyLeavesAsTheKeyWouldNow) {
  R.input().keyDown(rt::KEY_BACK);
  start("no such dialog");
  R.step();
  EXPECT_TRUE(R.exitRequested());
}

// The registered root module, booted as the game boots it, with its real hub and dialog.
TEST_F(ShellRoot, TheGameBootsIntoItAndAsksOnTheBackKey) {
  ASSERT_TRUE(h.boot("root")) << h.lastError();
  h.ticks(3);
  ASSERT_TRUE(h.node("root.exitHolder") == nullptr) << "the dialog shows before the back key";
  ASSERT_TRUE(h.runScript(R"(
    back
    expect shown root.exitHolder.dialog.bt_nu
    back
    tap root.exitHolder.dialog.bt_nu
    expect exists root.exitHolder false
    back
    tap root.exitHolder.dialog.bt_da
  )")) << h.lastError();
  EXPECT_TRUE(R.exitRequested());
}

TEST_F(ShellRoot, OtherKeysAreIgnored) {
  start();
  arrive();
  h.key(65);
  h.key(rt::KEY_ESCAPE + 1);
  expectPlaying();
  EXPECT_FALSE(R.exitRequested());
}

}  // namespace
