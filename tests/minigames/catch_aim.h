// Where a catch game's carrier should go next, for the planners that write the catch steps of
// the checked-in scripts (the boards' own and the gold mine kitchen's).
#pragma once
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "runtime/clip.h"

namespace test_support {

// The x the carrier should make for, in the board's coordinates, or nothing to stay: under the
// lowest wanted object, out of reach of an unwanted one about to land, and never passing under an
// unwanted one low enough to be caught on the way. The school's basket wants what its frame
// shows; the gold cart wants the treasures (frames 1 to 4). `skipHidden` leaves out objects that
// are not visible as well as those at alpha 0.
inline std::optional<double> catchAim(const rt::ClipRef& board, const rt::ClipRef& carrier, bool school,
                                      bool skipHidden = false) {
  const int wanted = carrier->currentFrame();
  auto good = [&](int kind) { return school ? kind == wanted : kind < 5; };
  // Half the hit strip and half an object, and the half step a held key may overshoot: nearer
  // than this, an object is caught (the basket's strip spans its opening, the cart's its whole
  // width).
  const double kReach = school ? 80 : 96;
  rt::ClipRef best;
  std::vector<double> soon, now;  // unwanted ones about to land, and low enough to catch
  for (int k = 0; k < 10; ++k) {
    auto o = board->child<rt::Clip>("pica_" + std::to_string(k));
    if (!o || o->alpha() <= 0 || (skipHidden && !o->visible())) continue;
    if (good(o->currentFrame())) {
      if (!best || o->y() > best->y()) best = o;
      continue;
    }
    if (o->y() > 300) soon.push_back(o->x());
    if (o->y() > 318) now.push_back(o->x());
  }
  const double at = carrier->x();
  auto clear = [&](double x) {
    for (double b : soon)
      if (std::abs(x - b) < kReach) return false;
    return true;
  };
  auto open = [&](double to) {
    for (double b : now)
      if (b > std::min(at, to) - kReach && b < std::max(at, to) + kReach) return false;
    return true;
  };
  if (!clear(at)) {
    std::optional<double> nearest;
    for (double b : soon)
      for (double x : {b - kReach - 20, b + kReach + 20})  // a held key moves up to 30 px
        if (clear(x) && open(x) && (!nearest || std::abs(x - at) < std::abs(*nearest - at)))
          nearest = x;
    return nearest;
  }
  if (!best || !open(best->x())) return std::nullopt;
  for (double b : soon)
    if (b > std::min(at, best->x()) - kReach && b < std::max(at, best->x()) + kReach)
      return std::nullopt;
  return best->x();
}

}  // namespace test_support
