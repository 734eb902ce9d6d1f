// Where the advert banner can show: in every view of every castle room, with the banner up,
// no press in the bottom strip reaches anything the room lets the player find or tap.
#include "reusables/AdMobAs.h"
#include "runtime/services.h"
#include "specialized/Niv1/BabyZorelle_sc1.h"
#include "specialized/Niv1/BabyZorelle_sc2.h"
#include "specialized/Niv1/BabyZorelle_sc3.h"
#include "specialized/Niv1/BabyZorelle_sc3a.h"
#include "specialized/Niv1/BabyZorelle_sc3b.h"
#include "tests/castle/castle_fixture.h"
#include "tests/castle/rooms_fixture.h"
#include "tests/support/banner_sweep.h"

using namespace rooms_test;

namespace {

class CastleBanner : public RoomRun {
 protected:
  CastleBanner() {
    toolkit::VarClass::_firstBol = false;
    toolkit::VarClass::_arrCod = {2, 9, 1};
    toolkit::VarClass::_gasite = 0;
    toolkit::VarClass::_arrElemente.assign(10, 0);
    // The simulated banner, up at the bottom of the stage as the scene map puts it.
    auto& s = rt::services();
    s.setAdvert(rt::makeAdvertService(rt::ServiceKind::Simulated));
    s.advert().init("banner");
    s.advert().showBanner(rt::BannerSize::Smart, rt::HAlign::Centre, rt::VAlign::Bottom);
    s.advert().setBannerVisible(true);
    ms(rt::simulated::kBannerLoadMs + 100);
  }

  // Sweeps the strip in the view the room is in now.
  void sweep(const std::string& view) {
    SCOPED_TRACE(view);
    EXPECT_TRUE(R.stage().find(rt::simulated::kOverlayName + "." + rt::simulated::kBannerName)) << "no banner";
    const auto found = test_support::pressesUnderBanner(R);
    EXPECT_TRUE(found.empty()) << view << ": " << test_support::describe(found);
  }
  // Moves the room one view with an arrow, as a player does.
  void arrow(const std::string& name) {
    ASSERT_TRUE(h->press("root." + name)) << h->lastError();
    h->releaseAt(760, 250);
  }
};

TEST_F(CastleBanner, SceneOneTheTowerRoomInAllThreeViews) {
  auto sc = start<castle::BabyZorelle_sc1>(1);
  ASSERT_TRUE(until([&] { return sc->gateOpen(); }, 30000));
  sweep("tower room, left end");
  arrow("dr");
  sweep("tower room, middle");
  arrow("dr");
  sweep("tower room, right end");
}

TEST_F(CastleBanner, SceneTwoTheHunt) {
  auto sc = start<castle::BabyZorelle_sc2>(6);
  ASSERT_TRUE(until([&] { return sc->gateOpen(); }, 15000));
  sweep("the hunt");
}

TEST_F(CastleBanner, SceneThreeThePotionRoomInAllThreeViewsAndItsCloseUps) {
  auto sc = start<castle::BabyZorelle_sc3>(8, std::make_shared<castle::BabyZorelle_sc3>(),
                                           [](rt::Clip& r) { r.find("sc_3")->setX(300); });
  ASSERT_TRUE(until([&] { return sc->gateOpen(); }, 10000));
  sweep("potion room, left end");
  arrow("dr3");
  sweep("potion room, middle");
  arrow("dr3");
  sweep("potion room, right end");

  auto safe = start<castle::BabyZorelle_sc3a>(9);
  ms(500);
  sweep("the safe");
  auto pictures = start<castle::BabyZorelle_sc3b>(10);
  ms(500);
  sweep("the pictures");
}

// The castle's scene map, where the banner shows while the player chooses a scene.
class CastleMapBanner : public castle_test::CastleRun {};

TEST_F(CastleMapBanner, TheSceneMap) {
  useSimulatedServices();
  toolkit::VarClass::adMobEv->showSmartBanner();  // as the hub has it on its way to the castle
  ASSERT_TRUE(boot());
  h->advanceMs(3000);  // the padlocks have settled and the buttons are armed
  ASSERT_EQ(h->frame("root").value_or(-1), 1);
  auto banner = R.stage().find(rt::simulated::kOverlayName + "." + rt::simulated::kBannerName);
  ASSERT_TRUE(banner) << "no banner";
  EXPECT_TRUE(banner->visible());
  const auto found = test_support::pressesUnderBanner(R);
  EXPECT_TRUE(found.empty()) << test_support::describe(found);
  EXPECT_TRUE(h->node("root.scena_1")->hasListener(rt::ev::kPointerDown));
}

}  // namespace

