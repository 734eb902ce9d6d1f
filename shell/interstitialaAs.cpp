#include "shell/interstitialaAs.h"

#include "runtime/library.h"
#include "runtime/module.h"
#include "runtime/trace.h"

namespace shell {

using hub::PromoList;
using hub::promoPicture;
using hub::promoHover;

namespace {
const char* kWho = "interstitialaAs";
}

interstitialaAs::interstitialaAs() {
  rt::whenOnStage(*this, rt::ListenerKey(this, "stage"), [this] { setUp(); });
}

interstitialaAs::~interstitialaAs() {
  if (ldrXML_) ldrXML_->cancel();
  if (ldr_) ldr_->removeListenersOf(this);
  if (timp_) timp_->stop();
}

void interstitialaAs::setUp() {
  if (setUp_) return;
  setUp_ = true;

  // 1. The skip button is never used.
  if (auto skip = getChildByName("btSkip")) skip->setVisible(false);

  // 2. The exit list: read later, at the picture's arrival, if it has come by then.
  ldrXML_ = rt::Download::make();
  ldrXML_->load(kListFile);

  // 3. The promotion picture.
  auto mc = child<rt::Container>("mc");
  if (!mc) rt::trace(std::string(kWho) + ": picture holder mc missing");
  ldr_ = promoPicture(mc, kPictureFile);
  listening_ = true;
  ldr_->addListener(rt::ev::kComplete, rt::ListenerKey(this, "picture"),
                    [this](rt::Event&) { pictureArrived(); });
  ldr_->addListener(rt::ev::kIoError, rt::ListenerKey(this, "picture"),
                    [this](rt::Event&) { failed(); });

  // 4. Taps on the picture and on the close button.
  if (mc)
    mc->addListener(rt::ev::kClick, rt::ListenerKey(this, "link"), [this](rt::Event&) { openLink(); });
  if (auto bt = getChildByName("bt_exit")) {
    promoHover(bt, this);
    bt->addListener(rt::ev::kClick, rt::ListenerKey(this, "close"), [this](rt::Event&) { close(); });
  } else
    rt::trace(std::string(kWho) + ": close button bt_exit missing");

  // 5. The decision comes within 5 s whatever the network does (the timer is stopped when
  //    the overlay goes, so it never outlives it).
  timp_ = rt::after(kDecisionMs, [this] { failed(); });
}

void interstitialaAs::pictureArrived() {
  if (!listening_) return;
  // 1. The list, if its download has completed.
  if (ldrXML_ && ldrXML_->state() == rt::Download::State::Complete)
    list_ = PromoList::parse(ldrXML_->data());
  // 2. Ready to be shown.
  if (auto bt = getChildByName("bt_exit")) bt->setAlpha(1);
  listening_ = false;
  ldr_->removeListenersOf(this);
  if (auto wait = getChildByName("fer_wait")) wait->setVisible(false);
  if (timp_) timp_->stop();
  // 3. The decision.
  bool yes = list_ && list_->interAsksForOverlay();
  decision_ = yes ? Decision::True : Decision::False;
  dispatchBubbling(yes ? "TRUE" : "FALSE");
}

void interstitialaAs::failed() {
  listening_ = false;
  if (ldr_) ldr_->removeListenersOf(this);
  if (auto mc = getChildByName("mc")) mc->removeListener(rt::ev::kClick, rt::ListenerKey(this, "link"));
  decision_ = Decision::False;
  dispatchBubbling("FALSE");
}

void interstitialaAs::openLink() {
  if (!list_) return;
  auto link = list_->value("INTER", "link");
  if (!link) return;
  PromoList::openStoreLink(*link, kWho);
}

void interstitialaAs::close() {
  if (auto bt = getChildByName("bt_exit"))
    bt->removeListener(rt::ev::kClick, rt::ListenerKey(this, "close"));
  closed_ = true;
  dispatchBubbling("EXIT");
}

bool interstitialaAs::verifyAppID(const std::string& id) const {
  if (!list_) return true;
  auto appID = list_->value("INTER", "appID");
  return !(appID && *appID == id);
}

namespace {
// A class of the hub module's library (assets/main/promo.json).
const bool kBound = rt::registerClipClass<interstitialaAs>("main", "interstitialaAs");
}  // namespace

}  // namespace shell
