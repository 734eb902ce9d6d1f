// The school's definition: its values (store keys, rooms, views, what its map and scenes do
// besides the common steps). Its scene table (one row per id: the map, each scene, each
// close-up, with the root frame label, the factory and a comment) goes beside them here; see
// CONTRIBUTING.md, "An episode's definition".
#pragma once
#include "specialized/Niv1/scene/Controller.h"
#include "specialized/Niv1/scene/EpisodeTable.h"

namespace school {

// The name the hub loads the school module by.
inline const char* const kModuleName = "Princess Zorelle School Escape";

// The school's scene ids.
inline const scene::SceneId kMap = "map";
inline const scene::SceneId kScene1 = "scene1";
inline const scene::SceneId kScene2 = "scene2";
inline const scene::SceneId kScene3 = "scene3";

const scene::EpisodeValues& values();
const scene::Episode& episode();

}  // namespace school
