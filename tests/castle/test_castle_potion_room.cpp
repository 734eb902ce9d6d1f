// Castle scene 3, the potion room, and its two sub-scenes: what a new room controller takes over
// from the one before, the room's own third ingredient, the safe's wheels and its way back, and
// the spot-the-difference solved while a restart was on its way.
#include "specialized/Niv1/BabyZorelle_sc3.h"
#include "specialized/Niv1/BabyZorelle_sc3a.h"
#include "specialized/Niv1/BabyZorelle_sc3b.h"
#include "tests/castle/rooms_fixture.h"

using namespace rooms_test;

namespace {

class CastlePotionRoom : public RoomRun {
 protected:
  CastlePotionRoom() {
    toolkit::VarClass::_firstBol = false;
    toolkit::VarClass::_arrCod = {2, 9, 1};
    toolkit::VarClass::_gasite = 0;
    toolkit::VarClass::_arrElemente.assign(10, 0);
  }
  // A room controller on root frame 8, the room at `x`, after `before` has set the room up.
  std::shared_ptr<castle::BabyZorelle_sc3> room(double x, const std::function<void(rt::Clip&)>& before = {}) {
    auto sc = start<castle::BabyZorelle_sc3>(8, std::make_shared<castle::BabyZorelle_sc3>(), [&](rt::Clip& r) {
      r.find("sc_3")->setX(x);
      if (before) before(r);
    });
    EXPECT_TRUE(until([&] { return sc->gateOpen(); }, 5000));
    return sc;
  }
};

// The troll drank in an earlier controller's time: the door still lets the heroine out.
TEST_F(CastlePotionRoom, ALaterControllerKnowsTheTrollHasDrunk) {
  toolkit::VarClass::_gasite = 4;
  toolkit::VarClass::_arrElemente[6] = 1;
  auto sc = room(-500, [](rt::Clip& r) { r.findAs<rt::Clip>("sc_3.troll")->gotoAndStop(3); });
  EXPECT_TRUE(sc->trollHasDrunk());
  tap("sc_3.usa");
  EXPECT_EQ(frameOf("sc_3.usa"), 3);
  EXPECT_TRUE(shown("sc_3.zorelleM"));
}

// The room's own third ingredient takes no tap even where a layout lets the pointer reach it:
// that ingredient comes from the safe.
TEST_F(CastlePotionRoom, TheRoomsOwnThirdIngredientIsNeverTaken) {
  room(300);
  auto own = clip("sc_3.elem_3");
  clip("sc_3")->setChildIndex(own, clip("sc_3")->numChildren() - 1);
  own->setVisible(true);
  own->setMouseEnabled(true);
  own->setMouseChildren(true);
  tap("sc_3.elem_3");
  ms(1000);
  EXPECT_EQ(toolkit::VarClass::_gasite, 0);
  EXPECT_EQ(frameOf("drop_3"), 1);
}

// A new controller shows both arrows before it hides the one at an end, so coming back to the
// right end with the left arrow hidden leaves the way back open.
TEST_F(CastlePotionRoom, ArrowsAreShownAgainBeforeTheEndOneIsHidden) {
  room(-500, [](rt::Clip& r) { r.find("st3")->setVisible(false); });
  EXPECT_TRUE(shown("st3"));
  EXPECT_FALSE(shown("dr3"));
}

// The fourth ingredient starts the brewing; the safe tapped while it brews hands the room over,
// and the brewing's end only puts the pot away.
TEST_F(CastlePotionRoom, ABrewingAfterHandingOverOpensNothing) {
  toolkit::VarClass::_gasite = 3;
  auto sc = room(-500);
  tap("sc_3.elem_1");
  ASSERT_TRUE(until([&] { return shown("formula"); }, 2000));
  tap("sc_3.diferente");
  ASSERT_TRUE(until([&] { return rootFrame() == 10; }, 2000));
  ASSERT_TRUE(until([&] { return !shown("formula"); }, 3000));
  EXPECT_FALSE(sc->gateOpen());
}

// The last ingredient's chime brews the potion; its end switches the input on and nothing more:
// the hint's polling, done since the video got ready, does not start again.
TEST_F(CastlePotionRoom, TheLastIngredientsBrewingOnlySwitchesTheInputOn) {
  video->readyIn(0);
  toolkit::VarClass::_gasite = 3;
  auto sc = room(-500);
  ASSERT_TRUE(until([&] { return !sc->hintPolling(); }, 1000));
  tap("sc_3.elem_1");
  ASSERT_TRUE(until([&] { return shown("formula"); }, 2000));
  ASSERT_TRUE(until([&] { return !shown("formula"); }, 3000));
  EXPECT_TRUE(sc->gateOpen());
  EXPECT_FALSE(sc->hintPolling());
}

// Wheel i turns to digit d in d taps from its first stop; the open safe's ingredient is taken
// and the room comes back with the safe open and done.
TEST_F(CastlePotionRoom, TheSafeOpensOnTheCodeAndGivesItsIngredient) {
  auto sc = start<castle::BabyZorelle_sc3a>(9, std::make_shared<castle::BabyZorelle_sc3a>(),
                                            [](rt::Clip& r) { r.find("formula")->setVisible(false); });
  for (int wheel = 0; wheel < 3; ++wheel)
    for (int i = 0; i < toolkit::VarClass::_arrCod[wheel]; ++i) {
      tap("c_" + std::to_string(wheel));
      ASSERT_TRUE(until([&] { return !clip("c_" + std::to_string(wheel))->playing(); }, 1000));
    }
  ASSERT_TRUE(until([&] { return frameOf("usaSeif") == 2; }, 2000));
  EXPECT_EQ(toolkit::VarClass::_gasite, 1);
  EXPECT_FALSE(shown("c_0"));
  tap("elem_3");
  ASSERT_TRUE(until([&] { return rootFrame() == 8; }, 2000));
  EXPECT_EQ(frameOf("drop_3"), 3);
  EXPECT_EQ(frameOf("sc_3.cifru"), 3);
  EXPECT_EQ(toolkit::VarClass::_arrElemente[7], 1);
}

// Leaving the close-up while the companion still talks silences her and closes her mouth.
TEST_F(CastlePotionRoom, LeavingTheSafeClosesTheCompanionsMouth) {
  R.sound().overrideLength("k12", 3000);
  start<castle::BabyZorelle_sc3a>(9, std::make_shared<castle::BabyZorelle_sc3a>(),
                                  [](rt::Clip& r) { r.find("formula")->setVisible(false); });
  ms(550);
  clip("sc_3.mcZorelle.gura1")->gotoAndPlay(3);  // caught in the middle of a word

  ASSERT_TRUE(h->press("root.btn_close")) << h->lastError();
  EXPECT_EQ(rootFrame(), 8);
  EXPECT_EQ(frameOf("sc_3.mcZorelle.gura1"), 1);
  EXPECT_FALSE(clip("sc_3.mcZorelle.gura1")->playing());
}

// The fifth difference found while the time-out's sound still plays: the puzzle is done, and
// that sound's end neither restarts it nor starts its clock again.
TEST_F(CastlePotionRoom, TheSpotTheDifferenceSolvedDuringATimeOutStaysSolved) {
  toolkit::VarClass::_level.set("punctaj", 500);
  // The room controller that leads here has put the potion away.
  auto sc = start<castle::BabyZorelle_sc3b>(10, std::make_shared<castle::BabyZorelle_sc3b>(),
                                            [](rt::Clip& r) { r.find("formula")->setVisible(false); });
  ASSERT_TRUE(until([&] { return sc->clock() != nullptr; }, 100));
  for (int k = 1; k <= 3; ++k) {
    tap("dif_" + std::to_string(k));
    ASSERT_TRUE(until([&] { return frameOf("dif_" + std::to_string(k)) == 3; }, 2000));
  }
  ASSERT_TRUE(until([&] { return text("txt_Min") == "00" && text("txt_Sec") == "01"; }, 65000));
  ms(700);
  tap("dif_41");  // its chime ends after the time-out has closed the input
  ASSERT_TRUE(until([&] { return sc->clock()->resetsPending() > 0; }, 1000));
  ASSERT_TRUE(until([&] { return clip("dif_5")->hasListener(rt::ev::kClick); }, 1000));
  tap("dif_5");
  EXPECT_TRUE(sc->solved());
  ms(5000);
  EXPECT_EQ(sc->found(), 5);
  EXPECT_EQ(score(), 500 + 150 - 100);
  EXPECT_EQ(rootFrame(), 8);
  ms(65000);
  EXPECT_EQ(score(), 500 + 150 - 100);
}

}  // namespace

namespace {

class CastleHint : public CastlePotionRoom {
 protected:
  // Taps the button of the hint's pop-up on the root.
  void confirmVideo() {
    rt::ClipRef yes;
    for (auto& c : root()->children())
      if (auto pop = std::dynamic_pointer_cast<rt::Clip>(c))
        if (auto b = pop->child<rt::Clip>("btYes")) yes = b;
    ASSERT_TRUE(yes);
    auto box = yes->getBounds(&R.stage());
    h->pressAt(box.x + box.w / 2, box.y + box.h / 2);
    h->releaseAt(box.x + box.w / 2, box.y + box.h / 2);
  }
};

// With the three ingredients of the room found, the hint shows the code cabinet from the left
// end of the room and then the safe; then the arrow is parked and the room plays on.
TEST_F(CastleHint, TheSafesHintShowsTheCabinetThenTheSafe) {
  toolkit::VarClass::_gasite = 3;
  auto sc = room(-500, [](rt::Clip& r) {
    for (const char* n : {"sc_3.elem_1", "sc_3.elem_4", "sc_3.sticla.elem_2"}) r.find(n)->setVisible(false);
  });
  video->readyIn(0);
  ASSERT_TRUE(until([&] { return shown("btHint"); }, 1000));
  tap("btHint");
  confirmVideo();
  ASSERT_TRUE(until([&] { return shown("sc_3.mcSageata"); }, 2000));
  auto arrow = clip("sc_3.mcSageata");
  EXPECT_EQ(clip("sc_3")->x(), 300);
  EXPECT_FALSE(shown("st3"));
  EXPECT_TRUE(shown("dr3"));
  EXPECT_EQ(arrow->x(), -85);
  EXPECT_EQ(arrow->y(), 225);
  EXPECT_EQ(arrow->rotation(), 90);
  ms(1600);
  EXPECT_EQ(arrow->x(), 275);
  EXPECT_EQ(arrow->y(), 140);
  EXPECT_EQ(arrow->rotation(), 0);
  ms(1500);
  EXPECT_FALSE(shown("sc_3.mcSageata"));
  EXPECT_TRUE(sc->gateOpen());
}

// Leaving the episode (its root taken away) while the code display opens, shows or closes, or
// while the recipe unrolls or rolls up: the waits keep neither the clip they listen on nor the
// episode's tree.
TEST_F(CastlePotionRoom, LeavingDuringTheCodeOrTheRecipeFreesTheEpisode) {
  struct Moment {
    const char* name;
    double x;             // the room's view
    const char* tapped;   // in the room
    const char* waitsOn;  // the clip the scene waits on, in the room
    std::function<bool()> reached;
    double thenMs;
  };
  auto code = [this] { return frameOf("sc_3.codCifru"); };
  const Moment moments[] = {
      {"the code opens", 300, "usa2", "codCifru", [&] { return code() > 1; }, 0},
      {"the code shows", 300, "usa2", "codCifru", [&] { return code() == 10; }, 500},
      {"the code closes", 300, "usa2", "codCifru", [&] { return code() > 10; }, 0},
      {"the recipe unrolls", -100, "puzzle", "mcF", [this] { return frameOf("sc_3.mcF") > 1; }, 0},
      {"the recipe is read", -100, "puzzle", "mcF",
       [this] { return clip("sc_3.mcZorelle.gura")->playing(); }, 200},
  };
  for (const auto& m : moments) {
    SCOPED_TRACE(m.name);
    std::weak_ptr<rt::Clip> episodeRoot, waitedOn;
    toolkit::VarClass::_arrElemente.assign(10, 0);
    {
      auto sc = room(m.x);
      tap(std::string("sc_3.") + m.tapped);
      ASSERT_TRUE(until(m.reached, 5000));
      ms(m.thenMs);
      waitedOn = clip(std::string("sc_3.") + m.waitsOn);
      ASSERT_FALSE(waitedOn.expired());
      episodeRoot = root();
      R.stage().removeChild(root());
    }
    h->ticks(2);
    EXPECT_TRUE(waitedOn.expired());
    EXPECT_TRUE(episodeRoot.expired());
  }
}

}  // namespace
