// The lockers hallway's code and padlock: three digits from 2 to 9 drawn for each visit, the
// padlock zoom that a press inside a wheel keeps open and any other press closes, wheel clicks
// that stay the padlock's own, wheels restored after the pawn ring without a comparison, and
// the pawn locker's late opening that leaves another action's gate closed.
#include "runtime/random.h"
#include "specialized/Niv3/BabyZorelle_sc2.h"
#include "tests/school/school_fixture.h"

namespace school_test {
namespace {

using school::BabyZorelle_sc2;
using toolkit::VarClass;

class SchoolLockers : public SchoolRun {
 protected:
  void SetUp() override {
    auto& s = store();
    for (const char* f : {"f1_2", "f2_2", "f3_2", "f4_2"}) s.set(f, false);
    s.set("l1_2", 2);
    s.set("l2_2", 1);
    ASSERT_TRUE(boot());
    ASSERT_TRUE(run("until visible root.cursor 5000"));
  }
  // The hallway from the map, its code drawn from `draws`.
  std::shared_ptr<BabyZorelle_sc2> enter(std::vector<double> draws = {}) {
    if (!draws.empty()) rt::R().random().script(draws);
    EXPECT_TRUE(run("tap root.scena_2\nticks 2"));
    return newest();
  }
  std::shared_ptr<BabyZorelle_sc2> newest() const {
    std::shared_ptr<BabyZorelle_sc2> last;
    for (auto& c : h->clip("root")->children())
      if (auto s = std::dynamic_pointer_cast<BabyZorelle_sc2>(c)) last = s;
    return last;
  }
  // To the right view and into the padlock, past the first zoom's line.
  void zoomIn(const std::shared_ptr<BabyZorelle_sc2>& s) {
    EXPECT_TRUE(run("press root.dr\nwait 100\ntap root.sc_2.usaF\nwait 3000"));
    EXPECT_TRUE(s->zoomed());
    EXPECT_TRUE(s->gateOpen());
  }
};

TEST_F(SchoolLockers, EachVisitDrawsThreeDigitsFromTwoToNine) {
  // round(U x 7) + 2 for each digit.
  enter({0.0, 0.999, 0.5});
  EXPECT_EQ(VarClass::_arrCod, (std::vector<int>{2, 9, 6}));
  EXPECT_EQ(clip("sc_2.pata.nr_0")->currentFrame(), 3);
  EXPECT_EQ(clip("sc_2.caiet.nr_1")->currentFrame(), 10);
  EXPECT_EQ(clip("sc_2.usaD_0.nr_2")->currentFrame(), 7);
  for (const char* d : {"sc_2.pata.nr_0", "sc_2.caiet.nr_1", "sc_2.usaD_0.nr_2"}) EXPECT_FALSE(clip(d)->visible()) << d;
}

TEST_F(SchoolLockers, APressInsideAWheelKeepsTheZoomAndAnyOtherPressClosesIt) {
  auto s = enter();
  zoomIn(s);
  // The press lands on the wheel's drum, a clip inside the wheel.
  auto drum = h->clip("root.sc_2.usaF.cifru.c_1.drum");
  ASSERT_TRUE(drum);
  ASSERT_EQ(drum->parent()->parent(), clip("sc_2.usaF.cifru").get());
  ASSERT_TRUE(run("press root.sc_2.usaF.cifru.c_1\nticks 1\nrelease root.sc_2.usaF.cifru.c_1\nwait 300"));
  EXPECT_TRUE(s->zoomed());
  EXPECT_EQ(clip("sc_2.usaF.cifru.c_1")->currentFrame(), 6);
  ASSERT_TRUE(run("pressAt 300 300\nticks 1\nreleaseAt 300 300\nticks 1"));
  EXPECT_FALSE(s->zoomed());
  EXPECT_NEAR(clip("sc_2.usaF.cifru")->rotation(), -45, 1e-9);
}

TEST_F(SchoolLockers, AWheelsClickNeverReachesTheDoorBehindIt) {
  auto s = enter();
  zoomIn(s);
  VarClass::_arrValueOb = {99};  // a door tap would take a new snapshot
  ASSERT_TRUE(run("tap root.sc_2.usaF.cifru.c_0\nwait 300"));
  EXPECT_EQ(VarClass::_arrValueOb, (std::vector<int>{99}));
  EXPECT_TRUE(s->zoomed());
  EXPECT_EQ(clip("sc_2.usaF.cifru.c_0")->currentFrame(), 6);
  EXPECT_EQ(s->comparisons(), 1);
  EXPECT_TRUE(s->gateOpen());
}

TEST_F(SchoolLockers, WheelsRestoredAfterThePawnRingRunNoComparison) {
  auto s = enter({0.0, 1.0 / 7, 2.0 / 7});  // the code 2 3 4
  ASSERT_EQ(VarClass::_arrCod, (std::vector<int>{2, 3, 4}));
  // The snapshot of a tap on the pawn locker with the wheels already on the code's stops.
  VarClass::_firstBolS2 = false;
  VarClass::_arrValueOb.assign(15, 1);
  VarClass::_arrValueElem = {false};
  VarClass::_arrValueAlphaElem = {1};
  VarClass::_arrValueCasete = {11, 16, 21};
  VarClass::_arrValueBol = {false};
  VarClass::_gameInd = 1;
  h->clip("root")->gotoAndStop(10);  // the pawn ring's frame drops the room
  scene::Controller::enter(school::episode(), h->clip("root"), school::kScene2);
  auto next = newest();
  ASSERT_NE(next, s);
  ASSERT_TRUE(run("ticks 2"));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(clip("sc_2.usaF.cifru.c_" + std::to_string(k))->currentFrame(), 11 + 5 * k);
  EXPECT_EQ(next->comparisons(), 0);
  EXPECT_EQ(clip("sc_2.usaF")->currentFrame(), 1);
  EXPECT_FALSE(next->gateOpen());  // the locker's opening comes first
  ASSERT_TRUE(run("wait 500"));
  EXPECT_TRUE(next->gateOpen());
  EXPECT_TRUE(clip("sc_2.usaD_0.nr_2")->visible());
}

TEST_F(SchoolLockers, TheLockersLateOpeningLeavesAnotherActionsGateClosed) {
  enter();
  // Back from a won pawn ring, the locker open.
  VarClass::_firstBolS2 = false;
  VarClass::_arrValueOb.assign(15, 1);
  VarClass::_arrValueBol = {false};
  VarClass::_gameInd = 1;
  h->clip("root")->gotoAndStop(10);  // the pawn ring's frame drops the room
  scene::Controller::enter(school::episode(), h->clip("root"), school::kScene2);
  auto s = newest();
  ASSERT_TRUE(run("wait 500"));
  ASSERT_TRUE(s->gateOpen());
  // Closed, then opened again: the gate opens at once, the door takes ten frames.
  ASSERT_TRUE(run("tap root.sc_2.usaD_0\nwait 100\ntap root.sc_2.usaD_0"));
  ASSERT_EQ(clip("sc_2.usaD_0")->currentFrame(), 2);
  ASSERT_TRUE(s->gateOpen());
  // The notebook in the middle view before the door is open.
  ASSERT_TRUE(run("press root.dr\nticks 1\ntap root.sc_2.caiet\nticks 1"));
  ASSERT_FALSE(s->gateOpen());
  ASSERT_TRUE(run("wait 400"));
  EXPECT_TRUE(clip("sc_2.usaD_0.nr_2")->visible());  // the locker is open
  EXPECT_FALSE(s->gateOpen());                        // and the notebook still has the gate
  ASSERT_TRUE(run("wait 4000"));
  EXPECT_TRUE(s->gateOpen());
}

}  // namespace
}  // namespace school_test
