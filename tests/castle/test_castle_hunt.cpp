// Castle scene 2, the timed hunt: the key assembly against the hunt's restart, and the door
// that ends the hunt for good.
#include "specialized/Niv1/BabyZorelle_sc2.h"
#include "tests/castle/rooms_fixture.h"

using namespace rooms_test;

namespace {

class CastleHunt : public RoomRun {
 protected:
  // The scene from the scene map's frame 6 up to the hunt's open gate.
  std::shared_ptr<castle::BabyZorelle_sc2> enterHunt() {
    auto sc = start<castle::BabyZorelle_sc2>(6);
    EXPECT_TRUE(until([&] { return sc->gateOpen(); }, 10000));
    return sc;
  }
  // Waits until the clock reads 00:01, the second before the time runs out.
  void toLastSecond() {
    ASSERT_TRUE(until([&] { return text("sc_2.txt_Min") == "00" && text("sc_2.txt_Sec") == "01"; }, 125000));
  }
};

// A restart that falls into the key's assembly, or into the chime after it, drops the rest of
// the assembly: the animation is hidden, and no late chime shows the key or opens the input.
TEST_F(CastleHunt, ARestartDuringTheKeyAssemblyDropsIt) {
  struct Case {
    const char* what;
    double tapAfterMs;  // the third piece, this long after the clock showed 00:01
  };
  // The time-out comes 1000 ms after 00:01 and its sound ends 900 ms later: tapped at +700 the
  // restart lands in the animation (chime 600 ms, then 46 frames), at +200 in the chime after it.
  for (const Case& c : {Case{"in the animation", 700}, Case{"in the chime after it", 200}}) {
    SCOPED_TRACE(c.what);
    auto sc = enterHunt();
    tap("sc_2.elem_3");
    tap("sc_2.elem_7");
    toLastSecond();
    ms(c.tapAfterMs);
    tap("sc_2.elem_8");
    ms(3000);
    EXPECT_FALSE(shown("sc_2.mcCheie"));
    EXPECT_DOUBLE_EQ(clip("sc_2.cheie")->alpha(), 0);
    EXPECT_FALSE(sc->keyAssembled());
    EXPECT_EQ(sc->found(), 0);
    EXPECT_EQ(text("sc_2.txt_Min"), "01");  // the hunt runs again from 2:00
    EXPECT_TRUE(sc->gateOpen());
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(frameOf("sc_2.drop_" + std::to_string(i)), 1) << i;
  }
}

// With the key and all eight objects the door opens even while an earlier rattle's timer is
// pending, and from then on nothing restarts the hunt.
TEST_F(CastleHunt, TheOpenedDoorEndsTheHuntForGood) {
  auto sc = enterHunt();
  tap("sc_2.lada");
  tap("sc_2.lada.elem_1");
  for (int i = 2; i <= 7; ++i) tap("sc_2.elem_" + std::to_string(i));
  tap("sc_2.usa");  // seven found: it rattles
  EXPECT_EQ(frameOf("sc_2.usa"), 2);
  tap("sc_2.elem_8");
  ASSERT_TRUE(until([&] { return sc->gateOpen() && clip("sc_2.cheie")->alpha() == 1; }, 5000));
  ASSERT_LT(frameOf("sc_2.usa"), 3);
  tap("sc_2.usa");
  EXPECT_EQ(frameOf("sc_2.usa"), 3);
  EXPECT_FALSE(sc->clock()->running());
  ms(1600);  // the rattle's timer has run out: the opening door is left alone
  EXPECT_EQ(frameOf("sc_2.usa"), 3);
  EXPECT_EQ(score(), 160);
  ms(130000);  // far past the two minutes: no time-out, no restart
  EXPECT_EQ(score(), 160);
  EXPECT_EQ(toolkit::VarClass::_level.number("l2"), 2);
  EXPECT_EQ(toolkit::VarClass::_level.number("l3"), 1);
  EXPECT_FALSE(sc->gateOpen());
}

}  // namespace
