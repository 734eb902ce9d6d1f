// The gold mine's definition: its values (store keys, rooms, views, what its map and scenes do
// besides the common steps) and its scene table (one row per id: the map and the three scenes,
// each with the root frame label it stands on). Controllers hand on by naming the next id.
#pragma once
#include "specialized/Niv1/scene/Controller.h"
#include "specialized/Niv1/scene/EpisodeTable.h"

namespace goldmine {

// The name the hub loads the gold mine module by.
inline const char* const kModuleName = "Princess Zorelle Gold Mine";

// The gold mine's scene ids.
inline const scene::SceneId kMap = "map";
inline const scene::SceneId kScene1 = "scene1";
inline const scene::SceneId kScene2 = "scene2";
inline const scene::SceneId kScene3 = "scene3";

const scene::EpisodeValues& values();
const scene::Episode& episode();

}  // namespace goldmine
