// Castle scene 1: the whole scene played through the real hit test, from the map on a fresh
// store and alone from a later store; its rules one by one; the hint through the simulated
// rewarded video.
#include <fstream>
#include <set>
#include <string>

#include "runtime/render.h"
#include "specialized/Niv1/BabyZorelle_sc1.h"
#include "tests/castle/castle_fixture.h"
#include "tests/support/banner_sweep.h"

namespace castle_test {
namespace {

class CastleScene1 : public CastleRun {
 protected:
  // The scene's controller, once attached.
  std::shared_ptr<castle::BabyZorelle_sc1> scene() const {
    std::shared_ptr<castle::BabyZorelle_sc1> last;
    if (auto r = h->clip("root"))
      for (auto& c : r->children())
        if (auto s = std::dynamic_pointer_cast<castle::BabyZorelle_sc1>(c)) last = s;
    return last;
  }
  // Boots, enters scene 1 and runs until its gate first opens (after the bubble).
  void enterRoom() {
    ASSERT_TRUE(boot());
    ASSERT_TRUE(run("wait 500\ntap root.scena_1\nuntil frame root 5 12000"));
    ASSERT_TRUE(h->runUntil([&] { return scene() && scene()->gateOpen(); }, 15000));
  }
  double roomScale() const { return clip("sc_1")->scaleX(); }
  int points() const { return h->storeInt("punctaj").value_or(0); }
};

TEST_F(CastleScene1, FromTheMapTheWholeSceneScores380AndOpensSceneTwo) {
  ASSERT_TRUE(boot());
  ASSERT_TRUE(play("scene1_play.txt"));
  EXPECT_EQ(h->storeInt("l1"), 2);
  EXPECT_EQ(h->storeInt("l2"), 1);
  EXPECT_EQ(h->storeInt("l3"), 0);
  // The new map breaks scene 2's padlock, then arms scenes 1 and 2.
  EXPECT_EQ(h->storeBool("f2"), false);
  ASSERT_TRUE(run("until frame root.scena_2 2 2000\nexpect frame root.scena_1 3\nexpect frame root.scena_3 1"));
}

TEST_F(CastleScene1, PlaysTheSameWhereArtIsHitWhereItIsDrawn) {
  // With a renderer, as in the window, art is hit by its drawn pixels, not by its box: every
  // tap of the play-through must still find its clip.
  rt::Renderer renderer;
  ASSERT_TRUE(boot());
  ASSERT_TRUE(play("scene1_play.txt"));
}

TEST_F(CastleScene1, AloneFromALaterStoreItPlaysAgainAndKeepsLaterScenesDone) {
  store().set("l1", 2);
  store().set("l2", 2);
  store().set("l3", 1);
  for (const char* f : {"f1", "f2", "f3"}) store().set(f, false);
  store().set("punctaj", 0);
  ASSERT_TRUE(boot());
  ASSERT_TRUE(play("scene1_play.txt"));
  EXPECT_EQ(h->storeInt("l2"), 2);
  EXPECT_EQ(h->storeInt("l3"), 1);
}

TEST_F(CastleScene1, LockedContainersRemarkAndReopenTheGate) {
  enterRoom();
  struct Row {
    const char* container;
    int view;  // arrow presses to the right before the tap
    int remark;
    const char* line;  // the heroine's line, or none: a second's pause
  };
  const Row rows[] = {{"usa", 0, 3, nullptr}, {"cufar", 0, 2, nullptr}, {"canal", 1, 6, "j5"}, {"cutie", 0, 1, "j4"}};
  auto s = scene();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.container);
    for (int i = 0; i < row.view; ++i) ASSERT_TRUE(run("press root.dr\nreleaseAt 760 250"));
    const int before = points();
    ASSERT_TRUE(h->tap(std::string("root.sc_1.") + row.container));
    EXPECT_FALSE(s->gateOpen());
    EXPECT_EQ(clip("sc_1.bula1")->currentFrame(), row.remark);
    EXPECT_GT(clip("sc_1.bula1")->y(), 0);
    EXPECT_EQ(roomScale(), 1);
    ASSERT_TRUE(h->runUntil([&] { return s->gateOpen(); }, row.line ? 5000 : 1100));
    EXPECT_EQ(clip("sc_1.bula1")->y(), -200);
    EXPECT_EQ(points(), before);
  }
}

TEST_F(CastleScene1, TheCabinetTakesTheFoundShapesAndZoomsBackWhenTheLastHasLanded) {
  enterRoom();
  auto s = scene();
  // Nothing found: the bubble shows all six, the room zooms in, waits and zooms back.
  ASSERT_TRUE(run("press root.dr\nreleaseAt 760 250\npress root.dr\nreleaseAt 760 250\ntap root.sc_1.usa1"));
  EXPECT_EQ(clip("sc_1.bula1")->currentFrame(), 4);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(clip("sc_1.bula1.f_" + std::to_string(i))->alpha(), 1) << i;
  ASSERT_TRUE(h->runUntil([&] { return s->gateOpen(); }, 3000));
  EXPECT_EQ(roomScale(), 1);
  EXPECT_EQ(points(), 0);
  // Three found: the three fly at once, +20 each, and the room zooms back after the third.
  ASSERT_TRUE(run("tap root.sc_1.f_6\npress root.st\nreleaseAt 40 250\ntap root.sc_1.f_4\ntap root.sc_1.f_5"));
  ASSERT_TRUE(run("press root.dr\nreleaseAt 760 250\ntap root.sc_1.usa2"));
  EXPECT_EQ(clip("sc_1.bula1")->currentFrame(), 5);
  EXPECT_EQ(clip("sc_1.bula1.f_6")->alpha(), 0);
  EXPECT_EQ(clip("sc_1.bula1.f_1")->alpha(), 1);
  ASSERT_TRUE(h->runUntil([&] { return s->shapesPlaced() == 3; }, 2000));
  EXPECT_EQ(points(), 120);
  for (int i : {4, 5, 6}) EXPECT_EQ(clip("sc_1.cifru.f_" + std::to_string(i))->currentFrame(), 2) << i;
  EXPECT_EQ(clip("sc_1.cifru.f_1")->currentFrame(), 1);
  ASSERT_TRUE(h->runUntil([&] { return s->gateOpen(); }, 1000));
  EXPECT_EQ(roomScale(), 1);
}

TEST_F(CastleScene1, TheCabinetsItemCannotBeReachedBeforeItsDoorsOpen) {
  // Between the closed doors the cabinet's key shows; a tap there must not take it (it would
  // count a seventh shape and leave the room zoomed with nothing to tap once the lock opens).
  enterRoom();
  auto s = scene();
  ASSERT_TRUE(run("press root.dr\nreleaseAt 760 250\npress root.dr\nreleaseAt 760 250"));
  auto room = clip("sc_1");
  const rt::Point gap = room->localToGlobal({1497.5, 226});
  h->pressAt(gap.x, gap.y);
  h->releaseAt(gap.x, gap.y);
  EXPECT_EQ(s->shapesFound(), 0);
  EXPECT_TRUE(clip("sc_1.ob_1")->visible());
  EXPECT_EQ(points(), 0);
  EXPECT_FALSE(clip("sc_1.ob_1")->mouseEnabled());
}

TEST_F(CastleScene1, TheShapeLockTakesTheTapOfTheCabinetDoorsItSitsOn) {
  // The lock's keyhole in its centre and each of its six slots: a tap there reaches a door
  // (with a renderer, as in the window, where art is hit where it is drawn).
  rt::Renderer renderer;
  enterRoom();
  ASSERT_TRUE(run("press root.dr\nreleaseAt 760 250\npress root.dr\nreleaseAt 760 250"));
  auto lock = clip("sc_1.cifru");
  std::vector<std::pair<std::string, rt::Point>> points = {{"keyhole", lock->localToGlobal({0, 0})},
                                                           {"below the keyhole", lock->localToGlobal({0, 8})}};
  for (int i = 1; i <= 6; ++i) {
    auto slot = clip("sc_1.cifru.f_" + std::to_string(i));
    points.push_back({"slot " + std::to_string(i), slot->localToGlobal({0, 0})});
  }
  for (const auto& [where, p] : points) {
    rt::DisplayObject* who = test_support::pressedAt(rt::R(), p.x, p.y);
    ASSERT_TRUE(who) << where << " reaches nothing";
    EXPECT_TRUE(who->name() == "usa1" || who->name() == "usa2") << where << " reaches " << who->path();
  }
  // And the tap on the keyhole opens the lock's remark, as a tap on a door does.
  const rt::Point keyhole = points[0].second;
  h->pressAt(keyhole.x, keyhole.y);
  h->releaseAt(keyhole.x, keyhole.y);
  EXPECT_FALSE(scene()->gateOpen());
  const int remark = clip("sc_1.bula1")->currentFrame();
  EXPECT_TRUE(remark == 4 || remark == 5) << remark;
}

// Shown nodes named `name` in the subtree (the node itself included).
int shownNamed(const rt::DisplayObject& n, const std::string& name) {
  if (!n.visible()) return 0;
  int count = n.name() == name;
  if (auto c = dynamic_cast<const rt::Container*>(&n))
    for (auto& child : c->children()) count += shownNamed(*child, name);
  return count;
}

TEST_F(CastleScene1, TheChestStopsGlowingWhenItsKeyIsTaken) {
  // The play-through up to the open chest with the door's key waiting in its glow.
  std::ifstream in(std::string(ZORELLE_TEST_DIR) + "/castle/scene1_play.txt");
  std::string script, line;
  while (std::getline(in, line)) {
    script += line + "\n";
    if (line.rfind("until frame root.sc_1.cufar 22", 0) == 0) break;
  }
  ASSERT_TRUE(boot());
  ASSERT_TRUE(run(script));
  EXPECT_GE(shownNamed(*clip("sc_1.cufar"), "glow"), 1);
  ASSERT_TRUE(run("tap root.sc_1.cufar.mc\nexpect alpha root.ob_5 1\nwait 1200"));
  EXPECT_EQ(shownNamed(*clip("sc_1.cufar"), "glow"), 0);
  EXPECT_EQ(clip("sc_1.cufar")->currentFrame(), 22);
}

TEST_F(CastleScene1, TheLowerDrawerKeepsItsDepthThroughEveryZoomBack) {
  enterRoom();
  auto s = scene();
  auto room = clip("sc_1");
  auto drawer = clip("sc_1.sertar2");
  const int depth = room->getChildIndex(drawer.get());
  // The lock's zoom back comes before any empty container was opened.
  ASSERT_TRUE(run("press root.dr\nreleaseAt 760 250\npress root.dr\nreleaseAt 760 250\ntap root.sc_1.usa1"));
  ASSERT_TRUE(h->runUntil([&] { return s->gateOpen(); }, 3000));
  EXPECT_EQ(room->getChildIndex(drawer.get()), depth);
  // An empty container raises the drawer while it is open, and the zoom back puts it back.
  ASSERT_TRUE(run("press root.st\nreleaseAt 40 250\ntap root.sc_1.patura"));
  ASSERT_TRUE(h->runUntil([&] { return clip("sc_1.patura")->currentFrame() == 4; }, 1000));
  EXPECT_EQ(room->getChildIndex(drawer.get()), room->numChildren() - 1);
  ASSERT_TRUE(h->runUntil([&] { return s->gateOpen(); }, 3000));
  EXPECT_EQ(room->getChildIndex(drawer.get()), depth);
  EXPECT_EQ(clip("sc_1.patura")->currentFrame(), 1);
  // Empty containers open again every time.
  ASSERT_TRUE(h->tap("root.sc_1.patura"));
  EXPECT_FALSE(s->gateOpen());
}

TEST_F(CastleScene1, ShapesCanBeTappedWhileACheerPlays) {
  enterRoom();
  test_support::recorder(rt::R().sound());
  ASSERT_TRUE(run("tap root.sc_1.f_2\ntap root.sc_1.f_3"));
  EXPECT_EQ(points(), 40);
  EXPECT_EQ(clip("f_2")->alpha(), 1);
  EXPECT_EQ(clip("f_3")->alpha(), 1);
  EXPECT_FALSE(clip("sc_1.f_2")->visible());
  size_t cheers = 0;
  for (auto& p : test_support::recorder(rt::R().sound()).plays)
    if (p.className.size() == 2 && p.className[0] == 'c') ++cheers;
  EXPECT_EQ(cheers, 2u);
  EXPECT_TRUE(scene()->gateOpen());
}

TEST_F(CastleScene1, TheHeroinesMouthTalksThroughHerLinesAndClosesAfter) {
  ASSERT_TRUE(boot());
  ASSERT_TRUE(run("wait 500\ntap root.scena_1\nuntil frame root 5 12000\nwait 1500"));
  auto mouth = clip("sc_1.mcZorelle.gura");
  std::set<int> frames;
  for (int i = 0; i < 60; ++i) {
    h->ticks(1);
    frames.insert(mouth->currentFrame());
  }
  EXPECT_TRUE(mouth->playing());
  EXPECT_EQ(frames, (std::set<int>{2, 3, 4, 5, 6, 7, 8, 9}));
  ASSERT_TRUE(h->runUntil([&] { return scene() && scene()->gateOpen(); }, 15000));
  EXPECT_EQ(mouth->currentFrame(), 1);
  EXPECT_FALSE(mouth->playing());
}

TEST_F(CastleScene1, TheHintThroughTheSimulatedVideoPointsAtTheFirstMissingShape) {
  useSimulatedServices();
  ASSERT_TRUE(boot());
  ASSERT_TRUE(play("scene1_hint.txt"));
}

}  // namespace
}  // namespace castle_test
