// Where an advert banner can show (the bottom strip, x 160-640, y 430-480, and wherever the
// simulated banner stands), nothing a player presses, taps or must find: a sweep of presses
// over that strip through the real hit test, looking beneath the banner itself, so that a
// screen shows what a player could not reach while the banner covers it.
#pragma once
#include <string>
#include <vector>

#include "runtime/display.h"
#include "runtime/events.h"
#include "runtime/input.h"
#include "runtime/runtime.h"
#include "runtime/services.h"

namespace test_support {

inline constexpr rt::Rect kBannerStrip{160, 430, 480, 50};

struct StripPress {
  double x = 0, y = 0;
  std::string who;  // the instance path that would act
};

// What a press at (x, y) would reach, the banner left out: the first node from the hit target
// up (the stage left out) that listens for a press or a click; null when nothing would act.
inline rt::DisplayObject* pressedAt(rt::Runtime& R, double x, double y) {
  auto banner = R.stage().find(rt::simulated::kOverlayName + "." + rt::simulated::kBannerName);
  auto hit = R.input().hitTarget(x, y, banner.get());
  for (rt::DisplayObject* n = hit.get(); n && n->parent(); n = n->parent())
    if (n->hasListener(rt::ev::kPointerDown) || n->hasListener(rt::ev::kClick)) return n;
  return nullptr;
}

// Every press in the strip that reaches something, one per node (the first point found), on
// a grid of `step` pixels; empty when the strip is clear.
inline std::vector<StripPress> pressesUnderBanner(rt::Runtime& R, double step = 5) {
  std::vector<StripPress> found;
  for (double y = kBannerStrip.y + 1; y < kBannerStrip.y + kBannerStrip.h; y += step)
    for (double x = kBannerStrip.x + 1; x < kBannerStrip.x + kBannerStrip.w; x += step)
      if (rt::DisplayObject* n = pressedAt(R, x, y)) {
        const std::string who = n->path();
        bool seen = false;
        for (const auto& f : found) seen = seen || f.who == who;
        if (!seen) found.push_back({x, y, who});
      }
  return found;
}

// For a test's failure message: "path at x,y; ..." or "".
inline std::string describe(const std::vector<StripPress>& presses) {
  std::string s;
  for (const auto& p : presses)
    s += (s.empty() ? "" : "; ") + p.who + " at " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
  return s;
}

}  // namespace test_support
