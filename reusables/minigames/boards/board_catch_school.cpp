// The school's catch game on its board host: `zorelle --module board_catch_school`. As the
// school's scene does, the host wakes the companion in the basket and arms the board's exit
// button, which stops the game.
#include "reusables/minigames/boards/BoardHost.h"
#include "reusables/minigames/boards/boardClips.h"
#include "reusables/minigames/catchGame.h"
#include "runtime/sound.h"

namespace minigames {
namespace {

class CatchSchoolHost : public BoardHost {
 public:
  explicit CatchSchoolHost(const rt::ClipRef& root)
      : BoardHost(root, {.title = "Catch It!",
                         .howTo = "Tilt to move the basket (arrow keys \u2190 \u2192) and catch "
                                  "what the basket shows. Five right ones win!",
                         .wonLine = "Five right catches!",
                         .lost = "Oops!",
                         .lostLine = "That was not the one the basket wanted.",
                         .closedLine = "You left the basket game."}) {}

 protected:
  void startGame() override {
    auto board = root()->child<rt::Clip>("gameMc");
    if (auto dorbo = board->findAs<rt::Clip>("cos.dorbo")) dorbo->gotoAndStop(2);
    game_ = std::make_unique<catchGameSchool>(
        numbered(board, "pica_", 10), numbered(board, "v_", 5), root(),
        rt::Sound::fromLibrary("beep_click"), rt::Sound::fromLibrary("soundG"), reportOn(Outcome::Won),
        [lost = reportOn(Outcome::Lost)](rt::Event&) { lost(); }, reportOn(Outcome::Closed));
    armButton("gameMc.bt_exit", [this] {
      game_->inchideJoc();
      report(Outcome::Closed);
    });
  }

 private:
  std::unique_ptr<catchGameSchool> game_;
};

const bool kRegistered = registerBoardHost<CatchSchoolHost>("board_catch_school");

}  // namespace
}  // namespace minigames
