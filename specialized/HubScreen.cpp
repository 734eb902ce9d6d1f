#include "specialized/HubScreen.h"

#include "reusables/AdMobAs.h"
#include "reusables/VarClass.h"
#include "reusables/WeakSelf.h"

namespace hub {

using toolkit::VarClass;

HubScreen::HubScreen() {
  // A controller draws nothing and is never a pointer target.
  setMouseEnabled(false);
  setMouseChildren(false);
  addListener(rt::ev::kAddedToStage, rt::ListenerKey(this, "attach"), [this](rt::Event&) {
    if (setUp_) return;
    auto* p = parent();
    auto clip = p ? std::dynamic_pointer_cast<rt::Clip>(p->shared_from_this()) : nullptr;
    if (!clip) return;
    setUp_ = true;
    root_ = clip;
    removeListener(rt::ev::kAddedToStage, rt::ListenerKey(this, "attach"));
    setup();
  });
}

rt::ClipRef HubScreen::rootChild(const std::string& name) const { return rootChildAs<rt::Clip>(name); }

void HubScreen::openMoreGames() {
  auto panel = rootChild("moregames");
  if (!panel) return;
  if (VarClass::adMobEv) VarClass::adMobEv->hideBanner();
  panel->setVisible(true);
  std::weak_ptr<rt::Clip> weakPanel = panel;
  panel->addListener("DA", rt::ListenerKey(this, "moregames"),
                     toolkit::whileAlive(this, [weakPanel](HubScreen& self, rt::Event&) {
                       auto p = weakPanel.lock();
                       if (!p) return;
                       p->removeListener("DA", rt::ListenerKey(&self, "moregames"));
                       if (VarClass::_levelLoad != 3 && VarClass::adMobEv) VarClass::adMobEv->showBanner();
                       p->setVisible(false);
                     }));
}

}  // namespace hub
