// Scene 2's scripted clips: where each stops and the event it raises there, heard on the
// instance the scene listens on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/library.h"
#include "specialized/Niv2/Episode.h"
#include "tests/goldmine/gold_fixture.h"

namespace {

class GoldScene2Clips : public gold_test::GoldRun {
 protected:
  void SetUp() override {
    std::string error;
    lib = rt::Library::load(goldmine::kModuleName, R.assetsDir(), &error);
    ASSERT_TRUE(lib) << error;
    R.rootScope()->setLibrary(lib);
  }
  std::shared_ptr<rt::Library> lib;
};

TEST_F(GoldScene2Clips, EachStopsAndReportsWhereTheSceneWaits) {
  struct Row {
    const char* symbol;      // made on its own, or the room it lies in
    const char* path;        // the instance the scene listens on ("" : the clip itself)
    std::function<void(rt::Clip&)> start;
    const char* event;
    int frame;               // where it stands when it reports
  };
  const std::vector<Row> rows = {
      {"GoldRoom2", "lift", [](rt::Clip& c) { c.play(); }, "gataLift", 11},
      {"GoldRoom2", "spiridus", [](rt::Clip& c) { c.gotoAndPlay(3); }, "gataElf", 66},
      {"GoldRoom2", "efect", [](rt::Clip& c) { c.play(); }, "gataEfect", 16},
      {"GoldMovie", "", [](rt::Clip&) {}, "gataMovie", 68},
      {"GoldCatapultRoom", "scripete", [](rt::Clip& c) { c.gotoAndPlay(5); }, "gataScripete", 9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.event);
    auto top = lib->create(row.symbol);
    ASSERT_TRUE(top);
    R.stage().addChild(top);
    auto clip = std::string(row.path).empty() ? top : top->findAs<rt::Clip>(row.path);
    ASSERT_TRUE(clip);
    int heard = 0, at = 0;
    clip->addListener(row.event, rt::ListenerKey(this, "t"), [&](rt::Event&) {
      ++heard;
      at = clip->currentFrame();
    });
    row.start(*clip);
    R.run(300);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(at, row.frame);
    EXPECT_EQ(clip->currentFrame(), row.frame);
    EXPECT_FALSE(clip->playing());
    R.stage().removeChild(top);
  }
}

// The pulley reports each of its three pulls once, and the elf leaving its cage bubbles up
// through it after the third.
TEST_F(GoldScene2Clips, ThePulleyReportsEachPullOnceThenItsElf) {
  auto room = lib->create("GoldCatapultRoom");
  R.stage().addChild(room);
  auto pulley = room->findAs<rt::Clip>("scripete");
  ASSERT_TRUE(pulley);
  EXPECT_EQ(pulley->currentFrame(), 1);
  EXPECT_FALSE(pulley->playing());
  int pulls = 0, elves = 0;
  pulley->addListener("gataScripete", rt::ListenerKey(this, "p"), [&](rt::Event&) { ++pulls; });
  pulley->addListener("gataSpiridus", rt::ListenerKey(this, "e"), [&](rt::Event&) { ++elves; });
  for (int frame : {2, 3, 4}) {  // the remark pictures hold
    pulley->gotoAndStop(frame);
    R.run(5);
    EXPECT_EQ(pulley->currentFrame(), frame);
  }
  pulley->gotoAndPlay(5);
  R.run(60);
  EXPECT_EQ(pulls, 1);
  EXPECT_EQ(pulley->currentFrame(), 9);
  pulley->play();
  R.run(60);
  EXPECT_EQ(pulls, 2);
  EXPECT_EQ(pulley->currentFrame(), 14);
  pulley->play();
  R.run(30);
  EXPECT_EQ(pulls, 3);
  EXPECT_EQ(pulley->currentFrame(), 20);
  EXPECT_EQ(elves, 0);
  R.run(60);
  EXPECT_EQ(elves, 1);
  EXPECT_EQ(pulls, 3);
}

}  // namespace
