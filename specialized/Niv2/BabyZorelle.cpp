#include "specialized/Niv2/BabyZorelle.h"

#include "runtime/module.h"
#include "specialized/Niv2/Episode.h"

namespace goldmine {

BabyZorelle::BabyZorelle(const rt::ClipRef& root) : EpisodeBoot(root, goldmine::episode()) {}

namespace {
const bool kRegistered = rt::registerModuleClass<BabyZorelle>(kModuleName);
}  // namespace

}  // namespace goldmine
