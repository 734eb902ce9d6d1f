// Score changes (clamping at 0, the floating text in its parent's space, two quick changes)
// and the end-of-scene score table (the roll, the hold, the close and the one callback).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "reusables/VarClass.h"
#include "reusables/punctajClass.h"
#include "reusables/scorClass.h"
#include "runtime/harness.h"
#include "runtime/input.h"
#include "runtime/trace.h"
#include "tests/toolkit/toolkit_fixture.h"

using namespace toolkit;

using toolkit_test::ToolkitTest;

namespace {

class ScoreChangeTest : public ToolkitTest {
 protected:
  void pointerAt(double x, double y) {
    R.input().moveTo(x, y);
    R.step();
  }
  std::shared_ptr<rt::TextField> floating() { return get<rt::TextField>("txtPunctaj"); }
  std::shared_ptr<rt::TextField> total() { return get<rt::TextField>("txtPT"); }
};

TEST_F(ScoreChangeTest, NeverBelowZero) {
  struct Case {
    const char* what;
    std::function<void(rt::Store&)> before;
    int amount, sign;
    int after;
    const char* shown;
  };
  const Case cases[] = {
      {"30 onto a missing score (the first case: nothing stored yet)", [](rt::Store&) {}, 30, 0,
       30, "+30"},
      {"100 from 60", [](rt::Store& s) { s.set("punctaj", 60); }, 100, 1, 0, "-100"},
      {"100 from 100", [](rt::Store& s) { s.set("punctaj", 100); }, 100, 1, 0, "-100"},
      {"50 from 0", [](rt::Store& s) { s.set("punctaj", 0); }, 50, 1, 0, "-50"},
      {"10 from 150", [](rt::Store& s) { s.set("punctaj", 150); }, 10, 1, 140, "-10"},
      {"20 onto 40", [](rt::Store& s) { s.set("punctaj", 40); }, 20, 0, 60, "+20"},
      {"any sign but 0 takes", [](rt::Store& s) { s.set("punctaj", 40); }, 20, 7, 20, "-20"},
      {"30 onto an unreadable score", [](rt::Store& s) { s.set("punctaj", std::string("x")); },
       30, 0, 30, "+30"},
      {"100 onto a negative score", [](rt::Store& s) { s.set("punctaj", -40); }, 100, 0, 100,
       "+100"},
      {"100 onto the largest total keeps it", [](rt::Store& s) { s.set("punctaj", INT_MAX); }, 100,
       0, INT_MAX, "+100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before(store());
    punctajClass change(floating(), total(), c.amount, c.sign);
    EXPECT_EQ(store().getInt("punctaj"), c.after);
    EXPECT_EQ(total()->text(), std::to_string(c.after));
    EXPECT_EQ(floating()->text(), c.shown);
  }
}

TEST_F(ScoreChangeTest, FloatsFromThePointerAndFades) {
  pointerAt(300, 200);
  floating()->setAlpha(0);
  punctajClass change(floating(), total(), 20, 0);
  EXPECT_EQ(floating()->alpha(), 1);
  EXPECT_EQ(floating()->x(), 250);
  EXPECT_EQ(floating()->y(), 200);
  R.run(60);
  EXPECT_GT(floating()->alpha(), 0);
  EXPECT_LT(floating()->y(), 200);
  R.run(60);
  EXPECT_EQ(floating()->x(), 250);
  EXPECT_EQ(floating()->y(), -10);
  EXPECT_EQ(floating()->alpha(), 0);
}

// The text's parent may stand anywhere (an episode root inside the hub's holders): it
// appears at the pointer on the stage and drifts to y = -10 of its parent.
TEST_F(ScoreChangeTest, PlacedInItsParentsSpace) {
  auto holder = std::make_shared<rt::Clip>();
  holder->setPosition(100, 50);
  holder->setScale(2);
  root->addChild(holder);
  auto text = std::make_shared<rt::TextField>(rt::Rect::of(0, 0, 120, 40), rt::TextStyle{});
  holder->addChild(text);
  pointerAt(300, 200);
  punctajClass change(text, nullptr, 30, 0);
  EXPECT_DOUBLE_EQ(text->x(), 75);  // (300 - 50 - 100) / 2
  EXPECT_DOUBLE_EQ(text->y(), 75);  // (200 - 50) / 2
  rt::Point onStage = text->localToGlobal({0, 0});
  EXPECT_DOUBLE_EQ(onStage.x, 250);
  EXPECT_DOUBLE_EQ(onStage.y, 200);
  R.run(121);
  EXPECT_DOUBLE_EQ(text->y(), -10);
  EXPECT_EQ(store().getInt("punctaj"), 30);
}

// A find right after another: the total holds both, only the latest change floats, from the
// latest touch, and its fade replaces the first one.
TEST_F(ScoreChangeTest, TwoQuickChanges) {
  store().set("punctaj", 10);
  pointerAt(300, 300);
  punctajClass first(floating(), total(), 20, 0);
  R.run(30);
  pointerAt(600, 400);
  punctajClass second(floating(), total(), 30, 0);
  EXPECT_EQ(store().getInt("punctaj"), 60);
  EXPECT_EQ(total()->text(), "60");
  EXPECT_EQ(floating()->text(), "+30");
  EXPECT_EQ(floating()->x(), 550);
  EXPECT_EQ(floating()->y(), 400);
  EXPECT_EQ(floating()->alpha(), 1);
  R.run(90);  // past the first change's end: the second is still on its way
  EXPECT_GT(floating()->alpha(), 0);
  EXPECT_GT(floating()->y(), -10);
  R.run(30);
  EXPECT_EQ(floating()->y(), -10);
  EXPECT_EQ(floating()->alpha(), 0);
  EXPECT_EQ(floating()->x(), 550);
}

// ---------------------------------------------------------------- score table

class ScoreTableTest : public ToolkitTest {
 protected:
  // What one showing of the table did.
  struct Run {
    uint64_t opened = 0;              // the tick "gataAnim" came
    std::vector<int> frames;          // final frame of c_1 .. c_5 while open
    std::vector<uint64_t> settleTick; // the tick each box stopped off frame 1 (0: never)
    std::vector<int> settleOrder;     // boxes in the order they settled
    int callbacks = 0;
    uint64_t callbackTick = 0;
    bool hiddenAndRestingAtCallback = false;
  };

  Run show(const rt::ClipRef& table, int maxTicks = 1200) {
    Run run;
    run.settleTick.assign(5, 0);
    table->addListener("gataAnim", rt::ListenerKey(this, "test"),
                       [&](rt::Event&) { run.opened = R.tickCount(); });
    scorClass sc(table, [&] {
      ++run.callbacks;
      run.callbackTick = R.tickCount();
      run.hiddenAndRestingAtCallback =
          !table->visible() && table->currentFrame() == 1 && !table->playing();
    });
    for (int t = 0; t < maxTicks && run.callbacks == 0; ++t) {
      R.step();
      if (run.opened == 0 || table->currentFrame() != 10) continue;
      run.frames.clear();
      for (int i = 0; i < 5; ++i) {
        auto box = table->child<rt::Clip>("c_" + std::to_string(i + 1));
        run.frames.push_back(box ? box->currentFrame() : -1);
        if (box && run.settleTick[i] == 0 && !box->playing() && box->currentFrame() != 1) {
          run.settleTick[i] = R.tickCount();
          run.settleOrder.push_back(i + 1);
        }
      }
    }
    table->removeListener("gataAnim", rt::ListenerKey(this, "test"));
    R.run(300);  // nothing more may come
    return run;
  }

  // A new hidden table of symbol `symbol` under the root, shown for `score` with a clear trace.
  Run showFresh(const char* symbol, int score) {
    auto table = lib->create(symbol);
    table->setVisible(false);
    root->addChild(table);
    store().set("punctaj", score);
    rt::clearTrace();
    return show(table);
  }
};

TEST_F(ScoreTableTest, RollsHoldsClosesAndCallsBackOnce) {
  struct Case {
    int score;
    std::vector<int> digits;  // what c_1 .. c_5 show
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0}},       {105, {0, 0, 1, 0, 5}},       {380, {0, 0, 3, 8, 0}},
      {1235, {0, 1, 2, 3, 5}},    {99999, {9, 9, 9, 9, 9}},     {123456, {9, 9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("score " + std::to_string(c.score));
    store().set("punctaj", c.score);
    auto table = get("tabelaScor");
    const uint64_t start = R.tickCount();
    Run run = show(table);

    // Opening takes 9 ticks (frames 2 to 10).
    EXPECT_EQ(run.opened, start + 9);
    std::vector<int> frames;
    for (int d : c.digits) frames.push_back(d + 1);
    EXPECT_EQ(run.frames, frames);

    // Boxes settle left to right, one frame a tick each, zeros at once.
    uint64_t at = run.opened;
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
      if (c.digits[i] == 0) {
        EXPECT_EQ(run.settleTick[i], 0u) << "c_" << i + 1;
        continue;
      }
      at += c.digits[i];
      order.push_back(i + 1);
      EXPECT_EQ(run.settleTick[i], at) << "c_" << i + 1;
    }
    EXPECT_EQ(run.settleOrder, order);

    // Hold 3 s from the last settled digit, then 9 ticks of closing.
    EXPECT_EQ(run.callbacks, 1);
    EXPECT_EQ(run.callbackTick, at + 180 + 9);
    EXPECT_TRUE(run.hiddenAndRestingAtCallback);
  }
}

// A box without the label of its digit comes round to frame 1 and stays there; the table
// still closes and calls back.
TEST_F(ScoreTableTest, ABoxMissingItsLabelStopsOnZero) {
  const uint64_t start = R.tickCount();
  Run run = showFresh("ScoreTableGap", 177);
  EXPECT_EQ(run.frames, (std::vector<int>{1, 1, 2, 1, 1}));
  EXPECT_TRUE(rt::traceContains("has no frame labelled n7"));
  // c_3 rolls 1 frame; c_4 and c_5 each run 10 frames round to frame 1.
  EXPECT_EQ(run.callbacks, 1);
  EXPECT_EQ(run.callbackTick, start + 9 + 1 + 10 + 10 + 180 + 9);
  EXPECT_TRUE(run.hiddenAndRestingAtCallback);
}

// A box whose own timeline stops before the label of its digit would never get there: it
// goes back to 0 and the roll goes on. A box stopped by its timeline on the label is settled.
TEST_F(ScoreTableTest, ABoxStoppedBeforeItsLabelStopsOnZero) {
  const uint64_t start = R.tickCount();
  Run run = showFresh("ScoreTableStuck", 57);
  EXPECT_EQ(run.frames, (std::vector<int>{1, 1, 1, 6, 1}));
  EXPECT_TRUE(rt::traceContains("stopped before its frame n7"));
  // c_4 reaches n5 in 5 frames; c_5 is stopped on frame 6 after 5 more.
  EXPECT_EQ(run.callbacks, 1);
  EXPECT_EQ(run.callbackTick, start + 9 + 5 + 5 + 180 + 9);
  EXPECT_TRUE(run.hiddenAndRestingAtCallback);
}

// A root without a table: nothing is shown, but the scene end is still called back, once,
// after the usual hold.
TEST_F(ScoreTableTest, NoTableStillCallsBackOnce) {
  rt::clearTrace();
  std::vector<uint64_t> calls;
  const uint64_t start = R.tickCount();
  scorClass sc(nullptr, [&] { calls.push_back(R.tickCount()); });
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(rt::traceContains("[scorClass] no score table to show"));
  R.run(400);
  EXPECT_EQ(calls, std::vector<uint64_t>{start + 180});
}

// Headless pictures of one roll, for looking at (written to /tmp/zorelle-toolkit-roll).
TEST_F(ScoreTableTest, ScreenshotSequenceOfTheRoll) {
  const std::string out = "/tmp/zorelle-toolkit-roll";
  std::filesystem::remove_all(out);
  rt::Harness h;
  store().set("punctaj", 1235);
  int callbacks = 0;
  scorClass sc(get("tabelaScor"), [&] { ++callbacks; });
  // Opening, open, digits rolling, all settled (tick 20), holding, closing (ticks 201-209).
  const std::vector<int> shots = {4, 9, 10, 12, 15, 20, 100, 203, 206};
  int t = 0;
  for (int shot : shots) {
    R.run(shot - t);
    t = shot;
    char name[64];
    snprintf(name, sizeof name, "/roll_%03d.png", shot);
    ASSERT_TRUE(h.screenshot(out + name)) << h.lastError();
  }
  R.run(20);
  EXPECT_EQ(callbacks, 1);
  for (int shot : shots) {
    char name[64];
    snprintf(name, sizeof name, "/roll_%03d.png", shot);
    EXPECT_GT(std::filesystem::file_size(out + name), 1000u) << name;
  }
}

}  // namespace
