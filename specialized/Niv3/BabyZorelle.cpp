/*
 * Adds a picture preload to the school's episode and registers the class that boots it under the
 * module's name.
 */
#include "specialized/Niv3/BabyZorelle.h"

#include "runtime/module.h"
#include "specialized/Niv1/scene/PicturePreload.h"
#include "specialized/Niv3/Episode.h"

namespace school {

namespace {

scene::Episode withPreload() {
  const scene::Episode& e = school::episode();
  return scene::Episode{e.values, e.rows, scene::picturePreload({e.values.preloadPrefix, e.values.preloadPictures})};
}

}  // namespace

BootEpisode::BootEpisode() : bootEpisode_(withPreload()) {}

// BootEpisode is the first base, so bootEpisode_ is complete before EpisodeBoot receives it.
BabyZorelle::BabyZorelle(const rt::ClipRef& root) : BootEpisode(), EpisodeBoot(root, bootEpisode_) {}

namespace {
const bool kRegistered = rt::registerModuleClass<BabyZorelle>(kModuleName);
}  // namespace

}  // namespace school
