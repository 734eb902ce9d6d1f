#include "specialized/Niv2/Episode.h"

#include "runtime/trace.h"
#include "specialized/Niv1/scene/EpisodeBuilders.h"
#include "specialized/Niv2/BabyZorelle_main.h"
#include "specialized/Niv2/BabyZorelle_sc3.h"

namespace goldmine {

namespace {

using scene::CommentRule;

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
  e.mapId = kMap;
  e.sceneIds = {kScene1, kScene2, kScene3};
  // The gold mine's cursor: shown with the fail panel, back to frame 1 when a gate closes and
  // when a scene leaves.
  e.failPanelShowsCursor = true;
  for (auto& s : e.scenes) s.cursorToFrameOneOnClose = s.leave.cursorToFrameOne = true;
  return e;
}

template <class T>
std::function<scene::ControllerRef()> maker() {
  return [] { return std::make_shared<T>(); };
}

// A scene whose controller is not in the table yet: the map's button leads nowhere.
std::function<scene::ControllerRef()> missing(const char* what) {
  return [what]() -> scene::ControllerRef {
    rt::trace(std::string("[goldmine] no controller for ") + what);
    return nullptr;
  };
}

}  // namespace

const scene::EpisodeValues& values() {
  static const scene::EpisodeValues v = make();
  return v;
}

const scene::Episode& episode() {
  static const scene::Episode e{
      values(),
      {
          {kMap, "map", maker<BabyZorelle_main>(), "the scene map with its three padlocked tiles"},
          {kScene1, "comic", missing("scene 1"), "the comic, then the mine entrance with the plank bridge (room1, mine)"},
          {kScene2, "room2", missing("scene 2"), "the cave with the lift, the jigsaw and the catapult room"},
          {kScene3, "room3", maker<BabyZorelle_sc3>(), "the troll's kitchen with the potion, the troll patrol and the catch game"},
      },
      {}};
  return e;
}

}  // namespace goldmine
