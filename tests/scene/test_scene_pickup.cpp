// The pick-up zoom (points, flight, hold, comments by episode) and the decoys.
#include "tests/scene/scene_fixture.h"

namespace scene_test {
namespace {


// Sends items through maresteElem and taps decoys, then follows points, position, sound and gate.
// A pick-up pays its points and starts any comment at once, flies the item to the marker, holds it
// there, then hides it, shows its twin in the banner and opens the gate. Chance decides the
// comment, so the random draws are scripted after the scene has started and before the pick-up.
// Decoys share the scene but pay nothing and leave the gate open.
class PickUpTest : public SceneRun {
 protected:
  // Scene n of the episode with its room in the middle view, the gate closed, ready to pick up.
  std::shared_ptr<FixtureScene> ready(TestEpisode& ep, int n, double roomX = 400) {
    ep.values.scenes[n - 1].room = "sc_1";
    ep.prepare = [roomX](FixtureScene& s) {
      s.onOpening = [roomX](FixtureScene& sc) { sc.room()->setX(roomX); };
    };
    return startScene(ep, n);
  }
  // Adds up the plays of all nine comment sounds, so a test can tell that no line was spoken,
  // whichever it might have been.
  size_t commentPlays() const {
    size_t n = 0;
    for (const char* c : {"c11", "c12", "c13", "c14", "ck1", "ck2", "ck3", "ck4", "ck5"}) n += plays(c);
    return n;
  }
};

TEST_F(PickUpTest, PointsAtTheStartThenAFlightToTheMarkerAHoldAndTheTwin) {
  TestEpisode ep(EpisodeId::GoldMine);
  auto s = ready(ep, 2);
  R.random().script({0.1, 0.1});
  auto item = clip("sc_1.el_0");
  s->maresteElem(item, 0);
  EXPECT_EQ(h->storeInt("punctaj"), 30);
  EXPECT_EQ(h->text("root.txtPT"), "30");
  auto room = clip("sc_1");
  // The last child is drawn on top, so the item flies over everything else in the room.
  EXPECT_EQ(room->getChildIndex(item.get()), room->numChildren() - 1);
  ms(500);
  // locElemM stands at (400, 60) on the root; the room is at x 400.
  EXPECT_NEAR(item->x(), 0, 1e-6);
  EXPECT_NEAR(item->y(), 60, 1e-6);
  EXPECT_NEAR(item->scaleX(), 3, 1e-9);
  // The two waits around the end of the hold bracket it: at 500 + 950 = 1450 ms the item is still
  // there, at 1550 ms it is gone and the scene has been told once.
  ms(950);
  EXPECT_TRUE(item->visible());
  EXPECT_EQ(s->pickUps, 0);
  ms(100);
  EXPECT_FALSE(item->visible());
  EXPECT_EQ(clip("banner_1.t_0")->alpha(), 1);
  EXPECT_EQ(s->pickUps, 1);
  EXPECT_TRUE(s->gateOpen());
}

TEST_F(PickUpTest, TheCommentFollowsTheEpisodesRuleAndTheSpeakerOfTheView) {
  struct Row {
    const char* name;
    EpisodeId id;
    int scene;
    double roomX;
    std::vector<double> draws;
    const char* line;   // nullptr: no comment
    const char* mouth;  // who speaks it
    int flagged;        // the scene was told a line is about to play
  };
  // Draws are used in order: School first decides whether to speak, GoldMine 1 and 2 go straight
  // to the speaker, and GoldMine 3 only picks a line. The last draw picks the line by its share of
  // the list: 0.4 of four lines is 1.6, so the second, c12; 0.5 of five is 2.5, so the third, ck3.
  // The room's x decides the view and with it whose mouth moves.
  const std::vector<Row> rows = {
      {"gold 1: the heroine of the middle view", EpisodeId::GoldMine, 1, 400, {0.1, 0.4}, "c12", "mcZorelle.gura", 1},
      {"gold 2: the companion of the left view", EpisodeId::GoldMine, 2, 1200, {0.9, 0.5}, "ck3", "mcZorelle1.dorbo.gura", 1},
      {"gold 3: always the heroine", EpisodeId::GoldMine, 3, -400, {0.9}, "c14", "mcZorelle2.gura", 1},
      {"school: one pick-up in four", EpisodeId::School, 1, 400, {0.5, 0.0, 0.0}, "c11", "mcZorelle.gura", 1},
      {"school: the other three", EpisodeId::School, 1, 400, {0.1}, nullptr, nullptr, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TestEpisode ep(row.id);
    auto s = ready(ep, row.scene, row.roomX);
    R.random().script(row.draws);
    const size_t before = commentPlays();
    s->maresteElem(clip("sc_1.el_0"), 0);
    if (row.line) {
      EXPECT_EQ(commentPlays(), before + 1);
      EXPECT_EQ(rec->plays.back().className, row.line);
      EXPECT_TRUE(clip(std::string("sc_1.") + row.mouth)->playing());
    } else {
      EXPECT_EQ(commentPlays(), before);
    }
    EXPECT_EQ(s->comments, row.flagged);
  }
}

TEST_F(PickUpTest, AtVolumeZeroNoCommentAndTheSameTiming) {
  toolkit::VarClass::_vol = 0;
  TestEpisode ep(EpisodeId::GoldMine);
  auto s = ready(ep, 1);
  // The same draws make c12 play in the table above, so the silence here comes from the volume
  // alone.
  R.random().script({0.1, 0.4});
  s->maresteElem(clip("sc_1.el_0"), 0);
  EXPECT_EQ(commentPlays(), 0u);
  EXPECT_EQ(s->comments, 0);
  ms(1450);
  EXPECT_TRUE(clip("sc_1.el_0")->visible());
  ms(100);
  EXPECT_FALSE(clip("sc_1.el_0")->visible());
}

TEST_F(PickUpTest, ADecoyPlaysOnceFromItsFrameAndLeavesTheGateOpen) {
  for (auto [id, from] : std::vector<std::pair<EpisodeId, int>>{{EpisodeId::GoldMine, 3}, {EpisodeId::School, 2}}) {
    TestEpisode ep(id);
    const int n = id == EpisodeId::GoldMine ? 2 : 1;
    ep.values.scenes[n - 1].room = "sc_1";
    ep.values.scenes[n - 1].decoys = {"elG1", "elG2"};
    ep.prepare = [](FixtureScene& s) {
      s.members = [](FixtureScene& sc, scene::Gate& g) { sc.armDecoys(g); };
    };
    auto s = startScene(ep, n);
    // The points may not have been stored yet, and a missing value counts as 0 both here and after
    // the taps.
    const int points = h->storeInt("punctaj").value_or(0);
    auto decoy = clip("sc_1.elG1");
    ASSERT_TRUE(h->tap("root.sc_1.elG1"));
    EXPECT_EQ(decoy->currentFrame(), from);
    EXPECT_TRUE(decoy->playing());
    ASSERT_TRUE(h->tap("root.sc_1.elG1"));  // in its animation: ignored
    // Two frames further on, not back at the first one: the second tap did not restart the
    // animation.
    EXPECT_EQ(decoy->currentFrame(), from + 2);
    h->ticks(10);
    // Ten ticks are more than the animation has left, so the decoy must have stopped by itself on
    // frame 6.
    EXPECT_EQ(decoy->currentFrame(), 6);
    EXPECT_FALSE(decoy->playing());
    EXPECT_EQ(clip("sc_1.elG2")->currentFrame(), 1);
    EXPECT_TRUE(s->gateOpen());
    EXPECT_EQ(h->storeInt("punctaj").value_or(0), points);
  }
}

}  // namespace
}  // namespace scene_test
