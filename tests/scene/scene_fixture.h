// One run of the scene machinery on a small fixture episode root (fixtures/assets/scene): a
// fresh runtime with fake advert, analytics and video services behind the game's wrappers,
// every sound of the fixture with a known length, the fixture's library as the root scope's,
// and a harness to drive it. Each test makes as many fresh episode roots as it needs.
//
// A test episode copies one of the fixture rows (and may change it), and its scene table makes
// its map as the machinery's own scene map and its scenes as FixtureScene, whose hooks a test
// fills in.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reusables/AdMobAs.h"
#include "reusables/GAnalyticsAs.h"
#include "reusables/VarClass.h"
#include "runtime/harness.h"
#include "runtime/library.h"
#include "runtime/random.h"
#include "runtime/runtime.h"
#include "runtime/services.h"
#include "runtime/sound.h"
#include "specialized/Niv1/scene/Scene.h"
#include "specialized/Niv1/scene/SceneMap.h"
#include "tests/scene/fixture_rows.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_audio.h"
#include "tests/toolkit/fresh_run.h"

namespace scene_test {

// Lengths of the fixture's sounds (ms).
inline constexpr double kLineMs = 1000, kPopMs = 400, kPadlockMs = 500, kChimeMs = 600,
                        kWrongMs = 700, kBadMs = 900;

// A scene whose hooks the test fills in; the machinery's steps are opened up for the tests.
class FixtureScene : public scene::Scene {
 public:
  FixtureScene(const scene::Episode& e, int n) : Scene(e, n) {}

  std::function<void(FixtureScene&, scene::Gate&)> members;
  std::function<void(FixtureScene&)> onOpening;  // the room's opening (default startGame())
  scene::HintGoal goal;
  int retries = 0, comments = 0, pickUps = 0;

  using Scene::_arrElem;
  using Scene::_arrElemFin;
  using Scene::_firstHint;
  using Scene::_iteratie;
  using Scene::addPoints;
  using Scene::armArrows;
  using Scene::armDecoys;
  using Scene::arataLocuri;
  using Scene::gate;
  using Scene::maresteElem;
  using Scene::mouthOfView;
  using Scene::roomClip;
  using Scene::speak;
  using Scene::weak;
  using Scene::later;
  using Scene::effect;
  using Scene::newAttempt;
  using Scene::forThisAttempt;
  using Scene::tweenTo;
  using Scene::throwTween;

 protected:
  void fillLists() override {
    _arrElem = {roomClip("el_0"), roomClip("el_1")};
    _arrElemFin = {rootChild("banner_1.t_0"), rootChild("banner_1.t_1")};
  }
  void armGate(scene::Gate& g) override {
    if (members) members(*this, g);
  }
  void roomOpening() override {
    if (onOpening) onOpening(*this);
    else startGame();
  }
  scene::HintGoal hintGoal() override { return goal; }
  void failRetry() override { ++retries; }
  void beforeComment() override { ++comments; }
  void afterPickUp(int index) override {
    ++pickUps;
    Scene::afterPickUp(index);
  }
};

// One episode of the tests: a copy of a fixture row, its maps and its scenes.
struct TestEpisode {
  explicit TestEpisode(EpisodeId id) : values(fixtureRow(id)) {
    const auto labels = sceneLabels(id);
    episode.rows.push_back({values.mapId, "map",
                            [this]() -> scene::ControllerRef {
                              maps.push_back(std::make_shared<scene::SceneMap>(episode));
                              return maps.back();
                            },
                            "the map"});
    for (int n = 1; n <= 3; ++n)
      episode.rows.push_back({values.sceneIds[n - 1], labels[n - 1], [this, n] { return makeScene(n); }, "a room"});
  }
  TestEpisode(const TestEpisode&) = delete;
  TestEpisode& operator=(const TestEpisode&) = delete;

  scene::ControllerRef makeScene(int n) {
    scenes.push_back(std::make_shared<FixtureScene>(episode, n));
    if (prepare) prepare(*scenes.back());
    return scenes.back();
  }

  scene::EpisodeValues values;
  std::vector<std::shared_ptr<FixtureScene>> scenes;
  std::vector<std::shared_ptr<scene::SceneMap>> maps;
  // Called on every new scene before it is attached.
  std::function<void(FixtureScene&)> prepare;
  scene::Episode episode{values, {}, {}};
};

class SceneRun : public test_support::FreshRun {
 protected:
  SceneRun() : FreshRun("scene") {
    advert = std::make_shared<test_support::FakeAdvert>();
    analytics = std::make_shared<test_support::FakeAnalytics>();
    video = std::make_shared<test_support::FakeVideo>();
    video->readyAfterSetupMs = -1;
    rt::services().setAdvert(advert);
    rt::services().setAnalytics(analytics);
    rt::services().setVideo(video);
    toolkit::VarClass::adMobEv = std::make_shared<toolkit::AdMobAs>();
    toolkit::VarClass::analyticsEv = std::make_shared<toolkit::GAnalyticsAs>();
    analytics->views.clear();
    rec = &test_support::recorder(R.sound());
    for (const char* s : {"j1", "j2", "k1", "c11", "c12", "c13", "c14", "ck1", "ck2", "ck3", "ck4", "ck5"})
      R.sound().overrideLength(s, kLineMs);
    for (const char* s : {"aparitie_in", "aparitie_out"}) R.sound().overrideLength(s, kPopMs);
    R.sound().overrideLength("lacat", kPadlockMs);
    R.sound().overrideLength("magic", kChimeMs);
    R.sound().overrideLength("soundG", kWrongMs);
    R.sound().overrideLength("bad_sound", kBadMs);
    std::string err;
    lib = rt::Library::load("scene", ZORELLE_TEST_DIR "/fixtures/assets", &err);
    EXPECT_TRUE(lib) << err;
    R.rootScope()->setLibrary(lib);
    h = std::make_unique<rt::Harness>();
  }

  // A fresh episode root named "root" on the stage, in place of the last one.
  rt::ClipRef makeRoot() {
    if (auto old = R.stage().getChildByName("root")) R.stage().removeChild(old);
    auto r = lib->create(lib->mainSymbol());
    r->setName("root");
    R.stage().addChild(r);
    return r;
  }

  // A fresh root with the episode's boot running on it.
  void bootEpisode(TestEpisode& ep) {
    auto r = makeRoot();
    boot = std::make_shared<scene::EpisodeBoot>(r, ep.episode);
  }

  // A fresh root on `frame` with a new scene n of `ep` attached.
  std::shared_ptr<FixtureScene> startScene(TestEpisode& ep, int n, int frame = 2) {
    auto r = makeRoot();
    r->gotoAndStop(frame);
    scene::Controller::attach(r, ep.makeScene(n));
    return ep.scenes.back();
  }

  rt::ClipRef root() const { return h->clip("root"); }
  rt::ClipRef clip(const std::string& path) const { return h->clip("root." + path); }
  rt::Store& store() { return R.stores().open("level"); }
  // Plays of a sound class so far.
  size_t plays(const std::string& cls) const { return rec->playsOf(cls).size(); }
  // Advances game time (whole ticks, rounded up).
  void ms(double t) { h->advanceMs(t); }
  // Armed on press or on click.
  bool pressArmed(const std::string& path) const {
    auto n = h->node("root." + path);
    return n && n->hasListener(rt::ev::kPointerDown);
  }
  bool clickArmed(const std::string& path) const {
    auto n = h->node("root." + path);
    return n && n->hasListener(rt::ev::kClick);
  }

  // The hint's pop-up is on the root.
  bool popShown() const {
    auto r = root();
    if (!r) return false;
    for (auto& c : r->children())
      if (auto clip = std::dynamic_pointer_cast<rt::Clip>(c); clip && clip->getChildByName("btYes")) return true;
    return false;
  }

  std::shared_ptr<rt::Library> lib;
  std::shared_ptr<scene::EpisodeBoot> boot;
  std::shared_ptr<test_support::FakeAdvert> advert;
  std::shared_ptr<test_support::FakeAnalytics> analytics;
  std::shared_ptr<test_support::FakeVideo> video;
  test_support::RecordingAudioBackend* rec = nullptr;
  std::unique_ptr<rt::Harness> h;
};

}  // namespace scene_test
