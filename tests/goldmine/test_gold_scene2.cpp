// Gold mine scene 2 played through the real hit test on the module's own root: the lift and
// its opening lines, the containers, stones, crack and sand, the count of boulders, the caged
// elf with and without the pliers, the jigsaw's bonus, the catapult room's states and throws,
// and the fail panel's retries.
#include <algorithm>

#include "runtime/tween.h"
#include "specialized/Niv2/BabyZorelle_sc2.h"
#include "tests/goldmine/gold_fixture.h"

namespace {

using goldmine::BabyZorelle_sc2;

class GoldScene2 : public gold_test::GoldRun {
 protected:
  // The store as it is once scene 1 is done (490 points), booted to the map.
  void presetAfterScene1(int score = 490) {
    store().set("l1_1", 2);
    store().set("l2_1", 1);
    store().set("l3_1", 0);
    for (const char* f : {"f1_1", "f2_1", "f3_1"}) store().set(f, false);
    store().set("punctaj", score);
  }
  // Scene 2 pressed on the map.
  void enterFromMap(int score = 490) {
    presetAfterScene1(score);
    ASSERT_TRUE(boot());
    ASSERT_TRUE(run("until shown root.scena_2 20000\nwait 500\npress root.scena_2\nuntil frame root 7 3000"));
  }
  std::shared_ptr<BabyZorelle_sc2> scene() const {
    std::shared_ptr<BabyZorelle_sc2> last;
    if (auto r = root())
      for (auto& c : r->children())
        if (auto s = std::dynamic_pointer_cast<BabyZorelle_sc2>(c); s && !s->handedOver()) last = s;
    return last;
  }
  bool waitGate(int ms = 20000) {
    return h->runUntil([&] { auto s = scene(); return s && s->gateOpen(); }, ms);
  }
  std::string P(const std::string& path) const { return "root." + path; }
};

TEST_F(GoldScene2, TheBestPathEndsWith820) {
  presetAfterScene1();
  ASSERT_TRUE(boot());
  EXPECT_TRUE(play("scene2.txt"));
}

TEST_F(GoldScene2, AJigsawTimeOutCostsAHundredAndStartsANewJigsawThenTheSceneFinishes) {
  presetAfterScene1();
  ASSERT_TRUE(boot());
  EXPECT_TRUE(play("scene2_jigsaw_timeout.txt"));
}

TEST_F(GoldScene2, TenThrowsWithoutThreeHitsReachTheRetryThenTheSceneFinishes) {
  presetAfterScene1();
  ASSERT_TRUE(boot());
  EXPECT_TRUE(play("scene2_throws_fail.txt"));
}

// Each retry passes the root through the map's frame: the bar, the arrows and the room are
// built afresh, never doubled.
TEST_F(GoldScene2, TwoRetriesLeaveOneBarOneOfEachArrowAndOneRoom) {
  presetAfterScene1();
  ASSERT_TRUE(boot());
  ASSERT_TRUE(play("scene2_enter.txt"));
  auto count = [&](const std::string& name) {
    int n = 0;
    for (auto& c : root()->children()) n += c->name() == name;
    return n;
  };
  for (int go = 0; go < 2; ++go) {
    SCOPED_TRACE(go);
    ASSERT_TRUE(play("scene2_find.txt"));
    ASSERT_TRUE(play("scene2_misses.txt"));
    ASSERT_TRUE(play("scene2_retry.txt"));
    for (const char* name : {"banner_2", "st", "dr", "sc_2"}) EXPECT_EQ(count(name), 1) << name;
    ASSERT_TRUE(scene());
    EXPECT_TRUE(scene()->gateOpen());
  }
  ASSERT_TRUE(play("scene2_find.txt"));
  ASSERT_TRUE(play("scene2_hits.txt"));
  EXPECT_EQ(store().getNumber("punctaj").value_or(-1), 490 + 3 * 820);
}

}  // namespace
