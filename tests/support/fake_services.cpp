/*
 * Plays the advert, notification and video services from scripts a test sets up, keeping a text
 * log of calls. An interstitial request takes the next queued plan or the default, then fails,
 * presents, or waits for the test's command; a video show picks its plan the same way once the
 * video is ready. Answers go back to the game as notices timed on the runtime.
 */
#include "tests/support/fake_services.h"

#include <cmath>
#include <memory>

#include "runtime/runtime.h"

namespace test_support {

void FakeAdvert::init(const std::string& bannerUnitId) { calls.push_back("init " + bannerUnitId); }

void FakeAdvert::showBanner(rt::BannerSize size, rt::HAlign h, rt::VAlign v) {
  calls.push_back(std::string("showBanner ") + (size == rt::BannerSize::Smart ? "smart" : "standard") +
                  (h == rt::HAlign::Left ? " left" : h == rt::HAlign::Right ? " right" : " centre") +
                  (v == rt::VAlign::Top ? " top" : v == rt::VAlign::Middle ? " middle" : " bottom"));
  // The banner counts as present and visible from this call on; bannerLoadMs delays only the
  // notice, and a failure notice leaves both flags set.
  hasBanner_ = true;
  bannerVisible_ = true;
  if (bannerFailReason) notifyLater(kFailedToReceive, bannerLoadMs, rt::AdNotice::payload(false, 0, 0, *bannerFailReason));
  else notifyLater(kReceived, bannerLoadMs, rt::AdNotice::payload(false, 320, 50));
}

bool FakeAdvert::setBannerVisible(bool visible) {
  calls.push_back(std::string("setBannerVisible ") + (visible ? "1" : "0"));
  if (!hasBanner_) return false;
  bannerVisible_ = visible;
  return true;
}

void FakeAdvert::loadInterstitial(const std::string& unitId, bool showWhenLoaded) {
  calls.push_back("loadInterstitial " + unitId + (showWhenLoaded ? " 1" : " 0"));
  ++requests_;
  Plan p = defaultPlan;
  if (!plans_.empty()) {
    p = plans_.front();
    plans_.pop_front();
  }
  // Checked before `fail`, so a waiting plan's `fail` and `reason` go unused: present() shows it,
  // and failPending() brings its own reason.
  if (p.loadMs < 0) {
    waiting_.push_back(p);
    return;
  }
  if (p.fail) {
    notifyLater(kFailedToReceive, p.loadMs, rt::AdNotice::payload(true, 0, 0, p.reason));
    return;
  }
  later(p.loadMs, [this, p] {
    onScreen_ = p;
    doPresent();
  });
}

void FakeAdvert::doPresent() {
  notifyNow(kReceived, rt::AdNotice::payload(true, 800, 480));
  presenting_ = true;
  notifyNow(kScreenPresented);
  // A listener that dismisses during the notice above has emptied onScreen_, so no timer starts
  // for an advert already gone.
  if (onScreen_ && onScreen_->dismissMs >= 0) dismissTimer_ = later(onScreen_->dismissMs, [this] { dismiss(); });
}

void FakeAdvert::present() {
  if (waiting_.empty()) return;
  Plan p = waiting_.front();
  waiting_.pop_front();
  later(0, [this, p] {
    onScreen_ = p;
    doPresent();
  });
}

void FakeAdvert::failPending(const std::string& reason) {
  if (waiting_.empty()) return;
  waiting_.pop_front();
  notifyLater(kFailedToReceive, 0, rt::AdNotice::payload(true, 0, 0, reason));
}

void FakeAdvert::dismiss() {
  if (!presenting_) return;
  presenting_ = false;
  onScreen_.reset();
  // Otherwise an advert dismissed by hand at 100 ms with dismissMs 500 would leave a timer running
  // that could close the next advert early.
  if (dismissTimer_) dismissTimer_->stop();
  dismissTimer_.reset();
  notifyLater(kScreenDismissed);
}

void FakeAdvert::failBanner(const std::string& reason, double ms) {
  notifyLater(kFailedToReceive, ms, rt::AdNotice::payload(false, 0, 0, reason));
}

void FakeAdvert::leaveApplication() { notifyLater(kLeaveApplication); }

void FakeNotifications::setTheme(int value) {
  calls.push_back("theme " + std::to_string(value));
  theme = value;
}

void FakeNotifications::cancelAll() {
  calls.push_back("cancelAll");
  scheduled.clear();
}

void FakeNotifications::scheduleRepeating(const rt::ScheduledNotification& n) {
  calls.push_back("schedule " + std::to_string(n.id));
  scheduled.push_back(n);
}

void FakeVideo::setup(const std::string& gameId) {
  calls.push_back("setup " + gameId);
  if (readyAfterSetupMs >= 0) readyIn(readyAfterSetupMs);
  else readyTick_.reset();
}

void FakeVideo::readyIn(double ms) { readyTick_ = rt::R().tickCount() + rt::ticksCovering(ms); }

bool FakeVideo::isReady() {
  ++readyQueries;
  return !showing_ && readyTick_ && rt::R().tickCount() >= *readyTick_;
}

void FakeVideo::show() {
  ++shows;
  calls.push_back("show");
  // Repeats the test of isReady(), because calling it would raise readyQueries. A refused show
  // uses up no queued plan.
  bool ready = !showing_ && readyTick_ && rt::R().tickCount() >= *readyTick_;
  if (!ready) {
    notifyLater(kFailed);
    return;
  }
  ShowPlan p = defaultShow;
  if (!plans_.empty()) {
    p = plans_.front();
    plans_.pop_front();
  }
  showing_ = true;
  readyTick_.reset();
  later(p.delayMs, [this, p] {
    showing_ = false;
    // Readiness counts from the answer, not from show(): delayMs 500 and readyAfterShowMs 1000
    // give about 1500 ms. It is set before the notice, so a listener sees the new state.
    if (readyAfterShowMs >= 0) readyIn(readyAfterShowMs);
    notifyNow(p.complete ? kCompleted : kFailed);
  });
}

}  // namespace test_support
