/*
 * Builds the castle's data on first use and hands out references to it. In make, a loop gives the
 * three scenes their shared settings and the lines after it add what differs between them. episode
 * ties these values to the table that turns a scene id into a root label and a controller maker,
 * while the two clock functions supply the settings of the timed puzzles.
 */
#include "specialized/Niv1/Episode.h"

#include "specialized/Niv1/BabyZorelle_main.h"
#include "specialized/Niv1/BabyZorelle_sc1.h"
#include "specialized/Niv1/BabyZorelle_sc2.h"
#include "specialized/Niv1/BabyZorelle_sc3.h"
#include "specialized/Niv1/BabyZorelle_sc3a.h"
#include "specialized/Niv1/BabyZorelle_sc3b.h"

namespace castle {

namespace {

using scene::Chaining;
using scene::maker;
using scene::MouthRule;

scene::EpisodeValues make() {
  scene::EpisodeValues e;
  e.sceneKeys = {"l1", "l2", "l3"};
  e.padlockFlags = {"f1", "f2", "f3"};
  e.keyFamily = "l1";
  e.flagFamily = "f1";
  e.rootStops = {1, 5, 6, 7, 8};
  e.hiddenAtBoot = {"mcInter", "moregames", "tabelaScor"};
  e.sceneOneAlwaysArmed = true;
  e.mapId = kMap;
  // The order must match e.scenes: linesOfRoom finds a room's position here and takes the voice
  // lines at the same index, so kScene3 at position 2 gets scenes[2].
  e.sceneIds = {kScene1, kScene2, kScene3};
  e.homeView = "home screen castle";
  e.levelViews = {"level 1 castle", "level 2 castle", "level 3 castle"};
  e.bubbleSeconds = 0.5;
  e.chaining = Chaining::Reopen;

  for (int i = 0; i < 3; ++i) {
    scene::SceneValues& s = e.scenes[i];
    s.scene = i + 1;
    s.room = "sc_" + std::to_string(i + 1);
    s.effects = {"soundC", "soundG"};
    s.totalText = "txtPT";
    // Scenes 1 and 3: the characters' mouths stop where they are, the remark bubble is parked.
    const bool talking = i != 1;
    s.mouths = talking ? MouthRule::StopWhereTheyAre : MouthRule::CloseThem;
    s.mouthPaths = talking ? std::vector<std::string>{"mcZorelle.gura", "mcZorelle.gura1"}
                           : std::vector<std::string>{"zorelle.gura", "dorbo.gura1"};
    s.parksRemark = talking;
    // Only scene 1's pointer bubble waits for a ready video.
    s.pointerWaitsForVideo = i == 0;
  }
  e.scenes[0].voiceLines = {"j1", "j2", "j3", "j4", "j5", "j6", "c1", "c2", "c3", "c4", "c5", "c6"};
  e.scenes[1].voiceLines = {"j7", "j8", "j12", "k8"};
  // k12 and c1 are also spoken by the safe and picture close-ups, which ready their lines from
  // their room's list, so a line added to a close-up belongs here.
  e.scenes[2].voiceLines = {"j9", "j10", "j11", "k12", "c1"};
  e.scenes[0].roomFrame = 5;
  e.scenes[0].views = {"st", "dr", 0, -450, -900, 450};
  e.scenes[0].leave.removeFromRoot = {"sc_1"};
  e.scenes[1].roomFrame = 7;
  e.scenes[1].leave.removeFromRoot = {"sc_2"};
  e.scenes[2].views = {"st3", "dr3", 300, -100, -500, 400};
  e.scenes[2].leave.hideNext = e.scenes[2].leave.finGame = true;
  return e;
}

}  // namespace

const scene::EpisodeValues& values() { return scene::madeOnce<make>(); }

const scene::Episode& episode() {
  // The makers are only stored here. Building a controller inside this initialiser would enter it
  // again, since the constructor of BabyZorelle_sc3a calls episode().
  static const scene::Episode e{
      values(),
      {
          {kMap, "map", maker<BabyZorelle_main>(), "the scene map with its three padlocked doors"},
          {kScene1, "intro", maker<BabyZorelle_sc1>(), "three intro panels, then the locked room (frame room1)"},
          {kScene2, "intro2", maker<BabyZorelle_sc2>(), "the climb down the tower, then the timed key hunt (room2)"},
          {kScene3, "room3", maker<BabyZorelle_sc3>(), "the potion room with the code cabinet, the troll and the door"},
          {kSafeCloseUp, "safe", maker<BabyZorelle_sc3a>(), "close-up of the safe with its three code wheels"},
          {kPicturesCloseUp, "pictures", maker<BabyZorelle_sc3b>(), "close-up of the spot-the-difference pictures"},
      },
      {}};
  return e;
}

const scene::CountdownValues& huntClock() {
  static const scene::CountdownValues v{.startMinutes = 2, .wrongTapCost = 10, .floatingText = "txtPunctaj2",
                                        .thirdTapExtra = 0, .timeOutCost = 100};
  return v;
}

// The costs are the hunt's turned round: here the third wrong tap has an extra of 100 and running
// out of time costs 0, while the hunt has no extra and a time-out cost of 100.
const scene::CountdownValues& spotTheDifferenceClock() {
  static const scene::CountdownValues v{.startMinutes = 1, .wrongTapCost = 20, .floatingText = "txtPunctaj",
                                        .thirdTapExtra = 100, .timeOutCost = 0};
  return v;
}

}  // namespace castle
