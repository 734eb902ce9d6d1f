/*
 * Turns taps on the dialog's two buttons into bubbling answers and owns the promotion tiles, while
 * holding the dialog itself only weakly.
 */
#include "specialized/exitAs.h"

#include "runtime/module.h"
#include "runtime/trace.h"

namespace hub {

exitAs::exitAs(const rt::ClipRef& dialog) : dialog_(dialog) {
  // Tiles, list and pictures start now, long before the dialog is first shown.
  tiles_ = std::make_unique<PromoTiles>(dialog, kFiles, "exitAs");
  tiles_->start();
  // Answers.
  for (const char* name : {"bt_da", "bt_nu"}) {
    auto bt = dialog->getChildByName(name);
    if (!bt) {
      rt::trace(std::string("exitAs: button ") + name + " missing");
      continue;
    }
    promoHover(bt, this);
    bt->addListener(rt::ev::kClick, rt::ListenerKey(this, "answer"),
                    [this](rt::Event& e) { answer(e.currentName()); });
  }
}

exitAs::~exitAs() {
  // The click listeners capture a bare `this`, so they must not outlive this object; a dialog
  // already gone needs no cleanup.
  if (auto d = dialog_.lock())
    for (const char* name : {"bt_da", "bt_nu"})
      if (auto bt = d->getChildByName(name)) bt->removeListenersOf(this);
}

void exitAs::answer(const std::string& buttonName) {
  auto d = dialog_.lock();
  if (!d) return;
  // Any name but `bt_da` answers "NU", including that of a button added to the constructor's list.
  d->dispatchBubbling(buttonName == "bt_da" ? "DA" : "NU");
}

namespace {
const bool kRegistered = rt::registerModuleClass<exitAs>("fer_iesire");
}  // namespace

}  // namespace hub
