/*
 * Registers the module's main class and gives it an episode whose preload also places the map
 * picture. The preload fills main.mc first and then calls the boot's callback, so the picture is
 * there when the map is entered.
 */
#include "specialized/Niv2/BabyZorelle.h"

#include "runtime/module.h"
#include "specialized/Niv1/scene/PicturePreload.h"
#include "specialized/Niv2/Episode.h"

namespace goldmine {

namespace {

// The picture the map's holder shows.
constexpr int kMapPicture = 3;

scene::Episode withPreload(const rt::ClipRef& root) {
  const scene::Episode& e = goldmine::episode();
  std::weak_ptr<rt::Clip> weakRoot = root;
  auto load = scene::picturePreload({e.values.preloadPrefix, e.values.preloadPictures});
  // The root is held weakly, since the load may outlast it; done is called either way.
  return scene::Episode{e.values, e.rows, [weakRoot, load](std::function<void()> done) {
                          load([weakRoot, done] {
                            if (auto r = weakRoot.lock())
                              scene::putPicture(kMapPicture, r->findAs<rt::Clip>("main.mc"));
                            if (done) done();
                          });
                        }};
}

}  // namespace

BootEpisode::BootEpisode(const rt::ClipRef& root) : bootEpisode_(withPreload(root)) {}

// BootEpisode is the first base, so bootEpisode_ exists before EpisodeBoot binds its reference to
// it.
BabyZorelle::BabyZorelle(const rt::ClipRef& root) : BootEpisode(root), EpisodeBoot(root, bootEpisode_) {}

namespace {
const bool kRegistered = rt::registerModuleClass<BabyZorelle>(kModuleName);
}  // namespace

}  // namespace goldmine
