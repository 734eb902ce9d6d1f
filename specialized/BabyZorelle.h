// The title screen (hub root frame 2): play, more games and the credits panel. Every visit
// sets the running score back to 0 and writes the castle's defaults where they are missing.
#pragma once
#include <memory>

#include "reusables/ButtonClass.h"
#include "specialized/HubScreen.h"

namespace hub {

class BabyZorelle : public HubScreen {
 public:
  BabyZorelle() = default;

 protected:
  void setup() override;

 private:
  void play();
  void openCredits();
  void closeCredits();

  std::unique_ptr<toolkit::ButtonClass> playButton_, moreButton_, creditsButton_, creditsClose_;
};

}  // namespace hub
