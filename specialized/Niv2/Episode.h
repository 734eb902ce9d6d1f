// The gold mine's definition: its values (store keys, rooms, views, what its map and scenes do
// besides the common steps) and its scene table (one row per id: the map, each scene, with the
// root frame label it stands on, its factory and what it is); see CONTRIBUTING.md, "An
// episode's definition".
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

// The preloaded pictures and where the episode shows them.
inline constexpr int kMapPicture = 3;
inline constexpr int kComicPictures[3] = {4, 5, 6};
inline constexpr int kRoomPictures[3] = {7, 8, 9};

const scene::EpisodeValues& values();
const scene::Episode& episode();

}  // namespace goldmine
