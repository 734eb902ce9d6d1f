/*
 * Fills an episode's values from one compact row: threeViewRoom() supplies what the rooms have in
 * common, and threeViewEpisode() adds the per-scene differences and the episode-wide settings.
 * Fields not set here, such as the map and scene ids, keep their defaults for the caller to
 * change.
 */
#include "specialized/Niv1/scene/EpisodeBuilders.h"

namespace scene {

namespace {

// Every mouth of a three-view room: the heroine's and her companion's in each view.
std::vector<std::string> threeViewMouths() {
  std::vector<std::string> v;
  for (const char* c : {"mcZorelle1", "mcZorelle", "mcZorelle2"}) {
    v.push_back(std::string(c) + ".gura");
    v.push_back(std::string(c) + ".dorbo.gura");
  }
  return v;
}

// One arrow press moves the room by 800, so the three stops are 1200, 400 and -400; a changed step
// must still land on them.
const ViewValues kThreeViews{"st", "dr", 1200, 400, -400, 800};

SceneValues threeViewRoom(int n, const std::string& total, double scale, CommentRule comments) {
  SceneValues s;
  s.scene = n;
  s.room = "sc_" + std::to_string(n);
  s.mouths = MouthRule::CloseThem;
  s.mouthPaths = threeViewMouths();
  s.totalText = total;
  s.hiddenItemsTakeNoInput = true;
  s.handCursorOnMembers = true;
  s.views = kThreeViews;
  s.pickUpScale = scale;
  s.comments = comments;
  s.pointerWaitsForVideo = true;
  return s;
}

}  // namespace

// Both ends are included: "elG", 1, 3 gives elG1, elG2, elG3. A `to` below `from` gives an empty
// list, which is how a room with 0 decoys gets none.
std::vector<std::string> numbered(const std::string& prefix, int from, int to) {
  std::vector<std::string> v;
  for (int i = from; i <= to; ++i) v.push_back(prefix + std::to_string(i));
  return v;
}

EpisodeValues threeViewEpisode(const ThreeViewEpisode& p) {
  EpisodeValues e;
  for (int i = 0; i < 3; ++i) {
    e.sceneKeys[i] = "l" + std::to_string(i + 1) + p.suffix;
    e.padlockFlags[i] = "f" + std::to_string(i + 1) + p.suffix;
    e.levelViews[i] = "level " + std::to_string(i + 1) + " " + p.name;
    // `s` refers to the stored scene, so the lines below complete the episode's own copy.
    SceneValues& s = e.scenes[i] = threeViewRoom(i + 1, p.totals[i], p.scale, p.comments[i]);
    s.decoys = numbered("elG", 1, p.decoys[i]);
    s.effects = p.effects;
    s.leave.removeFromRoot = p.leaveRemoves[i];
    s.leave.mapPicture = s.leave.showTotal = i < 2;
    s.leave.finGame = i == 2;
    s.quitRemoves = p.quitRemoves[i];
  }
  // Read after the loop, which fills the first key and flag.
  e.keyFamily = e.sceneKeys[0];
  e.flagFamily = e.padlockFlags[0];
  e.homeView = "home screen " + p.name;
  e.preloadPictures = p.pictures;
  e.preloadPrefix = p.prefix;
  e.rootStops = p.stops;
  e.setsDifficulty = true;
  e.hiddenAtBoot = {"tabelaScor"};
  e.mapShowsTotal = e.mapShowsCursor = true;
  e.pressResetsCursor = e.pressRemovesMapPicture = true;
  e.bubbleSeconds = 1;
  e.bubbleRaised = true;
  e.chaining = Chaining::StayOpen;
  return e;
}

}  // namespace scene
