// The playground's target shooting, reached through the room with the three items owned and a
// tap on the target: the spin, the judging by the drawn shapes of the school's own sectors and
// zones at a fixed rotation, stuck arrows that turn with the target, the win that rebuilds the
// room with the key, and the loss with its fail panel, retry and way back to the map.
#include <cmath>

#include "runtime/random.h"
#include "runtime/tween.h"
#include "specialized/Niv3/BabyZorelle_sc3.h"
#include "tests/school/school_fixture.h"

namespace school_test {
namespace {

using school::BabyZorelle_sc3;
using toolkit::VarClass;

constexpr double kCx = 400, kCy = 200;  // the target's centre on the board

rt::Point around(double degrees, double radius) {
  const double a = degrees * M_PI / 180;
  return {kCx + radius * std::cos(a), kCy + radius * std::sin(a)};
}

class SchoolShooting : public SchoolRun {
 protected:
  void SetUp() override {
    ASSERT_TRUE(boot());
    ASSERT_TRUE(run("until downloads-idle 5000\nticks 2"));
    store().set("l3_2", 1);
  }

  // The playground as a hide game left by its exit brings it back: the slide used, the pool
  // and the table won, the three items for the target in the bar.
  std::shared_ptr<BabyZorelle_sc3> enterWithThreeItems() {
    return std::dynamic_pointer_cast<BabyZorelle_sc3>(enterPlaygroundWithThreeItems());
  }

  // Into the shooting game by a tap on the target.
  std::shared_ptr<BabyZorelle_sc3> startGame() {
    auto c = enterWithThreeItems();
    EXPECT_TRUE(c);
    EXPECT_TRUE(run("tap root.sc_3.tinta\nticks 2"));
    return c;
  }

  // The target held still at `rotation`.
  void holdTarget(double rotation) {
    auto t = clip("shootMc.tinta");
    rt::tween::killTweensOf(t);
    t->setRotation(rotation);
  }

  // A click on the board at p, then the flight and the judging.
  void shootAt(rt::Point p) {
    const std::string at = std::to_string(p.x) + " " + std::to_string(p.y);
    EXPECT_TRUE(run("move " + at + "\npressAt " + at + "\nreleaseAt " + at + "\nwait 400"));
  }
};

TEST_F(SchoolShooting, ATapOnTheTargetWithTheThreeItemsStartsTheGame) {
  auto c = startGame();
  EXPECT_EQ(h->clip("root")->currentFrame(), 12);
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(h->visible("root.banner_3.el_" + std::to_string(k)).value_or(true)) << k;
  // Each arrow shows its sector, in the reserve and in flight; the three sectors 0, 1, 2 once each.
  auto order = c->order();
  std::array<int, 3> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::array<int, 3>{0, 1, 2}));
  const char* reserves[3] = {"bullet3", "bullet2", "bullet1"};
  for (int n = 0; n < 3; ++n) EXPECT_EQ(clip(std::string("shootMc.") + reserves[n])->currentFrame(), order[n] + 1);
  EXPECT_FALSE(clip("shootMc.bullet3")->visible());
  EXPECT_EQ(clip("shootMc.sageata")->currentFrame(), order[0] + 1);
  // The crosshair's origin follows the pointer.
  ASSERT_TRUE(run("move 333 144\nticks 1"));
  EXPECT_NEAR(clip("shootMc.target")->x(), 333, 1e-9);
  EXPECT_NEAR(clip("shootMc.target")->y(), 144, 1e-9);
}

TEST_F(SchoolShooting, TheTargetTurnsOnceIn3point5SecondsAtTheEpisodesDifficulty) {
  EXPECT_EQ(BabyZorelle_sc3::spinSeconds(0), 4);
  EXPECT_EQ(BabyZorelle_sc3::spinSeconds(1), 3.5);
  EXPECT_EQ(BabyZorelle_sc3::spinSeconds(2), 3);
  EXPECT_EQ(VarClass::_nivDif, 1);
  startGame();
  auto turned = [this](double from) {
    return std::fmod(std::fmod(clip("shootMc.tinta")->rotation() - from, 360) + 360, 360);
  };
  const double r0 = clip("shootMc.tinta")->rotation();
  ASSERT_TRUE(run("wait 1750"));
  EXPECT_NEAR(turned(r0), 180, 3);
  // Clockwise and on without end: 3.75 s make one turn and a quarter of a second more.
  ASSERT_TRUE(run("wait 2000"));
  EXPECT_NEAR(turned(r0), 360 * 0.25 / 3.5, 3);
}

struct ShotCase {
  const char* what;
  rt::Point at;
  int sector;            // -1: lost
  double arrowRotation;  // of the stuck arrow in the target
};

// At rotation 37 sector k covers the angles -55 + 90k to 39 + 90k (clockwise from the right),
// each 2 degrees into its neighbours; the zones are the eight directions (24 degrees to each
// side, 3 degrees into their neighbours) and the centre.
TEST_F(SchoolShooting, ShotsAreJudgedByTheDrawnShapesOfSectorsAndZones) {
  const ShotCase cases[] = {
      {"inside sector 0, zone to the right", around(-8, 90), 0, -90},
      {"inside sector 1, zone below", around(82, 90), 1, 0},
      {"inside sector 2, zone to the left", around(172, 90), 2, 90},
      {"sector 3 takes an arrow, zone above", around(262, 90), 3, 180},
      {"sectors 0 and 1 overlap: the first wins", around(38, 90), 0, -45},
      {"two zones overlap: the last wins", around(22.5, 90), 0, -90},
      {"the centre: only the middle zone", around(-8, 20), 0, 0},
      {"beyond the rim, inside sector 0's box", {520, 110}, -1, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    auto c = startGame();
    holdTarget(37);
    if (k.sector < 0) {
      // A box test would have taken it.
      auto s0 = clip("shootMc.tinta.t_0.mc");
      ASSERT_TRUE(s0->hitTestPoint(k.at.x, k.at.y, false));
      ASSERT_FALSE(s0->hitTestPoint(k.at.x, k.at.y, true));
    }
    const int wanted = c->order()[0];
    shootAt(k.at);
    auto stuck = clip("shootMc.tinta.mc_0");
    EXPECT_EQ(c->arrow(), 1);
    EXPECT_EQ(c->rightHits(), k.sector == wanted ? 1 : 0);
    if (k.sector < 0) {
      EXPECT_EQ(stuck->alpha(), 0);
      continue;
    }
    EXPECT_EQ(stuck->alpha(), 1);
    EXPECT_EQ(stuck->currentFrame(), k.sector + 1);
    EXPECT_EQ(stuck->findAs<rt::Clip>("mc")->currentFrame(), wanted + 1);
    EXPECT_NEAR(stuck->rotation(), k.arrowRotation, 1e-9);
    // It sticks where it landed, and turns with the target.
    rt::Point onStage = stuck->parent()->localToGlobal({stuck->x(), stuck->y()});
    EXPECT_NEAR(onStage.x, k.at.x, 1e-6);
    EXPECT_NEAR(onStage.y, k.at.y, 1e-6);
    clip("shootMc.tinta")->setRotation(127);
    onStage = stuck->parent()->localToGlobal({stuck->x(), stuck->y()});
    rt::Point turned = around(std::atan2(k.at.y - kCy, k.at.x - kCx) * 180 / M_PI + 90,
                              std::hypot(k.at.x - kCx, k.at.y - kCy));
    EXPECT_NEAR(onStage.x, turned.x, 1e-6);
    EXPECT_NEAR(onStage.y, turned.y, 1e-6);
  }
}

TEST_F(SchoolShooting, ClicksDuringAFlightAreIgnored) {
  auto c = startGame();
  holdTarget(0);
  ASSERT_TRUE(run("move 400 100\npressAt 400 100\nreleaseAt 400 100\nticks 3"));
  EXPECT_FALSE(c->boardArmed());
  ASSERT_TRUE(run("pressAt 300 300\nreleaseAt 300 300\nwait 400"));
  EXPECT_EQ(c->arrow(), 1);
  EXPECT_TRUE(c->boardArmed());
}

TEST_F(SchoolShooting, ThreeRightHitsWinTheKeyInTheRebuiltRoom) {
  auto c = startGame();
  holdTarget(0);
  for (int n = 0; n < 3; ++n) shootAt(around(-45 + 90 * c->order()[n], 80));
  EXPECT_EQ(c->rightHits(), 3);
  EXPECT_FALSE(c->crosshairFollows());
  EXPECT_FALSE(clip("shootMc.sageata")->visible());
  ASSERT_TRUE(run("until frame root 11 5000\nticks 1"));
  // The room as the tap left it, plus the key flying to the bar.
  EXPECT_EQ(clip("sc_3.tinta")->currentFrame(), 3);
  EXPECT_EQ(clip("sc_3.tobogan")->currentFrame(), 2);
  EXPECT_EQ(clip("sc_3.piscina")->currentFrame(), 2);
  EXPECT_FALSE(clip("sc_3.el_0")->visible());
  EXPECT_EQ(VarClass::_gameInd, 0);
  ASSERT_TRUE(run("wait 2500"));
  EXPECT_EQ(clip("banner_3.el_3")->alpha(), 1);
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(clip("banner_3.el_" + std::to_string(k))->visible()) << k;
  EXPECT_TRUE(h->visible("root.st").value_or(false));
  EXPECT_TRUE(h->visible("root.dr").value_or(false));
}

TEST_F(SchoolShooting, ALossOffersTheFailPanelWhoseRetryShufflesAndWhoseExitGoesToTheMap) {
  auto c = startGame();
  holdTarget(0);
  for (int n = 0; n < 3; ++n) shootAt({60, 60});
  EXPECT_EQ(c->game(), 0);
  ASSERT_TRUE(run("until sound g3 playing 1000\nwait 4000"));
  EXPECT_NEAR(clip("placa_but")->y(), 185, 1e-6);
  // The crosshair follows on under the panel.
  ASSERT_TRUE(run("move 111 222\nticks 1"));
  EXPECT_NEAR(clip("shootMc.target")->x(), 111, 1e-9);
  auto oldTarget = clip("shootMc.target");

  // Again: a board made anew, a new order, all three arrows, one crosshair.
  rt::R().random().script({0.9, 0.9, 0.1});
  ASSERT_TRUE(run("tap root.placa_but.bt_2\nwait 1200"));
  EXPECT_EQ(h->clip("root")->currentFrame(), 12);
  EXPECT_NE(clip("shootMc.target"), oldTarget);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(clip("shootMc.tinta.mc_" + std::to_string(n))->alpha(), 0) << n;
  EXPECT_FALSE(clip("shootMc.bullet3")->visible());
  EXPECT_TRUE(clip("shootMc.bullet2")->visible() && clip("shootMc.bullet1")->visible());
  EXPECT_EQ(c->arrow(), 0);
  EXPECT_TRUE(c->boardArmed());
  ASSERT_TRUE(run("move 444 333\nticks 1"));
  EXPECT_NEAR(clip("shootMc.target")->x(), 444, 1e-9);
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(clip("banner_3.el_" + std::to_string(k))->visible()) << k;

  // Lost again, and back to the map: no key written, no crosshair left behind.
  holdTarget(0);
  for (int n = 0; n < 3; ++n) shootAt({60, 60});
  ASSERT_TRUE(run("until sound g3 playing 1000\nwait 4000\ntap root.placa_but.bt_1\nwait 1200"));
  EXPECT_EQ(h->clip("root")->currentFrame(), 1);
  EXPECT_EQ(store().getInt("l3_2").value_or(-1), 1);
  ASSERT_TRUE(run("ticks 2"));
  EXPECT_FALSE(c->crosshairFollows());
}

}  // namespace
}  // namespace school_test
