// Press buttons: the action on the press itself, hover frames and glow by the two flags, and
// removeAll leaving the look as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reusables/ButtonClass.h"
#include "reusables/VarClass.h"
#include "runtime/input.h"
#include "tests/toolkit/toolkit_fixture.h"

using namespace toolkit;

using toolkit_test::ToolkitTest;

namespace {

// The fixture's `btn` stands at (400, 420), 120 x 60.
constexpr double kBtnX = 400, kBtnY = 420;
constexpr double kAwayX = 700, kAwayY = 250;

class ButtonTest : public ToolkitTest {
 protected:
  void moveTo(double x, double y) {
    R.input().moveTo(x, y);
    R.step();
  }
  void press(double x, double y) {
    R.input().press(x, y);
    R.step();
  }
  void release(double x, double y) {
    R.input().release(x, y);
    R.step();
  }
  bool glowing(const rt::ClipRef& c) const {
    return c->filters() == std::vector<rt::Filter>{VarClass::GLOWS.glowsSelect};
  }
};

TEST_F(ButtonTest, HoverLookFollowsTheFlags) {
  struct Case {
    bool butBol, glowBol;
    int frameOver;  // the editor left the button on frame 1
    bool glowOver;
  };
  for (const Case& c : {Case{true, true, 2, true}, Case{false, true, 1, true},
                        Case{true, false, 2, false}, Case{false, false, 1, false}}) {
    SCOPED_TRACE("butBol " + std::to_string(c.butBol) + ", glowBol " + std::to_string(c.glowBol));
    auto btn = get("btn");
    ButtonClass bt(btn, [](rt::Event&) {}, c.butBol, c.glowBol);
    EXPECT_TRUE(btn->handCursor());
    moveTo(kBtnX, kBtnY);
    EXPECT_EQ(btn->currentFrame(), c.frameOver);
    EXPECT_EQ(glowing(btn), c.glowOver);
    moveTo(kAwayX, kAwayY);
    EXPECT_EQ(btn->currentFrame(), 1);
    EXPECT_TRUE(btn->filters().empty());
    bt.removeAll();
  }
}

TEST_F(ButtonTest, WithoutHoverFramesTheEditorFrameStays) {
  auto btn = get("btn");
  btn->gotoAndStop(2);
  ButtonClass bt(btn, [](rt::Event&) {}, false, true);
  moveTo(kBtnX, kBtnY);
  moveTo(kAwayX, kAwayY);
  EXPECT_EQ(btn->currentFrame(), 2);
}

// The action runs on the press: sliding off before the release changes nothing, and the
// action can tell its button by the current target's name.
TEST_F(ButtonTest, ActsOnPressEvenWhenReleasedElsewhere) {
  std::vector<std::string> pressed;
  std::vector<uint64_t> ticks;
  ButtonClass bt(get("btn"), [&](rt::Event& e) {
    pressed.push_back(e.currentName());
    ticks.push_back(R.tickCount());
  });
  moveTo(kBtnX, kBtnY);
  press(kBtnX, kBtnY);
  ASSERT_EQ(pressed, std::vector<std::string>{"btn"});
  EXPECT_EQ(ticks[0], R.tickCount());
  moveTo(kAwayX, kAwayY);
  release(kAwayX, kAwayY);
  EXPECT_EQ(pressed.size(), 1u);
  // A press elsewhere is not this button's.
  press(kAwayX, kAwayY);
  EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(ButtonTest, RemoveAllDisarmsAndKeepsTheLook) {
  auto btn = get("btn");
  int presses = 0;
  ButtonClass bt(btn, [&](rt::Event&) { ++presses; });
  moveTo(kBtnX, kBtnY);
  bt.removeAll();
  EXPECT_FALSE(btn->handCursor());
  EXPECT_EQ(btn->currentFrame(), 2);
  EXPECT_TRUE(glowing(btn));
  press(kBtnX, kBtnY);
  release(kBtnX, kBtnY);
  moveTo(kAwayX, kAwayY);
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(btn->currentFrame(), 2);
  EXPECT_TRUE(glowing(btn));
}

// The listeners live on the clip: the helper may go, the button stays armed.
TEST_F(ButtonTest, KeepsWorkingWithoutItsHelper) {
  int presses = 0;
  { ButtonClass bt(get("btn"), [&](rt::Event&) { ++presses; }); }
  press(kBtnX, kBtnY);
  EXPECT_EQ(presses, 1);
}

}  // namespace
