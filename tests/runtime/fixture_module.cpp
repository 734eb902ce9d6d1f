// The module "fixture": a tiny root module over tests/fixtures/assets/fixture for harness and
// command-line tests. Tapping `btn` counts the tap in the run's store ("fixtureTaps"), traces it and
// opens the door and plays the beep; the pointer over the button makes its glow brighter. The
// door's "gataUsa" event, once it rests open, is traced too.
#include <memory>
#include <string>

#include "runtime/clip.h"
#include "runtime/module.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"
#include "runtime/store.h"
#include "runtime/trace.h"

namespace {

class FixtureMain {
 public:
  explicit FixtureMain(const rt::ClipRef& clip) : clip_(clip) {
    if (auto btn = clip->getChildByName("btn")) {
      btn->setHandCursor(true);
      btn->addListener(rt::ev::kClick, rt::ListenerKey(this, "btn"), [this](rt::Event&) { onTap(); });
      std::weak_ptr<rt::DisplayObject> weak = btn;
      auto glowStrength = [weak](double strength) {
        auto b = weak.lock();
        if (!b || b->filters().empty()) return;
        auto f = b->filters();
        f[0].strength = strength;
        b->setFilters(f);
      };
      btn->addListener(rt::ev::kRollOver, rt::ListenerKey(this, "over"),
                       [glowStrength](rt::Event&) { glowStrength(5); });
      btn->addListener(rt::ev::kRollOut, rt::ListenerKey(this, "out"),
                       [glowStrength](rt::Event&) { glowStrength(2); });
    }
    clip->addListener("gataUsa", rt::ListenerKey(this, "door"),
                      [](rt::Event&) { rt::trace("fixture: door open"); });
    rt::trace("fixture: started");
  }

 private:
  void onTap() {
    ++taps_;
    rt::R().stores().open(rt::R().options().storeName).set("fixtureTaps", taps_);
    rt::trace("fixture: tap " + std::to_string(taps_));
    auto clip = clip_.lock();
    if (!clip) return;
    if (auto door = clip->child<rt::Clip>("door")) door->gotoAndPlay("open");
    if (auto beep = rt::Sound::fromLibrary("beep")) beep->play();
  }

  std::weak_ptr<rt::Clip> clip_;
  int taps_ = 0;
};

const bool kRegistered = [] {
  rt::registerModule("fixture", [](const rt::ClipRef& clip) -> std::shared_ptr<void> {
    return std::make_shared<FixtureMain>(clip);
  });
  return true;
}();

}  // namespace
