// The final score screen (hub root frame 5), shown after the school episode: it adds the
// play-through's total to the last ten totals, shows the total and the best of those ten,
// fades in two store tiles and, once both fades have ended, arms them and the replay button,
// which leads back to the title screen.
#pragma once
#include <memory>
#include <vector>

#include "reusables/ButtonClass.h"
#include "specialized/HubScreen.h"

namespace hub {

class BabyZorelle_scF : public HubScreen {
 public:
  BabyZorelle_scF() = default;

  // The last ten totals after `total` has been added as the newest: the oldest is dropped.
  // A list that is not ten numbers long counts as ten 0.
  static std::vector<double> pushTotal(std::vector<double> lastTen, double total);
  // The best of the totals (0 for none).
  static double best(const std::vector<double>& totals);

  // The store page `joc1` (1) or `joc2` (2) opens.
  static std::string storeLink(int tile);

 protected:
  void setup() override;

 private:
  void fadeEnded();
  void arm();
  void replay();

  int fadesLeft_ = 2;
  bool armed_ = false;
  std::vector<std::unique_ptr<toolkit::ButtonClass>> buttons_;
  std::unique_ptr<toolkit::ButtonClass> replayButton_;
};

}  // namespace hub
