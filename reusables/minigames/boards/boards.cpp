// The boards of the mini-games, each a module that starts its game alone the way its episode
// scene would: `zorelle --module board_<name>`. The jigsaw's board has a host of its own.
#include "reusables/minigames/boards/BoardHost.h"
#include "reusables/minigames/boards/boardClips.h"
#include "reusables/minigames/catchGame.h"
#include "reusables/minigames/hideGame.h"
#include "reusables/minigames/matchGameAs.h"
#include "reusables/minigames/pawnGameAs.h"
#include "reusables/minigames/runGameAs.h"
#include "reusables/minigames/shapeGameAs.h"
#include "runtime/input.h"
#include "runtime/sound.h"

namespace minigames {
namespace {

rt::SoundRef sound(const char* cls) { return rt::Sound::fromLibrary(cls); }

// The board's exit button stops the game, as the school's scenes wire it, and the host says so.
template <class Game>
void armExit(BoardHost& host, const std::string& path, const std::shared_ptr<Game>& game) {
  std::weak_ptr<Game> weak = game;
  host.armButton(path, [&host, weak] {
    if (auto g = weak.lock()) g->inchideJoc();
    host.report(Outcome::Closed);
  });
}

// The gold mine hides the system pointer for its catch game; the host shows it again when the
// game calls back.
std::function<void()> showingPointer(std::function<void()> report) {
  return [report = std::move(report)] {
    rt::showPointer();
    report();
  };
}

std::shared_ptr<GameHandle> catchGold(BoardHost& host) {
  auto board = host.root()->child<rt::Clip>("gameMc");
  std::vector<std::string> voices;
  for (int n = 1; n <= 10; ++n) voices.push_back("jn" + std::to_string(n));
  rt::hidePointer();
  return std::make_shared<catchGame>(
      numbered(board, "pica_", 10), numbered(board, "v_", 3), host.root(), sound("soundC"), sound("soundG"),
      voices, showingPointer(host.reportOn(Outcome::Won)),
      [lost = showingPointer(host.reportOn(Outcome::Lost))](rt::Event&) { lost(); });
}

std::shared_ptr<GameHandle> catchSchool(BoardHost& host) {
  auto board = host.root()->child<rt::Clip>("gameMc");
  if (auto dorbo = board->findAs<rt::Clip>("cos.dorbo")) dorbo->gotoAndStop(2);  // awake for the game
  auto game = std::make_shared<catchGameSchool>(
      numbered(board, "pica_", 10), numbered(board, "v_", 5), host.root(), sound("beep_click"),
      sound("soundG"), host.reportOn(Outcome::Won),
      [lost = host.reportOn(Outcome::Lost)](rt::Event&) { lost(); });
  armExit(host, "gameMc.bt_exit", game);
  return game;
}

std::shared_ptr<GameHandle> hide(BoardHost& host) {
  if (auto mouth = host.root()->findAs<rt::Clip>("hideMc.mcZorelle.gura")) mouth->gotoAndStop(1);
  auto game = std::make_shared<hideGame>(host.root(), sound("beep_click"), sound("soundG"),
                                         host.reportOn(Outcome::Won));
  armExit(host, "hideMc.bt_exit", game);
  return game;
}

const bool kRegistered = [] {
  registerBoard("board_catch_gold", catchGold);
  registerBoard("board_catch_school", catchSchool);
  registerBoard("board_hide", hide);
  registerBoard("board_pawn",
                [](BoardHost& host) { return std::make_shared<pawnGameAs>(host.root(), host.reportOn(Outcome::Won)); });
  registerBoard(
      "board_hanoi",
      [](BoardHost& host) {
        return std::make_shared<matchGameAs>(host.root(), host.reportOn(Outcome::Won), host.reportOn(Outcome::Closed));
      },
      2, /*readsLevel=*/false);
  registerBoard("board_shapes", [](BoardHost& host) {
    return std::make_shared<shapeGameAs>(host.root(), sound("beep_click"), sound("soundG"),
                                         host.reportOn(Outcome::Lost), host.reportOn(Outcome::Won));
  });
  registerBoard("board_runner", [](BoardHost& host) {
    return std::make_shared<runGameAs>(host.root(), sound("run_pass"), sound("run_hit"), host.reportOn(Outcome::Won));
  });
  return true;
}();

}  // namespace
}  // namespace minigames
