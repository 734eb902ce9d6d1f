// The gold mine's definition: its values (store keys, rooms, views, what its map and scenes do
// besides the common steps). Its scene table (one row per id: the map, each scene, each
// close-up, with the root frame label, the factory and a comment) goes beside them here; see
// CONTRIBUTING.md, "An episode's definition".
#pragma once
#include "specialized/Niv1/scene/Controller.h"
#include "specialized/Niv1/scene/EpisodeTable.h"

namespace goldmine {

// The name the hub loads the gold mine module by.
inline const char* const kModuleName = "Princess Zorelle Gold Mine";

inline const scene::SceneId kMap = "map";

const scene::EpisodeValues& values();
const scene::Episode& episode();

}  // namespace goldmine
