/*
 * Supplies adverts, analytics, notifications and rewarded video to the game, each either as an
 * unsupported stub or as a simulation that draws panels on the stage or writes trace lines.
 * services() builds one set per run, chosen by the run's options, and drops it when the root scope
 * is cancelled. Requests are answered by events: later() defers the work on the virtual clock,
 * then notifyNow() dispatches to the listeners. The simulated advert and video keep their panels
 * in a shared overlay and clear their own state before they report a closing.
 */
#include "runtime/services.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "runtime/clip.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"

namespace rt {

namespace {

// The runtime's own layer above the game: the stage's top child, raised again every time a
// panel shows so that nothing the game added since can cover it.
ContainerRef raiseOverlay() {
  Stage& st = R().stage();
  auto layer = st.child<Container>(simulated::kOverlayName);
  if (!layer) {
    // Made in the root scope, so the layer belongs to the run and not to whichever module happens
    // to be current when the first panel shows.
    ScopeGuard g(R().rootScope());
    layer = std::make_shared<Clip>();
    layer->setName(simulated::kOverlayName);
  }
  // Runs for an existing layer too; this is what raises it above nodes added since.
  st.addChild(layer);
  return layer;
}

void detach(const NodeRef& n) {
  if (n && n->parent()) n->parent()->removeChild(n.get());
}

// A panel with a dark backdrop and a caption. `blocking` panels cover the whole stage and take
// every pointer event; the others let the pointer through to whatever lies below.
std::shared_ptr<Clip> makePanel(const std::string& name, Rect box, uint32_t colour,
                                const std::string& caption, bool blocking) {
  auto panel = std::make_shared<Clip>();
  panel->setName(name);
  panel->setMouseChildren(false);
  panel->setMouseEnabled(blocking);
  auto bg = std::make_shared<Shape>();
  bg->graphics().beginFill(colour, blocking ? 0.92 : 1.0);
  bg->graphics().drawRect(box.x, box.y, box.w, box.h);
  bg->graphics().endFill();
  panel->addChild(bg);
  if (blocking) panel->addChild(std::make_shared<HitRect>(box));
  TextStyle st;
  st.color = 0xFFFFFF;
  st.align = "center";
  st.bold = true;
  st.size = blocking ? 28 : 16;
  // The caption box is 1.6 times the text size and centred vertically: in a banner 40 high, size
  // 16 gives a box of 25.6 starting 7.2 below the top.
  double th = st.size * 1.6;
  panel->addChild(std::make_shared<TextField>(
      Rect::of(box.x, box.y + (box.h - th) / 2, box.w, th), st, caption));
  return panel;
}

// Formats in UTC, whatever the local time zone: 86400 gives 1970-01-02T00:00:00Z.
std::string utcText(int64_t epochSeconds) {
  std::time_t t = static_cast<std::time_t>(epochSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace

// ------------------------------------------------------------------------------- ServiceBase

ServiceBase::ServiceBase() : scope_(Runtime::exists() ? R().rootScope() : Scope::process()) {}
ServiceBase::~ServiceBase() = default;

// The wrapper holds only a weak reference to life_, so a callback that comes due after the service
// is destroyed does nothing. That is why callers may capture a plain `this`.
TimerRef ServiceBase::later(double ms, std::function<void()> fn) {
  ScopeGuard g(scope_);
  std::weak_ptr<char> alive = life_;
  auto run = [alive, fn = std::move(fn)] {
    if (alive.lock()) fn();
  };
  // Without a delay the callback still does not run inside the call: it waits in the queue for
  // phase 1 of a later tick. There is no timer to stop then, hence the null result.
  if (ms <= 0) {
    R().post(run);
    return nullptr;
  }
  return after(ms, run);
}

// Type and payload are captured by value, as the caller's own are gone by the time the event is
// sent.
void ServiceBase::notifyLater(const std::string& type, double ms, std::shared_ptr<void> payload) {
  later(ms, [this, type, payload] { notifyNow(type, payload); });
}

// Dispatches at once, before returning to the caller. Listeners may call back into the service, so
// its state must be settled beforehand.
void ServiceBase::notifyNow(const std::string& type, std::shared_ptr<void> payload) {
  ScopeGuard g(scope_);
  Event e(type);
  e.payload = std::move(payload);
  dispatch(e);
}

// The cast is unchecked: pass only events whose payload is an AdNotice or empty. An empty one
// yields a default notice.
AdNotice AdvertService::noticeOf(const Event& e) {
  if (!e.payload) return {};
  return *std::static_pointer_cast<AdNotice>(e.payload);
}

// ------------------------------------------------------------------------------- unsupported

namespace {

class UnsupportedAdvert : public AdvertService {
 public:
  bool supported() const override { return false; }
  void init(const std::string&) override {}
  std::string version() const override { return ""; }
  void showBanner(BannerSize, HAlign, VAlign) override {}
  bool setBannerVisible(bool) override { return false; }
  // Still answered, so that nobody can wait forever on a service that is not there.
  void loadInterstitial(const std::string&, bool) override {
    notifyLater(kFailedToReceive, 0, AdNotice::payload(true, 0, 0, "not supported"));
  }
};

class UnsupportedAnalytics : public AnalyticsService {
 public:
  bool supported() const override { return false; }
  std::string version() const override { return ""; }
  void createTracker(const std::string&) override {}
  void trackScreenView(const std::string&) override {}
};

class UnsupportedNotifications : public NotificationService {
 public:
  bool supported() const override { return false; }
  void registerApp() override {}
  void setTheme(int) override {}
  void cancelAll() override {}
  void scheduleRepeating(const ScheduledNotification&) override {}
};

class UnsupportedVideo : public VideoService {
 public:
  bool supported() const override { return false; }
  void setup(const std::string&) override {}
  bool isReady() override { return false; }
  // Answers with a failure although nothing was shown, so a caller waiting for the outcome can go
  // on.
  void show() override { notifyLater(kFailed); }
};

// ------------------------------------------------------------------------------- simulated

class SimulatedAdvert : public AdvertService {
 public:
  // The overlay holds its own references to the panels; left there, they would outlive the
  // service, and the interstitial's click listener would call into a destroyed object.
  ~SimulatedAdvert() override {
    detach(banner_);
    detach(panel_);
  }
  bool supported() const override { return true; }
  // The unit id only selects an account on a real network; nothing to do with it here.
  void init(const std::string&) override {}
  std::string version() const override { return "1.0 (simulated)"; }

  void showBanner(BannerSize size, HAlign h, VAlign v) override {
    // The first call fixes size and place; later calls only make the same banner visible again.
    if (!banner_) {
      ScopeGuard g(ownerScope());
      bw_ = size == BannerSize::Smart ? 480 : 320;
      bh_ = size == BannerSize::Smart ? 40 : 50;
      // The alignment picks the left or top edge: a 320 wide banner starts at 0 on the left, at
      // kWidth - 320 on the right, and at half of that in the centre.
      double x = h == HAlign::Left ? 0 : h == HAlign::Right ? Stage::kWidth - bw_ : (Stage::kWidth - bw_) / 2;
      double y = v == VAlign::Top ? 0 : v == VAlign::Bottom ? Stage::kHeight - bh_ : (Stage::kHeight - bh_) / 2;
      banner_ = makePanel(simulated::kBannerName, Rect::of(0, 0, bw_, bh_), 0x2E7D32,
                          "Advertisement", false);
      banner_->setPosition(x, y);
      banner_->setVisible(false);
      // Loading goes on even if the game hides the banner meanwhile; kReceived is still sent, and
      // refreshBanner leaves the banner hidden.
      later(simulated::kBannerLoadMs, [this] {
        loaded_ = true;
        refreshBanner();
        notifyNow(kReceived, AdNotice::payload(false, bw_, bh_));
      });
    }
    visible_ = true;
    refreshBanner();
  }

  bool setBannerVisible(bool visible) override {
    if (!banner_) return false;
    visible_ = visible;
    refreshBanner();
    return true;
  }

  void loadInterstitial(const std::string&, bool showWhenLoaded) override {
    // busy_ holds from the request until the panel is dismissed or, without auto-show, until the
    // load has been reported. A second request in that time gets a failure event and leaves the
    // first one alone.
    if (busy_) {
      notifyLater(kFailedToReceive, 0, AdNotice::payload(true, 0, 0, "an interstitial is already on its way"));
      return;
    }
    busy_ = true;
    later(simulated::kInterstitialLoadMs, [this, showWhenLoaded] {
      notifyNow(kReceived, AdNotice::payload(true, static_cast<int>(Stage::kWidth), static_cast<int>(Stage::kHeight)));
      // The game always asks for auto-show; a load without it is only reported.
      if (showWhenLoaded) present();
      else busy_ = false;
    });
  }

 private:
  // Shows the banner only once it is both loaded and wanted, whichever comes first. Needs banner_
  // to be set, which its callers see to.
  void refreshBanner() {
    bool show = loaded_ && visible_;
    if (show) raiseOverlay()->addChild(banner_);
    banner_->setVisible(show);
  }

  void present() {
    {
      ScopeGuard g(ownerScope());
      panel_ = makePanel(simulated::kInterstitialName, Rect::of(0, 0, Stage::kWidth, Stage::kHeight),
                         0x1A237E, "Advertisement - tap to close", true);
      panel_->addListener(ev::kClick, ListenerKey(this, "tap"), [this](Event&) { dismiss(); });
      raiseOverlay()->addChild(panel_);
    }
    notifyNow(kScreenPresented);
    closeTimer_ = later(simulated::kInterstitialShowMs, [this] { dismiss(); });
  }

  // Reached by a tap or by the timer; the one that comes second finds no panel and does nothing.
  // busy_ is cleared before the event, so a listener may request the next interstitial straight
  // away.
  void dismiss() {
    if (!panel_) return;
    // A timer left running after a tap could close the next interstitial too early.
    if (closeTimer_) closeTimer_->stop();
    closeTimer_.reset();
    detach(panel_);
    panel_.reset();
    busy_ = false;
    notifyNow(kScreenDismissed);
  }

  std::shared_ptr<Clip> banner_, panel_;
  TimerRef closeTimer_;
  int bw_ = 0, bh_ = 0;
  bool loaded_ = false, visible_ = false, busy_ = false;
};

class SimulatedAnalytics : public AnalyticsService {
 public:
  bool supported() const override { return true; }
  std::string version() const override { return "1.0 (simulated)"; }
  void createTracker(const std::string&) override {}
  void trackScreenView(const std::string& name) override {
    trace("[GAnalyticsEx] screen view '" + name + "'");
  }
};

class SimulatedNotifications : public NotificationService {
 public:
  bool supported() const override { return true; }
  void registerApp() override {}
  void setTheme(int) override {}
  void cancelAll() override { trace("[Notification] cancelled every scheduled notification"); }
  void scheduleRepeating(const ScheduledNotification& n) override {
    trace("[Notification] scheduled repeating notification " + std::to_string(n.id) + ", first due " +
          utcText(n.firstDue) + ", then every " + std::to_string(n.intervalSeconds) + " s: '" +
          n.title + "' - '" + n.text + "'");
  }
};

class SimulatedVideo : public VideoService {
 public:
  ~SimulatedVideo() override { detach(panel_); }
  bool supported() const override { return true; }
  void setup(const std::string&) override {
    set_ = true;
    // Readiness is a tick to compare with, not a timer. If the wait covers 60 ticks and setup runs
    // at tick 100, isReady turns true at tick 160.
    readyTick_ = R().tickCount() + ticksCovering(simulated::kVideoReadyMs);
  }
  // A playing video counts as not ready, so a second show() fails without touching the panel.
  bool isReady() override { return set_ && !panel_ && R().tickCount() >= readyTick_; }

  void show() override {
    if (!isReady()) {
      notifyLater(kFailed);
      return;
    }
    {
      ScopeGuard g(ownerScope());
      panel_ = makePanel(simulated::kVideoName, Rect::of(0, 0, Stage::kWidth, Stage::kHeight), 0x4A148C,
                         "Rewarded video", true);
      // Closing the video early forfeits the reward.
      panel_->addListener(ev::kClick, ListenerKey(this, "tap"), [this](Event&) { finish(false); });
      raiseOverlay()->addChild(panel_);
    }
    // Playing to the end earns the reward; a tap before that goes through finish(false) and
    // cancels this timer.
    endTimer_ = later(simulated::kVideoShowMs, [this] { finish(true); });
  }

 private:
  void finish(bool completed) {
    if (!panel_) return;
    if (endTimer_) endTimer_->stop();
    endTimer_.reset();
    detach(panel_);
    panel_.reset();
    // The wait for the next video starts when this one closes, and is set before the event so that
    // a listener asking isReady sees it.
    readyTick_ = R().tickCount() + ticksCovering(simulated::kVideoReadyMs);
    notifyNow(completed ? kCompleted : kFailed);
  }

  bool set_ = false;
  uint64_t readyTick_ = 0;
  std::shared_ptr<Clip> panel_;
  TimerRef endTimer_;
};

}  // namespace

// As in the three factories below, a kind other than Simulated yields the unsupported stub.
std::shared_ptr<AdvertService> makeAdvertService(ServiceKind k) {
  if (k == ServiceKind::Simulated) return std::make_shared<SimulatedAdvert>();
  return std::make_shared<UnsupportedAdvert>();
}
std::shared_ptr<AnalyticsService> makeAnalyticsService(ServiceKind k) {
  if (k == ServiceKind::Simulated) return std::make_shared<SimulatedAnalytics>();
  return std::make_shared<UnsupportedAnalytics>();
}
std::shared_ptr<NotificationService> makeNotificationService(ServiceKind k) {
  if (k == ServiceKind::Simulated) return std::make_shared<SimulatedNotifications>();
  return std::make_shared<UnsupportedNotifications>();
}
std::shared_ptr<VideoService> makeVideoService(ServiceKind k) {
  if (k == ServiceKind::Simulated) return std::make_shared<SimulatedVideo>();
  return std::make_shared<UnsupportedVideo>();
}

// ------------------------------------------------------------------------------- Services

Services::Services(const std::string& mode) {
  using K = ServiceKind;
  // By default adverts are unsupported and the other three simulated. An unknown mode leaves these
  // values as they are.
  K ad = K::Unsupported, an = K::Simulated, no = K::Simulated, vi = K::Simulated;  // "default"
  if (mode == "unsupported") {
    ad = an = no = vi = K::Unsupported;
  } else if (mode == "simulated") {
    ad = an = no = vi = K::Simulated;
  } else if (mode != "default") {
    trace("[runtime] unknown services mode '" + mode + "', using the default ones");
  }
  advert_ = makeAdvertService(ad);
  analytics_ = makeAnalyticsService(an);
  notifications_ = makeNotificationService(no);
  video_ = makeVideoService(vi);
}

int64_t Services::wallClockSeconds() const {
  // A clock that has been set replaces the system one; otherwise the time is cut to whole seconds,
  // so 10.9 s gives 10.
  if (wallClock_) return wallClock_();
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

namespace {
struct ServicesHolder {
  // Weak, so that the holder does not keep a finished run's scope alive.
  std::weak_ptr<Scope> runtimeKey;  // the root scope of the Runtime the services belong to
  std::unique_ptr<Services> services;
};
ServicesHolder& holder() {
  static ServicesHolder h;
  return h;
}
}  // namespace

// The reference holds only until the run ends or a new one begins, so ask again instead of storing
// it.
Services& services() {
  auto& h = holder();
  if (!Runtime::exists()) {
    if (!h.services) h.services = std::make_unique<Services>("unsupported");
    return *h.services;
  }
  const ScopeRef& root = R().rootScope();
  // An empty or expired key locks to null and never equals the live root, so a set made before the
  // run, or left from an earlier one, is replaced here.
  if (!h.services || h.runtimeKey.lock() != root) {
    h.services.reset();
    h.runtimeKey = root;
    ScopeGuard g(root);
    h.services = std::make_unique<Services>(R().options().services);
    // The run ends: its services go with it (their timers and panels belong to it).
    root->onCancel([] {
      // Called from the Runtime destructor's cancel(), while the stage still stands, so the
      // services can detach their panels.
      auto& hh = holder();
      hh.services.reset();
      hh.runtimeKey.reset();
    });
  }
  return *h.services;
}

}  // namespace rt
