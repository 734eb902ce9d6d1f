// Pointer input through the real hit test: targets, click, hover, drag, keys and tilt.
#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/clip.h"
#include "runtime/input.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"
#include "tests/support/run_options.h"
#include "tests/support/shapes.h"

using namespace rt;

namespace {

std::shared_ptr<Shape> square(double x, double y, double w, double h) {
  return test_support::filledRect(x, y, w, h, 0x3A86FF);
}

ClipRef button(const std::string& name, double x, double y, double size = 100) {
  auto c = std::make_shared<Clip>();
  c->setName(name);
  c->setPosition(x, y);
  c->addChild(square(0, 0, size, size));
  return c;
}

struct InputTest : ::testing::Test {
  InputTest() { setTraceEcho(false); }
  Runtime R{test_support::runtimeOptions()};
  Input& in() { return R.input(); }
  std::vector<std::string> log;
  void record(const ClipRef& c, std::initializer_list<std::string> types) {
    for (auto& t : types)
      c->addListener(t, ListenerKey(this, t), [this, t](Event& e) {
        log.push_back(t + ":" + e.currentName() + "<" + e.targetName());
      });
  }
  void tapAt(double x, double y) {
    in().press(x, y);
    in().release(x, y);
    R.step();
  }
};

TEST_F(InputTest, TopmostTargetAndClick) {
  auto a = button("a", 0, 0), b = button("b", 50, 50);
  R.stage().addChild(a);
  R.stage().addChild(b);
  record(a, {ev::kClick});
  record(b, {ev::kClick});
  tapAt(75, 75);
  tapAt(25, 25);
  EXPECT_EQ(log, (std::vector<std::string>{"click:b<b", "click:a<a"}));
  // Nothing interactive under the point: the stage is the target.
  EXPECT_EQ(in().hitTarget(700, 400).get(), &R.stage());
}

TEST_F(InputTest, ClickNeedsReleaseOnPressTargetStillOnStage) {
  auto a = button("a", 0, 0), b = button("b", 200, 0);
  R.stage().addChild(a);
  R.stage().addChild(b);
  record(a, {ev::kClick});
  record(b, {ev::kClick});
  in().press(10, 10);
  in().release(210, 10);
  R.step();
  EXPECT_TRUE(log.empty());
  // The press changes the screen: no click on what lies there afterwards.
  a->addListener(ev::kPointerDown, this, [&](Event&) { R.stage().removeChild(a); });
  in().press(10, 10);
  in().release(10, 10);
  R.step();
  EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, MouseFlagsDecideTheTarget) {
  auto outer = button("outer", 0, 0, 200);
  auto inner = button("inner", 0, 0, 50);
  outer->addChild(inner);
  R.stage().addChild(outer);
  EXPECT_EQ(in().hitTarget(10, 10), inner);
  outer->setMouseChildren(false);
  EXPECT_EQ(in().hitTarget(10, 10), outer);
  outer->setMouseChildren(true);
  inner->setMouseEnabled(false);  // transparent: the search goes on below
  EXPECT_EQ(in().hitTarget(10, 10), outer);
  // Hidden leaves and alpha-0 ones.
  inner->setMouseEnabled(true);
  inner->setVisible(false);
  EXPECT_EQ(in().hitTarget(10, 10), outer);
  inner->setVisible(true);
  inner->setAlpha(0);
  EXPECT_EQ(in().hitTarget(10, 10), inner);
  // A text field does not take the pointer unless enabled.
  auto label = std::make_shared<TextField>(Rect::of(0, 0, 200, 200), TextStyle{});
  R.stage().addChild(label);
  EXPECT_EQ(in().hitTarget(10, 10), inner);
}

TEST_F(InputTest, MaskLimitsHits) {
  auto c = button("c", 0, 0, 200);
  auto m = square(0, 0, 50, 50);
  R.stage().addChild(c);
  R.stage().addChild(m);
  c->setMask(m);
  EXPECT_EQ(in().hitTarget(20, 20), c);
  EXPECT_EQ(in().hitTarget(120, 120).get(), &R.stage());
}

TEST_F(InputTest, HoverOutsBeforeOversAndNoBubbling) {
  auto a = button("a", 0, 0), b = button("b", 200, 0);
  auto ai = button("ai", 0, 0, 50);
  a->addChild(ai);
  R.stage().addChild(a);
  R.stage().addChild(b);
  for (auto& c : {a, b, ai}) record(c, {ev::kRollOver, ev::kRollOut});
  in().moveTo(10, 10);
  R.step();
  EXPECT_EQ(log, (std::vector<std::string>{"rollOver:a<a", "rollOver:ai<ai"}));
  log.clear();
  in().moveTo(210, 10);
  R.step();
  EXPECT_EQ(log, (std::vector<std::string>{"rollOut:ai<ai", "rollOut:a<a", "rollOver:b<b"}));
}

TEST_F(InputTest, HandCursorFollowsHoverAncestors) {
  auto a = button("a", 0, 0);
  a->setHandCursor(true);
  R.stage().addChild(a);
  in().moveTo(10, 10);
  R.step();
  EXPECT_TRUE(R.platform().cursorHand);
  in().moveTo(300, 300);
  R.step();
  EXPECT_FALSE(R.platform().cursorHand);
}

TEST_F(InputTest, DragFollowsPointerWithBoundsAndEnds) {
  auto board = std::make_shared<Clip>();
  board->setPosition(100, 0);
  R.stage().addChild(board);
  auto piece = button("piece", 0, 0, 20);
  board->addChild(piece);
  in().moveTo(150, 40);
  R.step();
  startDrag(piece, true, Rect::of(-200, 0, 1000, 300));
  EXPECT_DOUBLE_EQ(piece->x(), 50);  // pointer in the board's coordinates
  EXPECT_DOUBLE_EQ(piece->y(), 40);
  in().moveTo(0, 500);
  R.step();
  EXPECT_DOUBLE_EQ(piece->x(), -100);
  EXPECT_DOUBLE_EQ(piece->y(), 300);  // clamped, edge inclusive
  // Without the centre lock the offset at the start is kept.
  stopDrag();
  in().moveTo(10, 10);
  R.step();
  piece->setPosition(0, 0);
  startDrag(piece, false);
  in().moveTo(30, 20);
  R.step();
  EXPECT_DOUBLE_EQ(piece->x(), 20);
  EXPECT_DOUBLE_EQ(piece->y(), 10);
  // Leaving the stage ends the drag.
  board->removeChild(piece);
  R.step();
  EXPECT_EQ(in().dragged(), nullptr);
}

TEST_F(InputTest, DropTargetIsWhatLiesUnderTheDraggedObject) {
  auto slot = button("slot", 300, 300);
  auto piece = button("piece", 0, 0, 20);
  R.stage().addChild(slot);
  R.stage().addChild(piece);
  in().press(10, 10);
  R.step();
  startDrag(piece, true);
  in().moveTo(350, 350);
  R.step();
  stopDrag();
  EXPECT_EQ(in().dropTarget(), slot);
}

TEST_F(InputTest, BackKeyDefaultCanBeSuppressed) {
  R.stage().addListener(ev::kKeyDown, this, [](Event& e) {
    if (e.keyCode == KEY_BACK) e.preventDefault();
  });
  in().keyDown(KEY_BACK);
  R.step();
  EXPECT_FALSE(R.exitRequested());
  R.stage().removeListener(ev::kKeyDown, this);
  in().keyDown(KEY_BACK);
  R.step();
  EXPECT_TRUE(R.exitRequested());
}

TEST_F(InputTest, ActivationNoticesOnlyOnChange) {
  int de = 0, ac = 0;
  R.stage().addListener(ev::kDeactivate, this, [&](Event&) { ++de; });
  R.stage().addListener(ev::kActivate, this, [&](Event&) { ++ac; });
  R.setActive(true);  // starts active
  R.setActive(false);
  R.setActive(false);
  R.setActive(true);
  EXPECT_EQ(de, 1);
  EXPECT_EQ(ac, 1);
}

TEST_F(InputTest, TiltReadingsOncePerTick) {
  std::vector<double> readings;
  in().accelerometer().addListener(Accelerometer::kUpdate, this,
                                   [&](Event& e) { readings.push_back(e.value); });
  R.step();
  in().setArrowKeys(true, false);
  R.step();
  in().setArrowKeys(false, true);
  R.step();
  in().injectTilt(0.5);
  R.step();
  EXPECT_EQ(readings, (std::vector<double>{0, 0.3, -0.3, 0.5}));
}

// The window's arrow keys tilt gently: the reading grows to the full 0.3 over 0.4 s (24 ticks)
// of holding, drops to 0 at the release and starts from 0 again on the next press or on the
// other arrow.
TEST_F(InputTest, HeldArrowKeysRampUpToTheFullTiltAndDropAtTheRelease) {
  std::vector<double> readings;
  in().accelerometer().addListener(Accelerometer::kUpdate, this,
                                   [&](Event& e) { readings.push_back(e.value); });
  auto hold = [&](bool left, bool right, int ticks) {
    readings.clear();
    in().setArrowKeys(left, right, true);
    for (int i = 0; i < ticks; ++i) R.step();
    return readings;
  };
  auto left = hold(true, false, 30);
  for (int k = 1; k <= 30; ++k) EXPECT_NEAR(left[k - 1], 0.3 * std::min(1.0, k / 24.0), 1e-12) << "tick " << k;
  EXPECT_EQ(hold(false, false, 2), (std::vector<double>{0, 0}));
  // A tap of six ticks (0.1 s) reaches a quarter of the full tilt.
  auto tap = hold(true, false, 6);
  EXPECT_NEAR(tap.back(), 0.075, 1e-12);
  // Straight over to the other arrow: it ramps from 0 again.
  auto right = hold(false, true, 24);
  EXPECT_NEAR(right.front(), -0.3 / 24, 1e-12);
  EXPECT_NEAR(right.back(), -0.3, 1e-12);
  // The harness's arrows hold the full reading from the first tick.
  in().setArrowKeys(false, false);
  R.step();
  in().setArrowKeys(true, false);
  readings.clear();
  R.step();
  EXPECT_EQ(readings, (std::vector<double>{0.3}));
}

}  // namespace
