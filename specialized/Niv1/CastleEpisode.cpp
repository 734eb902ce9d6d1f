/*
 * Builds the castle's Episode on the first call and returns the same object afterwards; its
 * factories make a fresh controller per call, and a scene number other than 2 or 3 gives null.
 */
#include "specialized/Niv1/CastleEpisode.h"

#include "specialized/Niv1/BabyZorelle_sc2.h"
#include "specialized/Niv1/BabyZorelle_sc3.h"
#include "specialized/Niv1/scene/SceneMap.h"

namespace castle {

const scene::Episode& castleEpisode() {
  static const scene::Episode e{
      scene::episodeValues(scene::EpisodeId::Castle),
      []() -> scene::ControllerRef { return std::make_shared<scene::SceneMap>(castleEpisode()); },
      [](int n) -> scene::ControllerRef {
        if (n == 2) return std::make_shared<BabyZorelle_sc2>();
        if (n == 3) return std::make_shared<BabyZorelle_sc3>();
        return nullptr;
      },
      {}};
  return e;
}

}  // namespace castle
