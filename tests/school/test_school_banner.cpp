// Where the advert banner can show: on the school's map, in every view of every school room,
// in the padlock's zoom, with the notebook open and on the shooting board, with the banner up,
// no press in the bottom strip reaches anything the player finds or taps, and none under the
// music switch in the top right corner either.
#include <algorithm>
#include <functional>
#include <vector>

#include "specialized/Niv3/BabyZorelle_sc1.h"
#include "specialized/Niv3/BabyZorelle_sc2.h"
#include "specialized/Niv3/BabyZorelle_sc3.h"
#include "tests/school/school_fixture.h"
#include "tests/support/banner_sweep.h"

namespace school_test {
namespace {

using toolkit::VarClass;

class SchoolBanner : public SchoolRun {
 protected:
  // The school's map with scenes 1 to `open` unlocked (scenes before it done), the banner up.
  void boot(int open) {
    useSimulatedServices();
    auto& s = store();
    for (const char* f : {"f1_2", "f2_2", "f3_2", "f4_2"}) s.set(f, false);
    for (int k = 1; k <= 3; ++k) s.set("l" + std::to_string(k) + "_2", k < open ? 2 : k == open ? 1 : 0);
    ASSERT_TRUE(SchoolRun::boot());
    ASSERT_TRUE(run("until visible root.cursor 5000"));
    // The banner at the bottom of the stage, as the hub has it on its way to the school.
    VarClass::adMobEv->showSmartBanner();
    ASSERT_TRUE(run("wait " + std::to_string(rt::simulated::kBannerLoadMs + 100)));
  }

  template <class S>
  std::shared_ptr<S> newest() const {
    std::shared_ptr<S> last;
    for (auto& c : h->clip("root")->children())
      if (auto s = std::dynamic_pointer_cast<S>(c)) last = s;
    return last;
  }

  // Sweeps the strip on the screen as it stands now, the banner up over it.
  void sweep(const std::string& view) {
    SCOPED_TRACE(view);
    rt::services().advert().setBannerVisible(true);
    ASSERT_TRUE(R.stage().find(rt::simulated::kOverlayName + "." + rt::simulated::kBannerName)) << "no banner";
    auto found = test_support::pressesUnderBanner(R);
    std::erase_if(found, [&](const test_support::StripPress& p) { return takesTheWholeScreen(p); });
    EXPECT_TRUE(found.empty()) << view << ": " << test_support::describe(found);
    // Nor under the music switch in the top right corner.
    std::vector<std::string> corner;
    for (double y = 1; y < 80; y += 5)
      for (double x = 721; x < 800; x += 5)
        if (const rt::DisplayObject* n = test_support::pressedAt(R, x, y); n && !takesTheWholeScreen(*n))
          if (std::find(corner.begin(), corner.end(), n->path()) == corner.end()) corner.push_back(n->path());
    EXPECT_TRUE(corner.empty()) << view << ": under the music switch: " << (corner.empty() ? "" : corner.front());
  }

  // A press anywhere on the screen reaches it (the padlock zoom's watcher that closes it, the
  // shooting board's shot): nothing that lies in the strip.
  bool takesTheWholeScreen(const test_support::StripPress& p) {
    const rt::DisplayObject* node = test_support::pressedAt(R, p.x, p.y);
    return node && takesTheWholeScreen(*node);
  }
  bool takesTheWholeScreen(const rt::DisplayObject& node) {
    const rt::Rect b = node.getBounds(&R.stage());
    return b.x <= 0 && b.y <= 0 && b.x + b.w >= 800 && b.y + b.h >= 480;
  }

  // Walks the room to its left end, then sweeps each view on the way to its right end.
  void sweepEveryView(const std::string& room, const std::function<bool()>& gateOpen) {
    for (int k = 0; k < 4 && h->visible("root.st").value_or(false); ++k) step("st", gateOpen);
    int views = 1;
    for (;; ++views) {
      sweep(room + ", view " + std::to_string(views));
      if (views == 3 || !h->visible("root.dr").value_or(false)) break;
      step("dr", gateOpen);
    }
    EXPECT_EQ(views, 3) << room;
    EXPECT_FALSE(h->visible("root.dr").value_or(true)) << room << ": the right end has an arrow on";
  }

  void step(const std::string& arrow, const std::function<bool()>& gateOpen) {
    for (int ms = 0; ms < 10000 && !gateOpen(); ms += 100) ASSERT_TRUE(run("wait 100"));
    ASSERT_TRUE(gateOpen()) << "the room never took the arrow " << arrow;
    ASSERT_TRUE(run("press root." + arrow + "\nwait 1000"));
  }
};

TEST_F(SchoolBanner, TheSceneMap) {
  boot(1);
  ASSERT_EQ(h->clip("root")->currentFrame(), 1);
  sweep("the school's map");
}

TEST_F(SchoolBanner, TheLibraryInEveryView) {
  boot(1);
  ASSERT_TRUE(run("until frame root.scena_1 2 3000\ntap root.scena_1\nticks 2\nuntil frame root 5 20000\nwait 500"));
  auto s = newest<school::BabyZorelle_sc1>();
  ASSERT_TRUE(s);
  sweepEveryView("the library", [&] { return s->gateOpen(); });
}

TEST_F(SchoolBanner, TheLockersHallwayInEveryViewTheNotebookAndThePadlock) {
  boot(2);
  ASSERT_TRUE(run("tap root.scena_2\nticks 2\nwait 500"));
  auto s = newest<school::BabyZorelle_sc2>();
  ASSERT_TRUE(s);
  auto open = [&] { return s->gateOpen(); };
  sweepEveryView("the lockers hallway", open);
  // Back to the middle for the notebook, which shows its digit for a while.
  step("st", open);
  ASSERT_TRUE(run("tap root.sc_2.caiet\nuntil visible root.sc_2.caiet.nr_1 2000"));
  sweep("the notebook open");
  ASSERT_TRUE(run("wait 3000"));
  step("dr", open);
  ASSERT_TRUE(run("tap root.sc_2.usaF\nwait 3000"));
  ASSERT_TRUE(s->zoomed());
  sweep("the padlock's zoom");
}

TEST_F(SchoolBanner, ThePlaygroundInEveryViewAndTheShootingBoard) {
  boot(3);
  ASSERT_TRUE(run("tap root.scena_3\nticks 2\nwait 500"));
  auto s = newest<school::BabyZorelle_sc3>();
  ASSERT_TRUE(s);
  sweepEveryView("the playground", [&] { return s->gateOpen(); });

  // The shooting board, reached with the three items for the target in the bar.
  enterPlaygroundWithThreeItems();
  ASSERT_TRUE(run("tap root.sc_3.tinta\nticks 2\nwait 500"));
  ASSERT_TRUE(clip("shootMc"));
  sweep("the shooting board");
}

}  // namespace
}  // namespace school_test
