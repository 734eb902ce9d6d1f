// The shape of an episode's values as the shared scene machinery reads them: store keys, the
// ids of its map and scenes, screen views and what each map visit and scene entry does besides
// the common steps; and per scene its room, mouths, views, pick-up, decoys, hint and way back
// to the map. Each episode fills these in its own folder and hands them to the machinery with
// its scene table (see Controller.h); the machinery itself knows no episode.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace scene {

// A scene's id in its episode's scene table: the map, each scene, each close-up.
using SceneId = std::string;

// What the room set-up does with the characters' mouths: leave them on the frame they are on
// (stopped), or close them (frame 1, stopped).
enum class MouthRule { StopWhereTheyAre, CloseThem };

// How a speech bubble goes from one line to the next: it closes and opens again on the next
// frame, or it stays open and the next line follows at once.
enum class Chaining { Reopen, StayOpen };

// Who comments on a pick-up while the item flies.
enum class CommentRule {
  None,
  HeroineOrCompanion,  // a coin picks the speaker
  HeroineOnly,         // and the scene's line-playing flag is raised first
  OneInFour,           // only one pick-up in four, then as HeroineOrCompanion
};

// The room views: the room clip's x at the left end, in the middle and at the right end, the
// step of one arrow press and the two arrows on the episode root. A single-view room has none.
struct ViewValues {
  std::string left, right;
  double leftEnd = 0, middle = 0, rightEnd = 0, step = 0;
  bool any() const { return step > 0; }
};

// How a scene gives the root back when its next button is pressed.
struct LeaveValues {
  bool cursorToFrameOne = false;            // the root's `cursor` to frame 1 first
  std::vector<std::string> removeFromRoot;  // taken off the root (bars, arrows, rooms)
  bool mapPicture = false;  // the preloaded picture of file 3 into the map's holder `main`
  bool showTotal = false;   // the running score into the map's `txtPT`
  bool hideNext = false;    // `btn_next` hidden (last scene)
  bool finGame = false;     // raise "finGame" instead of attaching a new scene map
};

struct SceneValues {
  int scene = 1;
  std::string room;                     // the room clip on the root, "sc_1"
  int roomFrame = 0;                    // the root frame the room set-up moves to (0: none)
  MouthRule mouths = MouthRule::CloseThem;
  std::vector<std::string> mouthPaths;  // inside the room
  std::vector<std::string> effects;     // effect sounds made when attached
  std::vector<std::string> voiceLines;  // the lines the scene's code plays, made ready as it starts
  std::string totalText;                // the running-score text on the root
  bool hiddenItemsTakeNoInput = false;  // alpha-0 items and `locElemM` get no pointer input
  bool handCursorOnMembers = false;     // armed gate members show the hand cursor
  bool cursorToFrameOneOnClose = false; // closing the gate puts the root's `cursor` on frame 1
  bool parksRemark = false;             // opening the gate parks the room's `bula1` at y -200
  ViewValues views;
  double pickUpScale = 0;               // scale of an item flying to `locElemM`
  CommentRule comments = CommentRule::None;
  std::vector<std::string> decoys;      // the room's decoy clips
  int decoyFrom = 3;                    // the frame a tapped decoy plays on from
  bool hasHint = true;
  bool pointerWaitsForVideo = true;     // the pointer bubble shows only while a video is ready
  LeaveValues leave;
  std::vector<std::string> quitRemoves; // taken off the root when the fail panel leaves to the map
};

struct EpisodeValues {
  std::array<std::string, 3> sceneKeys, padlockFlags;
  std::string keyFamily, flagFamily;  // first keys of the two store families
  int preloadPictures = 0;            // pictures the boot loads before the defaults
  std::string preloadPrefix;
  bool setsDifficulty = false;        // `_nivDif` = 1 after the defaults
  std::vector<int> rootStops;         // frames the episode root's content stops on
  std::vector<std::string> hiddenAtBoot;
  // Map visit extras.
  bool mapShowsTotal = false, mapShowsCursor = false, mapShowsBanner = false;
  bool sceneOneAlwaysArmed = false;
  // Scene press extras.
  bool pressResetsCursor = false, pressRemovesMapPicture = false, pressHidesBanner = false,
       pressEmptiesSnapshot = false;
  bool failPanelShowsCursor = false;  // the root's `cursor` is shown while the fail panel is armed
  // The scene table's rows the map is, and the three scenes its buttons lead to.
  SceneId mapId = "map";
  std::array<SceneId, 3> sceneIds = {"scene1", "scene2", "scene3"};
  std::string homeView;
  std::array<std::string, 3> levelViews;
  // Speech bubble timing: seconds of the pop in and out, raised above the room's children.
  double bubbleSeconds = 0.5;
  bool bubbleRaised = false;
  Chaining chaining = Chaining::Reopen;
  std::array<SceneValues, 3> scenes;

  const SceneValues& sceneValues(int n) const { return scenes.at(static_cast<size_t>(n - 1)); }
};

// The values of one timed puzzle's countdown clock and lives row.
struct CountdownValues {
  int startMinutes = 2;
  std::string minutesText = "txt_Min", secondsText = "txt_Sec";  // in the puzzle's holder
  std::array<std::string, 3> icons = {"v_0", "v_1", "v_2"};
  int wrongTapCost = 10;
  std::string floatingText = "txtPunctaj";  // on the root
  std::string totalText = "txtPT";          // on the root
  int thirdTapExtra = 0;     // taken on the third wrong tap (and the time-out), which also
                             // stops the clock before the sound
  int timeOutCost = 100;     // taken at once by the time-out
  std::string wrongSound = "soundG", lastSound = "bad_sound";
};

}  // namespace scene
