// The hub's screens: which controller stands on which label of the hub root.
#include <vector>

#include "runtime/runtime.h"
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
    // The screens before it have handed on: they leave the root (kept until the next tick, as
    // the one that hands on may still be running), so the map visits of a long session do not
    // pile up there.
    std::vector<std::shared_ptr<HubScreen>> earlier;
    for (auto& k : hubRoot->children())
      if (auto screen = std::dynamic_pointer_cast<HubScreen>(k)) earlier.push_back(screen);
    for (auto& e : earlier) hubRoot->removeChild(e);
    if (!earlier.empty()) rt::post([keep = std::move(earlier)] { (void)keep; });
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
