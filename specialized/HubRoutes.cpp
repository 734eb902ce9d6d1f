// The hub's screens: which controller stands on which label of the hub root.
#include "runtime/trace.h"
#include "specialized/BabyZorelle.h"
#include "specialized/BabyZorelle_main.h"
#include "specialized/BabyZorelle_scF.h"
#include "specialized/HubScreen.h"

namespace hub {

namespace {

struct Route {
  Screen screen;
  const char* label;
  std::shared_ptr<HubScreen> (*make)();
  const char* comment;
};

template <class T>
std::shared_ptr<HubScreen> make() {
  return std::make_shared<T>();
}

const Route kRoutes[] = {
    {Screen::Title, "title", &make<BabyZorelle>, "play, more games and the credits"},
    {Screen::Map, "map", &make<BabyZorelle_main>, "the episode map, and the running episode"},
    {Screen::Final, "final", &make<BabyZorelle_scF>, "the final score with the best of the last ten"},
};

}  // namespace

std::shared_ptr<HubScreen> HubScreen::show(const rt::ClipRef& hubRoot, Screen screen,
                                           const std::function<void()>& setUp) {
  if (!hubRoot) return nullptr;
  for (const auto& r : kRoutes) {
    if (r.screen != screen) continue;
    hubRoot->gotoAndStop(r.label);
    if (setUp) setUp();
    auto c = r.make();
    hubRoot->addChild(c);
    return c;
  }
  rt::trace("[hub] no such screen");
  return nullptr;
}

}  // namespace hub
