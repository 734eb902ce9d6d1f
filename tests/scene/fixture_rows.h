// The episode rows the scene tests run on: small copies of the three shapes of episode the
// machinery carries (talking rooms with two-view scenes; three-view rooms with a picture
// preload; the same with the banner on the map), on the fixture root's labels.
#pragma once
#include <array>
#include <string>

#include "specialized/Niv1/scene/EpisodeBuilders.h"
#include "specialized/Niv1/scene/EpisodeTable.h"

namespace scene_test {

// Builds the test data as plain values: an id picks a row, and three root labels go with the row's
// three scenes. The castle row is filled in field by field, while the gold and school rows fill a
// ThreeViewEpisode, pass it through threeViewEpisode and then adjust the result. TestEpisode keeps
// its own copy of a row and pairs scene n with label n - 1, so scenes and labels must stay in the
// same order.
enum class EpisodeId { Castle, GoldMine, School };

inline scene::EpisodeValues castleRow() {
  scene::EpisodeValues e;
  e.sceneKeys = {"l1", "l2", "l3"};
  e.padlockFlags = {"f1", "f2", "f3"};
  e.keyFamily = "l1";
  e.flagFamily = "f1";
  e.rootStops = {1, 5, 6, 7, 8};
  e.hiddenAtBoot = {"mcInter", "moregames", "tabelaScor"};
  e.sceneOneAlwaysArmed = true;
  e.homeView = "home screen castle";
  e.levelViews = {"level 1 castle", "level 2 castle", "level 3 castle"};
  for (int i = 0; i < 3; ++i) {
    auto& s = e.scenes[i];
    s.scene = i + 1;
    s.room = "sc_" + std::to_string(i + 1);
    s.effects = {"soundC", "soundG"};
    s.totalText = "txtPT";
    // Index 1 is scene 2, the odd one out: its mouths are closed, its mouth paths differ and it
    // parks no remark.
    const bool talking = i != 1;
    s.mouths = talking ? scene::MouthRule::StopWhereTheyAre : scene::MouthRule::CloseThem;
    s.mouthPaths = talking ? std::vector<std::string>{"mcZorelle.gura", "mcZorelle.gura1"}
                           : std::vector<std::string>{"zorelle.gura", "dorbo.gura1"};
    s.parksRemark = talking;
    s.pointerWaitsForVideo = i == 0;
  }
  // Scene 3 gets no roomFrame and scene 2 no views, so those keep their EpisodeValues defaults.
  e.scenes[0].roomFrame = 5;
  e.scenes[0].views = {"st", "dr", 0, -450, -900, 450};
  e.scenes[0].leave.removeFromRoot = {"sc_1"};
  e.scenes[1].roomFrame = 7;
  e.scenes[1].leave.removeFromRoot = {"sc_2"};
  e.scenes[2].views = {"st3", "dr3", 300, -100, -500, 400};
  e.scenes[2].leave.hideNext = e.scenes[2].leave.finGame = true;
  return e;
}

inline scene::EpisodeValues goldRow() {
  using scene::CommentRule;
  scene::ThreeViewEpisode r;
  r.suffix = "_1";
  r.name = "gold";
  r.pictures = 10;
  r.prefix = "png/img";
  r.stops = {1, 2, 7, 11};
  r.totals = {"txtPT1", "txtPT", "txtPT"};
  r.scale = 3;
  r.comments = {CommentRule::HeroineOrCompanion, CommentRule::HeroineOrCompanion, CommentRule::HeroineOnly};
  r.decoys = {0, 7, 4};
  r.effects = {"soundC", "soundG", "bad_sound"};
  // One list per scene, in scene order; scene 3's is empty here but names sc_3 in quitRemoves.
  r.leaveRemoves = {{{"banner_1", "st", "dr", "sc_1", "sc_1a"}, {"banner_2", "st", "dr", "sc_2"}, {}}};
  r.quitRemoves = {{{}, {"banner_2", "st", "dr", "sc_2"}, {"sc_3"}}};
  auto e = scene::threeViewEpisode(r);
  e.failPanelShowsCursor = true;
  // Has to follow the builder call, which produces the scenes this loop changes.
  for (auto& s : e.scenes) s.cursorToFrameOneOnClose = s.leave.cursorToFrameOne = true;
  return e;
}

inline scene::EpisodeValues schoolRow() {
  using scene::CommentRule;
  scene::ThreeViewEpisode r;
  r.suffix = "_2";
  r.name = "school";
  r.pictures = 11;
  r.prefix = "pngS/img";
  r.stops = {1, 2, 8, 11};
  r.totals = {"txtPT1", "txtPT1", "txtPT"};
  r.scale = 2.5;
  r.comments = {CommentRule::OneInFour, CommentRule::OneInFour, CommentRule::OneInFour};
  r.decoys = {10, 8, 19};
  r.effects = {"beep_click", "soundG", "bad_sound"};
  r.leaveRemoves = {{{"banner_1", "st", "dr", "sc_1"}, {"banner_2", "st", "dr", "sc_2"}, {"banner_3", "st", "dr"}}};
  r.quitRemoves = {{{}, {}, {"banner_3", "st", "dr"}}};
  auto e = scene::threeViewEpisode(r);
  e.mapShowsBanner = e.pressHidesBanner = e.pressEmptiesSnapshot = true;
  // Only the first scene is changed; the other two keep what the builder gave them.
  e.scenes[0].decoyFrom = 2;
  return e;
}

inline scene::EpisodeValues fixtureRow(EpisodeId id) {
  switch (id) {
    case EpisodeId::Castle: return castleRow();
    case EpisodeId::GoldMine: return goldRow();
    case EpisodeId::School: return schoolRow();
  }
  // Reached only by a value outside the three enumerators; sceneLabels answers such a value with
  // three empty strings instead.
  return castleRow();
}

// The fixture root's labels the three scenes of each row stand on.
inline std::array<std::string, 3> sceneLabels(EpisodeId id) {
  // The gold and school numbers repeat those rows' stops after the first: 2, 7, 11 and 2, 8, 11.
  switch (id) {
    case EpisodeId::Castle: return {"frame2", "frame6", "frame8"};
    case EpisodeId::GoldMine: return {"frame2", "frame7", "frame11"};
    case EpisodeId::School: return {"frame2", "frame8", "frame11"};
  }
  return {};
}

// Two clock rows: a two-minute hunt with a dear time-out, and a one-minute puzzle whose third
// wrong tap costs extra.
inline const scene::CountdownValues& huntClock() {
  // Being static, the value outlives the call, so the returned reference stays valid. With no
  // extra, three wrong taps take 100 points to 90, 80 and 70, while a time-out takes 500 to 400.
  static const scene::CountdownValues v{.startMinutes = 2, .wrongTapCost = 10, .floatingText = "txtPunctaj2",
                                        .thirdTapExtra = 0, .timeOutCost = 100};
  return v;
}

inline const scene::CountdownValues& spotTheDifferenceClock() {
  // The third tap costs 20 + 100, so 260 points become 140. A time-out still costs 100 despite the
  // zero here, because it goes through the same extra: 140 becomes 40.
  static const scene::CountdownValues v{.startMinutes = 1, .wrongTapCost = 20, .floatingText = "txtPunctaj",
                                        .thirdTapExtra = 100, .timeOutCost = 0};
  return v;
}

}  // namespace scene_test
