// The safe close-up of castle scene 3 (root frame 9): three code wheels on the safe's door.
// Turned to the three digits the room's code cabinet shows, they open the safe; the ingredient
// inside is taken and the room comes back. The close button leaves at any time before the safe
// opens. No clock, no score, no hint.
#pragma once
#include <memory>
#include <vector>

#include "reusables/ButtonClass.h"
#include "specialized/Niv1/scene/CloseUp.h"
#include "specialized/Niv1/scene/Gate.h"

namespace castle {

class BabyZorelle_sc3a : public scene::CloseUp {
 public:
  BabyZorelle_sc3a();

  // The label of the wheel stop that shows `digit`.
  static std::string stopLabel(int digit) { return "n" + std::to_string(digit); }

 protected:
  void opening() override;
  void armGate(scene::Gate& gate) override;

 private:
  void turn(int wheel);
  void check();
  void take();
  void leave();

  std::vector<rt::ClipRef> _arrRoti;
  std::unique_ptr<toolkit::ButtonClass> bt;
  std::shared_ptr<toolkit::playOtherSound> _soundV;
  scene::Gate safe_;
  bool left_ = false;
};

}  // namespace castle
