#include "specialized/Niv1/scene/EpisodeTable.h"

#include <stdexcept>

namespace scene {

namespace {

std::vector<std::string> numbered(const std::string& prefix, int from, int to) {
  std::vector<std::string> v;
  for (int i = from; i <= to; ++i) v.push_back(prefix + std::to_string(i));
  return v;
}

// Every mouth of a gold mine or school room: the heroine's and her companion's in each view.
std::vector<std::string> threeViewMouths() {
  std::vector<std::string> v;
  for (const char* c : {"mcZorelle1", "mcZorelle", "mcZorelle2"}) {
    v.push_back(std::string(c) + ".gura");
    v.push_back(std::string(c) + ".dorbo.gura");
  }
  return v;
}

const ViewValues kThreeViews{"st", "dr", 1200, 400, -400, 800};

EpisodeValues makeCastle() {
  EpisodeValues e;
  e.id = EpisodeId::Castle;
  e.sceneKeys = {"l1", "l2", "l3"};
  e.padlockFlags = {"f1", "f2", "f3"};
  e.keyFamily = "l1";
  e.flagFamily = "f1";
  e.rootStops = {1, 5, 6, 7, 8};
  e.hiddenAtBoot = {"mcInter", "moregames", "tabelaScor"};
  e.sceneOneAlwaysArmed = true;
  e.sceneFrames = {2, 6, 8};
  e.homeView = "home screen castle";
  e.levelViews = {"level 1 castle", "level 2 castle", "level 3 castle"};
  e.bubbleSeconds = 0.5;
  e.chaining = Chaining::Reopen;

  for (int i = 0; i < 3; ++i) {
    SceneValues& s = e.scenes[i];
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
  e.scenes[0].roomFrame = 5;
  e.scenes[0].views = {"st", "dr", 0, -450, -900, 450};
  e.scenes[0].leave.removeFromRoot = {"sc_1"};
  e.scenes[1].roomFrame = 7;
  e.scenes[1].leave.removeFromRoot = {"sc_2"};
  e.scenes[2].views = {"st3", "dr3", 300, -100, -500, 400};
  e.scenes[2].leave.hideNext = e.scenes[2].leave.finGame = true;
  return e;
}

// What the gold mine's and the school's rooms share.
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

// What the gold mine and the school share: keys ending in `suffix`, the picture preload before
// the defaults, the difficulty set to 1, the running score and the cursor on the map, the map's
// picture taken away at a scene's press, slower bubbles that stay open, and three rooms three
// views wide with their pick-up zoom and decoys (`decoys[n]`: how many the room has). Scenes 1
// and 2 go back to a map that shows its picture and the running score; scene 3 ends the episode.
struct PreloadingEpisode {
  EpisodeId id;
  const char* suffix;
  const char* name;
  int pictures;
  const char* prefix;
  std::vector<int> stops;
  std::array<int, 3> frames;
  std::array<const char*, 3> totals;
  double scale;
  std::array<CommentRule, 3> comments;
  std::array<int, 3> decoys;
  std::vector<std::string> effects;
  std::array<std::vector<std::string>, 3> leaveRemoves, quitRemoves;
};

const PreloadingEpisode kGoldMineRow{
    EpisodeId::GoldMine, "_1", "gold", 10, "png/img", {1, 2, 7, 11}, {2, 7, 11}, {"txtPT1", "txtPT", "txtPT"}, 3,
    {CommentRule::HeroineOrCompanion, CommentRule::HeroineOrCompanion, CommentRule::HeroineOnly}, {0, 7, 4},
    {"soundC", "soundG", "bad_sound"},
    {{{"banner_1", "st", "dr", "sc_1", "sc_1a"}, {"banner_2", "st", "dr", "sc_2"}, {}}},
    {{{}, {"banner_2", "st", "dr", "sc_2"}, {"sc_3"}}}};
const PreloadingEpisode kSchoolRow{
    EpisodeId::School, "_2", "school", 11, "pngS/img", {1, 2, 8, 11}, {2, 8, 11}, {"txtPT1", "txtPT1", "txtPT"}, 2.5,
    {CommentRule::OneInFour, CommentRule::OneInFour, CommentRule::OneInFour}, {10, 8, 19},
    {"beep_click", "soundG", "bad_sound"},
    {{{"banner_1", "st", "dr", "sc_1"}, {"banner_2", "st", "dr", "sc_2"}, {"banner_3", "st", "dr"}}},
    {{{}, {}, {"banner_3", "st", "dr"}}}};

EpisodeValues preloadingEpisode(const PreloadingEpisode& p) {
  EpisodeValues e;
  e.id = p.id;
  for (int i = 0; i < 3; ++i) {
    e.sceneKeys[i] = "l" + std::to_string(i + 1) + p.suffix;
    e.padlockFlags[i] = "f" + std::to_string(i + 1) + p.suffix;
    e.levelViews[i] = "level " + std::to_string(i + 1) + " " + p.name;
    SceneValues& s = e.scenes[i] = threeViewRoom(i + 1, p.totals[i], p.scale, p.comments[i]);
    s.decoys = numbered("elG", 1, p.decoys[i]);
    s.effects = p.effects;
    s.leave.removeFromRoot = p.leaveRemoves[i];
    s.leave.mapPicture = s.leave.showTotal = i < 2;
    s.leave.finGame = i == 2;
    s.quitRemoves = p.quitRemoves[i];
  }
  e.keyFamily = e.sceneKeys[0];
  e.flagFamily = e.padlockFlags[0];
  e.homeView = std::string("home screen ") + p.name;
  e.preloadPictures = p.pictures;
  e.preloadPrefix = p.prefix;
  e.rootStops = p.stops;
  e.sceneFrames = p.frames;
  e.setsDifficulty = true;
  e.hiddenAtBoot = {"tabelaScor"};
  e.mapShowsTotal = e.mapShowsCursor = true;
  e.pressResetsCursor = e.pressRemovesMapPicture = true;
  e.bubbleSeconds = 1;
  e.bubbleRaised = true;
  e.chaining = Chaining::StayOpen;
  return e;
}

EpisodeValues makeGoldMine() {
  EpisodeValues e = preloadingEpisode(kGoldMineRow);
  // The gold mine's cursor: shown with the fail panel, back to frame 1 when a gate closes and
  // when a scene leaves.
  e.failPanelShowsCursor = true;
  for (auto& s : e.scenes) s.cursorToFrameOneOnClose = s.leave.cursorToFrameOne = true;
  return e;
}

EpisodeValues makeSchool() {
  EpisodeValues e = preloadingEpisode(kSchoolRow);
  // The school shows the banner on its map and hides it at a scene's press, where it also
  // empties the room snapshot; its first room's decoys play on from frame 2.
  e.mapShowsBanner = e.pressHidesBanner = e.pressEmptiesSnapshot = true;
  e.scenes[0].decoyFrom = 2;
  return e;
}

}  // namespace

const EpisodeValues& episodeValues(EpisodeId id) {
  static const EpisodeValues castle = makeCastle();
  static const EpisodeValues gold = makeGoldMine();
  static const EpisodeValues school = makeSchool();
  switch (id) {
    case EpisodeId::Castle: return castle;
    case EpisodeId::GoldMine: return gold;
    case EpisodeId::School: return school;
  }
  throw std::logic_error("unknown episode");
}

const CountdownValues& huntClock() {
  static const CountdownValues v{.startMinutes = 2, .wrongTapCost = 10, .floatingText = "txtPunctaj2",
                                 .thirdTapExtra = 0, .timeOutCost = 100};
  return v;
}

const CountdownValues& spotTheDifferenceClock() {
  static const CountdownValues v{.startMinutes = 1, .wrongTapCost = 20, .floatingText = "txtPunctaj",
                                 .thirdTapExtra = 100, .timeOutCost = 0};
  return v;
}

}  // namespace scene
