// Writes the catch games' harness scripts (tests/minigames/catch_*_win.txt). It plays each game
// as a player would, holding the arrow keys to steer the carrier under the lowest wanted object
// and away from unwanted ones, and records the keys it held, tick by tick, as script lines. The
// run is the same on every machine (virtual clock, seeded random source), so the script replays
// it exactly. Disabled: run it to remake the scripts after a change of the games or their boards:
//   build/tests/zorelle_tests --gtest_also_run_disabled_tests --gtest_filter='CatchPlan*'
#include <cmath>
#include <fstream>
#include <sstream>

#include "tests/minigames/board_fixture.h"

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

  // The x the carrier should make for, in the board's coordinates, or nothing to stay. An
  // unwanted object about to land keeps the carrier out of its reach; on the way to a place the
  // carrier never passes under an unwanted object low enough to be caught.
  static std::optional<double> aim(const rt::ClipRef& board, const rt::ClipRef& carrier, bool school) {
    const int wanted = carrier->currentFrame();
    auto good = [&](int kind) { return school ? kind == wanted : kind < 5; };
    // Half the hit strip and half an object, and the half step a held key may overshoot:
    // nearer than this, an object is caught (the basket's strip spans its opening, the cart's
    // its whole width).
    const double kReach = school ? 80 : 96;
    rt::ClipRef best;
    std::vector<double> soon, now;  // unwanted ones about to land, and low enough to catch
    for (int k = 0; k < 10; ++k) {
      auto o = board->child<rt::Clip>("pica_" + std::to_string(k));
      if (!o || o->alpha() <= 0) continue;
      if (good(o->currentFrame())) {
        if (!best || o->y() > best->y()) best = o;
        continue;
      }
      if (o->y() > 300) soon.push_back(o->x());
      if (o->y() > 318) now.push_back(o->x());
    }
    const double at = carrier->x();
    auto clear = [&](double x) {
      for (double b : soon)
        if (std::abs(x - b) < kReach) return false;
      return true;
    };
    auto open = [&](double to) {
      for (double b : now)
        if (b > std::min(at, to) - kReach && b < std::max(at, to) + kReach) return false;
      return true;
    };
    if (!clear(at)) {
      std::optional<double> nearest;
      for (double b : soon)
        for (double x : {b - kReach - 20, b + kReach + 20})  // a held key moves up to 30 px
          if (clear(x) && open(x) && (!nearest || std::abs(x - at) < std::abs(*nearest - at)))
            nearest = x;
      return nearest;
    }
    if (!best || !open(best->x())) return std::nullopt;
    for (double b : soon)
      if (b > std::min(at, best->x()) - kReach && b < std::max(at, best->x()) + kReach)
        return std::nullopt;
    return best->x();
  }

  void write(const Plan& p) {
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
    std::ofstream(std::string(ZORELLE_TEST_DIR "/minigames/") + p.file) << s.str();
  }
};

TEST_F(CatchPlan, DISABLED_WriteTheGoldScript) {
  write({"board_catch_gold", "vagon", "catch_gold_win.txt",
         "The gold cart at the normal level: ten treasures caught, fewer than three bad things.", 1,
         false});
}

TEST_F(CatchPlan, DISABLED_WriteTheSchoolScript) {
  write({"board_catch_school", "cos", "catch_school_win.txt",
         "The school basket at the normal level: five catches of what the basket shows.", 1, true});
}

}  // namespace
