// Scriptable advert, analytics, notification and video services for tests. Each records its
// calls as short texts ("init banner-unit", ...). Install them with rt::services().setAdvert and
// the like before making the game objects that use them.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "runtime/services.h"
#include "runtime/timer.h"

namespace test_support {

class FakeAdvert : public rt::AdvertService {
 public:
  // How the next interstitial request goes. loadMs < 0: the load waits for present() or
  // failPending(); dismissMs < 0: the advert stays up until dismiss().
  struct Plan {
    bool fail = false;
    std::string reason = "No fill";
    double loadMs = 0;
    double dismissMs = -1;
  };

  bool isSupported = true;
  std::string versionText = "fake-1";
  std::vector<std::string> calls;
  Plan defaultPlan;
  // Banner loads: after bannerLoadMs, received, or a failure when bannerFailReason is set.
  double bannerLoadMs = 0;
  std::optional<std::string> bannerFailReason;

  bool supported() const override { return isSupported; }
  void init(const std::string& bannerUnitId) override;
  std::string version() const override { return versionText; }
  void showBanner(rt::BannerSize size, rt::HAlign h, rt::VAlign v) override;
  bool setBannerVisible(bool visible) override;
  void loadInterstitial(const std::string& unitId, bool showWhenLoaded) override;

  void plan(Plan p) { plans_.push_back(std::move(p)); }
  // Commands for a load waiting on them, and for the advert on screen.
  void present();
  void failPending(const std::string& reason);
  void dismiss();
  // A banner failure notice after ms (a banner may fail to refresh at any time).
  void failBanner(const std::string& reason, double ms = 0);
  void leaveApplication();

  bool hasBanner() const { return hasBanner_; }
  bool bannerVisible() const { return hasBanner_ && bannerVisible_; }
  bool presenting() const { return presenting_; }
  int interstitialRequests() const { return requests_; }

 private:
  void doPresent();
  std::deque<Plan> plans_;
  std::deque<Plan> waiting_;  // loads waiting for a command
  std::optional<Plan> onScreen_;
  rt::TimerRef dismissTimer_;
  bool hasBanner_ = false, bannerVisible_ = false, presenting_ = false;
  int requests_ = 0;
};

class FakeAnalytics : public rt::AnalyticsService {
 public:
  bool isSupported = true;
  std::string versionText = "fake-1";
  std::vector<std::string> trackers;
  std::vector<std::string> views;  // screen-view names in the order sent

  bool supported() const override { return isSupported; }
  std::string version() const override { return versionText; }
  void createTracker(const std::string& id) override { trackers.push_back(id); }
  void trackScreenView(const std::string& name) override { views.push_back(name); }
};

class FakeNotifications : public rt::NotificationService {
 public:
  std::vector<std::string> calls;  // "register", "theme 20000", "cancelAll", "schedule 6001"
  std::vector<rt::ScheduledNotification> scheduled;  // cleared by cancelAll
  std::optional<int> theme;

  bool supported() const override { return true; }
  void registerApp() override { calls.push_back("register"); }
  void setTheme(int value) override;
  void cancelAll() override;
  void scheduleRepeating(const rt::ScheduledNotification& n) override;
  // A notification arriving while the game runs (delivered on a later tick).
  void deliverWhileRunning() { notifyLater(kReceivedWhileRunning); }
};

class FakeVideo : public rt::VideoService {
 public:
  struct ShowPlan {
    bool complete = true;
    double delayMs = 0;
  };

  std::vector<std::string> calls;
  int readyQueries = 0;
  int shows = 0;
  ShowPlan defaultShow;
  // Readiness after set-up and after each answered show: after that many ms, or never (< 0).
  double readyAfterSetupMs = 0;
  double readyAfterShowMs = -1;

  bool supported() const override { return true; }
  void setup(const std::string& gameId) override;
  bool isReady() override;
  void show() override;

  void plan(ShowPlan p) { plans_.push_back(p); }
  void readyIn(double ms);  // ready from now + ms
  void neverReady() { readyTick_.reset(); }

 private:
  std::optional<uint64_t> readyTick_;
  std::deque<ShowPlan> plans_;
  bool showing_ = false;
};

}  // namespace test_support
