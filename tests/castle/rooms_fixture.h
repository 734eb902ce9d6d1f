// One run of the castle's scenes on the real castle library: a fresh runtime with fake advert,
// analytics and video services behind the game's wrappers, every voice line and effect with a
// known length, and a harness to drive the rooms through the real hit test. A test makes an
// episode root on the frame a scene starts on and attaches the scene's controller to it.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "reusables/AdMobAs.h"
#include "reusables/GAnalyticsAs.h"
#include "reusables/VarClass.h"
#include "runtime/harness.h"
#include "runtime/library.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/services.h"
#include "runtime/sound.h"
#include "specialized/Niv1/scene/Controller.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_audio.h"
#include "tests/toolkit/fresh_run.h"

namespace rooms_test {

inline const std::string kCastle = "Princess Zorelle Castle Escape";

// Lengths of the sounds (ms).
inline constexpr double kLineMs = 1000, kPopMs = 400, kChimeMs = 600, kWrongMs = 700, kBadMs = 900;

class RoomRun : public test_support::FreshRun {
 protected:
  RoomRun() : FreshRun("castle") {
    advert = std::make_shared<test_support::FakeAdvert>();
    analytics = std::make_shared<test_support::FakeAnalytics>();
    video = std::make_shared<test_support::FakeVideo>();
    video->readyAfterSetupMs = -1;
    rt::services().setAdvert(advert);
    rt::services().setAnalytics(analytics);
    rt::services().setVideo(video);
    toolkit::VarClass::adMobEv = std::make_shared<toolkit::AdMobAs>();
    toolkit::VarClass::analyticsEv = std::make_shared<toolkit::GAnalyticsAs>();
    test_support::recorder(R.sound());
    for (const char* s : {"j7", "j8", "j9", "j10", "j11", "j12", "k8", "k12", "c1"}) R.sound().overrideLength(s, kLineMs);
    for (const char* s : {"aparitie_in", "aparitie_out"}) R.sound().overrideLength(s, kPopMs);
    R.sound().overrideLength("magic", kChimeMs);
    R.sound().overrideLength("soundG", kWrongMs);
    R.sound().overrideLength("bad_sound", kBadMs);
    std::string err;
    lib = rt::Library::load(kCastle, ZORELLE_SOURCE_DIR "/assets", &err);
    EXPECT_TRUE(lib) << err;
    R.rootScope()->setLibrary(lib);
    h = std::make_unique<rt::Harness>();
    toolkit::VarClass::_level.set("punctaj", 0);
  }

  // A fresh episode root named "root" on `frame`, with `scene` attached to it.
  template <class T>
  std::shared_ptr<T> start(int frame, std::shared_ptr<T> scene = std::make_shared<T>(),
                           const std::function<void(rt::Clip&)>& before = {}) {
    if (auto old = R.stage().getChildByName("root")) R.stage().removeChild(old);
    auto r = lib->create(lib->mainSymbol());
    r->setName("root");
    R.stage().addChild(r);
    r->gotoAndStop(frame);
    // As the scene map leaves the root when it starts a scene.
    for (const char* n : {"fer_wait", "btHint", "mcSageataHint"})
      if (auto c = r->find(n)) c->setVisible(false);
    if (before) before(*r);
    scene::Controller::attach(r, scene);
    return scene;
  }

  rt::ClipRef clip(const std::string& path) const { return h->clip(path.empty() ? "root" : "root." + path); }
  int frameOf(const std::string& path) const { return h->frame("root." + path).value_or(-1); }
  int rootFrame() const { return h->frame("root").value_or(-1); }
  bool shown(const std::string& path) const { return h->visible("root." + path).value_or(false); }
  int score() const { return toolkit::VarClass::_level.number("punctaj"); }
  void ms(double t) { h->advanceMs(t); }
  void tap(const std::string& path) { ASSERT_TRUE(h->tap("root." + path)) << h->lastError(); }
  bool until(const std::function<bool()>& pred, double timeoutMs = 10000) { return h->runUntil(pred, timeoutMs); }
  std::string text(const std::string& path) const { return h->text("root." + path).value_or("?"); }
  size_t plays(const std::string& cls) { return test_support::recorder(R.sound()).playsOf(cls).size(); }

  // While a renderer lives, art is hit where it is drawn, as in the game.
  rt::Renderer ren;
  std::shared_ptr<rt::Library> lib;
  std::shared_ptr<test_support::FakeAdvert> advert;
  std::shared_ptr<test_support::FakeAnalytics> analytics;
  std::shared_ptr<test_support::FakeVideo> video;
  std::unique_ptr<rt::Harness> h;
};

}  // namespace rooms_test
