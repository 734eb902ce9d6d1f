// The runner's harness script (tests/minigames/runner_win.txt) is a plan played as a player
// would: the pointer rests above the line where Dorbo should run, a tap there jumps just before a
// stone reaches him, and a press below the line ducks while a bee goes by. The script records
// those pointer moves, tick by tick; the run is the same on every machine (virtual clock, seeded
// random source), so the script replays it exactly. The test plays the plan again and compares
// the script it writes down with the checked-in one; after a change of the game or its board,
// remake it with
//   ZORELLE_REMAKE_SCRIPTS=1 build/tests/tests_minigames --gtest_filter='RunnerPlan*'
#include <fstream>
#include <sstream>

#include "tests/minigames/board_fixture.h"
#include "tests/minigames/checked_in.h"

using namespace minigames_test;

namespace {

class RunnerPlan : public test_support::FreshRun {
 protected:
  RunnerPlan() : FreshRun("plan") {}
};

TEST_F(RunnerPlan, TheScriptIsThePlanPlayed) {
  constexpr double kX = 640, kUp = 200, kDown = 300;  // stage: the line is at y 240
  rt::Harness h;
  std::ostringstream s;
  s << "# Dorbo runs at the normal level: five clean passes in a row, then the trampoline.\n"
    << "# Written by tests/minigames/test_runner_plan.cpp: the pointer rests above the line at\n"
    << "# x " << kX << "; a tap there jumps over a stone, a press below ducks under a bee.\n"
    << "boot board_runner\n"
    << "seed 1\n"
    << "tap root.hostMenu.btn_play\n";
  ASSERT_TRUE(h.boot("board_runner"));
  h.seed(1);
  ASSERT_TRUE(h.tap("root.hostMenu.btn_play"));
  auto board = h.clip("root.runMc");
  auto dorbo = board->child<rt::Clip>("dorbo");
  auto stone = board->child<rt::Clip>("piatra");
  auto bee = board->child<rt::Clip>("albina");
  int idle = 0;
  // One pointer input at (kX, y), played and written down; the ticks since the last one first.
  auto point = [&](const std::string& verb, double y) {
    if (idle) s << "ticks " << idle << "\n";
    idle = 0;
    s << verb << " " << static_cast<int>(kX) << " " << static_cast<int>(y) << "\n";
    if (verb == "move") h.moveTo(kX, y);
    if (verb == "pressAt") h.pressAt(kX, y);
    if (verb == "releaseAt") h.releaseAt(kX, y);
  };
  point("move", kUp);
  bool ducking = false;
  for (int t = 0; t < 60 * 90 && !h.shown("root.hostResult").value_or(false); ++t) {
    const bool running = dorbo->onStage() && dorbo->currentFrame() == 1;  // not in the finale
    const rt::Rect me = dorbo->getChildByName("hitMc")->getBounds(nullptr);
    const rt::Rect st = stone->getBounds(nullptr), b = bee->getBounds(nullptr);
    // A stone coming from the right, its left edge a step or two from Dorbo: jump now.
    const bool stoneNear = running && st.left() > me.right() && st.left() - me.right() < 5;
    // A bee coming from the left, close or over him, and not yet past where he stands again.
    const bool beeNear = dorbo->onStage() && b.right() > me.left() - 12 && b.left() < kX + 16;
    if (beeNear && !ducking && running) {
      point("move", kDown);
      point("pressAt", kDown);
      ducking = true;
    } else if (ducking && !beeNear) {
      point("releaseAt", kDown);
      point("move", kUp);
      ducking = false;
    } else if (stoneNear && !ducking) {
      point("pressAt", kUp);
      point("releaseAt", kUp);
    } else {
      h.ticks(1);
      ++idle;
    }
  }
  if (idle) s << "ticks " << idle << "\n";
  ASSERT_EQ(h.text("root.hostResult.txtResult").value_or(""), "You did it!");
  s << "expect shown root.hostResult\n"
    << "expect text root.hostResult.txtResult \"You did it!\"\n"
    << "expect frame root.runMc 2\n"
    << "expect frame root.runMc.v_4 2\n";
  test_support::compareWithCheckedIn(ZORELLE_TEST_DIR "/minigames/runner_win.txt", s.str());
}

}  // namespace
