// The hide game's board host: `zorelle --module board_hide`. As the school's scene does, the
// host closes the heroine's mouth before the game and arms the board's exit button, which closes
// the game.
#include "reusables/minigames/boards/BoardHost.h"
#include "reusables/minigames/hideGame.h"
#include "runtime/sound.h"

namespace minigames {
namespace {

class HideHost : public BoardHost {
 public:
  explicit HideHost(const rt::ClipRef& root)
      : BoardHost(root, {.title = "Hide and Dig",
                         .howTo = "Watch where the toys are buried. Then dig up the one Zorelle "
                                  "is thinking of, three times in a row!",
                         .wonLine = "Three right holes in a row!",
                         .closedLine = "You left the garden."}) {}

 protected:
  void startGame() override {
    if (auto mouth = root()->findAs<rt::Clip>("hideMc.mcZorelle.gura")) mouth->gotoAndStop(1);
    game_ = std::make_unique<hideGame>(root(), rt::Sound::fromLibrary("beep_click"),
                                       rt::Sound::fromLibrary("soundG"), reportOn(Outcome::Won));
    armButton("hideMc.bt_exit", [this] {
      game_->inchideJoc();
      report(Outcome::Closed);
    });
  }

 private:
  std::unique_ptr<hideGame> game_;
};

const bool kRegistered = registerBoardHost<HideHost>("board_hide");

}  // namespace
}  // namespace minigames
