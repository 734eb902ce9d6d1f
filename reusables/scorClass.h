// The end-of-scene score table: the table clip opens, the running score rolls into its five
// digit boxes one digit after another, the table holds 3 s, closes, hides itself and calls
// back once.
//
// The table clip rests on frame 1; playing from there it opens and raises "gataAnim" on
// frame 10 (where it stops), and played on from 10 it closes and raises "gataAnim2" on frame
// 19. Its digit boxes c_1 .. c_5 (left to right) show 0 on frame 1 and, played forward,
// pass frames labelled "n1" .. "n9" showing those digits.
//
// The score is right-aligned; boxes to its left show 0. A score above 99999 shows 99999. A
// box that comes back to frame 1 without meeting its digit's label stops there (showing 0),
// and so does one that its own timeline stops before the label, so a damaged box never keeps
// the table from closing. Without a table the callback still comes, once, after the hold.
//
// The table runs while this object lives (the scene that shows it keeps it): its listeners and
// timers hold it weakly, so a table left behind with its episode keeps nothing alive.
#pragma once
#include <functional>
#include <memory>

#include "runtime/clip.h"

namespace toolkit {

class scorClass {
 public:
  scorClass(rt::ClipRef tabela, std::function<void()> callback);
  ~scorClass();
  scorClass(const scorClass&) = delete;
  scorClass& operator=(const scorClass&) = delete;

  // The largest score the table can show.
  static constexpr int kMaxShown = 99999;
  // How long the table stays open once every digit has settled.
  static constexpr double kHoldMs = 3000;

 private:
  struct State;
  std::shared_ptr<State> s_;
};

}  // namespace toolkit
