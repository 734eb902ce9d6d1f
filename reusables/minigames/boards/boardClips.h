// Collecting a board's numbered clips, as the scenes do before they construct a game.
#pragma once
#include <string>
#include <vector>

#include "runtime/clip.h"

namespace minigames {

// The children `prefix` + 0 .. count - 1 of `board`, in number order (null where one is
// missing).
inline std::vector<rt::ClipRef> numbered(const rt::ClipRef& board, const std::string& prefix,
                                         int count) {
  std::vector<rt::ClipRef> clips;
  for (int i = 0; i < count; ++i)
    clips.push_back(board ? board->child<rt::Clip>(prefix + std::to_string(i)) : nullptr);
  return clips;
}

}  // namespace minigames
