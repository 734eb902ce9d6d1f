// The host of one mini-game board: a small module that starts a game alone, the way an episode
// scene would, so that every board can be played and tested before any episode exists.
//
// Its root clip has the host screen on frame 1 (a picture of the board under the menu card
// `hostMenu`: the game's title, how to play, the difficulty pills `dif_0` to `dif_2` and
// `btn_play`) and the board on the board frame, with the hidden result card `hostResult`
// (`txtResult`, `txtLine`, `btn_again`, `btn_menu`) on top of it. The host starts with
// `_nivDif` 1, as the episodes set it; the pills switch it to 0 or 2 before a game.
//
// Play moves the root to the board frame, which makes the board afresh, and calls startGame().
// A game's callbacks report through report(): the result card shows the outcome over the
// board, after a moment on the board's last picture. Play again passes through frame 1 back to the board frame (a fresh board, as a
// scene's retry does) and starts a new game; Choose level goes back to the host screen.
//
// The back key (Escape on a desktop) leaves a running game to the result card, as the board's
// close button `hostClose` does (on the boards that have no exit button of their own), and goes
// from the result card back to the host screen; only on the host screen does it leave the
// application. A host whose game does not read the difficulty hides the pills.
//
// A board is registered with registerBoard(): its module name and a function that starts its
// game with the callbacks reportOn() gives (boards.cpp holds the table); its words are in its
// module's library. A host that
// needs more derives from BoardHost, starts its game in startGame() and registers itself with
// registerBoardHost<T>("board_...").
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "reusables/minigames/MiniGame.h"
#include "runtime/clip.h"
#include "runtime/events.h"
#include "runtime/module.h"
#include "runtime/timer.h"

namespace toolkit {
class ButtonClass;
}

namespace minigames {

// How a game ended, as its callbacks tell it.
enum class Outcome { Won, Lost, Closed, Retry };

class BoardHost {
 public:
  struct Texts {
    std::string title;  // the game's name, on the ribbon of the host screen
    std::string howTo;  // one or two lines: how to play
    // The result card: a heading and a line for each outcome.
    std::string won = "You did it!", wonLine = "Well played!";
    std::string lost = "Oh no!", lostLine = "Have another go.";
    std::string closed = "Closed", closedLine = "You left the game before the end.";
    std::string retry = "Time is up!", retryLine = "Try once more.";
  };

  // The words of the host's module library, when it has them (a symbol `HostTexts` of text
  // fields named as the members of Texts: `title`, `howTo`, `wonLine` ...), replace those given.
  BoardHost(const rt::ClipRef& root, Texts texts, int boardFrame = 2, bool readsLevel = true);
  virtual ~BoardHost();
  BoardHost(const BoardHost&) = delete;
  BoardHost& operator=(const BoardHost&) = delete;

  // The difficulty the next game starts with (VarClass::_nivDif).
  static int level();

  // What a board's start uses. The root, on the board frame with a fresh board:
  rt::ClipRef root() const { return root_.lock(); }
  // a callback for the game that reports `o` (weakly bound: it does nothing once the host is
  // gone);
  std::function<void()> reportOn(Outcome o);
  // the outcome shown over the board: at once when the game was closed, otherwise after a
  // moment on the board's last picture;
  void report(Outcome o);
  // the clip at `path` (from the root) made a press button without hover frames and glow, as
  // the episodes arm a board's exit button; it is disarmed with the host's own buttons when the
  // result shows or a new game starts.
  void armButton(const std::string& path, std::function<void()> action);
  // The outcomes reported so far in this run, latest last.
  int reports() const { return reports_; }
  bool lastOutcome(Outcome* o) const;

 protected:
  // Starts the game; the root stands on the board frame with a fresh board.
  virtual void startGame() = 0;
  // Stops the running game where it stands (the player left it): no callback of it comes.
  virtual void stopGame() = 0;

  // A fresh board and a new game, at once.
  void restart();

  int boardFrame() const { return boardFrame_; }
  // A weak token that callbacks hold to know the host still lives.
  std::weak_ptr<int> life() const { return life_; }

 private:
  void readTexts();
  // The back key: leaves the game, or the result card; on the host screen the application.
  void backKey(rt::Event& e);
  // The player leaves the running game: it stops and the card says so.
  void leaveGame();
  // Leaves the result card (and a card still to come): the root, or null.
  rt::ClipRef leaveResult();
  void showMenu();
  void showResult(Outcome o);
  void pick(int level);
  void play();
  void arm(const std::string& path, std::function<void()> action, bool hover, bool glow);
  void disarmAll();

  std::weak_ptr<rt::Clip> root_;
  Texts texts_;
  int boardFrame_;
  bool readsLevel_;
  enum class Shows { Menu, Game, Result } shows_ = Shows::Menu;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  std::vector<std::unique_ptr<toolkit::ButtonClass>> buttons_;
  rt::TimerRef resultDelay_;
  int reports_ = 0;
  Outcome last_ = Outcome::Won;
};

// Registers a board's host as the module `name` (its library is assets/<name>/library.json).
template <class T>
bool registerBoardHost(const std::string& name) {
  return rt::registerModuleClass<T>(name);
}

// Starts a board's game: the root stands on the board frame with a fresh board. Returns the
// game's handle, which the host keeps until the next game.
using BoardStart = std::function<std::shared_ptr<GameHandle>(BoardHost& host)>;
// Registers the module `name` as the host of a board whose game `start` starts; its words are
// the `HostTexts` of its library. `readsLevel` false: the game has no difficulty to choose.
bool registerBoard(const std::string& name, BoardStart start, int boardFrame = 2, bool readsLevel = true);

}  // namespace minigames
