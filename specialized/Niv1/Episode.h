// The castle's definition: its values, its two puzzle clocks and its scene table (one row per
// id: the map, the three scenes and scene 3's two close-ups, each with the root frame label it
// stands on). Controllers hand on by naming the next id; the table says what each id is.
#pragma once
#include "specialized/Niv1/scene/Controller.h"
#include "specialized/Niv1/scene/EpisodeTable.h"

namespace castle {

// The name the hub loads the castle module by.
inline const char* const kModuleName = "Princess Zorelle Castle Escape";

// The castle's scene ids.
inline const scene::SceneId kMap = "map";
inline const scene::SceneId kScene1 = "scene1";
inline const scene::SceneId kScene2 = "scene2";
inline const scene::SceneId kScene3 = "scene3";
inline const scene::SceneId kSafeCloseUp = "safe";
inline const scene::SceneId kPicturesCloseUp = "pictures";

const scene::EpisodeValues& values();
const scene::Episode& episode();

// Scene 2's hunt for the key and the spot-the-difference.
const scene::CountdownValues& huntClock();
const scene::CountdownValues& spotTheDifferenceClock();

}  // namespace castle
