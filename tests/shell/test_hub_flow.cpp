// The hub's screens after the start: the title screen, the episode map with the episode
// module it loads and unloads, the final score screen, and what must hold across visits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "reusables/AdMobAs.h"
#include "runtime/input.h"
#include "runtime/module.h"
#include "runtime/trace.h"
#include "runtime/sound.h"
#include "tests/shell/hub_fixture.h"
#include "tests/support/capture_stderr.h"
#include "tests/support/recording_audio.h"

using namespace toolkit;
using namespace hub;
using namespace shell;

using namespace hub_test;

namespace {

bool logHas(const std::string& line) {
  const auto& l = fixtureLog().lines;
  return std::find(l.begin(), l.end(), line) != l.end();
}

// The stage point at the centre of a node's box.
rt::Point centreOf(HubRun& run, const std::string& path) {
  auto c = run.h->centre(path);
  EXPECT_TRUE(c) << path;
  return c.value_or(rt::Point{});
}

TEST(HubEpisode, BackIsIgnoredBeforeArrivalAndUnloadingSilencesTheEpisode) {
  HubRun run;
  ASSERT_TRUE(run.bootToTitle());
  ASSERT_TRUE(run.toMap());
  BabyZorelle_main::setModuleFile(1, kFixtureEpisode + ".zmod");
  // The episode button and then the back button, pressed in the same tick: the back press comes
  // before the module has arrived.
  rt::Point niv1 = centreOf(run, "root.niv1");
  rt::Point back{44, 44};  // where the back button stands on the episode frame
  std::vector<std::string> pressed;
  run.R.stage().addListener(rt::ev::kPointerDown, rt::ListenerKey(&pressed, "test"),
                            [&](rt::Event& e) { pressed.push_back(e.targetName()); });
  run.R.input().press(niv1.x, niv1.y);
  run.R.input().release(niv1.x, niv1.y);
  run.R.input().press(back.x, back.y);
  run.R.input().release(back.x, back.y);
  run.R.step();
  EXPECT_EQ(pressed, (std::vector<std::string>{"niv1", "btn_back"}));
  EXPECT_EQ(run.frame(), 4);
  EXPECT_EQ(VarClass::_levelLoad, 1);
  EXPECT_EQ(fixtureLog().boots, 0);
  EXPECT_TRUE(run.armed("root.btn_back"));
  run.R.step();  // the module arrives; the back press changed nothing
  EXPECT_EQ(run.frame(), 4);
  ASSERT_EQ(fixtureLog().boots, 1);
  auto map = run.lastController<BabyZorelle_main>();
  ASSERT_TRUE(map && map->episodeContent());
  EXPECT_TRUE(map->episodeContent()->onStage());
  EXPECT_EQ(run.h->node("root.mcLoad.episode"), map->episodeContent()->parentRef());
  if (const char* d = std::getenv("ZORELLE_SCREENSHOT_DIR")) {
    EXPECT_TRUE(run.h->screenshot(std::string(d) + "/hub_episode.png"));
  }
  // The episode runs: a frame handler, a tween, a repeating timer.
  run.h->advanceMs(500);
  for (const char* what : {"frame", "tween", "tick"}) EXPECT_TRUE(logHas(what)) << what;
  auto beeps = test_support::recorder(run.R.sound()).playsOf("beep");
  ASSERT_EQ(beeps.size(), 1u);

  const int maps = run.controllers<BabyZorelle_main>();
  ASSERT_TRUE(run.h->tap("root.btn_back"));
  EXPECT_EQ(run.frame(), 3);
  EXPECT_EQ(run.controllers<BabyZorelle_main>(), maps + 1);
  for (const char* b : {"root.niv1", "root.niv2", "root.niv3", "root.btn_more1"}) EXPECT_TRUE(run.armed(b)) << b;
  // Nothing of the episode runs any more, not even its wait for the advert wrapper.
  fixtureLog().lines.clear();
  run.advert->dismiss();
  run.h->advanceMs(3000);
  EXPECT_TRUE(fixtureLog().lines.empty()) << fixtureLog().lines.front();
  EXPECT_EQ(fixtureLog().alive, 0);
  auto& stops = test_support::recorder(run.R.sound()).stops;
  EXPECT_NE(std::find(stops.begin(), stops.end(), beeps[0].id), stops.end());
  // A later visit of the episode frame starts with an empty mcLoad and a fresh copy.
  ASSERT_TRUE(run.playEpisode(1));
  EXPECT_EQ(fixtureLog().boots, 2);
  auto load = std::static_pointer_cast<rt::Container>(run.h->node("root.mcLoad"));
  ASSERT_TRUE(load);
  EXPECT_EQ(load->numChildren(), 1);
}

TEST(HubEpisode, FinGameLeadsToTheMapOrAfterTheSchoolToTheFinalScreen) {
  for (int episode = 1; episode <= 3; ++episode) {
    SCOPED_TRACE("episode " + std::to_string(episode));
    HubRun run;
    ASSERT_TRUE(run.bootToTitle());
    ASSERT_TRUE(run.toMap());
    ASSERT_TRUE(run.playEpisode(episode));
    // The episode raises "finGame" from its own code and goes on running that code.
    ASSERT_TRUE(finishFixtureEpisode());
    EXPECT_TRUE(logHas("after finGame 1"));
    EXPECT_EQ(fixtureLog().alive, 1);  // kept until that code has returned
    EXPECT_EQ(run.frame(), episode < 3 ? 3 : 5);
    EXPECT_FALSE(run.h->node("root.mcLoad"));
    run.h->ticks(1);
    EXPECT_EQ(fixtureLog().alive, 0);
    if (episode < 3) {
      for (const char* b : {"root.niv1", "root.niv2", "root.niv3"}) EXPECT_TRUE(run.armed(b)) << b;
    } else {
      EXPECT_EQ(run.controllers<BabyZorelle_scF>(), 1);
    }
  }
}

TEST(HubEpisode, AModuleThatCannotBeLoadedReturnsToTheMap) {
  HubRun run;
  ASSERT_TRUE(run.bootToTitle());
  ASSERT_TRUE(run.toMap());
  BabyZorelle_main::setModuleFile(2, "Princess Zorelle Nowhere.zmod");
  const int maps = run.controllers<BabyZorelle_main>();
  ASSERT_TRUE(run.h->tap("root.niv2"));
  run.h->ticks(1);
  EXPECT_EQ(run.frame(), 3);
  EXPECT_EQ(run.controllers<BabyZorelle_main>(), maps + 1);
  EXPECT_TRUE(run.h->traceContains("could not be loaded"));
  for (const char* b : {"root.niv1", "root.niv2", "root.niv3"}) EXPECT_TRUE(run.armed(b)) << b;
  // The map works as before.
  ASSERT_TRUE(run.playEpisode(1));
}

TEST(HubEpisode, EachButtonLoadsItsEpisodeModuleUnknownOnesReturnToTheMap) {
  const char* names[] = {"Princess Zorelle Castle Escape", "Princess Zorelle Gold Mine",
                         "Princess Zorelle School Escape"};
  HubRun run;
  ASSERT_TRUE(run.bootToTitle());
  ASSERT_TRUE(run.toMap());
  for (int n = 1; n <= 3; ++n) {
    const std::string name = names[n - 1];
    SCOPED_TRACE(name);
    auto map = run.lastController<BabyZorelle_main>();
    ASSERT_TRUE(map);
    ASSERT_TRUE(run.h->tap("root.niv" + std::to_string(n)));
    ASSERT_TRUE(map->loader());
    EXPECT_EQ(map->loader()->moduleName(), name);
    EXPECT_EQ(VarClass::_levelLoad, n);
    run.h->ticks(1);
    if (rt::moduleRegistered(name)) {
      // The episode exists: it runs in mcLoad; the back button leaves it.
      EXPECT_EQ(run.frame(), 4);
      EXPECT_TRUE(map->episodeContent());
      ASSERT_TRUE(run.h->tap("root.btn_back"));
    } else {
      // Not built yet: the load fails and the map comes back as after the back button.
      EXPECT_TRUE(run.h->traceContains("unknown module \"" + name + "\""));
    }
    EXPECT_EQ(run.frame(), 3);
    EXPECT_NE(run.lastController<BabyZorelle_main>(), map);
    EXPECT_FALSE(run.h->node("root.mcLoad"));
  }
}

// An episode that is not in this build: the console says so in plain words, once however
// often it is chosen, and shows no module load failure.
TEST(HubEpisode, AnEpisodeNotBuiltYetIsNamedOnceOnTheConsole) {
  HubRun run;
  ASSERT_TRUE(run.bootToTitle());
  ASSERT_TRUE(run.toMap());
  ASSERT_FALSE(rt::moduleRegistered("Princess Zorelle Gold Mine"));
  rt::setTraceEcho(true);
  const std::string console = test_support::stderrOf([&] {
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(run.h->tap("root.niv2"));
      run.h->ticks(2);
      ASSERT_EQ(run.frame(), 3);
    }
  });
  rt::setTraceEcho(false);
  EXPECT_EQ(console, "[runtime] The gold mine is not in this version of the game yet: only the castle can be played for now.\n");
}

// Reaches the final screen with `total` as the play-through's score and `before` as the last
// ten totals.
void toFinal(HubRun& run, const std::vector<double>& before, int total) {
  ASSERT_TRUE(run.bootToTitle());
  if (!before.empty()) run.store().set("arrPunctaj", before);
  ASSERT_TRUE(run.toMap());
  ASSERT_TRUE(run.playEpisode(3));
  run.store().set("punctaj", total);
  ASSERT_TRUE(finishFixtureEpisode());
  ASSERT_EQ(run.frame(), 5);
}

TEST(HubFinal, RecordsTheTotalAndShowsTheBestOfTheLastTen) {
  struct Case {
    const char* what;
    std::vector<double> before;  // empty: as written at the first start
    int total;
    std::vector<double> after;
    const char* best;
  };
  const Case cases[] = {
      {"first play-through", {}, 250, {0, 0, 0, 0, 0, 0, 0, 0, 0, 250}, "250"},
      {"an earlier total is better", {0, 0, 0, 0, 900, 0, 0, 0, 0, 40}, 100,
       {0, 0, 0, 900, 0, 0, 0, 0, 40, 100}, "900"},
      {"the best was eleven play-throughs ago", {900, 10, 20, 30, 40, 50, 60, 70, 80, 90}, 5,
       {10, 20, 30, 40, 50, 60, 70, 80, 90, 5}, "90"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HubRun run;
    toFinal(run, c.before, c.total);
    EXPECT_EQ(run.store().getNumberList("arrPunctaj"), c.after);
    EXPECT_EQ(run.h->text("root.txtPG"), std::to_string(c.total));
    EXPECT_EQ(run.h->text("root.txtPH"), c.best);
  }
}

TEST(HubFinal, ButtonsWaitForBothFadesAndReplayRunsOnce) {
  HubRun run;
  toFinal(run, {}, 120);
  // During the fades nothing is armed.
  run.h->advanceMs(1000);
  ASSERT_TRUE(run.h->tap("root.joc1"));
  ASSERT_TRUE(run.h->tap("root.btn_replay"));
  EXPECT_EQ(run.frame(), 5);
  EXPECT_TRUE(run.R.platform().openedLinks.empty());
  run.h->advanceMs(2100);
  EXPECT_EQ(run.h->alpha("root.joc1"), 1);
  EXPECT_EQ(run.h->alpha("root.joc2"), 1);
  if (const char* d = std::getenv("ZORELLE_SCREENSHOT_DIR")) {
    EXPECT_TRUE(run.h->screenshot(std::string(d) + "/hub_final.png"));
  }
  for (const char* b : {"root.joc1", "root.joc2", "root.btn_replay"}) {
    EXPECT_TRUE(run.armed(b)) << b;
    EXPECT_EQ(run.h->node(b)->listenerCount(rt::ev::kPointerDown), 1u) << b;
  }
  ASSERT_TRUE(run.h->tap("root.joc2"));
  ASSERT_TRUE(run.h->tap("root.joc1"));
  EXPECT_EQ(run.R.platform().openedLinks,
            (std::vector<std::string>{BabyZorelle_scF::storeLink(2), BabyZorelle_scF::storeLink(1)}));
  EXPECT_EQ(BabyZorelle_scF::storeLink(1), std::string("market://details?id=") + cfg::kStoreId1);

  const int titles = run.controllers<BabyZorelle>();
  ASSERT_TRUE(run.h->tap("root.btn_replay"));
  EXPECT_EQ(run.frame(), 2);
  EXPECT_EQ(run.controllers<BabyZorelle>(), titles + 1);
  EXPECT_EQ(run.h->visible("root.creditsMc"), false);
  EXPECT_EQ(run.store().getInt("punctaj"), 0);
  // One press of play attaches one map.
  const int maps = run.controllers<BabyZorelle_main>();
  ASSERT_TRUE(run.toMap());
  EXPECT_EQ(run.controllers<BabyZorelle_main>(), maps + 1);
}

// The final screen's two tiles show the first two games of the more-games panel, and open
// the same store pages as that panel's tiles do.
TEST(HubFinal, EachStoreTileOpensThePageOfTheGameItShows) {
  HubRun run;
  ASSERT_TRUE(run.bootToTitle());
  ASSERT_TRUE(run.h->tap("root.btn_more"));
  run.h->advanceMs(200);  // the packaged list has been read
  for (const char* tile : {"root.moregames.panel.joc1", "root.moregames.panel.joc2"})
    ASSERT_TRUE(run.h->tap(tile)) << tile;
  ASSERT_TRUE(run.h->tap("root.moregames.panel.bt_exit"));
  const auto panelLinks = run.R.platform().openedLinks;
  ASSERT_EQ(panelLinks.size(), 2u);
  run.R.platform().openedLinks.clear();

  ASSERT_TRUE(run.toMap());
  ASSERT_TRUE(run.playEpisode(3));
  ASSERT_TRUE(finishFixtureEpisode());
  run.h->advanceMs(3100);
  for (const char* tile : {"root.joc1", "root.joc2"}) ASSERT_TRUE(run.h->tap(tile)) << tile;
  EXPECT_EQ(run.R.platform().openedLinks, panelLinks);
}

TEST(HubScreens, MusicToggleAndOverlayPictureKeepTheirStateAcrossScreens) {
  HubRun run;
  ASSERT_TRUE(run.bootToTitle());
  auto toggle = run.h->node("root.btn_sound");
  auto peste = run.h->node("root.mcPeste");
  ASSERT_TRUE(toggle && peste);
  ASSERT_TRUE(run.h->tap("root.btn_sound"));
  EXPECT_EQ(run.h->frame("root.btn_sound"), 2);
  EXPECT_EQ(VarClass::_vol, 0);
  // A whole play-through and back to the title.
  ASSERT_TRUE(run.toMap());
  ASSERT_TRUE(run.playEpisode(3));
  // The toggle stays above a running episode: it switches the music there too.
  EXPECT_EQ(run.R.input().hitTarget(756, 44), toggle);
  ASSERT_TRUE(run.h->tap("root.btn_sound"));
  EXPECT_EQ(VarClass::_vol, 1);
  ASSERT_TRUE(run.h->tap("root.btn_sound"));
  EXPECT_EQ(VarClass::_vol, 0);
  ASSERT_TRUE(finishFixtureEpisode());
  run.h->advanceMs(3100);
  ASSERT_TRUE(run.h->tap("root.btn_replay"));
  ASSERT_EQ(run.frame(), 2);
  // The same toggle, still showing "music off", still working, armed once.
  EXPECT_EQ(run.h->node("root.btn_sound"), toggle);
  EXPECT_EQ(run.h->frame("root.btn_sound"), 2);
  EXPECT_EQ(toggle->listenerCount(rt::ev::kPointerDown), 1u);
  ASSERT_TRUE(run.h->tap("root.btn_sound"));
  EXPECT_EQ(run.h->frame("root.btn_sound"), 1);
  EXPECT_EQ(VarClass::_vol, 1);
  // The picture over the title is the same one and still takes no pointer input.
  EXPECT_EQ(run.h->node("root.mcPeste"), peste);
  EXPECT_FALSE(peste->mouseEnabled());
  rt::Point p = centreOf(run, "root.mcPeste");
  EXPECT_NE(run.R.input().hitTarget(p.x, p.y), peste);
  ASSERT_TRUE(run.toMap());
}

// The last volume the episode's voice line was given, or its start volume.
double lineVolume(const test_support::RecordingAudioBackend& rec) {
  auto plays = rec.playsOf("line");
  if (plays.empty()) return -1;
  double v = plays.back().volume;
  for (const auto& c : rec.volumes)
    if (c.id == plays.back().id) v = c.volume;
  return v;
}

TEST(HubScreens, TheToggleMutesAVoiceLineOfARunningEpisodeAtOnce) {
  HubRun run;
  ASSERT_TRUE(run.bootToTitle());
  ASSERT_TRUE(run.toMap());
  ASSERT_TRUE(run.playEpisode(1));
  auto& rec = test_support::recorder(run.R.sound());
  ASSERT_TRUE(run.h->tap("root.mcLoad.episode.content.btnTalk")) << run.h->lastError();
  ASSERT_EQ(rec.playsOf("line").size(), 1u);
  EXPECT_EQ(lineVolume(rec), 1);
  const auto beep = rec.playsOf("beep").at(0).id;
  // Pressed while the line plays, through the episode drawn under it.
  ASSERT_TRUE(run.h->tap("root.btn_sound")) << run.h->lastError();
  EXPECT_EQ(run.h->frame("root.btn_sound"), 2);
  EXPECT_EQ(lineVolume(rec), 0);
  ASSERT_TRUE(run.h->tap("root.btn_sound"));
  EXPECT_EQ(lineVolume(rec), 1);
  // The episode's effect keeps the volume it started with; the line still ends on time.
  for (const auto& c : rec.volumes) EXPECT_NE(c.id, beep);
  EXPECT_FALSE(logHas("line ended"));
  run.h->advanceMs(2000);
  EXPECT_TRUE(logHas("line ended"));
}

TEST(HubScreens, PanelsHideTheBannerAndCoverTheScreen) {
  HubRun run;
  ASSERT_TRUE(run.bootToTitle());
  ASSERT_TRUE(run.advert->bannerVisible());
  // Credits: banner off while open; the panel catches taps meant for the title's buttons.
  ASSERT_TRUE(run.h->tap("root.bt_credits"));
  EXPECT_EQ(run.h->shown("root.creditsMc"), true);
  EXPECT_FALSE(run.advert->bannerVisible());
  rt::Point play = centreOf(run, "root.btn_playGame");
  auto hit = run.R.input().hitTarget(play.x, play.y);
  auto credits = std::static_pointer_cast<rt::Container>(run.h->node("root.creditsMc"));
  EXPECT_TRUE(hit && credits->contains(hit.get()));
  ASSERT_TRUE(run.h->tap("root.creditsMc.bt_inchide"));
  EXPECT_EQ(run.h->shown("root.creditsMc"), false);
  EXPECT_TRUE(run.advert->bannerVisible());
  // More games from the title: open, close with "DA".
  ASSERT_TRUE(run.h->tap("root.btn_more"));
  EXPECT_EQ(run.h->shown("root.moregames"), true);
  EXPECT_FALSE(run.advert->bannerVisible());
  run.h->node("root.moregames.panel")->dispatchBubbling("DA");
  EXPECT_EQ(run.h->shown("root.moregames"), false);
  EXPECT_TRUE(run.advert->bannerVisible());

  // After the school was chosen, closing more games leaves the banner hidden; the credits still
  // show it.
  ASSERT_TRUE(run.toMap());
  ASSERT_TRUE(run.playEpisode(3));
  ASSERT_TRUE(run.h->tap("root.btn_back"));
  ASSERT_EQ(run.frame(), 3);
  ASSERT_TRUE(run.h->tap("root.btn_more1"));
  auto more = run.h->node("root.moregames");
  EXPECT_EQ(more->listenerCount("DA"), 1u);  // one controller listens, however many maps came before
  run.h->node("root.moregames.panel")->dispatchBubbling("DA");
  EXPECT_EQ(run.h->shown("root.moregames"), false);
  EXPECT_FALSE(run.advert->bannerVisible());
}

TEST(HubScreens, RevisitedMapArmsItsButtonsOnce) {
  HubRun run;
  ASSERT_TRUE(run.bootToTitle());
  ASSERT_TRUE(run.toMap());
  for (int visit = 0; visit < 3; ++visit) {
    ASSERT_TRUE(run.playEpisode(1));
    EXPECT_EQ(run.h->node("root.btn_back")->listenerCount(rt::ev::kPointerDown), 1u);
    const int maps = run.controllers<BabyZorelle_main>();
    ASSERT_TRUE(run.h->tap("root.btn_back"));
    EXPECT_EQ(run.controllers<BabyZorelle_main>(), maps + 1);
    for (const char* b : {"root.niv1", "root.niv2", "root.niv3", "root.btn_more1"})
      EXPECT_EQ(run.h->node(b)->listenerCount(rt::ev::kPointerDown), 1u) << b;
  }
  // One press on an episode button loads one module.
  ASSERT_TRUE(run.playEpisode(2));
  EXPECT_EQ(fixtureLog().alive, 1);
}

// The first node of that name in the stage tree.
rt::NodeRef findNamed(const rt::Container& c, const std::string& name) {
  for (auto& k : c.children()) {
    if (k->name() == name) return k;
    if (k->isContainer())
      if (auto n = findNamed(static_cast<const rt::Container&>(*k), name)) return n;
  }
  return nullptr;
}

void tapNode(HubRun& run, const rt::NodeRef& n) {
  ASSERT_TRUE(n);
  rt::Rect b = n->getBounds(nullptr);
  run.h->pressAt(b.x + b.w / 2, b.y + b.h / 2);
  run.h->releaseAt(b.x + b.w / 2, b.y + b.h / 2);
}

TEST(HubApp, TheWholeApplicationReachesTheTitleMapAndAnEpisode) {
  HubRun run;
  ASSERT_TRUE(run.boot("root"));
  EXPECT_EQ(VarClass::_appID, cfg::kAppId);
  rt::ClipRef hub;
  ASSERT_TRUE(run.h->runUntil([&] {
    auto inter = findNamed(run.R.stage(), "mcInter");
    hub = inter ? std::dynamic_pointer_cast<rt::Clip>(inter->parentRef()) : nullptr;
    return hub && hub->currentFrame() == 2;
  }, 6000));
  EXPECT_TRUE(hub->onStage());
  tapNode(run, hub->getChildByName("btn_playGame"));
  ASSERT_EQ(hub->currentFrame(), 3);
  BabyZorelle_main::setModuleFile(1, kFixtureEpisode + ".zmod");
  tapNode(run, hub->getChildByName("niv1"));
  run.h->ticks(1);
  ASSERT_EQ(hub->currentFrame(), 4);
  ASSERT_EQ(fixtureLog().alive, 1);
  ASSERT_TRUE(finishFixtureEpisode());
  EXPECT_EQ(hub->currentFrame(), 3);
}

}  // namespace
