// The end of a scene (keys, score table, wait overlay and interstitial, next button, the way
// back) and the fail panel.
#include "tests/scene/scene_fixture.h"

namespace scene_test {
namespace {


// Plays scenes of the three episodes to their end through arataScor, and a GoldMine scene into its
// fail panel, then compares the store, the clips and the maps built afterwards. The end runs in a
// fixed order: keys stored and score table shown, wait overlay with an interstitial request, next
// button once the advert has ended, then the map or a finGame event. toAdvert and closeAdvert step
// through the middle of that chain, so they come after arataScor. The fail panel takes a path of
// its own, with no advert and no stored key.
class SceneEndTest : public SceneRun {
 protected:
  // n counts from 1, hence the n - 1. The room is overridden before startScene so that the scene
  // starts in the fixture's sc_1 whichever episode is given.
  std::shared_ptr<FixtureScene> scene(TestEpisode& ep, int n) {
    ep.values.scenes[n - 1].room = "sc_1";
    ep.values.scenes[n - 1].roomFrame = 0;
    return startScene(ep, n);
  }
  // Runs the score table through to the interstitial's request.
  void toAdvert() {
    ASSERT_TRUE(h->runUntil([&] { return advert->interstitialRequests() > 0; }, 8000));
  }
  // ... and on until the advert is on the screen, then closes it.
  void closeAdvert() {
    toAdvert();
    // A request comes before the advert is on the screen, so a second wait is needed before there
    // is something to dismiss.
    ASSERT_TRUE(h->runUntil([&] { return advert->presenting(); }, 1000));
    advert->dismiss();
    h->ticks(2);
  }
};

TEST_F(SceneEndTest, TheEndStoresTheKeysFirst) {
  struct Row {
    const char* name;
    EpisodeId id;
    int scene;
    std::vector<std::pair<std::string, int>> before, after;
  };
  // A finished scene's key becomes 2 and the next one's is raised to at least 1, never lowered:
  // with l2 already at 2, ending castle 1 again must not put it back to 1. Castle 3 has no
  // following scene, and GoldMine's l1_1 must stay 0.
  const std::vector<Row> rows = {
      {"castle 1 opens scene 2", EpisodeId::Castle, 1, {{"l1", 1}, {"l2", 0}}, {{"l1", 2}, {"l2", 1}}},
      {"castle 1 again keeps scene 2 done", EpisodeId::Castle, 1, {{"l1", 2}, {"l2", 2}}, {{"l1", 2}, {"l2", 2}}},
      {"castle 2 opens scene 3", EpisodeId::Castle, 2, {{"l2", 1}, {"l3", 0}}, {{"l2", 2}, {"l3", 1}}},
      {"castle 3 writes its own key only", EpisodeId::Castle, 3, {{"l3", 1}, {"l1_1", 0}}, {{"l3", 2}, {"l1_1", 0}}},
      {"gold 2 opens gold 3", EpisodeId::GoldMine, 2, {{"l2_1", 1}, {"l3_1", 0}}, {{"l2_1", 2}, {"l3_1", 1}}},
      {"school 3", EpisodeId::School, 3, {{"l3_2", 1}}, {{"l3_2", 2}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The store lives on from row to row, so each row writes the keys it depends on before its
    // scene starts.
    for (auto& [k, v] : row.before) store().set(k, v);
    TestEpisode ep(row.id);
    auto s = scene(ep, row.scene);
    s->arataScor();
    // No tick runs after arataScor, so the keys, the hand-over, the closed gate and the table must
    // all be done within the call itself.
    for (auto& [k, v] : row.after) EXPECT_EQ(h->storeInt(k), v) << k;
    EXPECT_TRUE(s->handedOver());
    EXPECT_FALSE(s->gateOpen());
    EXPECT_TRUE(clip("tabelaScor")->visible());
  }
}

TEST_F(SceneEndTest, TableThenWaitAndInterstitialThenTheNextButtonBackToTheMap) {
  store().set("punctaj", 380);
  TestEpisode ep(EpisodeId::Castle);
  auto s = scene(ep, 1);
  s->arataScor();
  EXPECT_FALSE(clip("fer_wait")->visible());
  toAdvert();
  EXPECT_FALSE(clip("tabelaScor")->visible());
  EXPECT_TRUE(clip("fer_wait")->visible());
  // A whole second with the advert still open must not bring the button: the advert's end releases
  // it, not a timer.
  ms(1000);
  EXPECT_FALSE(clip("btn_next")->visible());
  advert->dismiss();
  h->ticks(2);
  EXPECT_FALSE(clip("fer_wait")->visible());
  ASSERT_TRUE(clip("btn_next")->visible());
  EXPECT_EQ(clip("btn_next")->alpha(), 1);
  ASSERT_TRUE(h->press("root.btn_next"));
  EXPECT_EQ(root()->currentFrame(), 1);
  EXPECT_FALSE(root()->getChildByName("sc_1"));
  ASSERT_EQ(ep.maps.size(), 1u);
  EXPECT_TRUE(ep.maps[0]->isSetUp());
  // The button answers one press.
  root()->gotoAndStop(2);
  // The button is put back on view by hand, so a refusal can only mean that it is no longer armed.
  clip("btn_next")->setVisible(true);
  EXPECT_FALSE(pressArmed("btn_next"));
}

TEST_F(SceneEndTest, AFailedOrUnsupportedAdvertEndsTheWaitAsAClosedOneDoes) {
  {
    advert->plan({.fail = true});
    TestEpisode ep(EpisodeId::Castle);
    auto s = scene(ep, 2);
    s->arataScor();
    toAdvert();
    h->ticks(2);
    EXPECT_TRUE(clip("btn_next")->visible());
  }
  {
    // This service replaces the one behind `advert`, whose request count would not move; the wait
    // overlay serves as the signal instead of toAdvert.
    toolkit::VarClass::adMobEv = std::make_shared<toolkit::AdMobAs>(rt::makeAdvertService(rt::ServiceKind::Unsupported));
    TestEpisode ep(EpisodeId::Castle);
    auto s = scene(ep, 2);
    s->arataScor();
    ASSERT_TRUE(h->runUntil([&] { return clip("fer_wait")->visible(); }, 8000));
    h->ticks(1);
    EXPECT_TRUE(clip("btn_next")->visible());
  }
}

TEST_F(SceneEndTest, TheLastSceneRaisesFinGameFromItsController) {
  TestEpisode ep(EpisodeId::Castle);
  auto s = scene(ep, 3);
  int fins = 0;
  root()->addListener("finGame", rt::ListenerKey(this, "fin"), [&](rt::Event& e) {
    ++fins;
    EXPECT_EQ(e.targetObject(), s.get());
  });
  s->arataScor();
  closeAdvert();
  auto r = h->press("root.btn_next");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(fins, 1);
  EXPECT_FALSE(clip("btn_next")->visible());
  // The last scene does not go back by itself: no map is built and the root keeps its frame, so
  // the next step belongs to whoever listens for finGame.
  EXPECT_TRUE(ep.maps.empty());
  EXPECT_EQ(root()->currentFrame(), 2);
}

TEST_F(SceneEndTest, GoldMineLeavesWithItsClipsOffAndThePictureOnTheMap) {
  store().set("punctaj", 90);
  auto picture = std::make_shared<rt::Clip>();
  // Only index 2 is filled, so the clip found in main.mc afterwards must be the third picture.
  toolkit::VarClass::_arrMC = {nullptr, nullptr, picture};
  TestEpisode ep(EpisodeId::GoldMine);
  auto s = scene(ep, 1);
  clip("cursor")->gotoAndStop(2);
  s->arataScor();
  closeAdvert();
  ASSERT_TRUE(h->press("root.btn_next"));
  EXPECT_EQ(clip("cursor")->currentFrame(), 1);
  EXPECT_EQ(root()->currentFrame(), 1);
  EXPECT_EQ(picture->parent(), clip("main.mc").get());
  EXPECT_EQ(h->text("root.txtPT"), "90");
  EXPECT_EQ(ep.maps.size(), 1u);
}

TEST_F(SceneEndTest, TheFailPanelSlidesInArmsItsButtonsAndLeavesOrRetries) {
  for (const char* chosen : {"bt_2", "bt_1"}) {
    SCOPED_TRACE(chosen);
    TestEpisode ep(EpisodeId::GoldMine);
    auto s = scene(ep, 2);
    // A ready video brings btHint up within a tick; without it the check that the panel hides the
    // button would prove nothing.
    video->readyIn(0);
    h->ticks(1);
    s->showFailPanel();
    EXPECT_FALSE(s->gateOpen());
    EXPECT_FALSE(clip("btHint")->visible());
    auto panel = clip("placa_but");
    ms(500);
    // Still sliding: the buttons do not answer yet.
    EXPECT_FALSE(clickArmed("placa_but.bt_1"));
    // 500 + 520 = 1020 ms in all: the slide takes about a second, and the buttons are armed only
    // once the panel rests at y 185.
    ms(520);
    EXPECT_EQ(panel->y(), 185);
    EXPECT_TRUE(clip("cursor")->visible());
    EXPECT_TRUE(clip("placa_but.bt_1")->handCursor());
    ASSERT_TRUE(h->tap(std::string("root.placa_but.") + chosen));
    EXPECT_EQ(clip(std::string("placa_but.") + chosen)->currentFrame(), 2);
    // Either choice disarms the panel at once, before it slides out, so a second tap cannot choose
    // again.
    EXPECT_FALSE(clickArmed("placa_but.bt_1"));
    EXPECT_FALSE(clip("cursor")->visible());
    EXPECT_TRUE(s->handedOver());
    ms(1020);
    EXPECT_EQ(panel->y(), -275);
    // bt_2 retries the scene and bt_1 leaves for the map. Both results are read after the slide
    // out has had its 1020 ms.
    if (std::string(chosen) == "bt_2") {
      EXPECT_EQ(s->retries, 1);
      EXPECT_TRUE(ep.maps.empty());
    } else {
      EXPECT_EQ(s->retries, 0);
      EXPECT_EQ(ep.maps.size(), 1u);
      EXPECT_EQ(root()->currentFrame(), 1);
    }
    // The panel writes no key.
    EXPECT_FALSE(h->storeInt("l2_1"));
  }
}

}  // namespace
}  // namespace scene_test
