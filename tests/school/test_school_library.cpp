// The library: its picture is in the room when the comic ends, and the gate stays closed from
// the moment the book lock opens to the end of the scene, however many books fly at once.
#include "specialized/Niv3/BabyZorelle_sc1.h"
#include "tests/school/school_fixture.h"

namespace school_test {
namespace {

using school::BabyZorelle_sc1;
using toolkit::VarClass;

class SchoolLibrary : public SchoolRun {
 protected:
  void SetUp() override {
    ASSERT_TRUE(boot());
    ASSERT_TRUE(run("until visible root.cursor 5000"));
  }
  std::shared_ptr<BabyZorelle_sc1> newest() const {
    std::shared_ptr<BabyZorelle_sc1> last;
    for (auto& c : h->clip("root")->children())
      if (auto s = std::dynamic_pointer_cast<BabyZorelle_sc1>(c)) last = s;
    return last;
  }
};

TEST_F(SchoolLibrary, TheRoomsPictureIsThereWhenTheComicEnds) {
  ASSERT_TRUE(run("until frame root.scena_1 2 3000\ntap root.scena_1\nticks 2"));
  EXPECT_EQ(h->clip("root")->currentFrame(), 2);
  auto room = clip("sc_1");
  ASSERT_TRUE(room);
  ASSERT_TRUE(run("until frame root 5 20000\nticks 1"));
  EXPECT_EQ(clip("sc_1"), room);
  auto holder = clip("sc_1.p11.mc");
  ASSERT_TRUE(holder);
  ASSERT_EQ(holder->numChildren(), 1u);
  EXPECT_EQ(holder->children().front(), VarClass::_arrMC[7]);
}

TEST_F(SchoolLibrary, OnceTheLockOpensTheGateStaysClosedToTheEnd) {
  // Back in the room with all five books taken and none placed yet.
  VarClass::_firstBolS1 = false;
  VarClass::_arrValueOb = {1, 9, 3, 1, 3, 3};
  VarClass::_arrValueElem = {false, false, false, false, false, false, false, false, false, false};
  VarClass::_arrValueAlphaElem.assign(10, 1);
  VarClass::_arrValueBol = {true};
  VarClass::_nrCarti = 5;
  VarClass::_puse = 0;
  VarClass::_nrElem = 3;
  VarClass::_arrValueCifru.assign(5, 1);
  VarClass::_gameInd = 2;
  scene::Controller::enter(school::episode(), h->clip("root"), school::kScene1);
  auto s = newest();
  ASSERT_TRUE(s);
  for (int k : {0, 1, 2, 3, 9}) clip("banner_1.el_" + std::to_string(k))->setAlpha(1);
  ASSERT_TRUE(run("ticks 1"));
  ASSERT_TRUE(s->gateOpen());
  ASSERT_TRUE(run("tap root.sc_1.locBiblio\nticks 1"));
  // The five fly together; the first arrivals open nothing, the fifth opens the lock.
  for (int ms = 0; ms < 6000 && !h->visible("root.btn_next").value_or(false); ms += 100) {
    ASSERT_FALSE(s->gateOpen()) << ms;
    ASSERT_TRUE(run("wait 100"));
  }
  EXPECT_EQ(s->booksPlaced(), 5);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(VarClass::_arrValueCifru[static_cast<size_t>(k)], 3) << k;
  EXPECT_FALSE(h->visible("root.sc_1.cifru").value_or(true));
  EXPECT_EQ(store().getInt("l1_2").value_or(0), 2);
}

// A wrong catch's sound leads to a restart of the catch game; leaving by the exit while it
// plays ends the game there: the room comes back with the box still open, and nothing restarts.
TEST_F(SchoolLibrary, LeavingTheCatchDuringItsJudgedSoundDropsWhatTheSoundLedTo) {
  VarClass::_firstBolS1 = false;
  VarClass::_arrValueOb = {1, 1, 2, 1, 1, 1};
  VarClass::_gameInd = 2;
  scene::Controller::enter(school::episode(), h->clip("root"), school::kScene1);
  ASSERT_TRUE(run("ticks 1\ntap root.sc_1.cutie1\nticks 1"));
  ASSERT_EQ(h->clip("root")->currentFrame(), 7);
  auto& rec = test_support::recorder(R.sound());
  // The basket stays where it is until a piece it does not want falls in.
  bool judged = false;
  for (int t = 0; t < 60 * 120 && !judged; ++t) {
    h->ticks(1);
    judged = !rec.playsOf("soundG").empty();
  }
  ASSERT_TRUE(judged);
  ASSERT_TRUE(run("tap root.gameMc.bt_exit\nticks 2"));
  EXPECT_EQ(h->clip("root")->currentFrame(), 5);
  ASSERT_TRUE(run("wait 3000"));
  EXPECT_EQ(h->clip("root")->currentFrame(), 5);
  EXPECT_EQ(clip("sc_1.cutie1")->currentFrame(), 2);
  EXPECT_EQ(clip("banner_1.el_4")->alpha(), 0);
  EXPECT_EQ(VarClass::_gameInd, 2);
  EXPECT_TRUE(newest()->gateOpen());
}

// On the catch board the score steps aside, so its exit in the top right stays in sight; back
// in the room the score is where it always is.
TEST_F(SchoolLibrary, TheCatchBoardsExitIsNotUnderTheScore) {
  VarClass::_firstBolS1 = false;
  VarClass::_arrValueOb = {1, 1, 2, 1, 1, 1};
  VarClass::_gameInd = 2;
  scene::Controller::enter(school::episode(), h->clip("root"), school::kScene1);
  ASSERT_TRUE(run("ticks 1"));
  const rt::Rect inRoom = clip("scoreBadge")->getBounds(&R.stage());
  ASSERT_TRUE(run("tap root.sc_1.cutie1\nticks 1"));
  ASSERT_EQ(h->clip("root")->currentFrame(), 7);
  const rt::Rect exit = clip("gameMc.bt_exit")->getBounds(&R.stage());
  for (const char* cover : {"scoreBadge", "txtPT1"}) {
    const rt::Rect c = h->node("root." + std::string(cover))->getBounds(&R.stage());
    const bool apart = c.x + c.w <= exit.x || exit.x + exit.w <= c.x || c.y + c.h <= exit.y || exit.y + exit.h <= c.y;
    EXPECT_TRUE(apart) << cover << " covers the exit";
  }
  ASSERT_TRUE(run("tap root.gameMc.bt_exit\nticks 2"));
  ASSERT_EQ(h->clip("root")->currentFrame(), 5);
  const rt::Rect back = clip("scoreBadge")->getBounds(&R.stage());
  EXPECT_EQ(back.x, inRoom.x);
  EXPECT_EQ(back.y, inRoom.y);
}

// Once the books on the floor are taken and the first safe book too, the hint points at the
// second one where it lies: in the open safe of the right view.
TEST_F(SchoolLibrary, TheHintForTheSecondSafeBookPointsIntoTheSafe) {
  VarClass::_firstBolS1 = false;
  VarClass::_arrValueOb = {1, 1, 1, 1, 2, 2};
  VarClass::_arrValueElem = {false, true, false, false, true, true, true, true, true, true};
  VarClass::_arrValueAlphaElem = {1, 1, 1, 1, 0, 0, 0, 0, 0, 1};
  VarClass::_gameInd = 2;
  scene::Controller::enter(school::episode(), h->clip("root"), school::kScene1);
  auto s = newest();
  ASSERT_TRUE(s);
  ASSERT_TRUE(run("ticks 1"));
  auto book = clip("sc_1.el_9");
  const auto goal = s->goalForTheHint();
  EXPECT_EQ(goal.roomX.value_or(0), -400);
  EXPECT_EQ(goal.leftArrow.value_or(false), true);
  EXPECT_EQ(goal.rightArrow.value_or(true), false);
  EXPECT_EQ(goal.arrow.x, book->x());
  EXPECT_EQ(goal.arrow.y, book->y() - 80);
  EXPECT_EQ(goal.arrow.rotation.value_or(-1), 0);
}

}  // namespace
}  // namespace school_test
