// The potion room's code cabinet as a player meets it: the real game from the castle's scene
// map, with scenes 1 and 2 done, the cabinet tapped through the real hit test and every tick
// drawn as the window draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "reusables/VarClass.h"
#include "runtime/harness.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/store.h"
#include "runtime/surface.h"
#include "runtime/trace.h"
#include "tests/support/fake_network.h"
#include "tests/support/game_run.h"

namespace {

const std::string kRoom = "root.hub.main.mcLoad.episode.content";

class CodeCabinetPlayed : public test_support::GameRun {
 protected:
  CodeCabinetPlayed() : GameRun("castle-code", Promo::Down) {
    auto& store = R.stores().open("level");
    for (const char* k : {"l1", "l2"}) store.set(k, 2);
    store.set("l3", 1);
    for (const char* k : {"f1", "f2", "f3"}) store.set(k, false);
  }
  // One tick, drawn afterwards as the window draws it.
  void tick() {
    h.ticks(1);
    ren.render(R.stage(), frame);
  }

  rt::Surface frame{800, 480, false, 0xFF000000};
};

// Light and dark pixels of the drawn frame inside a digit's box on the stage.
struct Ink {
  int light = 0, dark = 0;
};
Ink inkOf(const rt::Surface& frame, const rt::Rect& box) {
  Ink ink;
  for (int y = std::max(0, int(box.y)); y < std::min(480, int(box.y + box.h)); ++y)
    for (int x = std::max(0, int(box.x)); x < std::min(800, int(box.x + box.w)); ++x) {
      const uint32_t p = frame.getPixel(x, y);
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (std::min({r, g, b}) > 210) ++ink.light;
      if (std::max({r, g, b}) < 110) ++ink.dark;
    }
  return ink;
}

// From the tap on, the cabinet never shows digits that could be taken for the code; once the
// code is up it stands light on its dark board, as drawn, for all of its two seconds.
TEST_F(CodeCabinetPlayed, TheCabinetShowsNoOtherDigitsAndTheCodeStandsLightOnItsBoard) {
  ren.setProgressive(true);
  rt::Result r = h.runScript(R"(
    boot root
    until shown root.hub.main.btn_playGame 10000
    press root.hub.main.btn_playGame
    until frame root.hub.main 3 3000
    press root.hub.main.niv1
    until shown root.hub.main.mcLoad.episode.content.scena_3 3000
    seed 11
    press root.hub.main.mcLoad.episode.content.scena_3
    until frame root.hub.main.mcLoad.episode.content 8 1000
    wait 4500
    press root.hub.main.mcLoad.episode.content.st3
    tap root.hub.main.mcLoad.episode.content.sc_3.elem_4
  )");
  ASSERT_TRUE(r.ok) << r.error;
  // The room drawn for a while first, as the window has drawn it.
  for (int t = 0; t < 90; ++t) tick();
  const std::string code = kRoom + ".sc_3.codCifru";
  bool shown = false;
  h.clip(code)->addListener("arataCifru", {this}, [&](rt::Event&) { shown = true; });
  auto digit = [&](int i) { return h.clip(code + ".c_" + std::to_string(i)); };
  ASSERT_TRUE(h.tap(kRoom + ".sc_3.usa2"));
  ren.render(R.stage(), frame);
  // The display opens: whatever its digit clips hold, nothing legible shows yet.
  for (int t = 0; t < 60 && !shown; ++t) {
    for (int i = 0; i < 3; ++i)
      EXPECT_LT(inkOf(frame, digit(i)->getBounds(nullptr)).light, 40)
          << "opening, tick " << t << ": digit " << i << " reads as " << digit(i)->currentFrame();
    tick();
  }
  ASSERT_TRUE(shown);
  // The two seconds of the code, tick by tick.
  for (int t = 0; t < 119; ++t) {
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(digit(i)->currentFrame(), toolkit::VarClass::_arrCod[i]);
      const Ink ink = inkOf(frame, digit(i)->getBounds(nullptr));
      EXPECT_GT(ink.light, 150) << "tick " << t << ": digit " << i << " is not light enough";
      EXPECT_GT(ink.dark, 600) << "tick " << t << ": the board behind digit " << i << " is not dark enough";
    }
    tick();
  }
}

}  // namespace
