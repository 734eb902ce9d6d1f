// One change of the running score (store key "punctaj"), with its floating text.
//
// Sign 0 adds the amount; any other sign takes it away, never below 0. The total text shows
// the new score, and the floating text ("+30", "-100") appears at the pointer (50 px to its
// left) at full opacity and drifts to y = -10 of its parent while it fades out in 2 s. A new
// change on the same floating text takes over: it jumps to the new point and its fade
// replaces the one still running.
#pragma once
#include <memory>

#include "runtime/display.h"

namespace toolkit {

class punctajClass {
 public:
  punctajClass(std::shared_ptr<rt::TextField> floating, std::shared_ptr<rt::TextField> total,
               int amount, int sign);
};

}  // namespace toolkit
