// The school's scripted clips as the module packages them: where each one stops and which
// event it raises on which frame, read off the real clips as they play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/library.h"
#include "tests/school/school_fixture.h"

namespace school_test {
namespace {

class SchoolClips : public SchoolRun {
 protected:
  SchoolClips() {
    std::string err;
    lib = rt::Library::load(school::kModuleName, R.assetsDir(), &err, school::kModuleName);
    EXPECT_TRUE(lib) << err;
    if (lib) R.rootScope()->setLibrary(lib);
  }
  // A new clip of `symbol` on the stage, with every event it raises recorded with the frame.
  rt::ClipRef make(const std::string& symbol, const std::string& event) {
    auto c = lib->create(symbol);
    if (!c) return nullptr;
    R.stage().addChild(c);
    c->addListener(event, rt::ListenerKey(this, event), [this, c](rt::Event&) { heard.push_back(c->currentFrame()); });
    return c;
  }
  std::shared_ptr<rt::Library> lib;
  std::vector<int> heard;  // the frames the events came on
};

struct ClipCase {
  const char* symbol;
  const char* event;
  int from;      // the frame it is started on (0: played from where it stands)
  int eventAt;   // the frame of its event
  bool stops;    // it stops there
};

TEST_F(SchoolClips, EachScriptedClipStopsAndRaisesItsEventWhereItShould) {
  const ClipCase cases[] = {
      {"SchoolNotebookOpen", "gataDeschis", 1, 23, true},
      {"SchoolChainFall", "gataLant", 1, 9, true},
      {"SchoolDoorSwing1", "gataUsa", 0, 13, true},
      {"SchoolDoorSwing2", "gataUsa", 1, 10, true},
      {"SchoolDoorOpen", "gataUsa", 0, 19, true},
      {"SchoolLockerOpen", "gataUsaD", 1, 10, true},
      {"SchoolWalker", "gataMers", 1, 16, true},
      {"SchoolPawnFilm", "gataFilm", 1, 87, true},
      {"HideDig", "gataSapat", 1, 23, true},
      {"HideCover", "gataAcoperit", 1, 14, true},
      {"RunnerJump", "gataSalt", 1, 24, true},
      {"RunnerDuck", "gataSalt", 1, 25, true},
      {"RunnerTrampoline", "gataSageata", 1, 38, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.symbol);
    heard.clear();
    auto c = make(k.symbol, k.event);
    ASSERT_TRUE(c);
    if (k.from > 0) c->gotoAndPlay(k.from);
    else c->play();
    h->ticks(120);
    EXPECT_EQ(heard, (std::vector<int>{k.eventAt}));
    EXPECT_EQ(c->currentFrame(), k.eventAt);
    EXPECT_EQ(!c->playing(), k.stops);
    R.stage().removeChild(c);
  }
}

TEST_F(SchoolClips, AWheelClickMovesOneStopAndTenBringItRound) {
  auto wheel = make("SchoolCodeWheel", "gataNr");
  ASSERT_TRUE(wheel);
  h->ticks(1);
  ASSERT_EQ(wheel->currentFrame(), 1);
  EXPECT_EQ(wheel->currentLabel(), "n0");
  for (int click = 1; click <= 10; ++click) {
    wheel->play();
    h->ticks(10);
    EXPECT_EQ(wheel->currentFrame(), click == 10 ? 1 : 5 * click + 1) << click;
    // Stop k shows digit k and is labelled with it, so digit d takes d clicks.
    EXPECT_EQ(wheel->currentLabel(), "n" + std::to_string(click % 10)) << click;
    EXPECT_FALSE(wheel->playing());
  }
  EXPECT_EQ(heard.size(), 10u);
  EXPECT_EQ(heard.back(), 1);
}

TEST_F(SchoolClips, TheHammerStrikesAtEveryPassWithoutStopping) {
  auto hammer = make("SchoolHammer", "gataCiocan");
  ASSERT_TRUE(hammer);
  hammer->gotoAndPlay(1);
  h->ticks(65);  // two passes of thirty frames and a bit
  EXPECT_EQ(heard, (std::vector<int>{26, 26}));
  EXPECT_TRUE(hammer->playing());
}

}  // namespace
}  // namespace school_test
