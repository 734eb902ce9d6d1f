/*
 * Records the finished play-through and offers the way on. The new total is stored before the best
 * is looked up, so the current result counts too. The tiles then fade in, and a countdown shared
 * by both fades arms the buttons when it reaches 0. Replay disarms them and returns to the title.
 */
#include "specialized/BabyZorelle_scF.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "reusables/build_config.h"
#include "reusables/VarClass.h"
#include "reusables/Lifetime.h"
#include "runtime/runtime.h"
#include "runtime/tween.h"

namespace hub {

using toolkit::ButtonClass;
using toolkit::VarClass;
using toolkit::whileAlive;
using toolkit::kTotalsCount;

namespace {

// Whole numbers bypass the stream's default of six digits: 1234567 stays as it is instead of
// becoming 1.23457e+06. The bound keeps the cast within long long.
std::string decimal(double v) {
  std::ostringstream s;
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
    s << static_cast<long long>(v);
  else
    s << v;
  return s.str();
}

}  // namespace

std::vector<double> BabyZorelle_scF::pushTotal(std::vector<double> lastTen, double total) {
  if (lastTen.size() != kTotalsCount) lastTen.assign(kTotalsCount, 0);
  // Shifts towards the front, newest last: 1 to 10 with total 11 becomes 2 to 11.
  for (size_t i = 0; i + 1 < lastTen.size(); ++i) lastTen[i] = lastTen[i + 1];
  lastTen.back() = total;
  return lastTen;
}

double BabyZorelle_scF::best(const std::vector<double>& totals) {
  if (totals.empty()) return 0;
  return *std::max_element(totals.begin(), totals.end());
}

std::string BabyZorelle_scF::storeLink(int tile) {
  return std::string("market://details?id=") + (tile == 1 ? toolkit::cfg::kStoreId1 : toolkit::cfg::kStoreId2);
}

void BabyZorelle_scF::setup() {
  const int total = VarClass::_level.number(toolkit::kScoreKey);
  auto lastTen = pushTotal(VarClass::_level.getNumberList(toolkit::kTotalsKey).value_or(std::vector<double>{}), total);
  VarClass::_level.set(toolkit::kTotalsKey, lastTen);

  if (auto t = rootChildAs<rt::TextField>("txtPG")) t->setText(decimal(total));
  if (auto t = rootChildAs<rt::TextField>("txtPH")) t->setText(decimal(best(lastTen)));

  for (const char* name : {"joc1", "joc2"}) {
    auto tile = rootChild(name);
    if (!tile) {
      // A missing tile counts as a finished fade; otherwise the countdown from 2 would stop at 1
      // and the replay button would never be armed.
      fadeEnded();
      continue;
    }
    rt::tween::to(tile, 3, {.alpha = 1}, {.onComplete = whileAlive(this, &BabyZorelle_scF::fadeEnded)});
  }
}

void BabyZorelle_scF::fadeEnded() {
  if (--fadesLeft_ == 0) arm();
}

void BabyZorelle_scF::arm() {
  if (armed_) return;
  armed_ = true;
  for (const char* name : {"joc1", "joc2"}) {
    buttons_.push_back(std::make_unique<ButtonClass>(rootChild(name), [](rt::Event& e) {
      rt::R().platform().openLink(storeLink(e.currentName() == "joc1" ? 1 : 2));
    }));
  }
  replayButton_ =
      std::make_unique<ButtonClass>(rootChild("btn_replay"), whileAlive(this, &BabyZorelle_scF::replay), false, true);
}

void BabyZorelle_scF::replay() {
  if (replayButton_) replayButton_->removeAll();
  for (auto& b : buttons_) b->removeAll();
  // The callback runs after the move to the title label and before the new controller is attached;
  // show() keeps this one alive until the next tick, so the captured pointer holds.
  goTo(Screen::Title, [this] {
    if (auto credits = rootChild("creditsMc")) credits->setVisible(false);
  });
}

}  // namespace hub
