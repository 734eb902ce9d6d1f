#include "specialized/Niv3/Episode.h"

#include <map>

#include "runtime/trace.h"
#include "specialized/Niv3/BabyZorelle_main.h"

namespace school {

namespace {
std::map<int, std::function<scene::ControllerRef()>>& makers() {
  static std::map<int, std::function<scene::ControllerRef()>> m;
  return m;
}
}  // namespace

void registerSceneMaker(int n, std::function<scene::ControllerRef()> make) { makers()[n] = std::move(make); }

const scene::Episode& episode() {
  static const scene::Episode e{
      scene::episodeValues(scene::EpisodeId::School),
      [] { return std::make_shared<BabyZorelle_main>(); },
      [](int n) -> scene::ControllerRef {
        auto it = makers().find(n);
        if (it == makers().end()) {
          rt::trace("[school] no controller for scene " + std::to_string(n));
          return nullptr;
        }
        return it->second();
      },
      {}};
  return e;
}

}  // namespace school
