// Gold mine scene 3, the troll's kitchen: its play-throughs from the scene map (harness scripts
// in tests/goldmine/scripts/), the troll patrol's timing windows on the virtual clock, the
// caught and hidden paths, the hint around the patrol, the safe, the cauldron and the catch game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "reusables/VarClass.h"
#include "runtime/input.h"
#include "runtime/runtime.h"
#include "specialized/Niv2/BabyZorelle_sc3.h"
#include "tests/goldmine/gold_fixture.h"

namespace {

using gold_test::GoldRun;

class GoldKitchen : public GoldRun {
 protected:
  // Scenes 1 and 2 done, scene 3 open: the map arms its three buttons without a padlock.
  void presetSceneThreeOpen() {
    auto& s = store();
    s.set("l1_1", 2);
    s.set("l2_1", 2);
    s.set("l3_1", 1);
    s.set("l4_1", 0);
    for (const char* f : {"f1_1", "f2_1", "f3_1"}) s.set(f, false);
    s.set("f4_1", true);
  }

  // Plays the catch game on root frame 12 by tilting: the cart is steered under the lowest
  // falling treasure (frames 1 to 4) and away from anything else about to land in it, until the
  // root leaves the board's frame. False when it is still there after `timeoutMs`.
  bool playCatch(double timeoutMs) {
    auto r = root();
    const int ticks = static_cast<int>(timeoutMs * 60 / 1000);
    for (int t = 0; t < ticks; ++t) {
      if (!r || r->currentFrame() != 12) {
        R.input().injectTilt(0);
        return true;
      }
      auto board = clip("gameMc");
      auto cart = board ? board->findAs<rt::Clip>("vagon") : nullptr;
      double target = cart ? cart->x() : 0;
      if (cart) {
        double lowest = -1;
        std::vector<std::pair<double, double>> bad;  // x, y of falling things to keep out of
        for (int i = 0; i <= 9; ++i) {
          auto p = board->findAs<rt::Clip>("pica_" + std::to_string(i));
          if (!p || !p->visible() || p->alpha() == 0 || p->y() <= 112.5 || p->y() >= 379) continue;
          if (p->currentFrame() <= 4) {
            if (p->y() > lowest) {
              lowest = p->y();
              target = p->x();
            }
          } else {
            bad.push_back({p->x(), p->y()});
          }
        }
        for (auto& [bx, by] : bad)
          if (by > 250 && std::abs(bx - target) < 110 && (lowest < 0 || by > lowest))
            target = bx + (bx > 0 ? -160 : 160);
        const double a = std::clamp((cart->x() - target) / 70, -1.0, 1.0);
        R.input().injectTilt(a);
      }
      R.step();
    }
    return false;
  }

  std::shared_ptr<goldmine::BabyZorelle_sc3> kitchen() const {
    std::shared_ptr<goldmine::BabyZorelle_sc3> last;
    if (auto r = root())
      for (auto& c : r->children())
        if (auto k = std::dynamic_pointer_cast<goldmine::BabyZorelle_sc3>(c)) last = k;
    return last;
  }
};

TEST_F(GoldKitchen, SceneThreeAloneEndsWith410) {
  presetSceneThreeOpen();
  store().set("punctaj", 0);
  ASSERT_TRUE(boot());
  bool finGame = false;
  root()->addListener("finGame", rt::ListenerKey(this, "test"), [&](rt::Event&) { finGame = true; });
  ASSERT_TRUE(play("kitchen_to_catch.txt"));
  EXPECT_EQ(store().getNumber("punctaj").value_or(-1), 6 * 50);
  ASSERT_TRUE(playCatch(90000));
  ASSERT_TRUE(play("kitchen_after_catch.txt"));
  EXPECT_EQ(store().getNumber("punctaj").value_or(-1), 410);
  ASSERT_TRUE(run("press root.btn_next\nticks 2\n"));
  EXPECT_TRUE(finGame);
}

}  // namespace
