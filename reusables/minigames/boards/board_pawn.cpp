// The pawn ring's board host: `zorelle --module board_pawn`.
#include "reusables/minigames/boards/BoardHost.h"
#include "reusables/minigames/pawnGameAs.h"

namespace minigames {
namespace {

class PawnHost : public BoardHost {
 public:
  explicit PawnHost(const rt::ClipRef& root)
      : BoardHost(root, {.title = "Pawn Ring",
                         .howTo = "Tap a pawn to slide it into the empty place next to it. "
                                  "Bring every number home!",
                         .wonLine = "Every pawn is on its own place."}) {}

 protected:
  // Winning is the one outcome wired in here; the game gets no callback for a loss or for leaving.
  void startGame() override { game_ = std::make_unique<pawnGameAs>(root(), reportOn(Outcome::Won)); }

 private:
  // Lives until the next start replaces it or the host is destroyed, when it goes before the
  // BoardHost part.
  std::unique_ptr<pawnGameAs> game_;
};

const bool kRegistered = registerBoardHost<PawnHost>("board_pawn");

}  // namespace
}  // namespace minigames
