/*
 * Arms the title screen's buttons, prepares the stored values for a new play-through and hands
 * over to the map. The credits panel opens and closes in place, taking turns with the advert
 * banner. Play ends this controller's work: a later visit to the title gets a new one.
 */
#include "specialized/BabyZorelle.h"

#include "reusables/AdMobAs.h"
#include "reusables/VarClass.h"
#include "reusables/Lifetime.h"

namespace hub {

using toolkit::ButtonClass;
using toolkit::VarClass;
using toolkit::whileAlive;

void BabyZorelle::setup() {
  playButton_ = std::make_unique<ButtonClass>(rootChild("btn_playGame"), whileAlive(this, &BabyZorelle::play));
  moreButton_ =
      std::make_unique<ButtonClass>(rootChild("btn_more"), whileAlive(this, &BabyZorelle::openMoreGames));
  creditsButton_ = std::make_unique<ButtonClass>(rootChild("bt_credits"),
                                                 whileAlive(this, &BabyZorelle::openCredits), false, true);
  auto credits = rootChild("creditsMc");
  creditsClose_ = std::make_unique<ButtonClass>(credits ? credits->child<rt::Clip>("bt_inchide") : nullptr,
                                                whileAlive(this, &BabyZorelle::closeCredits), false, true);

  VarClass::defaultsWhereMissing("l1");
  VarClass::defaultsWhereMissing("f1");
  // The final screen reads this key as the play-through's total, so a replay must not begin with
  // the old sum.
  VarClass::_level.set(toolkit::kScoreKey, 0);
}

void BabyZorelle::openCredits() {
  if (VarClass::adMobEv) VarClass::adMobEv->hideBanner();
  if (auto credits = rootChild("creditsMc")) credits->setVisible(true);
}

void BabyZorelle::closeCredits() {
  if (VarClass::adMobEv) VarClass::adMobEv->showBanner();
  if (auto credits = rootChild("creditsMc")) credits->setVisible(false);
}

void BabyZorelle::play() {
  // Disarmed before the move, since goTo takes this controller off the root while the button clips
  // belong to the root.
  for (auto* b : {&playButton_, &moreButton_, &creditsButton_, &creditsClose_})
    if (*b) (*b)->removeAll();
  goTo(Screen::Map);
}

}  // namespace hub
