// A timed puzzle's minutes-and-seconds countdown with its row of three life icons: two wrong
// taps are forgiven, the third one or the end of the time costs points and restarts the
// puzzle through the puzzle's own reset.
//
//   start()      the clock at its start time and running
//   wrongTap()   input off, points taken, the next icon lost, then the wrong-tap sound
//   restart()    the clock part of the puzzle's reset: lives back, clock at its start, running
//   stopForGood() the puzzle is solved: the clock stops, and no sound that ends later opens
//                the input or resets the puzzle
//
// A wrong tap while a third-tap or time-out sound is still to end is ignored: the row has no
// icon left to lose, and the reset that sound ends in is already on its way. Nothing restarts
// or resets once the owning controller has been handed over.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/clip.h"
#include "runtime/timer.h"
#include "specialized/Niv1/scene/EpisodeTable.h"

namespace scene {

class Controller;

class Countdown {
 public:
  struct Hooks {
    std::function<void()> inputOff, inputOn;
    std::function<void()> resetGame;  // the puzzle's reset; calls restart()
  };

  // `holder` holds the clock texts and the life icons (a room, or the episode root).
  Countdown(Controller& owner, const CountdownValues& values, rt::ClipRef holder, Hooks hooks);
  ~Countdown();
  Countdown(const Countdown&) = delete;
  Countdown& operator=(const Countdown&) = delete;

  void start();
  void wrongTap();
  void restart();
  void stopForGood();

  bool finished() const { return finished_; }
  bool running() const { return myTimer && myTimer->running(); }
  // Third-tap and time-out sounds still to end.
  int resetsPending() const { return lastSounds_; }

  int _min = 0, _sec = 60;
  int _nrVieti = 0;
  rt::TimerRef myTimer;
  std::vector<rt::ClipRef> _arrVieti;

 private:
  void verificaTimp();
  void timeOut();
  void sunetGresit();
  void stopSoundG(bool last);
  void showStart();
  void showTexts(const std::string& minutes, const std::string& seconds);
  void take(int amount);
  bool stopped() const;

  Controller& owner_;
  const CountdownValues& values_;
  std::weak_ptr<rt::Clip> holder_;
  Hooks hooks_;
  bool finished_ = false;
  int lastSounds_ = 0;
};

}  // namespace scene
