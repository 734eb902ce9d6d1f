#include "specialized/Niv2/Episode.h"

#include "specialized/Niv1/scene/EpisodeBuilders.h"
#include "specialized/Niv2/BabyZorelle_main.h"
#include "specialized/Niv2/BabyZorelle_sc1.h"
#include "specialized/Niv2/BabyZorelle_sc2.h"
#include "specialized/Niv2/BabyZorelle_sc3.h"

namespace goldmine {

namespace {

using scene::CommentRule;
using scene::maker;

// Keys end in "_1"; ten pictures "png/img1.png".. are loaded before the defaults; the root's
// content stops on frames 1, 2, 7 and 11 (the map on 1, the scenes on 2, 7 and 11).
scene::EpisodeValues make() {
  scene::ThreeViewEpisode row;
  row.suffix = "_1";
  row.name = "gold";
  row.pictures = 10;
  row.prefix = "png/img";
  row.stops = {1, 2, 7, 11};
  row.totals = {"txtPT1", "txtPT", "txtPT"};
  row.scale = 3;
  row.comments = {CommentRule::HeroineOrCompanion, CommentRule::HeroineOrCompanion, CommentRule::HeroineOnly};
  row.decoys = {0, 7, 4};
  row.effects = {"soundC", "soundG", "bad_sound"};
  row.leaveRemoves = {{{"banner_1", "st", "dr", "sc_1", "sc_1a"}, {"banner_2", "st", "dr", "sc_2"}, {}}};
  row.quitRemoves = {{{}, {"banner_2", "st", "dr", "sc_2"}, {"sc_3"}}};
  scene::EpisodeValues e = scene::threeViewEpisode(row);
  // The gold mine's cursor: shown with the fail panel, back to frame 1 when a gate closes and
  // when a scene leaves.
  e.failPanelShowsCursor = true;
  for (auto& s : e.scenes) s.cursorToFrameOneOnClose = s.leave.cursorToFrameOne = true;
  // Scene 1's heroine beyond the bridge has her mouths too.
  for (const char* m : {"mcZorelle3.gura", "mcZorelle3.dorbo.gura"}) e.scenes[0].mouthPaths.push_back(m);
  e.scenes[0].voiceLines = {"t1", "j1_1", "k1_1", "j2_1", "j3_1", "j4_1", "j6_1", "j7_1", "k2_1", "k3_1", "ck3", "g1"};
  e.scenes[1].voiceLines = {"k4_1", "j8_1", "j9_1", "j10_1", "j11_1", "j12_1", "k5_1", "c14"};
  // Scene 3 picks some of its lines at random (one of j15_1..j17_1, t2 or t3): all are made ready.
  e.scenes[2].voiceLines = {"j13_1", "j14_1", "j15_1", "j16_1", "j17_1", "j18_1", "j19_1",
                            "k6_1",  "k7_1",  "g3",    "t2",    "t3",    "t4"};
  // The counting lines, one for each boulder found in scene 2 and each nugget caught in
  // scene 3's catch game: their names are made as they are said.
  for (int i = 1; i <= 10; ++i)
    for (int scene : {1, 2}) e.scenes[static_cast<size_t>(scene)].voiceLines.push_back("jn" + std::to_string(i));
  return e;
}

}  // namespace

const scene::EpisodeValues& values() { return scene::madeOnce<make>(); }

const scene::Episode& episode() {
  static const scene::Episode e{
      values(),
      {
          {kMap, "map", maker<BabyZorelle_main>(), "the scene map with its three padlocked scenes"},
          {kScene1, "comic", maker<BabyZorelle_sc1>(), "the comic, then the entrance with the broken bridge (room1) and the mine (mine)"},
          {kScene2, "room2", maker<BabyZorelle_sc2>(), "the elves' cave with the lift and the jigsaw (jigsaw), the catapult room (catapult, movie)"},
          {kScene3, "room3", maker<BabyZorelle_sc3>(), "the troll's kitchen with the troll's walks and the catch game (catch)"},
      },
      {}};
  return e;
}

}  // namespace goldmine
