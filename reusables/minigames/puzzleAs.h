// One timed attempt at the jigsaw, on the jigsaw frame of an episode root.
//
// The driver builds the jigsaw engine in the given container, switches play on and counts the
// time down: the bar's mask slides from where it stands to x 50 (quick at first, slow at the
// end) while the time text counts evenly, "SS:hh". In the last 11 seconds the bar glows red
// (and swells once) and the text glows, and the warning sound plays six times.
//
//   solved   -> warning stopped, stars shown, win sound, +5 points per second shown;
//               after the win sound: on-solved
//   time out -> 100 points off (never below 0), the engine's time-out, fail sound (the warning
//               plays out); after the fail sound the root passes frames 8 and 9, the score
//               text shows the score again, then on-replay
//
// The running score is the store key "punctaj"; the driver writes it into the score text. It
// calls back once at most and lets go of its board first, so nothing of a finished board runs
// afterwards. The object is only a handle: the attempt runs to its callback whether or not
// anybody keeps it, and stops when its module is unloaded.
//
// A retry is a new driver on the root's jigsaw frame after it came back from frames 8 and 9:
// it expects fresh container, bar, mask, stars and time text there; the score text must be
// one instance on frames 8 to 10.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "reusables/puzzle_engine/Puzzle2DEngine.h"
#include "runtime/clip.h"
#include "runtime/display.h"
#include "runtime/sound.h"

namespace minigames {

// Grid size and time of the jigsaw at a difficulty (0, 1 or 2; others count as the nearest).
struct PuzzleLevel {
  int grid;
  int seconds;
};
PuzzleLevel puzzleLevel(int nivDif);

// The time text for `elapsedMs` of a `seconds` long countdown: the seconds left (at least two
// digits) and the hundredths of the running second, "79:25".
std::string clockText(int seconds, int64_t elapsedMs);

class puzzleAs {
 public:
  using Callback = std::function<void()>;

  // Starts the attempt at once. The picture and preview frame classes come from the root's
  // library; a missing one stops the engine's construction (PuzzleError, not caught here).
  puzzleAs(puzzle::ClipClass imageClass, puzzle::ClipClass previewClass, rt::ClipRef root,
           rt::ContainerRef container, rt::NodeRef timerBar, rt::NodeRef barMask, rt::NodeRef stars,
           std::shared_ptr<rt::TextField> timeText, std::shared_ptr<rt::TextField> scoreText,
           rt::SoundRef warning, rt::SoundRef fail, rt::SoundRef win, Callback onSolved,
           std::shared_ptr<void> creator, Callback onReplay);

  // The attempt's engine; null once the driver has let go of its board.
  std::shared_ptr<puzzle::Puzzle2DEngine> engine() const;
  // True from the start until the callback has run.
  bool running() const;
  // Stops the attempt where it stands (the player left the board): no callback runs.
  void leave();

 private:
  struct State;
  std::shared_ptr<State> s_;
};

}  // namespace minigames
