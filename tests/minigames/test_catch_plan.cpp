// The catch games' harness scripts (tests/minigames/catch_*_win.txt) are plans played: each
// game played as a player would, holding the arrow keys to steer the carrier under the lowest
// wanted object and away from unwanted ones, the keys held recorded tick by tick as script
// lines. The run is the same on every machine (virtual clock, seeded random source), so the
// script replays it exactly. The test plays the plan again and compares the script it writes
// down with the checked-in one; after a change of the games or their boards, remake them with
//   ZORELLE_REMAKE_SCRIPTS=1 build/tests/tests_minigames --gtest_filter='CatchPlan*'
#include <cmath>
#include <fstream>
#include <sstream>

#include "tests/minigames/board_fixture.h"
#include "tests/minigames/catch_aim.h"
#include "tests/minigames/checked_in.h"

using namespace minigames_test;

namespace {

struct Plan {
  const char* module;
  const char* carrier;
  const char* file;
  const char* heading;
  int seed;
  bool school;
};

class CatchPlan : public test_support::FreshRun {
 protected:
  CatchPlan() : FreshRun("plan") {}

  static std::optional<double> aim(const rt::ClipRef& board, const rt::ClipRef& carrier, bool school) {
    return test_support::catchAim(board, carrier, school);
  }

  void compare(const Plan& p) {
    rt::Harness h;
    std::ostringstream s;
    s << "# " << p.heading << "\n"
      << "# Written by tests/minigames/test_catch_plan.cpp: the arrow keys a player holds, tick by\n"
      << "# tick, steering under the wanted objects and away from the others.\n"
      << "boot " << p.module << "\n"
      << "seed " << p.seed << "\n"
      << "tap root.hostMenu.btn_play\n";
    ASSERT_TRUE(h.boot(p.module));
    h.seed(p.seed);
    ASSERT_TRUE(h.tap("root.hostMenu.btn_play"));
    auto board = h.clip("root.gameMc");
    auto carrier = board->child<rt::Clip>(p.carrier);
    std::string held = "none";
    int run = 0;
    auto flush = [&] {
      if (run) s << "ticks " << run << "\n";
      run = 0;
    };
    for (int t = 0; t < 60 * 120 && !h.shown("root.hostResult").value_or(false); ++t) {
      std::string keys = "none";
      if (auto x = aim(board, carrier, p.school)) {
        // A held key moves the carrier 0.3 x its tilt factor a tick.
        const double step = p.school ? 30 : 21;
        if (*x < carrier->x() - step / 2) keys = "left";
        else if (*x > carrier->x() + step / 2) keys = "right";
      }
      if (keys != held) {
        flush();
        s << "arrows " << keys << "\n";
        held = keys;
        h.arrowKeys(keys == "left", keys == "right");
      }
      h.ticks(1);
      ++run;
    }
    flush();
    ASSERT_EQ(h.text("root.hostResult.txtResult").value_or(""), "You did it!") << p.file;
    s << "arrows none\n"
      << "expect shown root.hostResult\n"
      << "expect text root.hostResult.txtResult \"You did it!\"\n";
    test_support::compareWithCheckedIn(std::string(ZORELLE_TEST_DIR "/minigames/") + p.file, s.str());
  }
};

TEST_F(CatchPlan, TheGoldScriptIsThePlanPlayed) {
  compare({"board_catch_gold", "vagon", "catch_gold_win.txt",
         "The gold cart at the normal level: ten treasures caught, fewer than three bad things.", 1,
         false});
}

TEST_F(CatchPlan, TheSchoolScriptIsThePlanPlayed) {
  compare({"board_catch_school", "cos", "catch_school_win.txt",
         "The school basket at the normal level: five catches of what the basket shows.", 1, true});
}

}  // namespace
