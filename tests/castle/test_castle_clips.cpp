// The castle's scripted clips of scenes 2 and 3: where each one stops and what it raises there,
// played through from its rest frame as the scenes play them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/render.h"
#include "runtime/surface.h"
#include "specialized/Niv1/BabyZorelle_sc3a.h"
#include "tests/castle/rooms_fixture.h"

using namespace rooms_test;

namespace {

struct Stop {
  int frame;
  std::string event;
};

class CastleClips : public RoomRun {
 protected:
  // Plays `clip` from where it rests, `times` times, and records every stop with the event
  // that reached `listenOn` there.
  std::vector<Stop> playThrough(const rt::ClipRef& clip, const rt::NodeRef& listenOn, const std::vector<std::string>& events,
                                int times) {
    std::vector<Stop> seen;
    std::string last;
    for (auto& e : events)
      listenOn->addListener(e, rt::ListenerKey(this, e), [&last](rt::Event& ev) { last = ev.type; });
    struct Unlisten {
      const rt::NodeRef& n;
      const std::vector<std::string>& ev;
      const void* owner;
      ~Unlisten() {
        for (auto& e : ev) n->removeListener(e, rt::ListenerKey(owner, e));
      }
    } unlisten{listenOn, events, this};
    for (int i = 0; i < times; ++i) {
      last.clear();
      clip->play();
      EXPECT_TRUE(h->runUntil([&] { return !clip->playing(); }, 5000));
      seen.push_back({clip->currentFrame(), last});
    }
    return seen;
  }
  // A fresh instance of a library clip on the stage.
  rt::ClipRef place(const std::string& cls) {
    auto c = lib->create(cls);
    R.stage().addChild(c);
    return c;
  }
};

bool operator==(const Stop& a, const Stop& b) { return a.frame == b.frame && a.event == b.event; }
void PrintTo(const Stop& s, std::ostream* os) { *os << s.frame << ":" << s.event; }

TEST_F(CastleClips, OneShotClipsStopOnTheirFrameWithTheirEvent) {
  struct Case {
    std::string symbol;     // played from its rest frame
    std::string holder;     // or put on the holder's frame 2, where it plays by itself
    std::string child;
    std::vector<Stop> stops;
    int holderFrame = 2;
  };
  const std::vector<Case> cases = {
      {"Sc2Climber", "", "", {{26, "gataZorelle"}}},
      {"Sc2KeyAssembly", "", "", {{46, "gataCheia"}}},
      {"Sc3CodeDisplay", "", "", {{10, "arataCifru"}, {19, "gataCifru"}}},
      {"Sc3BrewAnim", "", "", {{66, "gataPotiune"}}},
      {"", "Sc2Door", "mc", {{21, "gataUsa"}}, 3},
      {"", "Sc3Safe", "zoom", {{10, "gataSeif"}}},
      {"", "Sc3Picture", "zoom", {{10, "gataDif"}}},
      {"", "Sc3Recipe", "formula", {{10, "vedePotiune"}, {20, "gataFormula"}}},
  };
  const std::vector<std::string> events = {"gataZorelle", "gataCheia", "arataCifru", "gataCifru", "gataPotiune",
                                           "gataUsa", "gataSeif", "gataDif", "vedePotiune", "gataFormula"};
  for (auto& c : cases) {
    SCOPED_TRACE(c.symbol + c.holder);
    std::vector<Stop> seen;
    rt::ClipRef top;
    if (!c.symbol.empty()) {
      top = place(c.symbol);
      ms(200);
      EXPECT_EQ(top->currentFrame(), 1) << "rests on frame 1";
      seen = playThrough(top, top, events, static_cast<int>(c.stops.size()));
    } else {
      // The clip is made when its holder goes to its frame and plays from its first frame.
      top = place(c.holder);
      std::string got;
      for (auto& e : events) top->addListener(e, rt::ListenerKey(this, "x" + e), [&got](rt::Event& ev) { got = ev.type; });
      top->gotoAndStop(c.holderFrame);
      auto clip = top->child<rt::Clip>(c.child);
      ASSERT_TRUE(clip);
      EXPECT_TRUE(h->runUntil([&] { return !clip->playing(); }, 5000));
      seen.push_back({clip->currentFrame(), got});
      for (auto& e : events) top->removeListener(e, rt::ListenerKey(this, "x" + e));
      auto rest = playThrough(clip, top, events, static_cast<int>(c.stops.size()) - 1);
      seen.insert(seen.end(), rest.begin(), rest.end());
    }
    EXPECT_EQ(seen, c.stops);
    R.stage().removeChild(top);
  }
}

// Ten stops four frames apart, each labelled with the digit it shows; played on from the last
// one the wheel comes round to the first.
TEST_F(CastleClips, TheCodeWheelStopsOnEveryDigitAndWrapsRound) {
  auto wheel = place("CodeWheel");
  ms(100);
  EXPECT_EQ(wheel->currentLabel(), castle::BabyZorelle_sc3a::stopLabel(0));
  std::vector<Stop> expected;
  for (int k = 1; k <= 10; ++k) expected.push_back({1 + 4 * (k % 10), "gataNr"});
  auto seen = playThrough(wheel, wheel, {"gataNr"}, 10);
  EXPECT_EQ(seen, expected);
  wheel->gotoAndStop(1);
  for (int k = 0; k < 10; ++k) {
    wheel->gotoAndStop(1 + 4 * k);
    EXPECT_EQ(wheel->currentLabel(), castle::BabyZorelle_sc3a::stopLabel(k));
  }
}

}  // namespace

namespace {

// The mean brightness (0-255) of the pixels a clip draws on a white frame.
double drawnBrightness(rt::Stage& stage, const rt::ClipRef& clip) {
  rt::Renderer ren;
  rt::Surface frame{800, 480, false, 0xFFFFFFFF};
  ren.render(stage, frame);
  const rt::Rect box = clip->getBounds(nullptr);
  double sum = 0;
  int n = 0;
  for (int y = int(box.y); y < int(box.y + box.h); ++y)
    for (int x = int(box.x); x < int(box.x + box.w); ++x) {
      const uint32_t p = frame.getPixel(x, y) & 0xFFFFFF;
      if (p == 0xFFFFFF) continue;
      sum += 0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
      ++n;
    }
  return n ? sum / n : 255;
}

// The close-ups' pointer lamp: dark while the pointer is over nothing, lit over something.
TEST_F(CastleClips, ThePointerLampIsDarkOnItsFirstFrameAndLitOnItsSecond) {
  auto lamp = place("SceneCursor");
  lamp->setPosition(400, 240);
  lamp->setScaleX(2);
  lamp->setScaleY(2);
  EXPECT_EQ(lamp->currentFrame(), 1);
  EXPECT_LT(drawnBrightness(R.stage(), lamp), 110);
  lamp->gotoAndStop(2);
  EXPECT_GT(drawnBrightness(R.stage(), lamp), 170);
}

}  // namespace
