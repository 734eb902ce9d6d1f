// The Tower of Hanoi's board host: `zorelle --module board_hanoi`.
#include "reusables/minigames/boards/BoardHost.h"
#include "reusables/minigames/matchGameAs.h"

namespace minigames {
namespace {

// The game reports both of its endings itself, a solved tower and a closed board, so this host
// arms no exit button.
class HanoiHost : public BoardHost {
 public:
  explicit HanoiHost(const rt::ClipRef& root)
      : BoardHost(root, {.title = "Tower of Hanoi",
                         .howTo = "Move the whole tower to the last peg, one disk at a time. "
                                  "Never put a disk on a smaller one!",
                         .wonLine = "The safe clicks open.",
                         .closedLine = "You closed the safe's puzzle."}) {}

 protected:
  // On a replay the new game is fully built before the assignment destroys the previous one, so
  // two games exist for a moment on the same root.
  void startGame() override {
    game_ = std::make_unique<matchGameAs>(root(), reportOn(Outcome::Won), reportOn(Outcome::Closed));
  }

 private:
  std::unique_ptr<matchGameAs> game_;
};

const bool kRegistered = registerBoardHost<HanoiHost>("board_hanoi");

}  // namespace
}  // namespace minigames
