// The scene scaffold: the room set-up, the input gate, the speech bubble in both chaining
// modes, the room views and the handed-over guard.
#include "tests/scene/scene_fixture.h"

namespace scene_test {
namespace {


class SceneRoomTest : public SceneRun {
 protected:
  // A scene whose gate arms a click on `el_0` (counted) and on `box` while it shows frame 1.
  std::shared_ptr<FixtureScene> countingScene(TestEpisode& ep, int n = 1, int frame = 2) {
    ep.prepare = [this](FixtureScene& s) {
      s.members = [this](FixtureScene& sc, scene::Gate& g) {
        g.click(sc.roomClip("el_0"), [this](rt::Event&) { ++taps; });
        if (auto box = sc.roomClip("box"); box && box->currentFrame() == 1)
          g.click(box, [this](rt::Event&) { ++boxTaps; });
      };
    };
    return startScene(ep, n, frame);
  }
  // A scene of the episode whose room opens with a bubble of two lines (the companion's second
  // when `companion`); `started` is set once the bubble has closed.
  void speakTwo(TestEpisode& ep, bool companion) {
    ep.prepare = [this, companion](FixtureScene& s) {
      s.onOpening = [this, companion](FixtureScene& sc) {
        auto second = sc.roomClip(companion ? "mcZorelle.dorbo.gura" : "mcZorelle.gura");
        sc.speak({{"j1", sc.roomClip("mcZorelle.gura")}, {companion ? "k1" : "j2", second}}, [this] { started = true; });
      };
    };
    startScene(ep, 1);
  }
  int taps = 0, boxTaps = 0;
  bool started = false;
};

TEST_F(SceneRoomTest, TheRoomSetUpRunsInOrder) {
  store().set("punctaj", 120);
  {
    // Castle scene 1: the scene moves the root to its room frame; the mouths stop where they are.
    TestEpisode ep(EpisodeId::Castle);
    ep.prepare = [this](FixtureScene&) {
      auto r = root();
      r->findAs<rt::Clip>("sc_1.mcZorelle.gura")->gotoAndPlay(2);
    };
    auto s = startScene(ep, 1);
    EXPECT_EQ(root()->currentFrame(), 5);
    auto mouth = clip("sc_1.mcZorelle.gura");
    EXPECT_FALSE(mouth->playing());
    EXPECT_EQ(mouth->currentFrame(), 2);
    EXPECT_EQ(h->text("root.txtPT"), "120");
    auto arrow = clip("sc_1.mcSageata");
    EXPECT_FALSE(arrow->visible());
    EXPECT_EQ(arrow->y(), -200);
    EXPECT_FALSE(arrow->mouseEnabled());
    EXPECT_TRUE(s->gateOpen());
    EXPECT_TRUE(s->hintPolling());
    EXPECT_FALSE(clip("btn_next")->visible());
  }
  {
    // Gold mine: every mouth closed, hidden items and the marker take no pointer input.
    TestEpisode ep(EpisodeId::GoldMine);
    ep.prepare = [this](FixtureScene&) { root()->findAs<rt::Clip>("sc_1.mcZorelle2.dorbo.gura")->gotoAndPlay(2); };
    startScene(ep, 1);
    auto mouth = clip("sc_1.mcZorelle2.dorbo.gura");
    EXPECT_EQ(mouth->currentFrame(), 1);
    EXPECT_FALSE(mouth->playing());
    EXPECT_FALSE(clip("sc_1.el_1")->mouseEnabled());
    EXPECT_FALSE(clip("sc_1.el_1")->mouseChildren());
    EXPECT_TRUE(clip("sc_1.el_0")->mouseEnabled());
    EXPECT_FALSE(clip("locElemM")->mouseEnabled());
    EXPECT_EQ(h->text("root.txtPT1"), "120");
    EXPECT_FALSE(h->tap("root.sc_1.el_1"));
  }
}

TEST_F(SceneRoomTest, TheGateIsIdempotentAndReadsItsConditionsWhenItOpens) {
  TestEpisode ep(EpisodeId::Castle);
  auto s = countingScene(ep);
  s->enableGame();  // already open
  ASSERT_TRUE(h->tap("root.sc_1.el_0"));
  EXPECT_EQ(taps, 1);
  ASSERT_TRUE(h->tap("root.sc_1.box"));
  EXPECT_EQ(boxTaps, 1);

  s->disableGame();
  s->disableGame();
  ASSERT_TRUE(h->tap("root.sc_1.el_0"));
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(s->gateOpen());

  // The box is only a member while it shows frame 1 when the gate opens.
  clip("sc_1.box")->gotoAndStop(2);
  s->enableGame();
  ASSERT_TRUE(h->tap("root.sc_1.box"));
  EXPECT_EQ(boxTaps, 1);
  clip("sc_1.box")->gotoAndStop(1);
  ASSERT_TRUE(h->tap("root.sc_1.box"));
  EXPECT_EQ(boxTaps, 1);
  s->disableGame();
  s->enableGame();
  // A member armed while on frame 1 stays armed when its frame changes.
  clip("sc_1.box")->gotoAndStop(3);
  ASSERT_TRUE(h->tap("root.sc_1.box"));
  EXPECT_EQ(boxTaps, 2);
}

TEST_F(SceneRoomTest, TheHintButtonWorksOnlyWhileTheGateIsOpen) {
  TestEpisode ep(EpisodeId::Castle);
  auto s = countingScene(ep);
  video->readyIn(0);
  h->ticks(1);
  ASSERT_TRUE(clip("btHint")->visible());
  s->disableGame();
  ASSERT_TRUE(h->tap("root.btHint"));
  EXPECT_FALSE(popShown());
  s->enableGame();
  ASSERT_TRUE(h->tap("root.btHint"));
  EXPECT_TRUE(popShown());
  EXPECT_FALSE(s->gateOpen());
}

TEST_F(SceneRoomTest, GateLooksByEpisode) {
  {
    // Castle: opening parks the remark bubble; no hand cursor.
    TestEpisode ep(EpisodeId::Castle);
    auto s = countingScene(ep);
    EXPECT_EQ(clip("sc_1.bula1")->y(), -200);
    EXPECT_FALSE(clip("sc_1.el_0")->handCursor());
  }
  {
    // Gold mine: armed members show the hand cursor; closing puts the root's cursor on frame 1.
    TestEpisode ep(EpisodeId::GoldMine);
    auto s = countingScene(ep);
    EXPECT_EQ(clip("sc_1.bula1")->y(), 100);
    EXPECT_TRUE(clip("sc_1.el_0")->handCursor());
    EXPECT_TRUE(clip("btHint")->handCursor());
    clip("cursor")->gotoAndStop(2);
    s->disableGame();
    EXPECT_FALSE(clip("sc_1.el_0")->handCursor());
    EXPECT_EQ(clip("cursor")->currentFrame(), 1);
  }
}

TEST_F(SceneRoomTest, BubblesChainTheirTwoLinesAsTheEpisodeDoes) {
  // After each step: plays of the pop-in and pop-out sounds and of the two lines, the bubble's
  // frame, and whether the opening has gone on.
  struct Step {
    double ms;
    size_t in, out, first, second;
    int frame;
    bool started;
  };
  struct Row {
    EpisodeId id;
    bool companion;
    std::vector<Step> steps;
  };
  const std::vector<Row> rows = {
      // Castle: 0.5 s pops; the bubble closes after the first line and opens again on frame 2.
      {EpisodeId::Castle, false,
       {{0, 1, 0, 0, 0, 1, false}, {500, 1, 0, 1, 0, 1, false}, {1000, 1, 1, 1, 0, 1, false},
        {500, 2, 1, 1, 0, 2, false}, {500, 2, 1, 1, 1, 2, false}, {1000, 2, 2, 1, 1, 2, false},
        {500, 2, 2, 1, 1, 2, true}}},
      // Gold mine: 1 s pops; the bubble stays open and the companion answers at once.
      {EpisodeId::GoldMine, true,
       {{0, 1, 0, 0, 0, 1, false}, {1000, 1, 0, 1, 0, 1, false}, {1000, 1, 0, 1, 1, 2, false},
        {1000, 1, 1, 1, 1, 2, false}, {1000, 1, 1, 1, 1, 2, true}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.companion ? "gold mine" : "castle");
    rec->clear();
    started = false;
    TestEpisode ep(row.id);
    speakTwo(ep, row.companion);
    auto bubble = clip("sc_1.mcBula");
    EXPECT_TRUE(bubble->visible());
    int n = 0;
    for (const auto& step : row.steps) {
      SCOPED_TRACE(++n);
      ms(step.ms);
      EXPECT_EQ(plays("aparitie_in"), step.in);
      EXPECT_EQ(plays("aparitie_out"), step.out);
      EXPECT_EQ(plays("j1"), step.first);
      EXPECT_EQ(plays(row.companion ? "k1" : "j2"), step.second);
      EXPECT_EQ(bubble->currentFrame(), step.frame);
      EXPECT_EQ(started, step.started);
    }
    EXPECT_NEAR(bubble->alpha(), 0, 1e-9);
    EXPECT_NEAR(bubble->scaleX(), 0, 1e-9);
    // The gold mine's bubble is raised above the room's children.
    auto room = clip("sc_1");
    EXPECT_EQ(room->getChildIndex(bubble.get()) == room->numChildren() - 1, row.companion);
  }
}

TEST_F(SceneRoomTest, AtVolumeZeroTheBubbleStillWaitsForEveryLine) {
  toolkit::VarClass::_vol = 0;
  TestEpisode ep(EpisodeId::Castle);
  speakTwo(ep, false);
  ms(3950);
  EXPECT_FALSE(started);
  ms(100);
  EXPECT_TRUE(started);
  for (auto& p : rec->plays) EXPECT_EQ(p.volume, 0) << p.className;
}

TEST_F(SceneRoomTest, ArrowsStepTheRoomAndHideAtTheEnds) {
  struct Row {
    EpisodeId id;
    int scene;
    const char *left, *right;
    double ends[3];
  };
  for (Row row : {Row{EpisodeId::Castle, 1, "st", "dr", {0, -450, -900}},
                  Row{EpisodeId::Castle, 3, "st3", "dr3", {300, -100, -500}},
                  Row{EpisodeId::School, 2, "st", "dr", {1200, 400, -400}}}) {
    SCOPED_TRACE(row.left + std::string(" ") + std::to_string(row.ends[0]));
    TestEpisode ep(row.id);
    ep.values.scenes[row.scene - 1].room = "sc_1";
    ep.values.scenes[row.scene - 1].roomFrame = 0;
    ep.prepare = [&](FixtureScene& s) {
      s.members = [](FixtureScene& sc, scene::Gate& g) { sc.armArrows(g); };
      s.onOpening = [&](FixtureScene& sc) {
        sc.room()->setX(row.ends[0]);
        sc.arataLocuri();
        sc.startGame();
      };
    };
    startScene(ep, row.scene);
    const std::string L = std::string("root.") + row.left, Rt = std::string("root.") + row.right;
    auto shown = [&](const std::string& p) { return h->visible(p).value_or(false); };
    auto x = [&] { return clip("sc_1")->x(); };
    EXPECT_FALSE(shown(L));
    EXPECT_TRUE(shown(Rt));
    ASSERT_TRUE(h->press(Rt));
    EXPECT_EQ(x(), row.ends[1]);
    EXPECT_TRUE(shown(L) && shown(Rt));
    ASSERT_TRUE(h->press(Rt));
    EXPECT_EQ(x(), row.ends[2]);
    EXPECT_TRUE(shown(L));
    EXPECT_FALSE(shown(Rt));
    ASSERT_TRUE(h->press(L));
    EXPECT_EQ(x(), row.ends[1]);
    EXPECT_TRUE(shown(L) && shown(Rt));
    EXPECT_TRUE(ep.scenes.back()->gateOpen());
    h->releaseAt(0, 0);
  }
}

TEST_F(SceneRoomTest, TheSpeakerOfTheViewFollowsTheRoom) {
  TestEpisode ep(EpisodeId::GoldMine);
  auto s = startScene(ep, 1);
  for (auto [x, who] : std::vector<std::pair<double, std::string>>{{1200, "mcZorelle1"}, {400, "mcZorelle"}, {-400, "mcZorelle2"}}) {
    clip("sc_1")->setX(x);
    EXPECT_EQ(s->mouthOfView(false), clip("sc_1." + who + ".gura")) << x;
    EXPECT_EQ(s->mouthOfView(true), clip("sc_1." + who + ".dorbo.gura")) << x;
  }
}

TEST_F(SceneRoomTest, ALeftControllersLateStepsOpenNothing) {
  TestEpisode ep(EpisodeId::Castle);
  auto s = countingScene(ep);
  s->disableGame();
  // A chime, a timer and a tween end that would open the input after the scene has been left.
  s->effect("magic", [s] { s->enableGame(); });
  s->later(300, [s] { s->enableGame(); });
  s->handOver();
  ms(1000);
  EXPECT_FALSE(s->gateOpen());
  ASSERT_TRUE(h->tap("root.sc_1.el_0"));
  EXPECT_EQ(taps, 0);
}

// A scene's lines are made ready as it starts and stay ready past its hand-over (its closing
// line is often said after it) and through a hand-on to another controller of the same scene
// (a close-up's way back into the room), until it hands on elsewhere.
TEST_F(SceneRoomTest, TheScenesLinesAreReadyFromItsStartToItsHandOnElsewhere) {
  using Lines = std::vector<std::string>;
  // The same scene played with and without its list of lines: the same plays at the same
  // moments, the same trace; only the audio output hears of the list.
  auto play = [this](const Lines& lines, Lines* trace) -> std::vector<test_support::RecordingAudioBackend::Play> {
    rec->clear();
    TestEpisode ep(EpisodeId::Castle);
    ep.values.scenes[0].voiceLines = lines;
    rt::clearTrace();
    auto s = countingScene(ep);
    const Lines ready = lines.empty() ? Lines{} : Lines({"j1", "k1"});
    EXPECT_EQ(rec->prepared, ready);
    ms(2000);
    EXPECT_TRUE(h->tap("root.sc_1.el_0"));
    s->effect("magic", [] {});
    ms(2000);
    s->handOver();
    EXPECT_TRUE(rec->released.empty());
    auto again = s->handOn(ep.values.sceneIds[0]);
    EXPECT_TRUE(again);
    EXPECT_EQ(rec->prepared, ready) << "shared, not made ready again";
    EXPECT_TRUE(rec->released.empty());
    ms(500);
    if (again) again->handOn(ep.values.mapId);
    EXPECT_EQ(rec->released, ready);
    *trace = rt::traceLines();
    return rec->plays;
  };
  Lines withTrace, withoutTrace;
  auto with = play({"j1", "k1", "no_such_line"}, &withTrace);  // an unknown name is skipped
  auto without = play({}, &withoutTrace);
  ASSERT_FALSE(with.empty());
  ASSERT_EQ(with.size(), without.size());
  for (size_t i = 0; i < with.size(); ++i) {
    EXPECT_EQ(with[i].className, without[i].className) << i;
    EXPECT_EQ(with[i].startMs, without[i].startMs) << i;
  }
  EXPECT_EQ(withTrace, withoutTrace);
}

TEST_F(SceneRoomTest, AResetDropsTheStepsOfTheAttemptBefore) {
  TestEpisode ep(EpisodeId::Castle);
  auto s = countingScene(ep);
  int shown = 0;
  s->effect("magic", s->forThisAttempt([&] { ++shown; }));
  s->later(100, s->forThisAttempt([&] { ++shown; }));
  s->newAttempt();
  s->later(100, s->forThisAttempt([&] { shown += 10; }));
  ms(1000);
  EXPECT_EQ(shown, 10);
}

TEST_F(SceneRoomTest, AGoneControllersButtonDoesNothing) {
  TestEpisode ep(EpisodeId::Castle);
  auto s = countingScene(ep);
  std::weak_ptr<FixtureScene> weak = s;
  bool ran = false;
  auto action = s->life().bind([&ran] { ran = true; });
  root()->removeChild(s);
  s.reset();
  ep.scenes.clear();
  ASSERT_TRUE(weak.expired());
  action();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace scene_test
