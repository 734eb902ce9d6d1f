// Where the hub's screens put what a player presses: nothing in the bottom strip that an
// advert banner can cover (x 160-640, y 430-480), on any hub screen or panel, and the
// more-games panel's back button well away from the MORE GAMES buttons that open it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "runtime/input.h"
#include "tests/shell/hub_fixture.h"

using namespace hub_test;

namespace {

constexpr rt::Rect kBannerStrip{160, 430, 480, 50};

bool overlaps(const rt::Rect& a, const rt::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The gap between two boxes (0 when they touch or overlap).
double gap(const rt::Rect& a, const rt::Rect& b) {
  const double dx = std::max({0.0, b.x - (a.x + a.w), a.x - (b.x + b.w)});
  const double dy = std::max({0.0, b.y - (a.y + a.h), a.y - (b.y + b.h)});
  return std::hypot(dx, dy);
}

// What a press at (x, y) would reach: the first node from the hit target up (the stage left
// out) that listens for a press or a click; "" when nothing would act.
std::string pressedAt(HubRun& run, double x, double y) {
  auto hit = run.R.input().hitTarget(x, y);
  for (rt::DisplayObject* n = hit.get(); n && n->parent(); n = n->parent())
    if (n->hasListener(rt::ev::kPointerDown) || n->hasListener(rt::ev::kClick)) return n->name();
  return "";
}

::testing::AssertionResult tapped(HubRun& run, const std::string& path) {
  rt::Result r = run.h->tap(path);
  if (!r) return ::testing::AssertionFailure() << r.error;
  return ::testing::AssertionSuccess();
}

struct Screen {
  const char* name;
  std::function<::testing::AssertionResult(HubRun&)> reach;
  std::vector<std::string> pressable;  // every instance a player can press there
};

::testing::AssertionResult toFinal(HubRun& run) {
  auto ok = run.bootToTitle();
  if (ok) ok = run.toMap();
  if (ok) ok = run.playEpisode(3);
  if (ok && !finishFixtureEpisode()) ok = ::testing::AssertionFailure() << "no episode to finish";
  if (ok) run.h->advanceMs(3100);  // the store tiles have faded in and are armed
  return ok;
}

const std::vector<Screen>& screens() {
  static const std::vector<Screen> table = {
      {"title", [](HubRun& r) { return r.bootToTitle(); },
       {"root.btn_playGame", "root.btn_more", "root.bt_credits", "root.btn_sound"}},
      {"credits",
       [](HubRun& r) {
         auto ok = r.bootToTitle();
         return ok ? tapped(r, "root.bt_credits") : ok;
       },
       {"root.creditsMc.bt_inchide"}},
      {"more games from the title",
       [](HubRun& r) {
         auto ok = r.bootToTitle();
         return ok ? tapped(r, "root.btn_more") : ok;
       },
       {"root.moregames.panel.joc1", "root.moregames.panel.joc2", "root.moregames.panel.joc3",
        "root.moregames.panel.bt_back", "root.moregames.panel.bt_exit"}},
      {"map",
       [](HubRun& r) {
         auto ok = r.bootToTitle();
         return ok ? r.toMap() : ok;
       },
       {"root.niv1", "root.niv2", "root.niv3", "root.btn_more1", "root.btn_sound"}},
      {"promotion overlay on the map",
       [](HubRun& r) {
         r.promotion("1", "com.example.other");
         auto ok = r.bootToTitle();
         return ok ? r.toMap() : ok;
       },
       {"root.mcInter.interstitiala.mc", "root.mcInter.interstitiala.bt_exit"}},
      {"episode loading",
       [](HubRun& r) {
         auto ok = r.bootToTitle();
         if (ok) ok = r.toMap();
         if (!ok) return ok;
         // Pressed only: the module arrives on the tick after the press.
         hub::BabyZorelle_main::setModuleFile(2, kFixtureEpisode + ".zmod");
         rt::Result p = r.h->press("root.niv2");
         if (!p) return ::testing::AssertionFailure() << p.error;
         return ::testing::AssertionSuccess();
       },
       {"root.btn_back", "root.btn_sound"}},
      {"episode running",
       [](HubRun& r) {
         auto ok = r.bootToTitle();
         if (ok) ok = r.toMap();
         return ok ? r.playEpisode(1) : ok;
       },
       {"root.btn_back", "root.btn_sound", "root.mcLoad.episode.content.btnFin",
        "root.mcLoad.episode.content.btnTalk"}},
      {"final score", toFinal, {"root.joc1", "root.joc2", "root.btn_replay", "root.btn_sound"}},
      {"exit dialog over the title",
       [](HubRun& r) {
         auto ok = r.boot("root");
         if (!ok) return ok;
         if (!r.h->runUntil([&r] { return r.h->frame("root.hub.main") == 2; }, 6000))
           return ::testing::AssertionFailure() << "no title screen";
         r.h->backKey();
         return ::testing::AssertionSuccess();
       },
       {"root.exitHolder.dialog.joc1", "root.exitHolder.dialog.joc2", "root.exitHolder.dialog.joc3",
        "root.exitHolder.dialog.bt_da", "root.exitHolder.dialog.bt_nu"}},
  };
  return table;
}

TEST(HubLayout, NothingPressableLiesInTheBannerStripOnAnyScreen) {
  for (const Screen& s : screens()) {
    SCOPED_TRACE(s.name);
    HubRun run;
    ASSERT_TRUE(s.reach(run));
    // Each instance a player presses here: there, armed, and clear of the strip.
    for (const std::string& path : s.pressable) {
      auto n = run.h->node(path);
      ASSERT_TRUE(n) << path;
      EXPECT_TRUE(run.h->shown(path).value_or(false)) << path;
      EXPECT_TRUE(n->hasListener(rt::ev::kPointerDown) || n->hasListener(rt::ev::kClick)) << path;
      const rt::Rect box = n->getBounds(nullptr);
      EXPECT_FALSE(overlaps(box, kBannerStrip))
          << path << " lies in the banner strip: " << box.x << "," << box.y << " " << box.w << "x" << box.h;
    }
    // And whatever else is on the screen: no press anywhere in the strip reaches anything.
    for (double y = kBannerStrip.y + 1; y < kBannerStrip.y + kBannerStrip.h; y += 6)
      for (double x = kBannerStrip.x + 1; x < kBannerStrip.x + kBannerStrip.w; x += 6) {
        const std::string who = pressedAt(run, x, y);
        EXPECT_EQ(who, "") << "a press at " << x << "," << y << " reaches " << who;
        if (!who.empty()) return;
      }
  }
}

TEST(HubLayout, TheMoreGamesBackButtonLiesWellAwayFromTheButtonsThatOpenThePanel) {
  HubRun run;
  ASSERT_TRUE(run.bootToTitle());
  const rt::Rect title = run.h->node("root.btn_more")->getBounds(nullptr);
  ASSERT_TRUE(run.h->tap("root.btn_more"));
  const rt::Rect back = run.h->node("root.moregames.panel.bt_back")->getBounds(nullptr);
  // A quick second tap where MORE GAMES was does not close the panel again.
  const rt::Point again = run.h->centre("root.btn_more").value();
  EXPECT_EQ(pressedAt(run, again.x, again.y), "");
  ASSERT_TRUE(run.h->tap("root.moregames.panel.bt_back"));
  ASSERT_TRUE(run.toMap());
  const rt::Rect map = run.h->node("root.btn_more1")->getBounds(nullptr);
  EXPECT_GE(gap(back, title), 40);
  EXPECT_GE(gap(back, map), 40);
}

}  // namespace
