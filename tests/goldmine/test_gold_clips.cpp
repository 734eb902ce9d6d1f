// The gold mine's scripted clips, as the scenes start them: each raises its bubbling events on
// the frames the scenes wait for, stops where the scenes expect it to stand, and is heard on its
// own instance. One table: how the clip is started, the events in order with the frame of the
// clip that raised each, and where it ends.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/clip.h"
#include "runtime/library.h"
#include "runtime/runtime.h"
#include "specialized/Niv2/Episode.h"
#include "tests/toolkit/fresh_run.h"

namespace {

struct Heard {
  int frame;
  std::string event;
  bool operator==(const Heard&) const = default;
};
void PrintTo(const Heard& h, std::ostream* os) { *os << h.event << " at " << h.frame; }

struct ClipCase {
  const char* what;
  const char* holder;   // the symbol made, standing for the clip's place
  const char* clip;     // the clip inside it ("" the holder itself)
  int playFrom;         // > 0: the clip plays from this frame
  int holderFrame;      // > 0: the holder goes to this frame, where the clip plays by itself
  int playsOn;          // stops the scene plays the clip on from (the pulley's later pulls)
  std::vector<Heard> heard;
  int endFrame;  // where the clip stands at the end
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.what; }

class GoldClips : public test_support::FreshRun, public ::testing::WithParamInterface<ClipCase> {
 protected:
  GoldClips() : FreshRun("gold-clips") {}
};

TEST_P(GoldClips, StopsAndEventsAsTheScenesWaitForThem) {
  const ClipCase& c = GetParam();
  std::string error;
  auto lib = rt::Library::load(goldmine::kModuleName, R.assetsDir(), &error);
  ASSERT_TRUE(lib) << error;
  R.rootScope()->setLibrary(lib);
  auto holder = lib->create(c.holder);
  ASSERT_TRUE(holder);
  R.stage().addChild(holder);
  if (c.holderFrame > 0) holder->gotoAndStop(c.holderFrame);
  auto clip = *c.clip ? holder->findAs<rt::Clip>(c.clip) : holder;
  ASSERT_TRUE(clip) << c.clip;

  std::vector<Heard> heard;
  int playedOn = 0;
  const rt::ListenerKey key(this, "heard");
  for (const auto& h : c.heard) {
    if (holder->hasListener(h.event)) continue;
    holder->addListener(h.event, key, [&, clip](rt::Event& e) {
      auto* from = dynamic_cast<rt::Clip*>(e.target);
      heard.push_back({from ? from->currentFrame() : 0, e.type});
      if (from == clip.get() && !clip->playing() && playedOn < c.playsOn) {
        ++playedOn;
        clip->play();
      }
    });
  }
  if (c.playFrom > 0) clip->gotoAndPlay(c.playFrom);
  for (int t = 0; t < 400; ++t) R.step();
  EXPECT_EQ(heard, c.heard);
  EXPECT_EQ(clip->currentFrame(), c.endFrame);
  EXPECT_FALSE(clip->playing());
}

INSTANTIATE_TEST_SUITE_P(
    Gold, GoldClips,
    ::testing::Values(
        ClipCase{"scene button padlock", "GoldSceneButton1", "lacat", 1, 0, 0, {{12, "gataLacat"}}, 12},
        ClipCase{"boards falling from the mine", "GoldMine", "fall", 0, 4, 0, {{26, "gataScanduri"}}, 26},
        ClipCase{"walk over the bridge", "GoldRoom1", "ZorellePod", 1, 0, 0, {{40, "gataMers"}}, 40},
        ClipCase{"rod cast at the tin", "GoldRoom1", "undita", 1, 0, 0, {{40, "gataConserva"}}, 40},
        ClipCase{"lift arriving", "GoldRoom2", "lift", 1, 0, 0, {{11, "gataLift"}}, 11},
        ClipCase{"caged elf freed", "GoldRoom2", "spiridus", 3, 0, 0, {{66, "gataElf"}}, 66},
        ClipCase{"pulley's three pulls and its elf", "GoldCatapultRoom", "scripete", 5, 0, 2,
                 {{9, "gataScripete"}, {14, "gataScripete"}, {20, "gataScripete"}, {51, "gataSpiridus"}}, 20},
        ClipCase{"cut-scene", "GoldRoot", "movie", 0, 9, 0, {{68, "gataMovie"}}, 68},
        ClipCase{"burst before the elves", "GoldRoom2", "efect", 1, 0, 0, {{16, "gataEfect"}}, 16},
        ClipCase{"pot padlock", "GoldKitchenPot", "padlock", 0, 4, 0, {{14, "gataLacat"}}, 14},
        ClipCase{"troll drinking", "GoldTroll", "drink", 0, 7, 0, {{52, "trollTalk"}, {213, "gataTroll"}}, 213}),
    [](const ::testing::TestParamInfo<ClipCase>& info) {
      std::string n;
      for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
      return n;
    });

}  // namespace
