#include "specialized/Niv2/Episode.h"

#include "specialized/Niv1/scene/EpisodeBuilders.h"
#include "specialized/Niv2/BabyZorelle_main.h"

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
  // The gold mine's cursor: shown with the fail panel, back to frame 1 when a gate closes and
  // when a scene leaves.
  e.failPanelShowsCursor = true;
  for (auto& s : e.scenes) s.cursorToFrameOneOnClose = s.leave.cursorToFrameOne = true;
  return e;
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
          {kMap, "map", [] { return std::make_shared<BabyZorelle_main>(); }, "the scene map with its three padlocked buttons"},
      },
      {}};
  return e;
}

}  // namespace goldmine
