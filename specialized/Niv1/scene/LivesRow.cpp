/*
 * Lives are lost from the end: with three icons, the first loss marks index 2 and returns 2.
 */
#include "specialized/Niv1/scene/LivesRow.h"

namespace scene {

LivesRow::LivesRow(std::vector<rt::ClipRef> icons) : icons_(std::move(icons)), left_(size()) {}

int LivesRow::lose() {
  if (left_ <= 0) return 0;
  --left_;
  if (auto& icon = icons_[static_cast<size_t>(left_)]) icon->gotoAndStop(2);
  return left_;
}

void LivesRow::reset() {
  for (auto& icon : icons_)
    if (icon) icon->gotoAndStop(1);
  left_ = size();
}

}  // namespace scene
