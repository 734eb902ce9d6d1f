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

  SceneValues& s1 = e.scenes[0];
  s1.scene = 1;
  s1.room = "sc_1";
  s1.roomFrame = 5;
  s1.mouths = MouthRule::StopWhereTheyAre;
  s1.mouthPaths = {"mcZorelle.gura", "mcZorelle.gura1"};
  s1.effects = {"soundC", "soundG"};
  s1.totalText = "txtPT";
  s1.parksRemark = true;
  s1.views = {"st", "dr", 0, -450, -900, 450};
  s1.pointerWaitsForVideo = true;
  s1.leave.removeFromRoot = {"sc_1"};

  SceneValues& s2 = e.scenes[1];
  s2.scene = 2;
  s2.room = "sc_2";
  s2.roomFrame = 7;
  s2.mouths = MouthRule::CloseThem;
  s2.mouthPaths = {"zorelle.gura", "dorbo.gura1"};
  s2.effects = {"soundC", "soundG"};
  s2.totalText = "txtPT";
  s2.pointerWaitsForVideo = false;
  s2.leave.removeFromRoot = {"sc_2"};

  SceneValues& s3 = e.scenes[2];
  s3.scene = 3;
  s3.room = "sc_3";
  s3.mouths = MouthRule::StopWhereTheyAre;
  s3.mouthPaths = {"mcZorelle.gura", "mcZorelle.gura1"};
  s3.effects = {"soundC", "soundG"};
  s3.totalText = "txtPT";
  s3.parksRemark = true;
  s3.views = {"st3", "dr3", 300, -100, -500, 400};
  s3.pointerWaitsForVideo = false;
  s3.leave.hideNext = true;
  s3.leave.finGame = true;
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

EpisodeValues makeGoldMine() {
  EpisodeValues e;
  e.id = EpisodeId::GoldMine;
  e.sceneKeys = {"l1_1", "l2_1", "l3_1"};
  e.padlockFlags = {"f1_1", "f2_1", "f3_1"};
  e.keyFamily = "l1_1";
  e.flagFamily = "f1_1";
  e.preloadPictures = 10;
  e.preloadPrefix = "png/img";
  e.setsDifficulty = true;
  e.rootStops = {1, 2, 7, 11};
  e.hiddenAtBoot = {"tabelaScor"};
  e.mapShowsTotal = true;
  e.mapShowsCursor = true;
  e.pressResetsCursor = true;
  e.pressRemovesMapPicture = true;
  e.sceneFrames = {2, 7, 11};
  e.homeView = "home screen gold";
  e.levelViews = {"level 1 gold", "level 2 gold", "level 3 gold"};
  e.bubbleSeconds = 1;
  e.bubbleRaised = true;
  e.chaining = Chaining::StayOpen;

  const std::vector<std::string> effects = {"soundC", "soundG", "bad_sound"};
  e.scenes[0] = threeViewRoom(1, "txtPT1", 3, CommentRule::HeroineOrCompanion);
  e.scenes[1] = threeViewRoom(2, "txtPT", 3, CommentRule::HeroineOrCompanion);
  e.scenes[2] = threeViewRoom(3, "txtPT", 3, CommentRule::HeroineOnly);
  e.scenes[1].decoys = numbered("elG", 1, 7);
  e.scenes[2].decoys = numbered("elG", 1, 4);
  for (auto& s : e.scenes) {
    s.effects = effects;
    s.cursorToFrameOneOnClose = true;
    s.leave.cursorToFrameOne = true;
  }
  e.scenes[0].leave.removeFromRoot = {"banner_1", "st", "dr", "sc_1", "sc_1a"};
  e.scenes[1].leave.removeFromRoot = {"banner_2", "st", "dr", "sc_2"};
  for (int i : {0, 1}) e.scenes[i].leave.mapPicture = e.scenes[i].leave.showTotal = true;
  e.scenes[2].leave.finGame = true;
  e.failPanelShowsCursor = true;
  e.scenes[1].quitRemoves = e.scenes[1].leave.removeFromRoot;
  e.scenes[2].quitRemoves = {"sc_3"};
  return e;
}

EpisodeValues makeSchool() {
  EpisodeValues e;
  e.id = EpisodeId::School;
  e.sceneKeys = {"l1_2", "l2_2", "l3_2"};
  e.padlockFlags = {"f1_2", "f2_2", "f3_2"};
  e.keyFamily = "l1_2";
  e.flagFamily = "f1_2";
  e.preloadPictures = 11;
  e.preloadPrefix = "pngS/img";
  e.setsDifficulty = true;
  e.rootStops = {1, 2, 8, 11};
  e.hiddenAtBoot = {"tabelaScor"};
  e.mapShowsTotal = true;
  e.mapShowsCursor = true;
  e.mapShowsBanner = true;
  e.pressResetsCursor = true;
  e.pressRemovesMapPicture = true;
  e.pressHidesBanner = true;
  e.pressEmptiesSnapshot = true;
  e.sceneFrames = {2, 8, 11};
  e.homeView = "home screen school";
  e.levelViews = {"level 1 school", "level 2 school", "level 3 school"};
  e.bubbleSeconds = 1;
  e.bubbleRaised = true;
  e.chaining = Chaining::StayOpen;

  e.scenes[0] = threeViewRoom(1, "txtPT1", 2.5, CommentRule::OneInFour);
  e.scenes[1] = threeViewRoom(2, "txtPT1", 2.5, CommentRule::OneInFour);
  e.scenes[2] = threeViewRoom(3, "txtPT", 2.5, CommentRule::OneInFour);
  e.scenes[0].decoys = numbered("elG", 1, 10);
  e.scenes[0].decoyFrom = 2;
  e.scenes[1].decoys = numbered("elG", 1, 8);
  e.scenes[2].decoys = numbered("elG", 1, 19);
  for (auto& s : e.scenes) s.effects = {"beep_click", "soundG", "bad_sound"};
  for (int i : {0, 1}) {
    auto& l = e.scenes[i].leave;
    l.removeFromRoot = {"banner_" + std::to_string(i + 1), "st", "dr", "sc_" + std::to_string(i + 1)};
    l.mapPicture = l.showTotal = true;
  }
  e.scenes[2].leave.removeFromRoot = {"banner_3", "st", "dr"};
  e.scenes[2].leave.finGame = true;
  e.scenes[2].quitRemoves = e.scenes[2].leave.removeFromRoot;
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
  static const CountdownValues v = [] {
    CountdownValues c;
    c.startMinutes = 2;
    c.wrongTapCost = 10;
    c.floatingText = "txtPunctaj2";
    c.thirdTapExtra = 0;
    c.timeOutCost = 100;
    return c;
  }();
  return v;
}

const CountdownValues& spotTheDifferenceClock() {
  static const CountdownValues v = [] {
    CountdownValues c;
    c.startMinutes = 1;
    c.wrongTapCost = 20;
    c.floatingText = "txtPunctaj";
    c.thirdTapExtra = 100;
    c.timeOutCost = 0;
    return c;
  }();
  return v;
}

}  // namespace scene
