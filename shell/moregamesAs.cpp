/*
 * Starts the panel's downloads when the clip reaches the stage and turns a tap on either close
 * button into one bubbling event.
 */
#include "shell/moregamesAs.h"

#include "runtime/library.h"
#include "runtime/module.h"
#include "runtime/trace.h"

namespace shell {

using hub::PromoTiles;
using hub::promoHover;

moregamesAs::moregamesAs() {
  rt::whenOnStage(*this, rt::ListenerKey(this, "stage"), [this] { setUp(); });
}

moregamesAs::~moregamesAs() = default;

void moregamesAs::setUp() {
  // The tiles double as the set-up flag, so a repeated call starts no second download.
  if (tiles_) return;
  // Needs a shared_ptr that already owns the panel, which does not exist yet inside the
  // constructor.
  tiles_ = std::make_unique<PromoTiles>(std::static_pointer_cast<rt::Clip>(shared_from_this()),
                                        kFiles, "moregamesAs");
  tiles_->start();
  for (const char* name : {"bt_back", "bt_exit"}) {
    if (auto bt = getChildByName(name)) {
      promoHover(bt, this);
      bt->addListener(rt::ev::kClick, rt::ListenerKey(this, "close"), [this](rt::Event&) { close(); });
    } else
      rt::trace(std::string("moregamesAs: close button ") + name + " missing");
  }
}

void moregamesAs::close() { dispatchBubbling("DA"); }

namespace {
// A class of the hub module's library (assets/main/promo.json).
const bool kBound = rt::registerClipClass<moregamesAs>("main", "moregamesAs");
}  // namespace

}  // namespace shell
