/*
 * Wraps an advert service: traces its notices and turns the end of an interstitial into a
 * kCloseAdMob event, so that a caller can wait for that event whether the ad was dismissed, failed
 * to load or had no platform support. The constructor settles support once, and the banner calls
 * return early without it. Requests for interstitials are counted in pending_, which links
 * showInterstitialAd() to the later notices.
 */
#include "reusables/AdMobAs.h"

#include "reusables/build_config.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"

namespace toolkit {

namespace {
const std::string kPrefix = "[AdMobExample] ";
void say(const std::string& line) { rt::trace(kPrefix + line); }
}  // namespace

AdMobAs::AdMobAs(std::shared_ptr<rt::AdvertService> service)
    : service_(service ? std::move(service) : rt::services().advertRef()),
      scope_(rt::Scope::current()) {
  if (!service_ || !service_->supported()) {
    say("AdMob is not supported on this platform.");
    return;
  }
  supported_ = true;
  say("initializing AdMob...");
  service_->init(cfg::kBannerUnitId);
  say("AdMob v" + service_->version() + " Initialized!");
  rt::ScopeGuard g(scope_);
  for (const auto* type : {&rt::AdvertService::kFailedToReceive, &rt::AdvertService::kReceived,
                           &rt::AdvertService::kScreenPresented, &rt::AdvertService::kScreenDismissed,
                           &rt::AdvertService::kLeaveApplication})
    service_->addListener(*type, rt::ListenerKey(this, "admob"), [this](rt::Event& e) { onNotice(e); });
}

AdMobAs::~AdMobAs() {
  // The listeners capture this, so they must be gone before the wrapper is.
  if (service_) service_->removeListenersOf(this);
}

void AdMobAs::onNotice(rt::Event& e) {
  using S = rt::AdvertService;
  const rt::AdNotice n = S::noticeOf(e);
  if (e.type == S::kFailedToReceive) {
    say("ERROR receiving ad, reason: '" + n.reason + "'");
    // A failed banner is only traced; it answers no interstitial request.
    if (n.interstitial) raiseClose();
  } else if (e.type == S::kScreenDismissed) {
    say("Screen Dismissed.");
    raiseClose();
  } else if (e.type == S::kReceived) {
    // A 320 x 50 banner gives "Received ad:false:320x50" after the prefix.
    say(std::string("Received ad:") + (n.interstitial ? "true" : "false") + ":" +
        std::to_string(n.width) + "x" + std::to_string(n.height));
  } else if (e.type == S::kScreenPresented) {
    say("Screen Presented.");
  } else if (e.type == S::kLeaveApplication) {
    say("Leave Application.");
  }
}

void AdMobAs::raiseClose() {
  // With no request outstanding a dismissed screen raises nothing. Two requests allow two events
  // at most.
  if (pending_ <= 0) return;
  // Counted down before the dispatch, so a handler that asks for the next ad at once finds the
  // count already settled: 1 to 0, then back to 1.
  --pending_;
  rt::Event e(kCloseAdMob, true);
  dispatch(e);
}

void AdMobAs::showSmartBanner() {
  if (!supported_) return;
  say("->display smart banner.");
  service_->showBanner(rt::BannerSize::Smart, rt::HAlign::Centre, rt::VAlign::Bottom);
  say("Requested show smart banner.");
}

void AdMobAs::showBanner() { setBannerVisible(true); }
void AdMobAs::hideBanner() { setBannerVisible(false); }

void AdMobAs::setBannerVisible(bool visible) {
  if (!supported_) return;
  bool ok = false;
  try {
    ok = service_->setBannerVisible(visible);
  } catch (...) {
    ok = false;
  }
  // No banner loaded, for instance: nothing to change, nothing for the player to see.
  if (!ok) rt::trace("err");
}

void AdMobAs::showInterstitialAd() {
  ++pending_;
  if (!supported_) {
    // Answered as a failed load would be, once the asking handler has returned.
    // Posted in the wrapper's own scope: the answer comes even if the asker is gone by then.
    rt::ScopeGuard g(scope_);
    // The posted call may run after the wrapper is destroyed; the weak pointer then fails to lock
    // and this is not touched.
    std::weak_ptr<char> alive = life_;
    rt::post([this, alive] {
      if (alive.lock()) raiseClose();
    });
    return;
  }
  say("Loading interstitial..");
  service_->loadInterstitial(cfg::kInterstitialUnitId, true);
  say("Waiting for interstitial to auto-show.");
}

}  // namespace toolkit
