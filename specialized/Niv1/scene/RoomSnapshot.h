// The room snapshot: what a room rebuilt after a board must show again. A room that stands
// only on its own root frame is dropped when the root moves to a board's frame and is made
// anew, in its editor state, when the root comes back; so every tap on a room object first
// writes the room's state into the game state's lists, and a rebuilt room reads them back.
//
// A scene names what it saves, in order: its objects (their frames), its items (visibility
// and alpha), further clips (visibility and alpha) and wheels (frames). Its flags and counters
// it writes and reads itself. The scene map empties everything when it starts a scene.
#pragma once
#include <map>
#include <vector>

#include "runtime/clip.h"

namespace scene {

struct SnapshotLists {
  std::vector<rt::ClipRef> objects;     // frames, into _arrValueOb
  std::vector<rt::ClipRef> items;       // visibility and alpha, _arrValueElem, _arrValueAlphaElem
  std::vector<rt::ClipRef> further;     // visibility and alpha, _arrValueDrop, _arrValueAlphaDrop
  std::vector<rt::ClipRef> wheels;      // frames, _arrValueCasete
  std::map<int, int> objectFrameAs;     // an object's frame recorded as another (2 as 3)
};

// Replaces the game state's lists with the room's present state.
void takeSnapshot(const SnapshotLists& lists);
// Puts the recorded state back on the room's new clips: items shown or hidden with their
// alpha, then objects and wheels to their frames, stopped, then the further clips. An entry
// without a clip, or a clip without an entry, is left as it is.
void restoreSnapshot(const SnapshotLists& lists);
// The per-visit reset: every list and the code empty, the outcome back to 2.
void emptySnapshot();

}  // namespace scene
