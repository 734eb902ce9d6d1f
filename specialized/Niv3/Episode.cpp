#include "specialized/Niv3/Episode.h"

#include "specialized/Niv1/scene/EpisodeBuilders.h"
#include "specialized/Niv3/BabyZorelle_main.h"
#include "specialized/Niv3/BabyZorelle_sc1.h"
#include "specialized/Niv3/BabyZorelle_sc2.h"
#include "specialized/Niv3/BabyZorelle_sc3.h"

namespace school {

namespace {

using scene::CommentRule;
using scene::maker;

// Keys end in "_2"; eleven pictures "pngS/img1.png".. are loaded before the defaults; the
// root's content stops on frames 1, 2, 8 and 11 (the map on 1, the scenes on 2, 8 and 11).
scene::EpisodeValues make() {
  scene::ThreeViewEpisode row;
  row.suffix = "_2";
  row.name = "school";
  row.pictures = 11;
  row.prefix = "pngS/img";
  row.stops = {1, 2, 8, 11};
  row.totals = {"txtPT1", "txtPT1", "txtPT"};
  row.scale = 2.5;
  row.comments = {CommentRule::OneInFour, CommentRule::OneInFour, CommentRule::OneInFour};
  row.decoys = {10, 8, 19};
  row.effects = {"beep_click", "soundG", "bad_sound"};
  row.leaveRemoves = {{{"banner_1", "st", "dr", "sc_1"}, {"banner_2", "st", "dr", "sc_2"}, {"banner_3", "st", "dr"}}};
  row.quitRemoves = {{{}, {}, {"banner_3", "st", "dr"}}};
  scene::EpisodeValues e = scene::threeViewEpisode(row);
  // The school shows the banner on its map and hides it at a scene's press, where it also
  // empties the room snapshot; its first room's decoys play on from frame 2.
  e.mapShowsBanner = e.pressHidesBanner = e.pressEmptiesSnapshot = true;
  e.scenes[0].decoyFrom = 2;
  e.scenes[0].voiceLines = {"j1_2", "k5_2", "k8_2", "c8", "ck3"};
  e.scenes[1].voiceLines = {"j7_2", "k6_2"};
  e.scenes[2].voiceLines = {"j4_2", "j5_2", "j9_2", "c7", "g3", "j8_2"};  // j8_2: the hide game's
  e.mapId = kMap;
  e.sceneIds = {kScene1, kScene2, kScene3};
  return e;
}

}  // namespace

const scene::EpisodeValues& values() { return scene::madeOnce<make>(); }

const scene::Episode& episode() {
  static const scene::Episode e{
      values(),
      {
          {kMap, "map", maker<BabyZorelle_main>(), "the scene map with its three padlocked buttons"},
          {kScene1, "comic", maker<BabyZorelle_sc1>(),
           "the comic, then the library: the safe's Tower of Hanoi, the box's catch game, the ladder and the book lock"},
          {kScene2, "lockers", maker<BabyZorelle_sc2>(),
           "the lockers hallway: the stain, the notebook, the pawn ring's locker and the padlocked door"},
          {kScene3, "playground", maker<BabyZorelle_sc3>(),
           "the playground: the slide, the pool's hide game, the shape sorter, the target shooting and the door"},
      },
      {}};
  return e;
}

}  // namespace school
