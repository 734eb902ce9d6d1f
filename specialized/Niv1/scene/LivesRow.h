// A row of lives with no clock behind it (the plank bridge's): icons on frame 1 while kept and
// on frame 2 once lost, lost from the last icon down to the first; a reset gives them all back.
#pragma once
#include <vector>

#include "runtime/clip.h"

namespace scene {

class LivesRow {
 public:
  LivesRow() = default;
  explicit LivesRow(std::vector<rt::ClipRef> icons);

  // One life lost: the last kept icon to frame 2. Returns the lives left (0 when none was left).
  int lose();
  // Every icon kept again (frame 1).
  void reset();
  int left() const { return left_; }
  int size() const { return static_cast<int>(icons_.size()); }

 private:
  std::vector<rt::ClipRef> icons_;
  int left_ = 0;
};

}  // namespace scene
