// Platform services the game talks to: adverts, analytics, local notifications and rewarded
// video. None of them exists on the desktop, so each comes in three flavours:
//   - unsupported: says so and stays inert;
//   - simulated: behaves like the real thing, drawn by the runtime above the stage (the banner
//     strip, the interstitial and video panels) or written to the debug trace;
// and tests install their own scriptable ones with Services::setAdvert and the like.
// Every notice is an event on the service object and arrives on a later tick than the call that
// caused it. A service's own timers, listeners and deferred calls belong to the scope it was
// made in (the run's root scope), never to the code that happens to call it, so unloading an
// episode that asked for an advert cannot cancel the service's answer.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display.h"
#include "runtime/events.h"
#include "runtime/scope.h"
#include "runtime/timer.h"

namespace rt {

// Shared plumbing: the owning scope and delayed notices that stop once the service is gone.
class ServiceBase : public EventSource {
 public:
  ServiceBase();
  ~ServiceBase() override;
  virtual bool supported() const = 0;
  const ScopeRef& ownerScope() const { return scope_; }

 protected:
  // Runs fn in the service's scope after ms of game time (ms <= 0: on the next tick).
  // Returns the timer for delays (null for the next-tick form).
  TimerRef later(double ms, std::function<void()> fn);
  // Sends a notice (type, optional payload) on the service after ms (<= 0: on the next tick).
  void notifyLater(const std::string& type, double ms = 0, std::shared_ptr<void> payload = {});
  void notifyNow(const std::string& type, std::shared_ptr<void> payload = {});

 private:
  ScopeRef scope_;
  std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

// ---------------------------------------------------------------------------------------------
// Adverts

enum class BannerSize { Smart, Standard };
enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Middle, Bottom };

// What an advert notice carries (the event's payload).
struct AdNotice {
  bool interstitial = false;
  int width = 0, height = 0;
  std::string reason;  // failures only

  // A notice as an event's payload.
  static std::shared_ptr<void> payload(bool interstitial, int width, int height, std::string reason = {}) {
    return std::make_shared<AdNotice>(AdNotice{interstitial, width, height, std::move(reason)});
  }
};

class AdvertService : public ServiceBase {
 public:
  static inline const std::string kFailedToReceive = "adFailedToReceive";
  static inline const std::string kReceived = "adReceived";
  static inline const std::string kScreenPresented = "adScreenPresented";
  static inline const std::string kScreenDismissed = "adScreenDismissed";
  static inline const std::string kLeaveApplication = "adLeaveApplication";
  // The notice details of an advert event (defaults when it carries none).
  static AdNotice noticeOf(const Event& e);

  virtual void init(const std::string& bannerUnitId) = 0;
  virtual std::string version() const = 0;
  // Requests the one banner of the run and makes it visible.
  virtual void showBanner(BannerSize size, HAlign h, VAlign v) = 0;
  // The banner's visibility, one global state. False (nothing changes) when there is no banner.
  virtual bool setBannerVisible(bool visible) = 0;
  // Every request is answered by exactly one "failed to receive" or, after it was presented,
  // one "screen dismissed".
  virtual void loadInterstitial(const std::string& unitId, bool showWhenLoaded) = 0;
};

// ---------------------------------------------------------------------------------------------
// Analytics: views sent by name, in order; nothing comes back.

class AnalyticsService : public ServiceBase {
 public:
  virtual std::string version() const = 0;
  virtual void createTracker(const std::string& trackingId) = 0;
  virtual void trackScreenView(const std::string& name) = 0;
};

// ---------------------------------------------------------------------------------------------
// Local notifications. Times are wall-clock seconds since the epoch: a reminder outlives the
// run, game time does not.

struct ScheduledNotification {
  int id = 0;
  int64_t firstDue = 0;  // wall clock, seconds since the epoch
  int64_t intervalSeconds = 0;
  std::string title, text;
  bool operator==(const ScheduledNotification&) const = default;
};

class NotificationService : public ServiceBase {
 public:
  static inline const std::string kReceivedWhileRunning = "notificationReceived";
  static inline const std::string kResumedFromNotification = "notificationResumed";

  virtual void registerApp() = 0;
  virtual void setTheme(int value) = 0;
  virtual void cancelAll() = 0;
  virtual void scheduleRepeating(const ScheduledNotification& n) = 0;
};

// ---------------------------------------------------------------------------------------------
// Rewarded video. Every show() is answered by exactly one notice: "completed" when watched to
// its end, "failed" otherwise (not ready, closed early, error).

class VideoService : public ServiceBase {
 public:
  static inline const std::string kCompleted = "videoCompleted";
  static inline const std::string kFailed = "videoFailed";

  virtual void setup(const std::string& gameId) = 0;
  virtual bool isReady() = 0;  // cheap; scenes poll it every frame
  virtual void show() = 0;     // returns at once
};

// ---------------------------------------------------------------------------------------------
// Factories for the built-in flavours.

enum class ServiceKind { Unsupported, Simulated };
std::shared_ptr<AdvertService> makeAdvertService(ServiceKind k);
std::shared_ptr<AnalyticsService> makeAnalyticsService(ServiceKind k);
std::shared_ptr<NotificationService> makeNotificationService(ServiceKind k);
std::shared_ptr<VideoService> makeVideoService(ServiceKind k);

// Timings of the simulated services (game milliseconds).
namespace simulated {
inline constexpr double kBannerLoadMs = 500;
inline constexpr double kInterstitialLoadMs = 1000;
inline constexpr double kInterstitialShowMs = 2000;
inline constexpr double kVideoReadyMs = 3000;
inline constexpr double kVideoShowMs = 2000;
// Names of the runtime's overlay layer (the stage's top child) and of its panels.
inline const std::string kOverlayName = "servicesOverlay";
inline const std::string kBannerName = "adBanner";
inline const std::string kInterstitialName = "adInterstitial";
inline const std::string kVideoName = "rewardedVideo";
}  // namespace simulated

// ---------------------------------------------------------------------------------------------
// The services of the current run.

class Services {
 public:
  // mode: "unsupported" (all unsupported), "simulated" (all simulated), "default" (the desktop
  // game: adverts unsupported, analytics and notifications to the trace, video simulated).
  explicit Services(const std::string& mode);

  AdvertService& advert() { return *advert_; }
  AnalyticsService& analytics() { return *analytics_; }
  NotificationService& notifications() { return *notifications_; }
  VideoService& video() { return *video_; }
  const std::shared_ptr<AdvertService>& advertRef() const { return advert_; }
  const std::shared_ptr<AnalyticsService>& analyticsRef() const { return analytics_; }
  const std::shared_ptr<NotificationService>& notificationsRef() const { return notifications_; }
  const std::shared_ptr<VideoService>& videoRef() const { return video_; }

  // Replace one service (tests install fakes before creating the game objects that use it).
  void setAdvert(std::shared_ptr<AdvertService> s) { advert_ = std::move(s); }
  void setAnalytics(std::shared_ptr<AnalyticsService> s) { analytics_ = std::move(s); }
  void setNotifications(std::shared_ptr<NotificationService> s) { notifications_ = std::move(s); }
  void setVideo(std::shared_ptr<VideoService> s) { video_ = std::move(s); }

  // Wall-clock seconds since the epoch (notification times); tests pin it.
  int64_t wallClockSeconds() const;
  void setWallClock(std::function<int64_t()> fn) { wallClock_ = std::move(fn); }

 private:
  std::shared_ptr<AdvertService> advert_;
  std::shared_ptr<AnalyticsService> analytics_;
  std::shared_ptr<NotificationService> notifications_;
  std::shared_ptr<VideoService> video_;
  std::function<int64_t()> wallClock_;
};

// The services of the current Runtime, made on first use from its `services` option and
// dropped when that Runtime ends (a new Runtime starts with fresh ones).
Services& services();

}  // namespace rt
