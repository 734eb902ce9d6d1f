// The game's only door to the advert service: one smart banner for the whole run and a
// full-screen interstitial at every scene end.
//
// The wrapper turns the service's notices into one event, "closeAdMob" (bubbling), raised on
// the wrapper itself: the advert moment is over, because the interstitial was dismissed or
// failed to load. Callers listen for it on the wrapper right after showInterstitialAd and stop
// listening when it has come. Each interstitial request is answered by exactly one
// "closeAdMob"; banner trouble is only written to the debug trace, so it can never end a scene
// end's wait early.
//
// Where the service is not supported the wrapper stays inert, except that an interstitial
// request is still answered by one "closeAdMob", just after the asking handler has returned.
//
// One wrapper lives for the whole run. Its own listeners and deferred calls belong to the scope
// it was created in, whoever calls it.
#pragma once
#include <memory>
#include <string>

#include "runtime/events.h"
#include "runtime/scope.h"
#include "runtime/services.h"

namespace toolkit {

class AdMobAs : public rt::EventSource {
 public:
  static inline const std::string kCloseAdMob = "closeAdMob";

  // Uses the run's advert service unless one is given.
  explicit AdMobAs(std::shared_ptr<rt::AdvertService> service = nullptr);
  ~AdMobAs() override;

  // A smart banner (it adapts to the screen width), centred at the bottom.
  void showSmartBanner();
  void showBanner();
  void hideBanner();
  // Loads an interstitial and has the service show it as soon as it has loaded.
  void showInterstitialAd();

  bool supported() const { return supported_; }

 private:
  void onNotice(rt::Event& e);
  void setBannerVisible(bool visible);
  void raiseClose();

  std::shared_ptr<rt::AdvertService> service_;
  rt::ScopeRef scope_;
  bool supported_ = false;
  // Interstitial requests still waiting for their answer: an answer nobody asked for (a late
  // dismissal of an advert that already failed, say) must not end someone else's wait.
  int pending_ = 0;
  std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

}  // namespace toolkit
