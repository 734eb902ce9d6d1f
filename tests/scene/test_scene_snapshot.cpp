// The room snapshot and the rebuild after a board, on a fixture room that the board's frame
// drops: every object tap writes the room's state, a rebuilt room reads it back after its
// lists and before the board's outcome, the hidden-item rule comes after both, and the
// controllers a rebuild leaves behind do nothing any more.
#include "reusables/VarClass.h"
#include "specialized/Niv1/scene/RoomSnapshot.h"
#include "tests/scene/scene_fixture.h"

namespace scene_test {
namespace {

using toolkit::VarClass;

constexpr int kRoomFrame = 2, kBoardFrame = 10;

// A room with one object (`box`, frames 1-3), two items (`el_0` shown, `el_1` at alpha 0), a
// further clip (`bula1`) and a wheel (`elG1`), a counter and a flag of its own; it leaves for
// the board when the box is tapped on frame 3.
class SnapshotScene : public FixtureScene {
 public:
  SnapshotScene(const scene::Episode& e, std::vector<std::string>* log) : FixtureScene(e, 2), log_(log) {}

  bool rebuild = false;   // the scene's first-entry flag is down
  int counter = 0;        // a counter the scene saves itself
  int boxTaps = 0;
  int outcomeSeen = -1;
  int boxFrameAtOutcome = 0;
  bool itemHiddenAtOutcome = false;
  std::function<void(SnapshotScene&, int)> outcome;

  using Scene::armObject;
  using Scene::rebuildRoom;
  using Scene::takeRoomSnapshot;

 protected:
  void fillLists() override {
    FixtureScene::fillLists();
    room()->setVisible(true);
    log_->push_back("lists");
  }
  scene::SnapshotLists snapshotLists() override {
    return {{roomClip("box")}, {roomClip("el_0"), roomClip("el_1")}, {roomClip("bula1")}, {roomClip("elG1")}, {}};
  }
  void saveRoomState() override {
    VarClass::_arrValueBol = {true};
    VarClass::_nrElem = counter;
  }
  void restoreRoomState() override {
    log_->push_back("state");
    counter = VarClass::_nrElem;
  }
  bool rebuildsRoom() const override { return rebuild; }
  void applyOutcome(int n) override {
    log_->push_back("outcome " + std::to_string(n));
    outcomeSeen = n;
    boxFrameAtOutcome = roomClip("box")->currentFrame();
    itemHiddenAtOutcome = !roomClip("el_0")->visible();
    if (outcome) outcome(*this, n);
    else startGame();
  }
  void armGate(scene::Gate& g) override {
    armObject(g, roomClip("box"), [this](rt::Event&) {
      ++boxTaps;
      log_->push_back("box tap");
    });
    // An item's tap takes no snapshot.
    g.click(roomClip("el_0"), [this](rt::Event&) { log_->push_back("item tap"); });
  }

 private:
  std::vector<std::string>* log_;
};

class SceneSnapshotTest : public SceneRun {
 protected:
  SceneSnapshotTest() : ep(EpisodeId::School) {
    auto& v = ep.values.scenes[1];
    v.room = "sc_b";
    v.roomFrame = kRoomFrame;
    v.decoys.clear();
    VarClass::_arrValueOb.clear();
    VarClass::_arrValueElem.clear();
  }
  std::shared_ptr<SnapshotScene> firstEntry() {
    auto r = makeRoot();
    r->gotoAndStop(kRoomFrame);
    auto s = make();
    scene::Controller::attach(r, s);
    h->ticks(1);
    return s;
  }
  std::shared_ptr<SnapshotScene> make(bool rebuild = false) {
    auto s = std::make_shared<SnapshotScene>(ep.episode, &log);
    s->rebuild = rebuild;
    controllers.push_back(s);
    return s;
  }
  // Leaves `s` for the board and rebuilds the room with `outcome` and a picture for its holder.
  std::shared_ptr<SnapshotScene> rebuildAfterBoard(const std::shared_ptr<SnapshotScene>& s, int outcome,
                                                   const rt::ClipRef& picture = nullptr) {
    s->disableGame();
    s->leaveForBoard(kBoardFrame);
    EXPECT_FALSE(clip("sc_b"));
    auto next = make(true);
    s->rebuildRoom(next, outcome, picture, "bula1");
    h->ticks(1);
    return next;
  }
  bool tap(const std::string& path) { return h->tap("root.sc_b." + path).ok; }

  TestEpisode ep;
  std::vector<std::string> log;
  std::vector<std::shared_ptr<SnapshotScene>> controllers;
};

TEST_F(SceneSnapshotTest, EveryObjectTapWritesTheRoomsStateAndNothingElseDoes) {
  auto s = firstEntry();
  clip("sc_b.box")->gotoAndStop(2);
  clip("sc_b.el_0")->setVisible(false);
  clip("sc_b.el_1")->setAlpha(0.5);
  clip("sc_b.bula1")->setVisible(false);
  clip("sc_b.elG1")->gotoAndStop(4);
  s->counter = 3;
  VarClass::_arrValueOb = {9, 9, 9};  // an earlier tap's lists are replaced, not added to
  ASSERT_TRUE(tap("box"));
  EXPECT_EQ(VarClass::_arrValueOb, (std::vector<int>{2}));
  EXPECT_EQ(VarClass::_arrValueElem, (std::vector<bool>{false, true}));
  EXPECT_EQ(VarClass::_arrValueAlphaElem, (std::vector<double>{1, 0.5}));
  EXPECT_EQ(VarClass::_arrValueDrop, (std::vector<bool>{false}));
  EXPECT_EQ(VarClass::_arrValueAlphaDrop, (std::vector<double>{1}));
  EXPECT_EQ(VarClass::_arrValueCasete, (std::vector<int>{4}));
  EXPECT_EQ(VarClass::_nrElem, 3);
  EXPECT_EQ(VarClass::_arrValueBol, (std::vector<bool>{true}));
  // Taken before the tap's own step.
  EXPECT_EQ(log.back(), "box tap");

  // A tap on an item leaves the snapshot as it was.
  clip("sc_b.el_0")->setVisible(true);
  clip("sc_b.box")->gotoAndStop(3);
  ASSERT_TRUE(tap("el_0"));
  EXPECT_EQ(log.back(), "item tap");
  EXPECT_EQ(VarClass::_arrValueOb, (std::vector<int>{2}));
  EXPECT_EQ(VarClass::_arrValueElem, (std::vector<bool>{false, true}));
}

TEST_F(SceneSnapshotTest, AnObjectsFrameCanBeRecordedAsAnother) {
  auto r = makeRoot();
  r->gotoAndStop(kRoomFrame);
  auto box = r->findAs<rt::Clip>("sc_b.box");
  ASSERT_TRUE(box);
  scene::SnapshotLists lists{{box}, {}, {}, {}, {{2, 3}}};
  for (auto [frame, recorded] : std::vector<std::pair<int, int>>{{1, 1}, {2, 3}, {3, 3}}) {
    box->gotoAndStop(frame);
    scene::takeSnapshot(lists);
    EXPECT_EQ(VarClass::_arrValueOb, (std::vector<int>{recorded})) << frame;
  }
}

TEST_F(SceneSnapshotTest, ARebuiltRoomIsRestoredAfterItsListsAndBeforeTheOutcome) {
  auto s = firstEntry();
  auto oldRoom = clip("sc_b");
  clip("sc_b.box")->gotoAndStop(3);
  clip("sc_b.el_0")->setVisible(false);  // taken
  clip("sc_b.elG1")->gotoAndStop(5);
  s->counter = 2;
  ASSERT_TRUE(tap("box"));
  auto picture = lib->create("Box");
  log.clear();
  auto next = rebuildAfterBoard(s, 4, picture);
  EXPECT_EQ(log, (std::vector<std::string>{"lists", "state", "outcome 4"}));
  EXPECT_EQ(VarClass::_gameInd, 4);
  EXPECT_EQ(next->outcomeSeen, 4);
  // The outcome saw the room as the tap left it.
  EXPECT_EQ(next->boxFrameAtOutcome, 3);
  EXPECT_TRUE(next->itemHiddenAtOutcome);
  // A new room with the old state, the counter back, the picture in its holder.
  auto room = clip("sc_b");
  ASSERT_TRUE(room);
  EXPECT_NE(room, oldRoom);
  EXPECT_EQ(clip("sc_b.box")->currentFrame(), 3);
  EXPECT_FALSE(clip("sc_b.box")->playing());
  EXPECT_EQ(clip("sc_b.elG1")->currentFrame(), 5);
  EXPECT_FALSE(clip("sc_b.el_0")->visible());
  EXPECT_EQ(clip("sc_b.el_1")->alpha(), 0);
  EXPECT_EQ(next->counter, 2);
  EXPECT_EQ(picture->parent(), clip("sc_b.bula1").get());
  // The rebuilt room polls the video for its own hint.
  EXPECT_TRUE(next->hintPolling());
  EXPECT_FALSE(s->hintPolling());
}

TEST_F(SceneSnapshotTest, AnItemTheOutcomeRevealsTakesTapsAndOneStillHiddenNeither) {
  auto s = firstEntry();
  ASSERT_TRUE(tap("box"));
  s->disableGame();
  s->leaveForBoard(kBoardFrame);
  auto next = make(true);
  int revealedTaps = 0;
  next->outcome = [&](SnapshotScene& sc, int) {
    // The board won el_1: opaque and tappable; el_0 goes back into hiding.
    sc.roomClip("el_1")->setAlpha(1);
    sc.roomClip("el_0")->setAlpha(0);
    sc.gate().click(sc.roomClip("el_1"), [&](rt::Event&) { ++revealedTaps; });
    sc.enableGame();
  };
  s->rebuildRoom(next, 1, nullptr, "bula1");
  h->ticks(1);
  EXPECT_TRUE(clip("sc_b.el_1")->mouseEnabled());
  EXPECT_FALSE(clip("sc_b.el_0")->mouseEnabled());
  ASSERT_TRUE(tap("el_1"));
  EXPECT_EQ(revealedTaps, 1);
  // el_0, back at alpha 0, takes no tap although its gate handler is armed.
  next->enableGame();
  log.clear();
  h->tap("root.sc_b.el_0");
  EXPECT_TRUE(std::find(log.begin(), log.end(), "item tap") == log.end());
}

TEST_F(SceneSnapshotTest, AfterTwoRebuildsOneTapRunsOneActionAndOnlyTheNewestPolls) {
  auto first = firstEntry();  // no video ready: a controller that polls goes on polling
  ASSERT_TRUE(tap("box"));
  auto second = rebuildAfterBoard(first, 2);
  ASSERT_TRUE(tap("box"));
  auto third = rebuildAfterBoard(second, 2);
  const int firstTaps = first->boxTaps, secondTaps = second->boxTaps;
  ASSERT_TRUE(tap("box"));
  EXPECT_EQ(third->boxTaps, 1);
  EXPECT_FALSE(first->hintPolling());
  EXPECT_FALSE(second->hintPolling());
  EXPECT_TRUE(third->hintPolling());
  // The old controllers' late gates open nothing.
  first->enableGame();
  second->enableGame();
  ASSERT_TRUE(tap("box"));
  EXPECT_EQ(third->boxTaps, 2);
  EXPECT_EQ(first->boxTaps, firstTaps);
  EXPECT_EQ(second->boxTaps, secondTaps);
}

TEST_F(SceneSnapshotTest, TheSceneMapsResetEmptiesEverything) {
  VarClass::_arrValueOb = {3};
  VarClass::_arrValueElem = {false};
  VarClass::_arrValueAlphaElem = {1};
  VarClass::_arrValueBol = {true};
  VarClass::_arrValueDrop = {true};
  VarClass::_arrValueAlphaDrop = {1};
  VarClass::_arrValueCasete = {6};
  VarClass::_arrCod = {4, 5, 6};
  VarClass::_gameInd = 0;
  VarClass::_nrElem = 2;
  scene::emptySnapshot();
  EXPECT_TRUE(VarClass::_arrValueOb.empty() && VarClass::_arrValueElem.empty() && VarClass::_arrValueAlphaElem.empty() &&
              VarClass::_arrValueBol.empty() && VarClass::_arrValueDrop.empty() && VarClass::_arrValueAlphaDrop.empty() &&
              VarClass::_arrValueCasete.empty() && VarClass::_arrCod.empty());
  EXPECT_EQ(VarClass::_gameInd, 2);
  EXPECT_EQ(VarClass::_nrElem, 2);  // counters are read only after a snapshot of the same visit
  // Restoring nothing leaves a room in its editor state.
  auto r = makeRoot();
  r->gotoAndStop(kRoomFrame);
  auto box = r->findAs<rt::Clip>("sc_b.box");
  scene::restoreSnapshot({{box}, {r->findAs<rt::Clip>("sc_b.el_0")}, {}, {}, {}});
  EXPECT_EQ(box->currentFrame(), 1);
  EXPECT_TRUE(r->findAs<rt::Clip>("sc_b.el_0")->visible());
}

}  // namespace
}  // namespace scene_test
