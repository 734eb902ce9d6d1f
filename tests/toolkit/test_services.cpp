// The platform services (advert, analytics, reminders, rewarded video) and the game's
// wrappers over them: AdMobAs, GAnalyticsAs, Notification, URLList.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "reusables/build_config.h"
#include "reusables/AdMobAs.h"
#include "reusables/GAnalyticsAs.h"
#include "reusables/GameSettings.h"
#include "reusables/Notification.h"
#include "reusables/URLList.h"
#include "runtime/clip.h"
#include "runtime/input.h"
#include "runtime/runtime.h"
#include "runtime/services.h"
#include "runtime/trace.h"
#include "tests/support/fake_services.h"

using namespace toolkit;

using namespace rt;
using namespace test_support;

namespace {

// Lines that are exactly `line`.
int lineCount(const std::string& line) {
  const auto& lines = traceLines();
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Counts lines, not occurrences: a line that holds the fragment twice still adds one. Use it for
// messages and for ids that may sit anywhere in a line, and lineCount where the whole line must
// match.
int traceCount(const std::string& fragment) {
  const auto& lines = traceLines();
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(fragment) != std::string::npos;
  }));
}

// Starts from the game's own options and replaces only the services mode, so everything else runs
// as in the game. The mode takes effect through the Runtime built from the result.
RuntimeOptions withServices(const std::string& mode) {
  RuntimeOptions o = toolkit::gameOptions();
  o.services = mode;
  return o;
}

// Counts the "closeAdMob" events heard on a wrapper, by a listener of the current scope.
struct CloseCounter {
  int heard = 0;
  // The key is this counter's own address, so two counters can listen on the same wrapper without
  // replacing each other. The handler also writes through that address, so the counter must stay
  // in place while events can still come.
  void listen(AdMobAs& ad) {
    ad.addListener(AdMobAs::kCloseAdMob, ListenerKey(this), [this](Event&) { ++heard; });
  }
};

// A full-stage clip under everything, to see whether taps get through an advert or a video.
struct Below {
  ClipRef clip = std::make_shared<Clip>();
  int presses = 0, clicks = 0;
  // Needs a running Runtime, and lands in front of whatever the stage holds at that moment.
  // Nothing here takes the clip off again: its listeners point into this object, so a test that
  // makes one on each pass of a loop removes the clip before the pass ends.
  Below() {
    clip->setName("below");
    clip->addChild(std::make_shared<HitRect>(Rect::of(0, 0, Stage::kWidth, Stage::kHeight)));
    clip->addListener(ev::kPointerDown, ListenerKey(this), [this](Event&) { ++presses; });
    clip->addListener(ev::kClick, ListenerKey(this), [this](Event&) { ++clicks; });
    R().stage().addChild(clip);
  }
};

// A tap costs two ticks, one for the press and one for the release. Tests that count ticks have to
// include them.
void tapAt(Runtime& r, double x, double y) {
  r.input().press(x, y);
  r.step();
  r.input().release(x, y);
  r.step();
}

// ------------------------------------------------------------------------------- advert

struct AdvertTest : ::testing::Test {
  // The members are built before this body runs, the Runtime first and then the fake, so there is
  // a run to install the fake into. Wrappers made without an argument later in a test then talk to
  // the fake.
  AdvertTest() {
    setTraceEcho(false);
    clearTrace();
    services().setAdvert(fake);
  }
  Runtime R{toolkit::gameOptions()};
  std::shared_ptr<FakeAdvert> fake = std::make_shared<FakeAdvert>();
};

TEST_F(AdvertTest, UnsupportedServiceStaysInertAndStillAnswersTheRequest) {
  fake->isSupported = false;
  auto ad = std::make_shared<AdMobAs>();
  EXPECT_EQ(traceCount("[AdMobExample] AdMob is not supported on this platform."), 1);
  ad->showSmartBanner();
  ad->showBanner();
  ad->hideBanner();
  CloseCounter c;
  ad->showInterstitialAd();
  // Listening starts after the request, so an answer given inside showInterstitialAd would be
  // missed altogether and the count would still be 0 after the next step. Both checks together
  // prove that the answer is deferred by a tick.
  c.listen(*ad);
  EXPECT_EQ(c.heard, 0) << "answered inside the request";
  R.step();
  EXPECT_EQ(c.heard, 1) << "answered just after the asking handler returned";
  ad->showInterstitialAd();
  R.run(300);
  EXPECT_EQ(c.heard, 2) << "one answer per request";
  EXPECT_TRUE(fake->calls.empty()) << "the service is never called";
  // Hiding a banner on an unsupported service is ignored without a trace, while on a supported one
  // with no banner yet it leaves a single "err" line.
  EXPECT_EQ(lineCount("err"), 0);
}

TEST_F(AdvertTest, EachInterstitialRequestIsAnsweredByExactlyOneClose) {
  struct Case {
    const char* name;
    FakeAdvert::Plan plan;
    int dismissAfterTick;  // the player closes the advert after this tick (0: never)
    int answerTick;     // the tick "closeAdMob" comes
    std::vector<std::string> lines;
  };
  // Ticks run at 60 a second. A load failing after 500 ms is answered at tick 30. Loading for 1000
  // ms and showing for 2000 ms takes 180 ticks, and the close is heard one tick later, at 181. A
  // dismissal made by hand after tick 10 is heard at 11.
  const std::vector<Case> cases = {
      {"load fails (no network)", {.fail = true, .reason = "No network", .loadMs = 500}, 0, 30,
       {"[AdMobExample] ERROR receiving ad, reason: 'No network'"}},
      {"shown, dismissed by itself", {.loadMs = 1000, .dismissMs = 2000}, 0, 181,
       {"[AdMobExample] Received ad:true:800x480", "[AdMobExample] Screen Presented.",
        "[AdMobExample] Screen Dismissed."}},
      {"shown, dismissed by the player", {.loadMs = 0}, 10, 11, {"[AdMobExample] Screen Dismissed."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearTrace();
    // Each case has its own fake, handed straight to the wrapper, so neither the plan nor the
    // recorded calls of one case leak into the next. The fixture's fake plays no part here.
    auto f = std::make_shared<FakeAdvert>();
    f->plan(c.plan);
    AdMobAs ad(f);
    CloseCounter closes;
    ad.showInterstitialAd();
    closes.listen(ad);
    EXPECT_EQ(f->calls.back(), std::string("loadInterstitial ") + cfg::kInterstitialUnitId + " 1");
    // Runs one tick fewer than the answer needs, so the check below sees the last moment of
    // silence and the single step after it is the answer tick. Counting starts at 1, so a
    // dismissAfterTick of 0 never matches.
    for (int t = 1; t < c.answerTick; ++t) {
      R.step();
      if (t == c.dismissAfterTick) f->dismiss();
    }
    EXPECT_EQ(closes.heard, 0) << "too early";
    R.step();
    EXPECT_EQ(closes.heard, 1);
    f->dismiss();  // nothing on screen any more
    R.run(600);
    EXPECT_EQ(closes.heard, 1) << "exactly one per request";
    for (const auto& l : c.lines) EXPECT_EQ(traceCount(l), 1) << l;
    // These two lines belong to the request and not to its outcome, so they appear once even in
    // the case whose load fails.
    EXPECT_EQ(traceCount("[AdMobExample] Loading interstitial.."), 1);
    EXPECT_EQ(traceCount("[AdMobExample] Waiting for interstitial to auto-show."), 1);
  }
}

TEST_F(AdvertTest, BannerTroubleIsTracedOnlyAndCannotEndASceneEndsWait) {
  auto ad = std::make_shared<AdMobAs>();
  // Making the wrapper already initialises the service, with the banner's id. The interstitial's
  // id is passed only when one is loaded.
  EXPECT_EQ(fake->calls.front(), std::string("init ") + cfg::kBannerUnitId);
  CloseCounter c;
  c.listen(*ad);

  // Hiding before any banner exists changes nothing and raises nothing.
  ad->hideBanner();
  EXPECT_FALSE(fake->hasBanner());
  // Compared as a whole line, because a fragment this short could also turn up inside another
  // message.
  EXPECT_EQ(lineCount("err"), 1);

  ad->showSmartBanner();
  EXPECT_EQ(fake->calls.back(), "showBanner smart centre bottom");
  EXPECT_TRUE(fake->bannerVisible());
  ad->hideBanner();
  EXPECT_FALSE(fake->bannerVisible());
  ad->showBanner();
  EXPECT_TRUE(fake->bannerVisible());

  // A scene end waits; the banner fails meanwhile.
  fake->plan({.loadMs = -1});
  // With a loadMs of -1 the advert stays pending, so this request ends only through the present
  // and dismiss calls made by hand further down.
  ad->showInterstitialAd();
  fake->failBanner("Network error", 100);
  // One second, enough for the banner's failure to be delivered. The trace check that follows
  // proves it came; without that, a count of 0 closes would say nothing.
  R.run(60);
  EXPECT_EQ(traceCount("[AdMobExample] ERROR receiving ad, reason: 'Network error'"), 1);
  EXPECT_EQ(c.heard, 0) << "a banner failure must not end the wait";
  fake->present();
  R.run(5);
  fake->dismiss();
  R.run(5);
  EXPECT_EQ(c.heard, 1);

  fake->leaveApplication();
  R.run(2);
  EXPECT_EQ(traceCount("[AdMobExample] Leave Application."), 1);
  // Leaving the application is traced but is no close, so the count stays at the one answer
  // already given.
  EXPECT_EQ(c.heard, 1);
  // The build settings are identifiers, not for the log.
  EXPECT_EQ(traceCount(cfg::kBannerUnitId), 0);
  EXPECT_EQ(traceCount(cfg::kInterstitialUnitId), 0);
}

// A module that waits for "closeAdMob" and is unloaded meanwhile hears nothing afterwards, and
// the service's answer still comes for the rest of the run.
TEST(AdvertScopes, CancelledWaiterHearsNothingWhileTheRunStillGetsItsAnswer) {
  for (const char* mode : {"unsupported", "simulated"}) {
    SCOPED_TRACE(mode);
    setTraceEcho(false);
    Runtime R(withServices(mode));
    auto ad = std::make_shared<AdMobAs>();
    CloseCounter run, episode;
    run.listen(*ad);
    auto scope = Scope::make("episode");
    {
      // The request itself is made inside the episode's scope as well as the listener. The run's
      // counter, registered outside it, must still hear the close, which shows that cancelling the
      // asking scope does not take the pending answer with it.
      ScopeGuard g(scope);
      ad->showInterstitialAd();
      episode.listen(*ad);
    }
    // Cancelled before a single tick has passed, so in both modes the answer is still to come.
    scope->cancel();
    // Long enough for the slower mode: the simulated advert loads for 60 ticks and shows for 120.
    R.run(400);
    EXPECT_EQ(episode.heard, 0);
    EXPECT_EQ(run.heard, 1);
  }
}

// ------------------------------------------------------------------------------- simulated advert

struct SimulatedTest : ::testing::Test {
  SimulatedTest() { setTraceEcho(false), clearTrace(); }
  Runtime R{withServices("simulated")};
  NodeRef topAt(double x, double y) { return R.input().hitTarget(x, y); }
  // Later children lie in front of earlier ones, so this is the frontmost thing on the stage.
  NodeRef lastStageChild() { return R.stage().getChildAt(R.stage().numChildren() - 1); }
};

TEST_F(SimulatedTest, InterstitialCoversTheStageUntilItsTimeOrATap) {
  for (bool tap : {false, true}) {
    SCOPED_TRACE(tap ? "closed by a tap" : "closes by itself");
    Below below;
    auto ad = std::make_shared<AdMobAs>();
    CloseCounter c;
    c.listen(*ad);
    ad->showInterstitialAd();
    // One tick short of the 60 the simulated advert takes to load, so the step after the late clip
    // is added is the one that shows it.
    R.run(59);
    EXPECT_EQ(topAt(400, 240), below.clip) << "still loading";
    // Something the game puts on the stage meanwhile must not cover the advert.
    auto late = std::make_shared<Clip>();
    late->addChild(std::make_shared<HitRect>(Rect::of(0, 0, 800, 480)));
    R.stage().addChild(late);
    R.step();
    NodeRef panel = topAt(400, 240);
    ASSERT_EQ(panel->name(), simulated::kInterstitialName);
    EXPECT_EQ(lastStageChild()->name(), simulated::kOverlayName);
    EXPECT_EQ(topAt(5, 475), panel) << "the whole stage is covered";
    if (tap) {
      R.run(30);
      // About half a second into the two seconds of showing, so the close counted next can only
      // come from the tap.
      tapAt(R, 120, 100);
      EXPECT_EQ(c.heard, 1);
    } else {
      // The panel appeared on tick 60 and lasts 120 ticks: after 119 more it is still up, and the
      // next step closes it.
      R.run(119);
      EXPECT_EQ(c.heard, 0);
      R.step();
      EXPECT_EQ(c.heard, 1) << "dismissed 2 s after it showed";
    }
    EXPECT_EQ(below.presses + below.clicks, 0) << "taps must not reach below the advert";
    EXPECT_EQ(topAt(400, 240), late);
    // Runs past the moment the advert would have closed by itself, so in the tapped pass a
    // leftover timer would show up here as a second close.
    R.run(300);
    EXPECT_EQ(c.heard, 1);
    R.stage().removeChild(late.get());
    R.stage().removeChild(below.clip.get());
  }
  // The trace is not cleared between the two passes, so one showing in each gives 2.
  EXPECT_EQ(traceCount("[AdMobExample] Screen Presented."), 2);
  EXPECT_EQ(traceCount("[AdMobExample] Screen Dismissed."), 2);
}

TEST_F(SimulatedTest, BannerIsAStripAtTheBottomCentreThatLetsThePointerThrough) {
  Below below;
  auto ad = std::make_shared<AdMobAs>();
  ad->showSmartBanner();
  R.run(60);
  auto overlay = R.stage().child<Container>(simulated::kOverlayName);
  ASSERT_TRUE(overlay);
  auto banner = overlay->getChildByName(simulated::kBannerName);
  ASSERT_TRUE(banner);
  EXPECT_TRUE(banner->visible());
  Rect box = banner->getBounds(nullptr);
  EXPECT_DOUBLE_EQ(box.bottom(), Stage::kHeight);
  EXPECT_DOUBLE_EQ(box.x + box.w / 2, Stage::kWidth / 2);
  // The point is 10 units above the bottom edge of the 480-high stage, in the banner's column, yet
  // the clip beneath is what the pointer finds.
  EXPECT_EQ(topAt(400, 470), below.clip);
  tapAt(R, 400, 470);
  EXPECT_EQ(below.clicks, 1);
  ad->hideBanner();
  EXPECT_FALSE(banner->visible());
  EXPECT_EQ(lineCount("err"), 0);
}

TEST_F(SimulatedTest, VideoIsReadyThreeSecondsAfterSetUpAndAnswersEachShowOnce) {
  struct Case {
    const char* name;
    bool tap;
    int completed, failed;
  };
  for (const Case& c : {Case{"watched to the end", false, 1, 0}, Case{"closed early by a tap", true, 0, 1}}) {
    SCOPED_TRACE(c.name);
    // A service made for this pass alone, not the run's shared one, so each case starts from a
    // video that was never set up.
    auto video = makeVideoService(ServiceKind::Simulated);
    int completed = 0, failed = 0;
    video->addListener(VideoService::kCompleted, ListenerKey(this), [&](Event&) { ++completed; });
    video->addListener(VideoService::kFailed, ListenerKey(this), [&](Event&) { ++failed; });
    video->setup(cfg::kVideoGameId);
    // Three seconds are 180 ticks, so the video is not ready after 179 and is ready after one
    // more.
    R.run(179);
    EXPECT_FALSE(video->isReady());
    R.step();
    ASSERT_TRUE(video->isReady());
    Below below;
    video->show();
    EXPECT_FALSE(video->isReady()) << "not ready while it plays";
    R.step();
    EXPECT_EQ(topAt(400, 240)->name(), simulated::kVideoName);
    if (c.tap) {
      tapAt(R, 400, 240);
      EXPECT_EQ(below.presses + below.clicks, 0);
    } else {
      // With the step that brought the panel up this makes 119 ticks since show; the step after
      // the check is the 120th, which ends a two-second video.
      R.run(118);
      EXPECT_EQ(completed, 0);
      R.step();
    }
    R.run(60);
    EXPECT_EQ(completed, c.completed);
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(topAt(400, 240), below.clip) << "the panel is gone";
    R.run(180);
    EXPECT_TRUE(video->isReady()) << "ready again a while after the show";
    R.stage().removeChild(below.clip.get());
  }
}

TEST_F(SimulatedTest, VideoShownBeforeItIsReadyFailsOnce) {
  auto& video = services().video();
  int failed = 0, completed = 0;
  video.addListener(VideoService::kFailed, ListenerKey(this), [&](Event&) { ++failed; });
  video.addListener(VideoService::kCompleted, ListenerKey(this), [&](Event&) { ++completed; });
  video.setup(cfg::kVideoGameId);
  video.show();
  EXPECT_EQ(failed, 0) << "answered on a later tick";
  // A show that was merely postponed would start when the video gets ready at tick 180 and
  // complete about 120 ticks later. Running 400 ticks therefore proves that an early show is
  // refused and not queued.
  R.run(400);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(completed, 0);
}

// ------------------------------------------------------------------------------- analytics, reminder

struct WrapperTest : ::testing::Test {
  WrapperTest() { setTraceEcho(false), clearTrace(); }
  Runtime R{toolkit::gameOptions()};
};

TEST_F(WrapperTest, AnalyticsSendsScreenViewsInOrder) {
  auto fake = std::make_shared<FakeAnalytics>();
  GAnalyticsAs ga(fake);
  // Three calls give four views, because the wrapper sends "home screen" itself when it is made.
  for (const char* v : {"home screen castle", "level 2 castle", "home screen castle"}) ga.trackScreenView(v);
  EXPECT_EQ(fake->trackers, std::vector<std::string>{cfg::kTrackingId});
  EXPECT_EQ(fake->views, (std::vector<std::string>{"home screen", "home screen castle", "level 2 castle",
                                                   "home screen castle"}));
  EXPECT_EQ(traceCount("[GAnalyticsEx] initializing GAnalytics..."), 1);
  EXPECT_EQ(traceCount("[GAnalyticsEx] GAnalytics vfake-1 Initialized!"), 1);
  // Three lines carry this text although only one of the views is exactly "home screen", so the
  // trace does not tell which view was sent. The order and names are checked on the fake instead.
  EXPECT_EQ(traceCount("[GAnalyticsEx] Tracked 'home screen' view."), 3);
  EXPECT_EQ(traceCount(cfg::kTrackingId), 0);

  auto off = std::make_shared<FakeAnalytics>();
  off->isSupported = false;
  GAnalyticsAs inert(off);
  inert.trackScreenView("level 1 gold");
  EXPECT_TRUE(off->views.empty());
  // An unsupported service gets no tracker either, so the view the wrapper sends on creation is
  // dropped along with the later one.
  EXPECT_TRUE(off->trackers.empty());
  EXPECT_EQ(traceCount("[GAnalyticsEx] GAnalytics is not supported on this platform."), 1);
}

TEST_F(WrapperTest, ReminderIsCancelledAndScheduledAnewAtEveryStart) {
  auto fake = std::make_shared<FakeNotifications>();
  services().setNotifications(fake);
  int64_t wall = 1'700'000'000;
  // The clock reads the variable by reference, so adding to wall further down moves the game's
  // time without installing a new clock. It must be set before onInit, which works out the due
  // time from it.
  services().setWallClock([&] { return wall; });
  // 432000 s is 5 * 86400, five days, used both for the first due time and for the interval
  // between repeats.
  const ScheduledNotification expected{6001, wall + 432000, 432000, "Princess Zorelle Castle Escape",
                                       "Help me get away from the Troll, he kidnapped me!"};
  Notification::onInit();
  EXPECT_EQ(fake->scheduled, std::vector<ScheduledNotification>{expected});
  // The order matters: cancelling after scheduling would remove the reminder just made.
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"register", "theme 20000", "cancelAll", "schedule 6001"}));

  // A second start two days later: still one reminder, due five days after that start.
  wall += 2 * 86400;
  Notification::onInit();
  ASSERT_EQ(fake->scheduled.size(), 1u);
  EXPECT_EQ(fake->scheduled[0].firstDue, wall + 432000);
  // Only the last two calls are compared, so this says nothing about what else a second start
  // repeats.
  EXPECT_EQ(std::vector<std::string>(fake->calls.end() - 2, fake->calls.end()),
            (std::vector<std::string>{"cancelAll", "schedule 6001"}));
  // Its notices are heard and ignored, by one listener however often the game starts.
  EXPECT_EQ(fake->listenerCount(NotificationService::kReceivedWhileRunning), 1u);
  // No expectation follows: the delivery passes if handling it throws nothing.
  fake->deliverWhileRunning();
  R.run(2);
}

// ------------------------------------------------------------------------------- modes

TEST(ServiceModes, EachModeChoosesItsImplementationsAndARunStartsFresh) {
  setTraceEcho(false);
  struct Case {
    const char* mode;
    bool advert, analytics, notifications, video;
  };
  for (const Case& c : {Case{"unsupported", false, false, false, false},
                        Case{"simulated", true, true, true, true},
                        Case{"default", false, true, true, true}}) {
    SCOPED_TRACE(c.mode);
    // Cleared before the Runtime is built, so the counts below belong to this mode alone.
    clearTrace();
    Runtime R(withServices(c.mode));
    EXPECT_EQ(services().advert().supported(), c.advert);
    EXPECT_EQ(services().analytics().supported(), c.analytics);
    EXPECT_EQ(services().notifications().supported(), c.notifications);
    EXPECT_EQ(services().video().supported(), c.video);
    // Simulated analytics and reminders go to the trace, with the wrappers' prefixes.
    services().setWallClock([] { return int64_t{0}; });
    GAnalyticsAs ga;
    // With the clock at 0 the first reminder falls five days after 1 January 1970, hence the 6
    // January in the expected line.
    Notification::onInit();
    EXPECT_EQ(traceCount("[GAnalyticsEx] screen view 'home screen'"), c.analytics ? 1 : 0);
    EXPECT_EQ(traceCount("[Notification] scheduled repeating notification 6001, first due "
                         "1970-01-06T00:00:00Z, then every 432000 s"),
              c.notifications ? 1 : 0);
    // A fake installed now is gone in the next run.
    services().setAdvert(std::make_shared<FakeAdvert>());
  }
  // The loop's last pass left a fake advert installed in its own run. This new run must not find
  // it.
  Runtime R{toolkit::gameOptions()};
  EXPECT_EQ(dynamic_cast<FakeAdvert*>(&services().advert()), nullptr);
}

// The ad-unit ids, the tracking id and the video game id are compiled in and handed to the
// services only: whatever the services do with them, none reaches the debug trace.
TEST(ServiceModes, BuildSettingsNeverReachTheTrace) {
  setTraceEcho(false);
  for (const char* mode : {"unsupported", "simulated", "default"}) {
    SCOPED_TRACE(mode);
    clearTrace();
    Runtime R(withServices(mode));
    auto ad = std::make_shared<AdMobAs>();
    ad->showSmartBanner();
    ad->showInterstitialAd();
    GAnalyticsAs ga;
    ga.trackScreenView("level 1 castle");
    services().video().setup(cfg::kVideoGameId);
    // Four seconds, enough for the interstitial to load and close and for the video to become
    // ready, so that show below really plays in the modes that support it. The second wait covers
    // its two seconds of playing.
    R.run(240);
    services().video().show();
    R.run(240);
    ad->hideBanner();
    // Guards the checks that follow: with an empty trace the ids would be absent for the wrong
    // reason.
    EXPECT_FALSE(traceLines().empty());
    for (const char* id : {cfg::kBannerUnitId, cfg::kInterstitialUnitId, cfg::kTrackingId, cfg::kVideoGameId})
      EXPECT_EQ(traceCount(id), 0) << id;
  }
}

// ------------------------------------------------------------------------------- links

struct LinkTest : ::testing::Test {
  LinkTest() {
    setTraceEcho(false), clearTrace();
    URLList::setIsAndroid(false);
    URLList::setLoaderInfo(URLList::LoaderInfo{"http://games.example.org/zorelle/main.zmod"});
  }
  // The Android flag and the loader address are static state of URLList and outlive the test, so
  // they are put back here for whatever test runs next.
  ~LinkTest() override {
    URLList::setIsAndroid(false);
    URLList::setLoaderInfo(std::nullopt);
  }
  Runtime R{toolkit::gameOptions()};
  const std::vector<std::string>& opened() { return R.platform().openedLinks; }
};

TEST_F(LinkTest, EachActionOpensItsLinkWithCampaignKeys) {
  // The utm_source value is the host of the loader address set in the fixture. This link also
  // carries a utm_content key, which the "logoS" link does not.
  const std::string site =
      "https://www.example.com/?utm_source=games.example.org&utm_medium=moregames&utm_content=moregames"
      "&utm_campaign=princess-zorelle-castle-escape";
  const std::string other =
      "https://www.example.com/games/princess-zorelle/?utm_source=games.example.org&utm_medium=crosspromo"
      "&utm_campaign=princess-zorelle-castle-escape";
  struct Case {
    const char* action;
    bool android;
    std::string link;  // empty: nothing opens
  };
  // Away from Android an unknown or empty action opens nothing. On Android the action makes no
  // difference in the rows tried: even the empty one opens the store search.
  const std::vector<Case> cases = {
      {"moregames", false, site}, {"logo", false, site},   {"logoS", false, other},
      {"goto1", false, ""},       {"goto2", false, ""},    {"", false, ""},
      {"nothing", false, ""},     {"logoS", true, URLList::kStoreSearch},
      {"", true, URLList::kStoreSearch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.action) + (c.android ? " (android)" : ""));
    R.platform().openedLinks.clear();
    URLList::setIsAndroid(c.android);
    URLList::call(c.action);
    if (c.link.empty()) EXPECT_TRUE(opened().empty());
    else EXPECT_EQ(opened(), std::vector<std::string>{c.link});
  }
  EXPECT_EQ(traceCount("Error occurred!"), 0);
}

TEST_F(LinkTest, TheTrafficSourceIsEncodedAndOnlyHttpLinksPass) {
  struct Host {
    const char* address;
    const char* source;
  };
  for (const Host& h : {Host{"http://a b&c=d#e/x", "a%20b%26c%3Dd%23e"}, Host{"app:/main", "app%3A"},
                        Host{"HTTPS://Host.example:8080/x", "Host.example%3A8080"},
                        Host{"http://h\xC3\xA9/", "h%C3%A9"}}) {
    SCOPED_TRACE(h.address);
    R.platform().openedLinks.clear();
    URLList::setLoaderInfo(URLList::LoaderInfo{h.address});
    URLList::call("logoS");
    ASSERT_EQ(opened().size(), 1u);
    // The key that follows is part of the search, so the whole encoded value has to match and not
    // just its beginning.
    EXPECT_NE(opened()[0].find(std::string("?utm_source=") + h.source + "&utm_medium="), std::string::npos)
        << opened()[0];
    EXPECT_TRUE(URLList::wellFormed(opened()[0]));
  }
  // Beside foreign schemes, this rejects an http or https link with no host, with a space in the
  // host or with a line break in its path.
  for (const char* bad : {"javascript:alert(1)", "market://details?id=x", "https://", "https://a b.example/",
                          "http://ok.example/a\nb", "ftp://files.example/"})
    EXPECT_FALSE(URLList::wellFormed(bad)) << bad;
}

TEST_F(LinkTest, OpenerErrorsAreTracedNeverThrown) {
  struct Refusing : Platform {
    bool openLink(const std::string&) override { return false; }
  };
  struct Throwing : Platform {
    bool openLink(const std::string&) override { throw std::runtime_error("no browser"); }
  };
  R.setPlatform(std::make_unique<Refusing>());
  EXPECT_NO_THROW(URLList::call("moregames"));
  // An opener that returns false is reported just like one that throws. The trace is not cleared
  // in between, so the second failure brings the count to 2.
  EXPECT_EQ(traceCount("Error occurred!"), 1);
  R.setPlatform(std::make_unique<Throwing>());
  EXPECT_NO_THROW(URLList::call("logo"));
  EXPECT_EQ(traceCount("Error occurred!"), 2);
}

}  // namespace
