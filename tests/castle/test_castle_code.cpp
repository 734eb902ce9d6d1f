// The potion room's code cabinet: the three digits it shows stand readable, fully opaque and
// light on the dark board, for the whole two seconds the code is up.
#include <algorithm>
#include <cmath>

#include "runtime/render.h"
#include "runtime/surface.h"
#include "specialized/Niv1/BabyZorelle_sc3.h"
#include "tests/castle/rooms_fixture.h"

using namespace rooms_test;

namespace {

class CastleCode : public RoomRun {
 protected:
  CastleCode() {
    toolkit::VarClass::_firstBol = false;
    toolkit::VarClass::_arrCod = {2, 9, 1};
    toolkit::VarClass::_gasite = 0;
    toolkit::VarClass::_arrElemente.assign(10, 0);
  }
  // The alpha a node is drawn with: its own times its ancestors'.
  static double drawnAlpha(const rt::DisplayObject& n) {
    double a = 1;
    for (const rt::DisplayObject* p = &n; p; p = p->parent()) a *= p->visible() ? p->alpha() : 0;
    return a;
  }
};

TEST_F(CastleCode, TheDigitsStayFullyShownForTheTwoSeconds) {
  ren.setProgressive(true);
  rt::Surface frame{800, 480, false, 0xFFFFFFFF};
  auto sc = start<castle::BabyZorelle_sc3>(8, std::make_shared<castle::BabyZorelle_sc3>(),
                                           [](rt::Clip& r) { r.find("sc_3")->setX(300); });
  ASSERT_TRUE(until([&] { return sc->gateOpen(); }, 10000));
  bool shown = false;
  clip("sc_3.codCifru")->addListener("arataCifru", {this}, [&](rt::Event&) { shown = true; });
  // Drawn every tick from the tap on, as the window draws it.
  ren.render(R.stage(), frame);
  tap("sc_3.usa2");
  for (int t = 0; t < 120 && !shown; ++t) {
    ren.render(R.stage(), frame);
    ms(1000.0 / 60);
  }
  ASSERT_TRUE(shown);
  // From the code's arrival to the end of its two seconds, tick by tick.
  for (int tick = 0; tick < 119; ++tick) {
    SCOPED_TRACE(tick);
    for (int i = 0; i < 3; ++i) {
      auto d = clip("sc_3.codCifru.c_" + std::to_string(i));
      ASSERT_TRUE(d);
      ASSERT_EQ(d->currentFrame(), toolkit::VarClass::_arrCod[i]);
      ASSERT_NEAR(drawnAlpha(*d), 1.0, 1e-9);
    }
    // As the window draws it: light digits on the dark board.
    ren.render(R.stage(), frame);
    for (int i = 0; i < 3; ++i) {
      const rt::Rect box = clip("sc_3.codCifru.c_" + std::to_string(i))->getBounds(nullptr);
      int light = 0, dark = 0;
      for (int y = int(box.y); y < int(box.y + box.h); ++y)
        for (int x = int(box.x); x < int(box.x + box.w); ++x) {
          const uint32_t p = frame.getPixel(x, y);
          const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
          if (std::min({r, g, b}) > 210) ++light;
          if (std::max({r, g, b}) < 110) ++dark;
        }
      EXPECT_GT(light, 150) << "digit " << i << " is not light enough";
      EXPECT_GT(dark, 600) << "the board behind digit " << i << " is not dark enough";
    }
    ms(1000.0 / 60);
  }
}

}  // namespace
