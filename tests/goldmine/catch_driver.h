// Plays the gold mine's catch game the way a player tilts: for the scene scripts, which tap
// everything else through the hit test.
#pragma once
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/clip.h"
#include "runtime/input.h"
#include "runtime/runtime.h"

namespace gold_test {

// Plays the catch game on root frame 12 by tilting: the cart is steered under the lowest
// falling treasure (frames 1 to 4) and away from anything else about to land in it, until the
// root leaves the board's frame. False when it is still there after `timeoutMs`. With `treasure` false it steers under everything else instead, and stops once the game has
// been lost (the fail panel comes in).
inline bool playCatch(rt::Runtime& R, const std::function<rt::ClipRef()>& episodeRoot, double timeoutMs,
                      bool treasure) {
  auto clip = [&](const std::string& path) -> rt::ClipRef {
    auto r = episodeRoot();
    return r ? r->findAs<rt::Clip>(path) : nullptr;
  };
  const int ticks = static_cast<int>(timeoutMs * 60 / 1000);
  for (int t = 0; t < ticks; ++t) {
    auto r = episodeRoot();
    if (!r || r->currentFrame() != 12) {
      R.input().injectTilt(0);
      return true;
    }
    if (auto lives = clip("gameMc.v_2"); !treasure && lives && lives->currentFrame() == 2) {
      R.input().injectTilt(0);
      return false;
    }
    auto board = clip("gameMc");
    auto cart = board ? board->findAs<rt::Clip>("vagon") : nullptr;
    if (cart) {
      // What falls now: wanted things and the rest, by how low they are.
      std::vector<std::pair<double, double>> wanted, unwanted;  // x, y
      for (int i = 0; i <= 9; ++i) {
        auto p = board->findAs<rt::Clip>("pica_" + std::to_string(i));
        if (!p || !p->visible() || p->alpha() == 0 || p->y() <= 112.5) continue;
        ((p->currentFrame() <= 4) == treasure ? wanted : unwanted).push_back({p->x(), p->y()});
      }
      std::sort(wanted.begin(), wanted.end(), [](auto& a, auto& b) { return a.second > b.second; });
      // A place is safe while nothing unwanted lands there before the wanted thing does.
      auto safe = [&](double x, double beforeY) {
        for (auto& [ux, uy] : unwanted)
          if (uy > beforeY - 40 && uy > 230 && std::abs(ux - x) < 100) return false;
        return true;
      };
      double target = cart->x();
      bool found = false;
      for (auto& [wx, wy] : wanted)
        if (safe(wx, wy)) {
          target = wx;
          found = true;
          break;
        }
      if (!found && !safe(target, 0)) {
        // Nothing wanted to reach: the farthest place from whatever is about to land.
        double best = target, bestGap = -1;
        for (double x = -360; x <= 320; x += 20) {
          double gap = 1e9;
          for (auto& [ux, uy] : unwanted)
            if (uy > 230) gap = std::min(gap, std::abs(ux - x));
          if (gap > bestGap) {
            bestGap = gap;
            best = x;
          }
        }
        target = best;
      }
      // Never through something unwanted that is about to land: stop short of it.
      for (auto& [ux, uy] : unwanted) {
        if (uy < 300) continue;
        const double cx = cart->x();
        if (target > cx && ux + 100 > cx && ux - 100 < target) target = std::max(cx, ux - 100);
        if (target < cx && ux - 100 < cx && ux + 100 > target) target = std::min(cx, ux + 100);
      }
      R.input().injectTilt(std::clamp((cart->x() - target) / 70, -1.0, 1.0));
    }
    R.step();
  }
  return false;
}

}  // namespace gold_test
