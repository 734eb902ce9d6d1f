// What the hub's screen controllers share: a controller is an invisible node attached to the
// hub root; it sets itself up once, when it joins the stage under that root, and then finds
// the editor-placed clips it drives by instance name on the root.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "reusables/AttachedClip.h"
#include "runtime/clip.h"

namespace hub {

// The hub's screens, each on its label of the hub root (see HubRoutes.cpp).
enum class Screen { Title, Map, Final };

class HubScreen : public toolkit::AttachedClip {
 public:
  HubScreen() = default;

  // Attaches a new controller of type T to the hub root; its set-up runs inside this call
  // when the root is on the stage.
  template <class T>
  static std::shared_ptr<T> attachTo(const rt::ClipRef& hubRoot) {
    auto c = std::make_shared<T>();
    if (hubRoot) hubRoot->addChild(c);
    return c;
  }

  rt::ClipRef hubRoot() const { return attachedRoot(); }

  // Moves the hub root to the screen's label, runs `setUp` and attaches a new controller of
  // that screen. The one way a screen starts another.
  static std::shared_ptr<HubScreen> show(const rt::ClipRef& hubRoot, Screen screen,
                                         const std::function<void()>& setUp = {});

 protected:
  // Runs once, when the controller has been attached to the (on-stage) hub root.
  virtual void setup() = 0;
  void onAttached() override { setup(); }

  // Goes on to `screen` on this controller's hub root.
  void goTo(Screen screen, const std::function<void()>& setUp = {});

  // The more-games panel, as the title screen and the episode map open and close it: the
  // banner is hidden while it is up, and shown again on its "DA" unless the school was the
  // last episode chosen.
  void openMoreGames();
};

}  // namespace hub
