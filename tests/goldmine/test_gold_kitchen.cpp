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
#include "runtime/scope.h"
#include "runtime/services.h"
#include "specialized/Niv2/BabyZorelle_sc3.h"
#include "tests/goldmine/catch_driver.h"
#include "tests/goldmine/gold_fixture.h"

namespace {

using gold_test::GoldRun;

class GoldKitchen : public GoldRun {
 protected:
  // Scenes 1 and 2 done, scene 3 open: the map arms its three buttons without a padlock.
  void presetSceneThreeOpen() {
    gold_test::presetSceneThreeOpen(store());
  }

  bool playCatch(double timeoutMs, bool treasure) {
    return gold_test::playCatch(R, [this] { return root(); }, timeoutMs, treasure);
  }

  // The kitchen entered straight from a booted module, as a retry enters it: no opening bubble,
  // so the first warning comes 10 ms after the start.
  ::testing::AssertionResult enterKitchen() {
    presetSceneThreeOpen();
    if (auto b = boot(); !b) return b;
    if (auto b = run("until frame root.scena_3 2 5000"); !b) return b;
    // In the module's own scope, as its map would.
    toolkit::VarClass::_firstBolS3 = false;
    rt::ScopeGuard g(root()->scope());
    scene::Controller::enter(goldmine::episode(), root(), goldmine::kScene3);
    if (!kitchen()) return ::testing::AssertionFailure() << "no kitchen controller";
    return ::testing::AssertionSuccess();
  }

  // Hidden in the crate at the first warning, out again once the first pass is over and parked.
  ::testing::AssertionResult throughTheFirstPass() {
    return run("until visible root.semnI 1000\ntap root.sc_3.cutie1\nuntil frame root.troll 2 12000\n"
               "tap root.bt_back\nwait 1950\n");
  }

  double trollX() const { return clip("troll")->x(); }

  std::shared_ptr<goldmine::BabyZorelle_sc3> kitchen() const {
    std::shared_ptr<goldmine::BabyZorelle_sc3> last;
    if (auto r = root())
      for (auto& c : r->children())
        if (auto k = std::dynamic_pointer_cast<goldmine::BabyZorelle_sc3>(c)) last = k;
    return last;
  }
};

// The ends of a play-through from the map: the total, the scene key and "finGame" from the
// next button.
class GoldKitchenPlay : public GoldKitchen {
 protected:
  void SetUp() override {
    presetSceneThreeOpen();
    store().set("punctaj", 0);
    ASSERT_TRUE(boot());
    root()->addListener("finGame", rt::ListenerKey(this, "test"), [this](rt::Event&) { finGame = true; });
    ASSERT_TRUE(play("kitchen_from_map.txt"));
  }
  void finish() {
    ASSERT_TRUE(play("kitchen_after_catch.txt"));
    EXPECT_EQ(store().getNumber("punctaj").value_or(-1), 410);
    ASSERT_TRUE(run("press root.btn_next\nticks 2\n"));
    EXPECT_TRUE(finGame);
  }
  bool finGame = false;
};

TEST_F(GoldKitchenPlay, SceneThreeAloneEndsWith410) {
  ASSERT_TRUE(play("kitchen_batches.txt"));
  EXPECT_EQ(store().getNumber("punctaj").value_or(-1), 6 * 50);
  EXPECT_TRUE(R.platform().pointerHidden);
  ASSERT_TRUE(playCatch(90000, true));
  EXPECT_FALSE(R.platform().pointerHidden);
  finish();
}

TEST_F(GoldKitchenPlay, CaughtByTheTrollThenFinishing) {
  auto first = kitchen();
  ASSERT_TRUE(play("kitchen_caught.txt"));
  EXPECT_NE(kitchen(), first);
  EXPECT_TRUE(first->caught());
  // The kitchen built afresh shows its picture again.
  auto picture = clip("sc_3.p13.mc");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->numChildren(), 1);
  ASSERT_TRUE(play("kitchen_batches.txt"));
  ASSERT_TRUE(playCatch(90000, true));
  finish();
}

// A lost catch game: its fail panel, the system pointer back; the retry plays the game again in
// the same room with one tilt listener, and the scene finishes.
TEST_F(GoldKitchenPlay, ALostCatchGameThenFinishing) {
  ASSERT_TRUE(play("kitchen_batches.txt"));
  auto k = kitchen();
  ASSERT_FALSE(playCatch(90000, false));
  ASSERT_TRUE(run("until frame root 12 100\nwait 2000\nexpect y root.placa_but 185\nexpect shown root.cursor"));
  EXPECT_FALSE(R.platform().pointerHidden);
  ASSERT_TRUE(run("tap root.placa_but.bt_2\nwait 1050"));
  EXPECT_EQ(root()->currentFrame(), 12);
  EXPECT_TRUE(R.platform().pointerHidden);
  ASSERT_TRUE(run("ticks 2"));
  EXPECT_EQ(R.input().accelerometer().listenerCount(rt::Accelerometer::kUpdate), 1u);
  EXPECT_EQ(kitchen(), k);
  EXPECT_EQ(clip("sc_3.joc")->currentFrame(), 2);
  EXPECT_EQ(k->ingredientsInPot(), 6);
  ASSERT_TRUE(playCatch(90000, true));
  EXPECT_FALSE(R.platform().pointerHidden);
  finish();
}

// The first warning 10 ms after the start, the walk 2000 ms after each warning, the first pass
// in to x 420 and out to the left, then 6000 ms between passes; a heroine who stays hidden is
// never caught, and the walks alternate: each finished walk is parked behind the edge it went
// to, facing back, also when it ends while the troll still talks.
TEST_F(GoldKitchen, ThePatrolsTimingAndItsAlternatingWalks) {
  ASSERT_TRUE(enterKitchen());
  auto k = kitchen();
  ASSERT_TRUE(run("ticks 1\nexpect visible root.semnI\ntap root.sc_3.cutie1\nwait 1900"));
  EXPECT_FALSE(k->walking());
  EXPECT_TRUE(k->hidden());
  ASSERT_TRUE(run("wait 150"));
  EXPECT_TRUE(k->walking());
  ASSERT_TRUE(run("until frame root.troll 6 4100\nexpect x root.troll 420 0.5\nexpect visible root.bt_back"));
  // While he stands and talks, the way out takes no click.
  ASSERT_TRUE(run("tap root.bt_back\nexpect visible root.bt_back"));
  EXPECT_TRUE(k->hidden());
  ASSERT_TRUE(run("until frame root.troll 2 6000\nexpect x root.troll -500"));
  EXPECT_FALSE(k->walking());
  EXPECT_TRUE(k->waiting());
  // The second walk, to the right, 6000 + 2000 ms later.
  ASSERT_TRUE(run("wait 5950\nexpect visible root.semnI false\nwait 100\nexpect visible root.semnI"));
  ASSERT_TRUE(run("wait 2050\nexpect frame root.troll 2"));
  EXPECT_TRUE(k->walking());
  EXPECT_GT(trollX(), -500);
  ASSERT_TRUE(run("until frame root.troll 1 6100\nexpect x root.troll 1300"));
  // The third, to the left, with the walking talk while she hides; the troll still shows the
  // talk when the walk ends.
  ASSERT_TRUE(run("wait 8050\nuntil frame root.troll 5 3000"));
  ASSERT_TRUE(run("wait 3500"));
  ASSERT_TRUE(k->walking());
  clip("troll")->gotoAndStop(5);
  ASSERT_TRUE(run("until frame root.troll 2 1000\nexpect x root.troll -500"));
  EXPECT_FALSE(k->caught());
}

// The caught test of a walk to the right: she is caught only while the troll is on the stage
// (x between 0 and 800); beyond its right edge, on his way to 915, he no longer sees her.
struct ComingOut {
  double atX;
  bool caught;
};
class GoldKitchenComingOut : public GoldKitchen, public ::testing::WithParamInterface<ComingOut> {};

TEST_P(GoldKitchenComingOut, SheIsCaughtOnlyWhileTheTrollIsOnTheStage) {
  const ComingOut row = GetParam();
  ASSERT_TRUE(enterKitchen());
  auto k = kitchen();
  // Hidden from the first warning on, through the first pass and into the walk to the right.
  ASSERT_TRUE(run("ticks 1\ntap root.sc_3.cutie1\nuntil frame root.troll 2 12000\nwait 8050"));
  ASSERT_TRUE(k->walking());
  for (int t = 0; t < 400 && trollX() < row.atX; ++t) R.step();
  ASSERT_TRUE(run("tap root.bt_back\nticks 2"));
  EXPECT_EQ(k->caught(), row.caught);
  if (!row.caught) {
    ASSERT_TRUE(run("until frame root.troll 1 2000\nexpect x root.troll 1300"));
    EXPECT_FALSE(k->caught());
  }
}

INSTANTIATE_TEST_SUITE_P(Walks, GoldKitchenComingOut,
                         ::testing::Values(ComingOut{860, false}, ComingOut{300, true}));

// A remark already under way when she is caught (the elf's 2500 ms) does not open the gate
// when it ends, nor does the patrol walk again behind the fail panel.
TEST_F(GoldKitchen, AStepUnderWayWhenSheIsCaughtOpensNoGate) {
  ASSERT_TRUE(enterKitchen());
  auto k = kitchen();
  ASSERT_TRUE(throughTheFirstPass());
  ASSERT_TRUE(k->gateOpen());
  // The elf's remark, tapped just before the warning, ends during the walk and opens the gate
  // while she stands in the open; a second remark starts at once.
  ASSERT_TRUE(run("wait 3900\npress root.st\ntap root.sc_3.spiridus\nwait 2700"));
  EXPECT_TRUE(k->walking());
  EXPECT_TRUE(k->gateOpen());
  ASSERT_TRUE(run("tap root.sc_3.spiridus"));
  ASSERT_TRUE(run("wait 2000"));
  EXPECT_TRUE(k->caught());
  ASSERT_TRUE(run("wait 600"));
  EXPECT_FALSE(k->gateOpen());
  EXPECT_FALSE(k->waiting());
  EXPECT_FALSE(k->walking());
  ASSERT_TRUE(run("until visible root.sc_3.mcZorelle 3000\nuntil frame root.sc_3.mcZorelle1 1 4000\nwait 5000"));
  EXPECT_FALSE(k->gateOpen());
  EXPECT_FALSE(k->walking());
  EXPECT_FALSE(k->waiting());
}

// The hint around the patrol: a tap on the hint button stops the troll before its pop-up; a
// cancelled pop-up, a video closed early (the service answers it as failed) and the end of the
// hint arrow each open the gate and arm the troll again, unless he has fallen asleep. The
// drink's own talk moment on the way to his sleep does not run the first pass's stop.
enum class WayBack { Cancel, ClosedEarly, ArrowEnd };
struct HintCase {
  WayBack way;
  bool asleep;
};
class GoldKitchenHint : public GoldKitchen, public ::testing::WithParamInterface<HintCase> {};

TEST_P(GoldKitchenHint, TheTrollStopsForTheHintAndIsArmedAgainAfterIt) {
  const HintCase c = GetParam();
  ASSERT_TRUE(enterKitchen());
  rt::services().video().setup("gold");
  auto k = kitchen();
  ASSERT_TRUE(throughTheFirstPass());
  if (c.asleep) {
    rt::ScopeGuard g(root()->scope());
    clip("troll")->setX(500);
    k->finTroll2();
    ASSERT_TRUE(run("wait 1000\nexpect frame root.troll 7"));
    ASSERT_TRUE(run("until frame root.troll 8 4000"));
    EXPECT_TRUE(k->asleep());
    k->enableGame();
  }
  ASSERT_TRUE(run("until visible root.btHint 4000\ntap root.btHint\nexpect exists root.popVideo"));
  EXPECT_FALSE(k->waiting());
  EXPECT_FALSE(k->walking());
  EXPECT_FALSE(k->gateOpen());
  switch (c.way) {
    case WayBack::Cancel:
      ASSERT_TRUE(run("tap root.popVideo.btCancel"));
      break;
    case WayBack::ClosedEarly:
      ASSERT_TRUE(run("tap root.popVideo.btYes\nuntil exists stage.servicesOverlay.rewardedVideo 500\n"
                      "tap stage.servicesOverlay.rewardedVideo"));
      break;
    case WayBack::ArrowEnd:
      ASSERT_TRUE(run("tap root.popVideo.btYes\nuntil visible root.sc_3.mcSageata 2500"));
      EXPECT_FALSE(k->gateOpen());
      ASSERT_TRUE(run("wait 3050"));
      break;
  }
  EXPECT_TRUE(k->gateOpen());
  EXPECT_EQ(k->waiting(), !c.asleep);
  ASSERT_TRUE(run("wait 7000"));
  if (c.asleep) {
    EXPECT_FALSE(k->waiting());
    EXPECT_FALSE(k->walking());
    EXPECT_EQ(clip("troll")->currentFrame(), 8);
  } else {
    EXPECT_TRUE(clip("semnI")->visible() || k->walking());
  }
}

INSTANTIATE_TEST_SUITE_P(WaysBack, GoldKitchenHint,
                         ::testing::Values(HintCase{WayBack::Cancel, false}, HintCase{WayBack::ClosedEarly, false},
                                           HintCase{WayBack::ArrowEnd, false}, HintCase{WayBack::Cancel, true},
                                           HintCase{WayBack::ClosedEarly, true},
                                           HintCase{WayBack::ArrowEnd, true}));

// The cauldron sends every ingredient found since the last batch into the pot at once and
// scores 20 for the batch; its bubble shows the ingredients never found; with nothing new the
// heroine says so and nothing is scored.
TEST_F(GoldKitchen, TheCauldronTakesEveryNewIngredientInOneBatch) {
  ASSERT_TRUE(enterKitchen());
  store().set("punctaj", 0);
  auto k = kitchen();
  ASSERT_TRUE(throughTheFirstPass());
  ASSERT_TRUE(run("tap root.sc_3.el_5\nwait 1550\npress root.dr\ntap root.sc_3.el_0\nwait 1550\npress root.st\n"
                  "tap root.sc_3.ceaun\nexpect frame root.sc_3.oala 2\nexpect visible root.sc_3.oala.bula"));
  EXPECT_EQ(k->ingredientsFound(), 2);
  EXPECT_FALSE(k->waiting());
  for (int i = 0; i <= 6; ++i)
    EXPECT_EQ(clip("sc_3.oala.bula.el_" + std::to_string(i))->visible(), i != 0 && i != 5) << i;
  ASSERT_TRUE(run("wait 1700\nexpect frame root.sc_3.oala 1\nexpect visible root.sc_3.oala.bula false"));
  EXPECT_EQ(k->ingredientsInPot(), 2);
  EXPECT_EQ(store().getNumber("punctaj").value_or(-1), 80);
  EXPECT_TRUE(k->waiting());
  ASSERT_TRUE(run("tap root.sc_3.ceaun\nuntil sound j14_1 playing 100\nwait 1700"));
  EXPECT_EQ(store().getNumber("punctaj").value_or(-1), 80);
  EXPECT_TRUE(k->gateOpen());
  EXPECT_TRUE(k->waiting());
}

// The hint arrow shows the first goal not yet met, from the view it is seen in: the lying and
// hidden ingredients in order, then the safe key's place while the safe is shut, then the
// cauldron.
struct HintGoalCase {
  int owned;  // twins el_0 .. el_(owned - 1) already owned
  double roomX, arrowX, arrowY;
  bool left, right;
};
class GoldKitchenHintGoal : public GoldKitchen, public ::testing::WithParamInterface<HintGoalCase> {};

TEST_P(GoldKitchenHintGoal, TheArrowPointsAtTheFirstGoalNotYetMet) {
  const HintGoalCase c = GetParam();
  ASSERT_TRUE(enterKitchen());
  rt::services().video().setup("gold");
  ASSERT_TRUE(throughTheFirstPass());
  for (int i = 0; i < c.owned; ++i) clip("el_" + std::to_string(i))->setAlpha(1);
  ASSERT_TRUE(run("until visible root.btHint 4000\ntap root.btHint\ntap root.popVideo.btYes\n"
                  "until visible root.sc_3.mcSageata 2500"));
  EXPECT_EQ(clip("sc_3")->x(), c.roomX);
  EXPECT_EQ(clip("sc_3.mcSageata")->x(), c.arrowX);
  EXPECT_EQ(clip("sc_3.mcSageata")->y(), c.arrowY);
  EXPECT_EQ(clip("sc_3.mcSageata")->rotation(), 0);
  EXPECT_EQ(clip("st")->visible(), c.left);
  EXPECT_EQ(clip("dr")->visible(), c.right);
}

INSTANTIATE_TEST_SUITE_P(Goals, GoldKitchenHintGoal,
                         ::testing::Values(HintGoalCase{0, -400, 500, 70, true, false},     // the mushroom
                                           HintGoalCase{3, 1200, -590, 26, false, true},    // the egg in the chest
                                           HintGoalCase{4, -400, 640, -160, true, false},   // the herb in its jar
                                           HintGoalCase{5, 400, 170, -160, true, true},     // the crystal
                                           HintGoalCase{6, 400, 250, -130, true, true},     // where the safe key shows
                                           HintGoalCase{7, 400, -285, -15, true, true}));   // the cauldron

// Nothing the player finds or taps in the kitchen lies in the advert banner's strip (x 160-640,
// y 430-480) or in the music switch's corner (x 720-800, y 0-80), in any of the three views.
TEST_F(GoldKitchen, NothingToTapInTheBannerStripOrTheMusicCorner) {
  ASSERT_TRUE(enterKitchen());
  auto room = clip("sc_3");
  std::vector<std::string> members = {"pietre", "cutie1", "dulap", "elG1", "elG2", "elG3", "elG4"};
  for (int i = 0; i <= 8; ++i) members.push_back("el_" + std::to_string(i));
  for (const char* o : {"cufar", "ceaun", "spiridus", "joc", "usa1", "usa2", "usa3", "borcan1", "borcan2",
                        "cutie2", "seif"})
    members.push_back(o);
  for (double view : {1200.0, 400.0, -400.0}) {
    room->setX(view);
    for (auto& m : members) {
      auto c = clip("sc_3." + m);
      ASSERT_TRUE(c) << m;
      const rt::Rect b = c->getBounds(&R.stage());
      if (b.empty || b.right() <= 0 || b.left() >= 800) continue;  // not in this view
      const bool inStrip = b.right() > 160 && b.left() < 640 && b.bottom() > 430;
      const bool inCorner = b.right() > 720 && b.top() < 80;
      EXPECT_FALSE(inStrip) << m << " in view " << view << ": bottom " << b.bottom();
      EXPECT_FALSE(inCorner) << m << " in view " << view;
    }
  }
}

// The pause between two passes follows the difficulty: 7000 ms at 0, 6000 at 1 (the episode's),
// 5000 at 2.
struct PauseCase {
  int difficulty;
  int pauseMs;
};
class GoldKitchenPause : public GoldKitchen, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(GoldKitchenPause, TheNextWarningComesAfterThePauseOfTheDifficulty) {
  const PauseCase c = GetParam();
  ASSERT_TRUE(enterKitchen());
  toolkit::VarClass::_nivDif = c.difficulty;
  ASSERT_TRUE(run("ticks 1\ntap root.sc_3.cutie1\nuntil frame root.troll 2 12000"));
  ASSERT_TRUE(run("wait " + std::to_string(c.pauseMs - 50) + "\nexpect visible root.semnI false\nwait 100\n"
                  "expect visible root.semnI"));
}

INSTANTIATE_TEST_SUITE_P(Difficulties, GoldKitchenPause,
                         ::testing::Values(PauseCase{0, 7000}, PauseCase{1, 6000}, PauseCase{2, 5000}));

}  // namespace
