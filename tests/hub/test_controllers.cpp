// Screen controllers come and go while their buttons stay armed on the hub root: a button of a
// controller that is gone does nothing (and touches no freed memory), while the same press on a
// live controller acts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "reusables/VarClass.h"
#include "runtime/clip.h"
#include "runtime/harness.h"
#include "runtime/library.h"
#include "runtime/runtime.h"
#include "specialized/BabyZorelle.h"
#include "specialized/BabyZorelle_main.h"
#include "specialized/BabyZorelle_scF.h"
#include "tests/toolkit/fresh_run.h"

using namespace hub;

namespace {

class Controllers : public test_support::FreshRun {
 protected:
  Controllers() : FreshRun("controllers") {
    std::string err;
    lib = rt::Library::load("main", R.assetsDir(), &err);
    EXPECT_TRUE(lib) << err;
    if (!lib) return;
    R.rootScope()->setLibrary(lib);
    root = lib->create(lib->mainSymbol());
    root->setName("root");
    R.stage().addChild(root);
  }

  // Takes every controller off the root; nothing else holds them, so they are gone.
  void dropControllers() {
    const auto kids = root->children();
    for (auto& k : kids)
      if (std::dynamic_pointer_cast<HubScreen>(k)) root->removeChild(k);
  }

  std::shared_ptr<HubScreen> onRoot() const {
    for (auto& c : root->children())
      if (auto s = std::dynamic_pointer_cast<HubScreen>(c)) return s;
    return nullptr;
  }

  int controllersOnRoot() const {
    int n = 0;
    for (auto& c : root->children()) n += std::dynamic_pointer_cast<HubScreen>(c) != nullptr;
    return n;
  }

  std::shared_ptr<rt::Library> lib;
  rt::ClipRef root;
  rt::Harness h;
};

TEST_F(Controllers, AButtonOfAControllerThatIsGoneDoesNothing) {
  struct Case {
    const char* screen;
    int frame;
    std::function<std::shared_ptr<HubScreen>(const rt::ClipRef&)> attach;
    const char* button;
    int frameAfterPress;  // with the controller alive
    bool nextController;  // the press attaches the next screen's controller
  };
  const Case cases[] = {
      {"title", 2, [](const rt::ClipRef& r) { return HubScreen::attachTo<BabyZorelle>(r); }, "root.btn_playGame", 3, true},
      {"map", 3, [](const rt::ClipRef& r) { return HubScreen::attachTo<BabyZorelle_main>(r); }, "root.niv1", 4, false},
      {"final score", 5, [](const rt::ClipRef& r) { return HubScreen::attachTo<BabyZorelle_scF>(r); },
       "root.btn_replay", 2, true},
  };
  for (const Case& c : cases) {
    for (bool alive : {true, false}) {
      SCOPED_TRACE(std::string(c.screen) + (alive ? ", controller alive" : ", controller gone"));
      dropControllers();
      root->gotoAndStop(c.frame);
      auto controller = c.attach(root);
      ASSERT_TRUE(controller->isSetUp());
      h.advanceMs(3500);  // the final score arms its buttons once its tiles have faded in
      std::weak_ptr<HubScreen> weak = controller;
      if (!alive) {
        root->removeChild(controller);
        controller.reset();
        ASSERT_TRUE(weak.expired()) << "nothing else holds a controller";
      }
      const int before = controllersOnRoot();
      // The action runs on the press.
      auto at = h.centre(c.button);
      ASSERT_TRUE(at);
      ASSERT_TRUE(h.press(c.button)) << h.lastError();
      if (alive) {
        EXPECT_EQ(root->currentFrame(), c.frameAfterPress);
        // The next screen takes the place of the one that handed on.
        EXPECT_EQ(controllersOnRoot(), 1);
        EXPECT_EQ(onRoot() != controller, c.nextController);
      } else {
        EXPECT_EQ(root->currentFrame(), c.frame);
        EXPECT_EQ(controllersOnRoot(), before);
      }
      h.releaseAt(at->x, at->y);
      h.ticks(2);  // the map's episode load fails (no such module here) and comes back
    }
  }
}

// A long session: every pass from the map into an episode (here one that fails to load) and
// back leaves the hub root as it found it, one screen on it and nothing piling up.
TEST_F(Controllers, MapPassesLeaveTheHubRootAsTheyFoundIt) {
  dropControllers();
  HubScreen::show(root, Screen::Map);
  h.ticks(2);
  const size_t children = root->numChildren();
  for (int pass = 0; pass < 200; ++pass) {
    auto at = h.centre("root.niv1");
    ASSERT_TRUE(at);
    ASSERT_TRUE(h.press("root.niv1")) << h.lastError();
    h.releaseAt(at->x, at->y);
    h.ticks(3);
    ASSERT_EQ(root->currentFrame(), 3) << pass;
  }
  EXPECT_EQ(controllersOnRoot(), 1);
  EXPECT_EQ(root->numChildren(), children);
}

}  // namespace
