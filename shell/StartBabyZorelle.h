// The main class of the hub module "main".
//
// It creates what the whole run shares (the advert and analytics wrappers in VarClass, the
// promotion overlay inside `mcInter`, the more-games panel inside `moregames`, the reminder
// notification), then rests on the waiting screen (hub root frame 1) until the overlay has
// decided whether it is to be shown in this run: at most 5 seconds. The first decision starts
// the game: the title screen, the music, the store values every start writes and the
// rewarded-video service. Later decisions change nothing but the flag.
#pragma once
#include <memory>

#include "reusables/playSoundB.h"
#include "runtime/clip.h"

namespace shell {

class StartBabyZorelle {
 public:
  explicit StartBabyZorelle(const rt::ClipRef& root);
  ~StartBabyZorelle();
  StartBabyZorelle(const StartBabyZorelle&) = delete;
  StartBabyZorelle& operator=(const StartBabyZorelle&) = delete;

  // The game has started (the title screen is up or has been).
  bool started() const { return !_firstBolInter; }
  const rt::ClipRef& overlay() const { return overlay_; }
  const rt::ClipRef& moreGames() const { return moreGames_; }
  toolkit::playSoundB* music() const { return _snd.get(); }

 private:
  void attach();
  void decisionTrue();
  void decisionFalse();
  void startGame();

  std::weak_ptr<rt::Clip> root_;
  std::unique_ptr<toolkit::playSoundB> _snd;
  rt::ClipRef overlay_, moreGames_;
  bool _firstBolInter = true;
  bool attached_ = false;
};

}  // namespace shell
