/*
 * Registers the castle's module class at static initialisation; its constructor hands the root and
 * castle::episode() to EpisodeBoot.
 */
#include "specialized/Niv1/BabyZorelle.h"

#include "runtime/module.h"
#include "specialized/Niv1/Episode.h"

namespace castle {

BabyZorelle::BabyZorelle(const rt::ClipRef& root) : EpisodeBoot(root, castle::episode()) {}

namespace {
const bool kRegistered = rt::registerModuleClass<BabyZorelle>(kModuleName);
}  // namespace

}  // namespace castle
