// The runner's board host: `zorelle --module board_runner`. No episode starts this game.
#include "reusables/minigames/boards/BoardHost.h"
#include "reusables/minigames/runGameAs.h"
#include "runtime/sound.h"

namespace minigames {
namespace {

class RunnerHost : public BoardHost {
 public:
  // Fields not named here keep the defaults of Texts, so a win is headed "You did it!" unless the
  // module's library replaces it.
  explicit RunnerHost(const rt::ClipRef& root)
      : BoardHost(root, {.title = "Dorbo Runs!",
                         .howTo = "Dorbo runs where you point. Tap above the line to jump over "
                                  "stones, hold below it to duck under bees. Five in a row!",
                         .wonLine = "Five clean passes in a row!"}) {}

 protected:
  void startGame() override {
    game_ = std::make_unique<runGameAs>(root(), rt::Sound::fromLibrary("run_pass"),
                                        rt::Sound::fromLibrary("run_hit"), reportOn(Outcome::Won));
  }

 private:
  std::unique_ptr<runGameAs> game_;
};

// Initialised for its side effect, which registers the class; the name also selects the library,
// assets/board_runner/library.json.
const bool kRegistered = registerBoardHost<RunnerHost>("board_runner");

}  // namespace
}  // namespace minigames
