// The episode map (hub root frame 3) and the running episode (frame 4).
//
// Pressing an episode button moves the hub to frame 4, arms the back button and loads that
// episode's module into a fresh container inside `mcLoad`. The episode ends by raising the
// bubbling event "finGame" from inside its root; the map then unloads it (its sounds, timers
// and frame handlers stop) and returns to the map, or after the school shows the final score
// screen. The back button does the same as soon as the module has arrived; before that it is
// ignored. A module that cannot be loaded returns to the map as the back button would.
//
// The first visit of the map after a decision to show the promotion overlay shows it, once a
// run, over the armed map.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "reusables/ButtonClass.h"
#include "runtime/module.h"
#include "specialized/HubScreen.h"

namespace hub {

class BabyZorelle_main : public HubScreen {
 public:
  BabyZorelle_main() = default;

  // The module file of episode 1, 2 or 3 (castle, gold mine, school), with the module
  // extension. Tests point an episode at a stand-in module.
  static std::string moduleFile(int episode);
  static void setModuleFile(int episode, std::string file);
  static void resetModuleFiles();

  // The loaded episode's root clip (null while loading or when none runs).
  rt::ClipRef episodeContent() const { return content_; }
  const rt::ModuleLoaderRef& loader() const { return loader_; }

 protected:
  void setup() override;

 private:
  void episodePressed(rt::Event& e);
  void episodeArrived();
  // "finGame" from the episode: back to the map, or after the school to the final score.
  void episodeFinished();
  void episodeFailed(const std::string& why);
  void backPressed();
  // Steps 1 to 3 of leaving an episode: the content out, the module unloaded, `mcLoad` off
  // the hub root.
  void leaveEpisode();
  void toMap();
  void closeOverlay();

  std::array<rt::ClipRef, 3> episodes_;
  std::vector<std::unique_ptr<toolkit::ButtonClass>> episodeButtons_;
  std::unique_ptr<toolkit::ButtonClass> moreButton_, backButton_;
  rt::ModuleLoaderRef loader_;
  rt::ClipRef container_;
  rt::ClipRef content_;
  bool leaving_ = false;
};

}  // namespace hub
