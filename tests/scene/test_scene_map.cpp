// The episode boot and the scene map: store defaults, the one padlock unlock per visit, which
// buttons are armed, and what a press does, for the three episodes' rows of the table.
#include "tests/scene/scene_fixture.h"

namespace scene_test {
namespace {


// Boots episodes against a prepared store and checks the map that results. A boot runs the
// preload, writes missing defaults, then builds the map, which plays at most one padlock; until
// that button raises gataLacat no scene can be pressed. A press then hands the map over and starts
// the scene on its own root frame. The store and the VarClass statics outlive each booted episode,
// so the tests set what they rely on before calling bootEpisode.
class SceneMapTest : public SceneRun {
 protected:
  // A missing button gives 0, which matches none of the expected frames, so the check fails
  // instead of dereferencing null.
  int frameOf(const std::string& button) const { return clip(button) ? clip(button)->currentFrame() : 0; }
  // names holds the three scene keys first and their padlock flags after them, so names[i + 3] is
  // the flag of scene i + 1. A true flag means that the padlock has not been broken yet.
  void setKeys(const std::array<const char*, 6>& names, std::array<int, 3> keys, std::array<bool, 3> flags) {
    for (int i = 0; i < 3; ++i) {
      store().set(names[i], keys[i]);
      store().set(names[i + 3], flags[i]);
    }
  }
};

TEST_F(SceneMapTest, FirstVisitWritesTheFamiliesAndBreaksSceneOnesPadlock) {
  struct Row {
    EpisodeId id;
    std::vector<std::string> ints, flags;
    bool difficulty;
  };
  // Castle has three keys and flags and leaves the difficulty alone; the other two episodes have
  // four of each and set it to 1.
  const std::vector<Row> rows = {
      {EpisodeId::Castle, {"l1", "l2", "l3"}, {"f1", "f2", "f3"}, false},
      {EpisodeId::GoldMine, {"l1_1", "l2_1", "l3_1", "l4_1"}, {"f1_1", "f2_1", "f3_1", "f4_1"}, true},
      {EpisodeId::School, {"l1_2", "l2_2", "l3_2", "l4_2"}, {"f1_2", "f2_2", "f3_2", "f4_2"}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.ints[0]);
    // Cleared for each row, so that a 1 found later was written by this row's boot and not left by
    // the one before.
    toolkit::VarClass::_nivDif = 0;
    TestEpisode ep(row.id);
    // Plays add up over the rows, so the test compares with the count taken just before the boot.
    const size_t padlocks = plays("lacat");
    bootEpisode(ep);
    ASSERT_EQ(ep.maps.size(), 1u);
    EXPECT_EQ(h->storeInt(row.ints[0]), 1);
    for (size_t i = 1; i < row.ints.size(); ++i) EXPECT_EQ(h->storeInt(row.ints[i]), 0) << row.ints[i];
    // Scene 1's flag is written before its padlock has finished; the later ones stay.
    EXPECT_EQ(h->storeBool(row.flags[0]), false);
    for (size_t i = 1; i < row.flags.size(); ++i) EXPECT_EQ(h->storeBool(row.flags[i]), true) << row.flags[i];
    EXPECT_EQ(h->storeNumberList("arrPunctaj"), std::vector<double>(10, 0));
    EXPECT_EQ(toolkit::VarClass::_nivDif, row.difficulty ? 1 : 0);
    EXPECT_EQ(plays("lacat"), padlocks + 1);
    EXPECT_TRUE(clip("scena_1.lacat")->playing());
    EXPECT_FALSE(pressArmed("scena_1"));
    ASSERT_TRUE(h->waitEvent("root.scena_1", "gataLacat", 1000));
    // A button's frame is its key plus one: key 1 shows frame 2, and the locked scenes with key 0
    // stay on frame 1.
    EXPECT_EQ(frameOf("scena_1"), 2);
    EXPECT_EQ(frameOf("scena_2"), 1);
    EXPECT_EQ(frameOf("scena_3"), 1);
    EXPECT_TRUE(pressArmed("scena_1"));
    EXPECT_FALSE(pressArmed("scena_2"));
    EXPECT_FALSE(pressArmed("scena_3"));
    EXPECT_EQ(analytics->views.back(), ep.values.homeView);
  }
}

TEST_F(SceneMapTest, OneUnlockPerVisitInSceneOrderForOpenScenesOnly) {
  struct Row {
    const char* name;
    std::array<int, 3> keys;
    std::array<bool, 3> flags;
    int padlock;                    // 0: none plays
    std::array<int, 3> framesWhile;  // the buttons' frames while it plays
  };
  // A padlock is due when its flag is true and its scene's key is above 0, and the first one due
  // wins. With keys {2, 0, 1}, scene 2 is passed over although its flag is set, and scene 3's
  // plays. With {2, 1, 1}, scene 2's plays and scene 3 stays on frame 1 until it ends, although
  // its key calls for frame 2.
  const std::vector<Row> rows = {
      {"scene 1 done: scene 2's padlock", {2, 1, 0}, {false, true, true}, 2, {3, 1, 1}},
      {"flag 2 set, scene 2 locked: scene 3 is tested", {2, 0, 1}, {false, true, true}, 3, {3, 1, 1}},
      {"two flags due: only scene 2's this visit", {2, 1, 1}, {false, true, true}, 2, {3, 1, 1}},
      {"scene 3's, the others shown first", {2, 2, 1}, {false, false, true}, 3, {3, 3, 1}},
      {"nothing left to unlock", {2, 2, 1}, {false, false, false}, 0, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    setKeys({"l1", "l2", "l3", "f1", "f2", "f3"}, row.keys, row.flags);
    TestEpisode ep(EpisodeId::Castle);
    const size_t padlocks = plays("lacat");
    bootEpisode(ep);
    // With nothing to unlock there is no event to wait for: the frames and armed buttons below
    // must be right as soon as the boot returns.
    if (row.padlock == 0) {
      EXPECT_EQ(plays("lacat"), padlocks);
    } else {
      const std::string b = "scena_" + std::to_string(row.padlock);
      EXPECT_TRUE(clip(b + ".lacat")->playing());
      for (int i = 1; i <= 3; ++i) EXPECT_EQ(frameOf("scena_" + std::to_string(i)), row.framesWhile[i - 1]) << i;
      EXPECT_FALSE(pressArmed("scena_1"));
      ASSERT_TRUE(h->waitEvent("root." + b, "gataLacat", 1000));
    }
    for (int i = 1; i <= 3; ++i) {
      const std::string b = "scena_" + std::to_string(i);
      EXPECT_EQ(frameOf(b), row.keys[i - 1] + 1) << b;
      EXPECT_EQ(pressArmed(b), i == 1 || row.keys[i - 1] > 0) << b;
      // Only the flag of the padlock that played is cleared. In the {2, 1, 1} row, flag 3 stays
      // true and is left for a later visit.
      EXPECT_EQ(h->storeBool("f" + std::to_string(i)), i == row.padlock ? false : row.flags[i - 1]) << b;
    }
  }
}

// Stored keys are not checked when read: a huge one shows the button's last frame, with no
// overflow on the way, and a negative one its first.
TEST_F(SceneMapTest, KeysOutOfRangeShowTheButtonsEndFrames) {
  // 2147483647 is the largest int, so the key has to be limited before one is added for the frame.
  // -5 would give frame -4 and is raised to 1, while 2 gives the ordinary frame 3. All flags are
  // off, so no padlock delays the frames.
  setKeys({"l1", "l2", "l3", "f1", "f2", "f3"}, {2147483647, -5, 2}, {false, false, false});
  TestEpisode ep(EpisodeId::Castle);
  bootEpisode(ep);
  const int last = clip("scena_1")->totalFrames();
  EXPECT_EQ(frameOf("scena_1"), last);
  EXPECT_EQ(frameOf("scena_2"), 1);
  EXPECT_EQ(frameOf("scena_3"), 3);
}

TEST_F(SceneMapTest, GoldAndSchoolArmSceneOneOnlyWhileItIsOpen) {
  for (EpisodeId id : {EpisodeId::GoldMine, EpisodeId::School}) {
    TestEpisode ep(id);
    const auto& v = ep.values;
    // The zeros have to be stored: a missing first key would get its default of 1 at boot and open
    // scene 1.
    setKeys({v.sceneKeys[0].c_str(), v.sceneKeys[1].c_str(), v.sceneKeys[2].c_str(), v.padlockFlags[0].c_str(),
             v.padlockFlags[1].c_str(), v.padlockFlags[2].c_str()},
            {0, 0, 0}, {false, false, false});
    store().set("punctaj", 75);
    bootEpisode(ep);
    EXPECT_EQ(frameOf("scena_1"), 1);
    EXPECT_FALSE(pressArmed("scena_1"));
    EXPECT_EQ(h->text("root.txtPT"), "75");
    EXPECT_TRUE(clip("cursor")->visible());
  }
}

TEST_F(SceneMapTest, APressReleasesEveryButtonAndStartsTheSceneOnItsFrame) {
  setKeys({"l1", "l2", "l3", "f1", "f2", "f3"}, {2, 2, 1}, {false, false, false});
  TestEpisode ep(EpisodeId::Castle);
  std::vector<int> framesAtAttach;
  // Reads the root's frame while the scene is being prepared, which proves that the root is
  // already on frame 8 by then and not moved there afterwards.
  ep.prepare = [&](FixtureScene&) { framesAtAttach.push_back(root()->currentFrame()); };
  bootEpisode(ep);
  ASSERT_TRUE(h->press("root.scena_3"));
  ASSERT_EQ(ep.scenes.size(), 1u);
  EXPECT_EQ(ep.scenes[0]->sceneNumber(), 3);
  EXPECT_EQ(framesAtAttach, std::vector<int>{8});
  EXPECT_TRUE(ep.maps[0]->handedOver());
  // The map still knows which button was pressed after it has handed over.
  EXPECT_EQ(ep.maps[0]->pressed()->name(), "scena_3");
  EXPECT_FALSE(clip("btHint")->visible());
  EXPECT_FALSE(clip("mcSageataHint")->visible());
  EXPECT_FALSE(clip("fer_wait")->visible());
  EXPECT_EQ(analytics->views, (std::vector<std::string>{"home screen castle", "level 3 castle"}));
}

TEST_F(SceneMapTest, SchoolPressHidesTheBannerRemovesThePictureAndEmptiesTheSnapshot) {
  setKeys({"l1_2", "l2_2", "l3_2", "f1_2", "f2_2", "f3_2"}, {1, 0, 0}, {false, false, false});
  // The two lists and _gameInd start with values that differ from the expected ones, so the checks
  // after the press show a real change.
  toolkit::VarClass::_arrValueOb = {1, 2};
  toolkit::VarClass::_arrCod = {3, 4};
  toolkit::VarClass::_gameInd = 0;
  // The hub's banner, hidden when the episode starts.
  toolkit::VarClass::adMobEv->showSmartBanner();
  toolkit::VarClass::adMobEv->hideBanner();
  ASSERT_FALSE(advert->bannerVisible());
  TestEpisode ep(EpisodeId::School);
  bootEpisode(ep);
  // The map brings the hidden banner back, and the press below takes it away again before the
  // scene plays.
  EXPECT_TRUE(advert->bannerVisible());
  ASSERT_TRUE(h->press("root.scena_1"));
  EXPECT_FALSE(advert->bannerVisible());
  EXPECT_FALSE(root()->getChildByName("main"));
  EXPECT_TRUE(toolkit::VarClass::_arrValueOb.empty());
  EXPECT_TRUE(toolkit::VarClass::_arrCod.empty());
  EXPECT_EQ(toolkit::VarClass::_gameInd, 2);
  EXPECT_EQ(clip("cursor")->currentFrame(), 1);
  EXPECT_EQ(root()->currentFrame(), 2);
  EXPECT_EQ(analytics->views.back(), "level 1 school");
}

TEST_F(SceneMapTest, AtVolumeZeroThePadlockPlaysSilentlyAndTheMapStillWaits) {
  toolkit::VarClass::_vol = 0;
  TestEpisode ep(EpisodeId::Castle);
  bootEpisode(ep);
  ASSERT_EQ(rec->playsOf("lacat").size(), 1u);
  // The sound is still played, at volume 0, and the buttons wait for gataLacat just as they do
  // with sound.
  EXPECT_EQ(rec->playsOf("lacat")[0].volume, 0);
  EXPECT_FALSE(pressArmed("scena_1"));
  ASSERT_TRUE(h->waitEvent("root.scena_1", "gataLacat", 1000));
  EXPECT_TRUE(pressArmed("scena_1"));
}

TEST_F(SceneMapTest, ThePreloadRunsBeforeTheDefaultsAndTheMap) {
  TestEpisode ep(EpisodeId::GoldMine);
  std::function<void()> done;
  // Keeps the continuation instead of calling it, which holds the boot at the preload for as long
  // as the test wants.
  ep.episode.preload = [&](std::function<void()> then) { done = std::move(then); };
  bootEpisode(ep);
  EXPECT_TRUE(ep.maps.empty());
  // storeInt gives an empty optional for a key that was never written, so this tells "no default
  // yet" from a stored 0.
  EXPECT_FALSE(h->storeInt("l1_1"));
  ASSERT_TRUE(done);
  done();
  // No tick runs after done(), so the defaults and the map must follow within that call.
  EXPECT_EQ(h->storeInt("l1_1"), 1);
  EXPECT_EQ(ep.maps.size(), 1u);
}

}  // namespace
}  // namespace scene_test
