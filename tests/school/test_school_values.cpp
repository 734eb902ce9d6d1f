// The school's definition: its values and its scene table, each row on a root frame label the
// module's root has, at the frame the episode enters it on.
#include <gtest/gtest.h>

#include "runtime/library.h"
#include "specialized/Niv3/Episode.h"
#include "tests/school/school_fixture.h"

namespace school_test {
namespace {

// Checks the data the school episode runs on against literals, in two tests. The first reads
// school::values() and then the values of rooms 1 to 3. The second loads the module, creates its
// root clip and sends it to the label of each scene row, so a label that stands on another frame
// shows up as a wrong frame number.
TEST(SchoolValues, KeysPreloadMapAndRooms) {
  const auto& v = school::values();
  EXPECT_EQ(v.sceneKeys, (std::array<std::string, 3>{"l1_2", "l2_2", "l3_2"}));
  EXPECT_EQ(v.padlockFlags, (std::array<std::string, 3>{"f1_2", "f2_2", "f3_2"}));
  EXPECT_EQ(v.preloadPictures, 11);
  EXPECT_EQ(v.preloadPrefix, "pngS/img");
  EXPECT_TRUE(v.setsDifficulty);
  EXPECT_EQ(v.rootStops, (std::vector<int>{1, 2, 8, 11}));
  EXPECT_TRUE(v.mapShowsBanner && v.pressHidesBanner && v.pressEmptiesSnapshot);
  EXPECT_TRUE(v.mapShowsTotal && v.mapShowsCursor);
  EXPECT_FALSE(v.failPanelShowsCursor);
  EXPECT_EQ(v.homeView, "home screen school");
  EXPECT_EQ(v.levelViews, (std::array<std::string, 3>{"level 1 school", "level 2 school", "level 3 school"}));
  struct Room {
    const char* total;
    size_t decoys;
    int decoyFrom;
    bool finGame;
  };
  // Index 0 holds room 1, so the loop reads rooms[n - 1]: room 3 is rooms[2], the one row with 19
  // decoys and finGame set.
  const Room rooms[3] = {{"txtPT1", 10, 2, false}, {"txtPT1", 8, 3, false}, {"txtPT", 19, 3, true}};
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const auto& s = v.sceneValues(n);
    const auto& r = rooms[n - 1];
    EXPECT_EQ(s.room, "sc_" + std::to_string(n));
    EXPECT_EQ(s.totalText, r.total);
    EXPECT_EQ(s.decoys.size(), r.decoys);
    EXPECT_EQ(s.decoyFrom, r.decoyFrom);
    EXPECT_EQ(s.leave.finGame, r.finGame);
    EXPECT_EQ(s.effects, (std::vector<std::string>{"beep_click", "soundG", "bad_sound"}));
    EXPECT_DOUBLE_EQ(s.pickUpScale, 2.5);
    EXPECT_EQ(s.views.leftEnd, 1200);
    EXPECT_EQ(s.views.rightEnd, -400);
  }
}

class SchoolTable : public SchoolRun {};

TEST_F(SchoolTable, EveryRowStandsOnALabelOfTheRoot) {
  std::string err;
  auto lib = rt::Library::load(school::kModuleName, R.assetsDir(), &err, school::kModuleName);
  ASSERT_TRUE(lib) << err;
  R.rootScope()->setLibrary(lib);
  auto root = lib->create(lib->mainSymbol());
  ASSERT_TRUE(root);
  struct Row {
    scene::SceneId id;
    int frame;
  };
  // The same frames as rootStops in the test above: 1 for the map, then 2, 8 and 11.
  const Row rows[] = {{school::kMap, 1}, {school::kScene1, 2}, {school::kScene2, 8}, {school::kScene3, 11}};
  const auto& e = school::episode();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    const auto* row = e.row(r.id);
    // A failure here ends the whole test, not just this row, because the lines below dereference
    // row.
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->make);
    root->gotoAndStop(row->label);
    EXPECT_EQ(root->currentFrame(), r.frame);
  }
  // The rooms in order, without the map, so kScene1 sits at index 0.
  EXPECT_EQ(e.values.sceneIds, (std::array<scene::SceneId, 3>{school::kScene1, school::kScene2, school::kScene3}));
}

}  // namespace
}  // namespace school_test
