/*
 * Lets a controller hand over to another screen, or show the more-games panel until that raises
 * its closing event.
 */
#include "specialized/HubScreen.h"

#include "reusables/AdMobAs.h"
#include "reusables/VarClass.h"
#include "reusables/WeakSelf.h"

namespace hub {

using toolkit::VarClass;

void HubScreen::goTo(Screen screen, const std::function<void()>& setUp) {
  if (auto root = hubRoot()) show(root, screen, setUp);
}

void HubScreen::openMoreGames() {
  auto panel = rootChild("moregames");
  if (!panel) return;
  if (VarClass::adMobEv) VarClass::adMobEv->hideBanner();
  panel->setVisible(true);
  // The listener sits on the panel itself, so a strong reference in it would keep the panel alive
  // in a cycle.
  std::weak_ptr<rt::Clip> weakPanel = panel;
  panel->addListener("DA", rt::ListenerKey(this, "moregames"),
                     toolkit::whileAlive(this, [weakPanel](HubScreen& self, rt::Event&) {
                       auto p = weakPanel.lock();
                       if (!p) return;
                       // Taken off at each close, as every opening adds it anew.
                       p->removeListener("DA", rt::ListenerKey(&self, "moregames"));
                       if (VarClass::_levelLoad != 3 && VarClass::adMobEv) VarClass::adMobEv->showBanner();
                       p->setVisible(false);
                     }));
}

}  // namespace hub
