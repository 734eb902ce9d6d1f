// The two-stage clip animation and the staggered glow or bevel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reusables/animClass.h"
#include "tests/toolkit/toolkit_fixture.h"

using namespace toolkit;

using toolkit_test::ToolkitTest;

namespace {

class AnimTest : public ToolkitTest {
 protected:
  // The order matters: the first clip starts at once and the third waits longest.
  std::vector<rt::NodeRef> threeClips() {
    return {get("btn"), get("gura"), get("btn_sound")};
  }
};

TEST_F(AnimTest, StaggeredFiltersEndOnePerClip) {
  struct Case {
    const char* kind;
    double seconds;
    std::vector<uint64_t> endTicks;  // after construction
    rt::Filter::Kind filter;
  };
  // At 60 ticks a second, a clip ends after its delay plus the full duration: the third glow waits
  // 2 x 30 ticks and runs 120, ending at 180; the third bevel waits 2 x 12 and runs 60, ending at
  // 84.
  const Case cases[] = {
      {"glow", 2, {120, 150, 180}, rt::Filter::Kind::Glow},   // 0.5 s apart
      {"bevel", 1, {60, 72, 84}, rt::Filter::Kind::Bevel},    // 0.2 s apart
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto clips = threeClips();
    std::vector<uint64_t> ends;
    const uint64_t start = R.tickCount();
    Glow_bevelOb staggered(clips, c.seconds, c.kind, [&] { ends.push_back(R.tickCount() - start); });
    R.step();
    ASSERT_EQ(clips[0]->filters().size(), 1u);
    EXPECT_EQ(clips[0]->filters()[0].kind, c.filter);
    EXPECT_TRUE(clips[2]->filters().empty());  // its delay has not run out
    // With the step above this makes 201 ticks, past the latest end at 180.
    R.run(200);
    EXPECT_EQ(ends, c.endTicks);
    for (auto& clip : clips) EXPECT_TRUE(clip->filters().empty()) << clip->name();
  }
}

TEST_F(AnimTest, GlowHasTheGivenColourAndFades) {
  auto clip = get("btn");
  Glow_bevelOb staggered({clip}, 1, "glow", {}, 0x00FF00);
  R.step();
  ASSERT_EQ(clip->filters().size(), 1u);
  rt::Filter f = clip->filters()[0];
  EXPECT_EQ(f.color, 0x00FF00u);
  EXPECT_EQ(f.blurX, 10);
  EXPECT_EQ(f.strength, 4);
  EXPECT_EQ(f.quality, 5);
  // Brings the effect to 31 of its 60 ticks, about halfway, so the filter is still on the clip but
  // fainter.
  R.run(30);
  ASSERT_EQ(clip->filters().size(), 1u);
  EXPECT_LT(clip->filters()[0].alpha, f.alpha);
}

TEST_F(AnimTest, EmptyListNeverCallsBack) {
  int calls = 0;
  Glow_bevelOb staggered({}, 1, "glow", [&] { ++calls; });
  // Twice the one-second duration, so a callback made when the effect would have ended is counted.
  R.run(120);
  EXPECT_EQ(calls, 0);
}

TEST_F(AnimTest, TwoStagesCallBackInTurn) {
  auto clip = get("anim");
  std::vector<std::string> calls;
  const uint64_t start = R.tickCount();
  animClass anim(
      clip,
      [&] { calls.push_back("first on frame " + std::to_string(clip->currentFrame()) + " at " +
                            std::to_string(R.tickCount() - start)); },
      [&] { calls.push_back("second at " + std::to_string(R.tickCount() - start)); });
  EXPECT_TRUE(clip->visible());
  // Four frames end stage one on tick 4, and seven more end stage two on tick 11; the ticks left
  // over would show a callback made twice.
  R.run(30);
  // Stage one runs frames 2 to 5; stage two, created with frame 2, frames 2 to 8.
  EXPECT_EQ(calls, (std::vector<std::string>{"first on frame 2 at 4", "second at 11"}));
}

}  // namespace
