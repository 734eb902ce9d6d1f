// Builders for episode values that several episodes share in shape: rooms three views wide
// whose characters stand in each view, with a picture preload before the store defaults.
// An episode calls these from its own definition file with its own numbers and names.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "specialized/Niv1/scene/EpisodeTable.h"

namespace scene {

// Scene keys "l1<suffix>".."l3<suffix>", padlock flags "f1<suffix>".., the picture preload
// before the defaults, the difficulty set to 1, the running score and the cursor on the map,
// the map's picture taken away at a scene's press, slower bubbles that stay open, and three
// rooms three views wide with their pick-up zoom and decoys (`decoys[n]`: how many the room
// has). Scenes 1 and 2 go back to a map that shows its picture and the running score; scene 3
// ends the episode.
struct ThreeViewEpisode {
  std::string suffix;  // of every store key
  std::string name;    // in the screen views: "home screen <name>", "level N <name>"
  int pictures = 0;    // preloaded pictures, "<prefix>1.png" ..
  std::string prefix;
  std::vector<int> stops;                     // root frames the content stops on
  std::array<std::string, 3> totals;          // the running-score text of each room
  double scale = 1;                           // of an item flying to `locElemM`
  std::array<CommentRule, 3> comments{};
  std::array<int, 3> decoys{};
  std::vector<std::string> effects;           // sounds made when a scene is attached
  std::array<std::vector<std::string>, 3> leaveRemoves, quitRemoves;
};

EpisodeValues threeViewEpisode(const ThreeViewEpisode& row);

// "elG1".."elG<to>" and the like.
std::vector<std::string> numbered(const std::string& prefix, int from, int to);

}  // namespace scene
