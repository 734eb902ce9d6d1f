// One run of the castle's scenes on the real castle library, on the scene machinery's test run
// (fake advert, analytics and video services behind the game's wrappers, effects with known
// lengths, a harness): the castle's voice lines get known lengths too, and the rooms are driven
// through the real hit test. A test makes an
// episode root on the frame a scene starts on and attaches the scene's controller to it.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "reusables/VarClass.h"
#include "runtime/harness.h"
#include "runtime/library.h"
#include "runtime/render.h"
#include "specialized/Niv1/scene/Controller.h"
#include "tests/scene/scene_fixture.h"

namespace rooms_test {

inline const std::string kCastle = "Princess Zorelle Castle Escape";

// Lengths of the sounds (ms).
inline constexpr double kLineMs = scene_test::kLineMs;

class RoomRun : public scene_test::SceneRun {
 protected:
  RoomRun() {
    for (const char* s : {"j7", "j8", "j9", "j10", "j11", "j12", "k8", "k12", "c1"}) R.sound().overrideLength(s, kLineMs);
    std::string err;
    lib = rt::Library::load(kCastle, ZORELLE_SOURCE_DIR "/assets", &err);
    EXPECT_TRUE(lib) << err;
    R.rootScope()->setLibrary(lib);
    toolkit::VarClass::_level.set("punctaj", 0);
  }

  // A fresh episode root named "root" on `frame`, with `scene` attached to it.
  template <class T>
  std::shared_ptr<T> start(int frame, std::shared_ptr<T> scene = std::make_shared<T>(),
                           const std::function<void(rt::Clip&)>& before = {}) {
    auto r = makeRoot();
    r->gotoAndStop(frame);
    // As the scene map leaves the root when it starts a scene.
    for (const char* n : {"fer_wait", "btHint", "mcSageataHint"})
      if (auto c = r->find(n)) c->setVisible(false);
    if (before) before(*r);
    scene::Controller::attach(r, scene);
    return scene;
  }

  int frameOf(const std::string& path) const { return h->frame("root." + path).value_or(-1); }
  int rootFrame() const { return h->frame("root").value_or(-1); }
  bool shown(const std::string& path) const { return h->visible("root." + path).value_or(false); }
  int score() const { return toolkit::VarClass::_level.number("punctaj"); }
  void tap(const std::string& path) { ASSERT_TRUE(h->tap("root." + path)) << h->lastError(); }
  bool until(const std::function<bool()>& pred, double timeoutMs = 10000) { return h->runUntil(pred, timeoutMs); }
  std::string text(const std::string& path) const { return h->text("root." + path).value_or("?"); }

  // While a renderer lives, art is hit where it is drawn, as in the window.
  rt::Renderer ren;
};

}  // namespace rooms_test
