// The castle's scripted clips of scenes 2 and 3: where each one stops and what it raises there,
// played through from its rest frame as the scenes play them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

// The root's cursor is one clip from the first room to the spot-the-difference: the rooms of
// scenes 1 and 3 and both close-ups drive the same instance, and the map and intros have none.
TEST_F(CastleClips, TheRootsCursorIsOneInstanceOnFramesFiveToTen) {
  auto r = makeRoot();
  std::shared_ptr<rt::Clip> first;
  for (int f = 1; f <= 10; ++f) {
    SCOPED_TRACE(f);
    r->gotoAndStop(f);
    auto cursor = r->getChildByName("cursor");
    if (f < 5) {
      EXPECT_FALSE(cursor);
      continue;
    }
    ASSERT_TRUE(cursor);
    if (!first) first = std::dynamic_pointer_cast<rt::Clip>(cursor);
    EXPECT_EQ(cursor, first);
  }
}

}  // namespace
