#include "reusables/punctajClass.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "reusables/VarClass.h"
#include "runtime/runtime.h"
#include "runtime/tween.h"

namespace toolkit {

punctajClass::punctajClass(std::shared_ptr<rt::TextField> floating,
                           std::shared_ptr<rt::TextField> total, int amount, int sign) {
  const bool adding = sign == 0;
  if (floating) {
    floating->setAlpha(1);
    floating->setText((adding ? "+" : "-") + std::to_string(amount));
    // The pointer is in stage coordinates; the text stands in its parent's.
    rt::Stage& stage = rt::R().stage();
    rt::Point at{stage.pointerX() - 50, stage.pointerY()};
    if (auto* parent = floating->parent()) at = parent->globalToLocal(at);
    floating->setPosition(at.x, at.y);
  }

  // Worked out wide and kept within 0 .. INT_MAX, so no amount can wrap the total round.
  const int64_t before = std::max(0, VarClass::_level.number(kScoreKey));
  const int64_t change = amount;
  const int64_t sum = adding ? before + change : (before > change ? before - change : 0);
  const int after = static_cast<int>(std::clamp<int64_t>(sum, 0, INT_MAX));
  VarClass::_level.set(kScoreKey, after);
  if (total) total->setText(std::to_string(after));

  if (floating) rt::tween::to(floating, 2.0, {.y = -10, .alpha = 0});
}

}  // namespace toolkit
