// The gold mine's catch game on its board host: `zorelle --module board_catch_gold`. As the
// gold mine does, the host hides the system pointer while the game runs; it shows it again
// after the game's callback.
#include "reusables/minigames/boards/BoardHost.h"
#include "reusables/minigames/boards/boardClips.h"
#include "reusables/minigames/catchGame.h"
#include "runtime/input.h"
#include "runtime/sound.h"

namespace minigames {
namespace {

class CatchGoldHost : public BoardHost {
 public:
  explicit CatchGoldHost(const rt::ClipRef& root)
      : BoardHost(root, {.title = "Gold Cart",
                         .howTo = "Tilt to roll the cart (arrow keys \u2190 \u2192). Catch ten "
                                  "treasures, but not three rocks!",
                         .wonLine = "Ten treasures in the cart!",
                         .lostLine = "Three lumps of junk. Have another go!"}) {}

 protected:
  void startGame() override {
    auto board = root()->child<rt::Clip>("gameMc");
    std::vector<std::string> voices;
    for (int n = 1; n <= 10; ++n) voices.push_back("jn" + std::to_string(n));
    rt::hidePointer();
    auto won = reportOn(Outcome::Won);
    auto lost = reportOn(Outcome::Lost);
    game_ = std::make_unique<catchGame>(
        numbered(board, "pica_", 10), numbered(board, "v_", 3), root(), rt::Sound::fromLibrary("soundC"),
        rt::Sound::fromLibrary("soundG"), voices,
        [won] {
          rt::showPointer();
          won();
        },
        [lost](rt::Event&) {
          rt::showPointer();
          lost();
        });
  }

 private:
  std::unique_ptr<catchGame> game_;
};

const bool kRegistered = registerBoardHost<CatchGoldHost>("board_catch_gold");

}  // namespace
}  // namespace minigames
