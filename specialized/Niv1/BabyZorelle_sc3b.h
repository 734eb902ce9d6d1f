// The spot-the-difference of castle scene 3 (root frame 10): two versions of a picture with five
// differences to find within a minute. A tap on the pictures elsewhere costs points and a life;
// the third wrong tap or the end of the minute restarts the puzzle. When all five are found
// the heroine cheers and the room comes back with the picture pushed aside. There is no way out
// before that.
#pragma once
#include <memory>
#include <vector>

#include "specialized/Niv1/scene/CloseUp.h"
#include "specialized/Niv1/scene/Countdown.h"
#include "specialized/Niv1/scene/Gate.h"

namespace castle {

class BabyZorelle_sc3b : public scene::CloseUp {
 public:
  BabyZorelle_sc3b();

  // Read by tests.
  bool solved() const { return solved_; }
  const scene::Countdown* clock() const { return clock_.get(); }
  int found() const { return _rasp; }

 protected:
  void opening() override;
  void armGate(scene::Gate& gate) override;

 private:
  void find(int pair, const rt::ClipRef& tapped);
  void chimeEnded();
  void finish();
  void pushPictureAside();
  void resetGame();
  void showLeft();

  std::vector<rt::ClipRef> _arrDif1, _arrDif2;
  int _rasp = 0;
  bool solved_ = false;
  std::unique_ptr<scene::Countdown> clock_;
};

}  // namespace castle
