// Gold mine scene 2 played through the real hit test on the module's own root: the lift and
// its opening lines, the containers, stones, crack and sand, the count of boulders, the caged
// elf with and without the pliers, the jigsaw's bonus, the catapult room's states and throws,
// and the fail panel's retries.
#include <algorithm>
#include <cmath>

#include "reusables/VarClass.h"
#include "runtime/tween.h"
#include "specialized/Niv2/BabyZorelle_sc2.h"
#include "tests/goldmine/gold_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_audio.h"

namespace {

using goldmine::BabyZorelle_sc2;

class GoldScene2 : public gold_test::GoldRun {
 protected:
  GoldScene2() : rec(&test_support::recorder(R.sound())) {}
  test_support::RecordingAudioBackend* rec;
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
  // A rewarded video always ready, so that the hint button shows while the hint polls.
  void readyVideo() {
    video = std::make_shared<test_support::FakeVideo>();
    rt::services().setVideo(video);
    video->readyIn(0);
  }
  // Booted from the map into the room with its gate open.
  void intoTheRoom() {
    presetAfterScene1();
    ASSERT_TRUE(boot());
    ASSERT_TRUE(play("scene2_enter.txt"));
    ASSERT_TRUE(waitGate());
  }
  int score() { return store().getNumber("punctaj").value_or(-1); }
  bool shown(const std::string& path) { return h->shown("root." + path).value_or(false); }
  std::shared_ptr<test_support::FakeVideo> video;
};

class GoldSand : public GoldScene2 {
 protected:
  // Nine taps, one frame each, whatever the difficulty; the gate opens after each; no points.
  void nineTaps(int difficulty) {
    intoTheRoom();
    toolkit::VarClass::_nivDif = difficulty;
    ASSERT_TRUE(run("tap root.st"));
    for (int tap = 1; tap <= 9; ++tap) {
      SCOPED_TRACE(tap);
      ASSERT_TRUE(run("tap root.sc_2.nisip"));
      EXPECT_EQ(clip("sc_2.nisip")->currentFrame(), tap + 1);
      EXPECT_EQ(clip("sc_2.nisip")->visible(), tap < 9);
      EXPECT_TRUE(scene()->gateOpen());
    }
    EXPECT_EQ(score(), 490);
  }
};

TEST_F(GoldSand, TakesNineTapsAndCoversNothing) { nineTaps(1); }
TEST_F(GoldSand, TakesNineTapsAtTheEasiestDifficultyToo) { nineTaps(0); }

TEST_F(GoldScene2, TheCagedElfWithoutThePliersAsksForThem) {
  intoTheRoom();
  ASSERT_TRUE(run("tap root.st\ntap root.sc_2.spiridus\nexpect frame root.sc_2.spiridus 2\n"
                  "until sound j9_1 playing 500"));
  EXPECT_FALSE(scene()->gateOpen());
  ASSERT_TRUE(waitGate(5000));
  EXPECT_EQ(clip("sc_2.spiridus")->currentFrame(), 1);
  EXPECT_EQ(score(), 490);
}

// The catapult room shows what has been found whenever it is entered: the parts fitted, the
// missing ones in the thought bubble, the pile, the missing count, and the pulley's remark.
struct CatapultRoomRow {
  const char* finds;  // taps before the door, from the right view
  bool built;
  int boulders, pulleyFrame;
  bool companionToo;
};

const char* const kTwoPartsThreeBoulders =
    "tap root.sc_2.piatra1\ntap root.sc_2.el_2\nwait 3000\ntap root.sc_2.piatra2\ntap root.sc_2.el_8\n"
    "wait 4000\ntap root.sc_2.crapatura\nwait 4000\ntap root.st\ntap root.sc_2.el_4\nwait 4000\ntap root.st\n"
    "tap root.sc_2.seif\ntap root.sc_2.el_0\nwait 4000";
const char* const kAllPartsSevenBoulders =
    "tap root.sc_2.piatra1\ntap root.sc_2.el_2\nwait 3000\ntap root.sc_2.piatra2\ntap root.sc_2.el_8\n"
    "wait 4000\ntap root.sc_2.crapatura\nwait 4000\ntap root.sc_2.cufar\ntap root.sc_2.el_10\nwait 4000\n"
    "tap root.st\ntap root.sc_2.el_4\nwait 4000\ntap root.sc_2.el_5\nwait 4000\ntap root.sc_2.el_6\nwait 4000\n"
    "tap root.sc_2.el_7\nwait 4000\ntap root.st\ntap root.sc_2.seif\ntap root.sc_2.el_0\nwait 4000\ntap root.sc_2.lada\ntap root.sc_2.el_1\nwait 4000";

class GoldCatapultRoom : public GoldScene2 {
 protected:
  void check(const CatapultRoomRow& row) {
    readyVideo();
    intoTheRoom();
    ASSERT_TRUE(run(row.finds));
    ASSERT_TRUE(h->runUntil([&] { return shown("btHint"); }, 2000));
    ASSERT_TRUE(run("tap root.sc_2.usa\nexpect frame root 8"));
    // Entering shuts the hint down: no hint there to move the room behind.
    EXPECT_FALSE(shown("btHint"));
    EXPECT_FALSE(scene()->hintPolling());
    EXPECT_TRUE(shown("st"));
    EXPECT_FALSE(shown("dr"));
    EXPECT_EQ(scene()->catapultBuilt(), row.built);
    if (!row.built) {
      EXPECT_TRUE(shown("sc_2a.catapulta1.bula"));
      EXPECT_FALSE(shown("sc_2a.catapulta1.bula.el_0"));
      EXPECT_TRUE(shown("sc_2a.catapulta1.bula.el_1"));
      EXPECT_FALSE(shown("sc_2a.catapulta1.bula.el_2"));
      EXPECT_EQ(clip("sc_2a.catapulta1.el_0")->alpha(), 1);
      EXPECT_EQ(clip("sc_2a.catapulta1.el_1")->alpha(), 0);
      EXPECT_EQ(clip("sc_2a.catapulta")->alpha(), 0);
    } else {
      EXPECT_FALSE(shown("sc_2a.catapulta1"));
      EXPECT_EQ(clip("sc_2a.catapulta")->alpha(), 1);
      EXPECT_EQ(clip("sc_2a.catapulta")->currentFrame(), 2);
      EXPECT_EQ(h->text("root.sc_2a.catapulta.txtB").value_or(""), "3");
    }
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(clip("sc_2a.el_" + std::to_string(4 + i))->alpha(), i < row.boulders ? 1 : 0) << i;
    ASSERT_TRUE(run("tap root.sc_2a.scripete\nuntil sound j10_1 playing 500"));
    EXPECT_EQ(clip("sc_2a.scripete")->currentFrame(), row.pulleyFrame);
    ASSERT_TRUE(waitGate(8000));
    EXPECT_EQ(rec->playsOf("k5_1").size(), row.companionToo ? 1u : 0u);
    // The remark comes once a visit.
    EXPECT_FALSE(h->node("root.sc_2a.scripete")->hasListener(rt::ev::kClick));
    // Leaving by the left arrow: back in the room on its left view, the hint polling again.
    ASSERT_TRUE(run("tap root.st\nexpect frame root 7"));
    EXPECT_EQ(clip("sc_2")->x(), 1200);
    EXPECT_FALSE(shown("st"));
    EXPECT_TRUE(shown("dr"));
    EXPECT_TRUE(h->runUntil([&] { return shown("btHint"); }, 1000));
    EXPECT_TRUE(scene()->gateOpen());
  }
};

TEST_F(GoldCatapultRoom, WithTwoPartsTheBubbleShowsTheMissingOneAndBothRemark) {
  check({kTwoPartsThreeBoulders, false, 3, 2, true});
}

TEST_F(GoldCatapultRoom, BuiltWithSevenBouldersItCountsTheMissingThreeAndTheHeroineRemarks) {
  check({kAllPartsSevenBoulders, true, 7, 4, false});
}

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

// The cage elf freed first starts the hint's polling again while the pointer bubble's wait is
// still pending: the bubble still shows once.
TEST_F(GoldScene2, TheFirstElfFreedWhileThePointerWaitsShowsOnePointerBubble) {
  readyVideo();
  intoTheRoom();
  std::string s = "tap root.st\ntap root.sc_2.puzzle\nwait 420\n";
  for (int i = 3; i >= 1; --i)
    for (int j = 3; j >= 1; --j)
      s += "drag root.containerMc.puzzle_pieces.piece_" + std::to_string(i) + "_" + std::to_string(j) + " " +
           std::to_string(125 + (i - 1) * 133 + 66.5) + " " + std::to_string(40 + (j - 1) * 133 + 66.5) + " 1\n";
  // The pointer is due 10 s after the return; the elf freed at about 6 s, a second wait would
  // end after the first bubble has gone.
  s += "until frame root 7 5000\nwait 5000\ntap root.sc_2.spiridus\nuntil sound c14 playing 3000";
  ASSERT_TRUE(run(s));
  ASSERT_FALSE(shown("mcSageataHint"));
  int shows = 0;
  bool was = false;
  for (int t = 0; t < 60 * 40; ++t) {
    h->ticks(1);
    const bool now = shown("mcSageataHint");
    shows += now && !was;
    was = now;
  }
  EXPECT_EQ(shows, 1);
}

// The hint shows the first item still in the room, from its view, whether it lies in the open
// or still hidden in a container.
TEST_F(GoldScene2, TheHintShowsTheFirstItemStillInTheRoomFromItsView) {
  readyVideo();
  video->readyAfterShowMs = 0;
  intoTheRoom();
  struct Row {
    const char* before;  // taps before the hint
    double roomX;
    bool left, right;
    double x, y;
  };
  // The first hint turns the room to its left view; the second starts from there.
  for (Row row : {Row{"", 1200, false, true, -690, -10},  // the first part, still in the safe
                  Row{"tap root.sc_2.seif\ntap root.sc_2.el_0\nwait 3000\n"
                      "tap root.sc_2.lada\ntap root.sc_2.el_1\nwait 3000",
                      -400, true, false, 720, 70}}) {  // then the one under the first stone
    SCOPED_TRACE(row.roomX);
    ASSERT_TRUE(run(row.before));
    ASSERT_TRUE(waitGate(5000));
    ASSERT_TRUE(h->runUntil([&] { return shown("btHint"); }, 1000));
    ASSERT_TRUE(run("tap root.btHint\ntap root.popVideo.btYes\nwait 100"));
    EXPECT_EQ(clip("sc_2")->x(), row.roomX);
    EXPECT_EQ(shown("st"), row.left);
    EXPECT_EQ(shown("dr"), row.right);
    EXPECT_TRUE(shown("sc_2.mcSageata"));
    EXPECT_EQ(clip("sc_2.mcSageata")->x(), row.x);
    EXPECT_EQ(clip("sc_2.mcSageata")->y(), row.y);
    ASSERT_TRUE(run("wait 3500"));
    EXPECT_FALSE(shown("sc_2.mcSageata"));
    EXPECT_TRUE(scene()->gateOpen());
  }
}

// ------------------------------------------------------------------------- the throws

class GoldThrows : public GoldScene2 {
 protected:
  void readyToThrow(const char* find = "scene2_find.txt") {
    intoTheRoom();
    ASSERT_TRUE(play(find));
    ASSERT_TRUE(h->runUntil([&] { return h->node("root.sc_2a.el_4")->hasListener(rt::ev::kClick); }, 2000));
  }
  // One throw of pile boulder k (0..9): into the bucket, or short of it.
  ::testing::AssertionResult throwOne(int k, bool hit) {
    std::string s = "tap root.sc_2a.el_" + std::to_string(4 + k) + "\npressAt 210 230\n";
    s += hit ? "move 190 300\nmove 170 380\nreleaseAt 170 380\nuntil event root.sc_2a.scripete gataScripete 3000"
             : "move 205 230\nmove 200 230\nreleaseAt 200 230\nwait 1200";
    return run(s);
  }
  double panelY() { return clip("placa_but")->y(); }
};

TEST_F(GoldThrows, TheArmLeansWithThePullAndOnlyAPullToTheLeftThrows) {
  readyToThrow();
  auto arm = clip("sc_2a.catapulta.cata");
  ASSERT_TRUE(run("tap root.sc_2a.el_4\nexpect shown root.sc_2a.catapulta.cata.ballMc\nexpect frame root.sc_2a.catapulta.cata.ballMc 1"));
  EXPECT_EQ(scene()->bouldersLeft(), 9);
  EXPECT_FALSE(h->node("root.sc_2a.el_5")->hasListener(rt::ev::kClick));
  // A press and a release without a move, and a pull to the right, leave the boulder loaded.
  ASSERT_TRUE(run("pressAt 210 230\nreleaseAt 210 230\nwait 500\npressAt 210 230\nmove 240 250\nreleaseAt 240 250\nwait 500"));
  EXPECT_TRUE(shown("sc_2a.catapulta.cata.ballMc"));
  EXPECT_EQ(clip("sc_2a.catapulta.cata.ballMc")->x(), -40);
  EXPECT_EQ(clip("sc_2a.catapulta.cata.ballMc")->y(), -160);
  EXPECT_EQ(scene()->bouldersLeft(), 9);
  // Leaning back with the pull, and no further than the last angle inside 70 degrees.
  auto leaning = [&] { return std::remainder(arm->rotation(), 360.0); };
  ASSERT_TRUE(run("pressAt 210 230\nmove 150 230"));
  EXPECT_DOUBLE_EQ(leaning(), -60);
  ASSERT_TRUE(run("move 110 230"));
  EXPECT_DOUBLE_EQ(leaning(), -60);
  // The throw uses the whole pull; the arm swings back.
  ASSERT_TRUE(run("releaseAt 110 230\nwait 100"));
  EXPECT_EQ(arm->rotation(), 0);
  EXPECT_GT(clip("sc_2a.catapulta.cata.ballMc")->x(), -40);
  // The flight is that of the whole pull, 100 pixels to the left.
  auto ball = clip("sc_2a.catapulta.cata.ballMc");
  rt::PhysicsMotion m = goldmine::throwMotion(-100, 0);
  double x = -40;
  for (int step = 0; step < 6; ++step) {
    m.x.v = (m.x.v + m.x.a / 60) * (1 - m.x.f);
    x += m.x.v / 60;
  }
  EXPECT_NEAR(ball->x(), x, 1e-6);
  ASSERT_TRUE(run("wait 2000"));
  // The pile is armed again.
  EXPECT_TRUE(h->node("root.sc_2a.el_5")->hasListener(rt::ev::kClick));
}

TEST_F(GoldThrows, ATenthBoulderThatMakesTheThirdHitFreesTheElfWithoutAFailPanel) {
  readyToThrow();
  for (int k = 0; k < 7; ++k) ASSERT_TRUE(throwOne(k, false)) << k;
  for (int k = 7; k < 10; ++k) ASSERT_TRUE(throwOne(k, true)) << k;
  EXPECT_EQ(scene()->bucketHits(), 3);
  ASSERT_TRUE(run("until event root.sc_2a.scripete gataSpiridus 3000\nuntil shown root.btn_next 20000"));
  EXPECT_EQ(panelY(), -275);
  EXPECT_EQ(store().getInt("l2_1").value_or(0), 2);
}

TEST_F(GoldThrows, ATenthBoulderThatMakesOnlyTheFirstHitBringsTheFailPanelAfterThePull) {
  readyToThrow();
  for (int k = 0; k < 9; ++k) ASSERT_TRUE(throwOne(k, false)) << k;
  ASSERT_TRUE(run("tap root.sc_2a.el_13\npressAt 210 230\nmove 190 300\nmove 170 380\nreleaseAt 170 380\n"
                  "until event root.sc_2a.scripete gataScripete 3000"));
  EXPECT_EQ(scene() ? scene()->bucketHits() : -1, 1);
  ASSERT_TRUE(run("wait 1200"));
  EXPECT_EQ(panelY(), 185);
  EXPECT_TRUE(shown("cursor"));
  EXPECT_EQ(store().getInt("l2_1").value_or(0), 1);
}

// The pulley's elf freed first: the cheer ends in the catapult room, then the room again on the
// door's view, the door shut for good and the hint back; the caged elf then ends the scene.
TEST_F(GoldThrows, ThePulleysElfFreedFirstCheersThenTheDoorShutsAndTheCageEndsTheScene) {
  readyVideo();
  readyToThrow("scene2_find_cage_later.txt");
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(throwOne(k, true)) << k;
  ASSERT_TRUE(run("until event root.sc_2a.scripete gataSpiridus 3000\nuntil sound c14 playing 500\nexpect frame root 8"));
  ASSERT_TRUE(h->runUntil([&] { return root()->currentFrame() == 7; }, 5000));
  EXPECT_TRUE(run("expect sound c14 stopped"));
  EXPECT_EQ(clip("sc_2")->x(), 1200);
  EXPECT_EQ(clip("sc_2.usa")->currentFrame(), 2);
  EXPECT_FALSE(shown("st"));
  EXPECT_TRUE(shown("dr"));
  EXPECT_TRUE(scene()->gateOpen());
  EXPECT_FALSE(h->node("root.sc_2.usa")->hasListener(rt::ev::kClick));
  EXPECT_TRUE(h->runUntil([&] { return shown("btHint"); }, 1000));
  ASSERT_TRUE(run("tap root.dr\ntap root.sc_2.spiridus\nuntil event root.sc_2.spiridus gataElf 3000\n"
                  "until sound j12_1 playing 6000\nuntil shown root.btn_next 20000"));
  EXPECT_FALSE(shown("btHint"));
  EXPECT_EQ(score(), 1310);
}

}  // namespace
