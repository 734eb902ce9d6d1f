#include "specialized/Niv3/BabyZorelle.h"

#include "runtime/module.h"
#include "specialized/Niv3/Episode.h"

namespace school {

BabyZorelle::BabyZorelle(const rt::ClipRef& root) : EpisodeBoot(root, school::episode()) {}

namespace {
const bool kRegistered = rt::registerModuleClass<BabyZorelle>(kModuleName);
}  // namespace

}  // namespace school
