/*
 * Runs one timed attempt on a single tween, which moves the bar's mask, drives the clock and
 * counts as the time-out when it completes. `solved` and `timeOut` settle the score at once, then
 * wait for a sound before they call back; `leave` and the cancelling of the scope call nothing.
 * All four ways out meet in `letGo`, which drops the engine, the scope hook and `self_`, the
 * reference that keeps the state alive while the attempt runs, even without its `puzzleAs`.
 */
#include "reusables/minigames/puzzleAs.h"

#include <algorithm>
#include <cstdio>

#include "reusables/VarClass.h"
#include "runtime/scope.h"
#include "runtime/tween.h"

namespace minigames {

namespace {

constexpr int64_t kWarningMs = 11000;  // the last seconds in which the clock warns
constexpr double kMaskEmptyX = 50;     // the mask's x when no time is left
constexpr int kWarningPlays = 6;
constexpr double kSwellScale = 1.1;
constexpr double kSwellSeconds = 0.4;
constexpr int kTimeOutPenalty = 100;
constexpr int kPointsPerSecond = 5;

// Pads but does not cut: 7 gives "07", 120 gives "120". The buffer has room for any 64-bit value.
std::string twoDigits(int64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
  return buf;
}

}  // namespace

PuzzleLevel puzzleLevel(int nivDif) {
  static constexpr PuzzleLevel kLevels[] = {{2, 40}, {3, 80}, {4, 120}};
  // Difficulties outside 0 to 2 take the nearest level, which keeps the index in range: 5 gives
  // grid 4 with 120 s.
  return kLevels[std::clamp(nivDif, 0, 2)];
}

std::string clockText(int seconds, int64_t elapsedMs) {
  // With 40 s and 12345 ms elapsed, 40 - 12 = 28 and 345 / 10 = 34, shown as "28:34".
  const int64_t shown = seconds - elapsedMs / 1000;
  const int64_t hundredths = (elapsedMs % 1000) / 10;
  return twoDigits(shown) + ":" + twoDigits(hundredths);
}

// Held by `puzzleAs` and, during the attempt, by itself. The callbacks given to tweens, engine,
// scope and sounds hold it weakly, so they cannot prolong its life after `letGo`.
struct puzzleAs::State {
  PuzzleLevel level_{};
  rt::ClipRef root_;
  rt::NodeRef bar_, mask_, stars_;
  std::shared_ptr<rt::TextField> timeText_, scoreText_;
  rt::SoundRef warning_, fail_, win_;
  Callback onSolved_, onReplay_;
  std::shared_ptr<puzzle::Puzzle2DEngine> engine_;
  rt::TweenRef countdown_, swell_;
  bool warned_ = false;
  rt::ChannelRef warningChannel_;
  rt::ChannelRef lastChannel_;  // the last sound started
  // The attempt keeps itself until it has called back (or its module goes).
  std::shared_ptr<State> self_;
  rt::ScopeRef scope_;
  uint64_t cancelHook_ = 0;

  rt::ListenerKey key() const { return rt::ListenerKey(this, "puzzleAs"); }

  static int score() { return toolkit::VarClass::_level.number("punctaj"); }
  void showScore() const {
    if (scoreText_) scoreText_->setText(std::to_string(score()));
  }
  int64_t elapsedMs() const { return countdown_ ? countdown_->elapsedMs() : 0; }
  // Drops the begun second just as the clock does, so the bonus in `solved` agrees with the
  // seconds on display.
  int secondsShown() const { return level_.seconds - static_cast<int>(elapsedMs() / 1000); }

  void stopTweens() {
    if (swell_) swell_->kill();
    if (countdown_) countdown_->kill();
  }

  // Lets go of the board: the engine's listeners on the stage and the pieces go with it.
  void letGo() {
    if (engine_) engine_->removeListenersOf(this);
    engine_.reset();
    if (lastChannel_) lastChannel_->removeListener(rt::ev::kSoundComplete, key());
    if (scope_) scope_->removeOnCancel(cancelHook_);
    scope_.reset();
    // Comes last because this may be the final reference to the state. Callers hold one of their
    // own in a local until they are done.
    self_.reset();
  }

  void update() {
    if (timeText_) timeText_->setText(clockText(level_.seconds, elapsedMs()));
    // In a 40 s level nothing happens at 29000 ms elapsed, when exactly 11000 are left; the first
    // update after that warns.
    if (level_.seconds * int64_t{1000} - elapsedMs() >= kWarningMs) return;
    if (bar_) bar_->setFilters({toolkit::VarClass::GLOWS.glowsGresit});
    // What follows happens once per attempt, while the bar's filter above is set at each update
    // below the limit.
    if (warned_) return;
    warned_ = true;
    if (timeText_) timeText_->setFilters({toolkit::VarClass::GLOWS.glowsGresit});
    // Two references to one channel: the win or fail sound later replaces `lastChannel_`, and
    // `warningChannel_` remains for stopping the warning.
    if (warning_) lastChannel_ = warningChannel_ = warning_->play(0, kWarningPlays, toolkit::VarClass::_vol);
    if (bar_) swell_ = rt::tween::to(bar_, kSwellSeconds, {.scale = kSwellScale});
  }

  // Plays `sound` once and runs `then` when it has ended (at once when there is no sound).
  void playThen(const rt::SoundRef& sound, std::function<void(State&)> then) {
    if (!sound) {
      then(*this);
      return;
    }
    lastChannel_ = sound->play(0, 1, toolkit::VarClass::_vol);
    // Taken from `self_`, so this has to run before `letGo`; afterwards the pointer would be empty
    // and `then` would not be called.
    std::weak_ptr<State> weak = self_;
    lastChannel_->addListener(rt::ev::kSoundComplete, key(), [weak, then](rt::Event&) {
      if (auto s = weak.lock()) then(*s);
    });
  }

  void timeOut() {
    stopTweens();
    const int p = score();
    // The score stops at zero: 250 becomes 150, while 100 or less becomes 0.
    toolkit::VarClass::_level.set("punctaj", p > kTimeOutPenalty ? p - kTimeOutPenalty : 0);
    showScore();
    if (bar_) bar_->setScale(1);
    if (engine_) engine_->timeExpired();
    playThen(fail_, [](State& s) {
      // Keeps the state alive past `letGo`, since the lines after it still use `s`. The replay
      // callback comes last, when `running()` is already false and the root has been sent to frame
      // 9.
      auto keep = s.self_;
      auto replay = s.onReplay_;
      s.letGo();
      if (s.root_) {
        s.root_->gotoAndStop(8);
        s.root_->gotoAndStop(9);
      }
      s.showScore();
      if (replay) replay();
    });
  }

  void solved() {
    if (warningChannel_) warningChannel_->stop();
    // Read before the tweens are killed, because the count comes from the countdown. Solved after
    // 12345 ms of 40 s it is 28, which earns 140 points.
    const int shown = secondsShown();
    stopTweens();
    if (bar_) bar_->setScale(1);
    if (engine_) engine_->disableGamePlay();
    if (stars_) stars_->setAlpha(1);
    toolkit::VarClass::_level.set("punctaj", score() + kPointsPerSecond * shown);
    showScore();
    playThen(win_, [](State& s) {
      auto keep = s.self_;
      auto done = s.onSolved_;
      if (s.engine_) s.engine_->disableGamePlay();
      s.letGo();
      if (done) done();
    });
  }
};

puzzleAs::puzzleAs(puzzle::ClipClass imageClass, puzzle::ClipClass previewClass, rt::ClipRef root,
                   rt::ContainerRef container, rt::NodeRef timerBar, rt::NodeRef barMask, rt::NodeRef stars,
                   std::shared_ptr<rt::TextField> timeText, std::shared_ptr<rt::TextField> scoreText,
                   rt::SoundRef warning, rt::SoundRef fail, rt::SoundRef win, Callback onSolved,
                   std::shared_ptr<void> creator, Callback onReplay)
    : s_(std::make_shared<State>()) {
  State& s = *s_;
  s.level_ = puzzleLevel(toolkit::VarClass::_nivDif);
  s.root_ = std::move(root);
  s.bar_ = std::move(timerBar);
  s.mask_ = std::move(barMask);
  s.stars_ = std::move(stars);
  s.timeText_ = std::move(timeText);
  s.scoreText_ = std::move(scoreText);
  s.warning_ = std::move(warning);
  s.fail_ = std::move(fail);
  s.win_ = std::move(win);
  s.onSolved_ = std::move(onSolved);
  s.onReplay_ = std::move(onReplay);

  puzzle::PuzzleInitializer init;
  init.imageMCClass = std::move(imageClass);
  init.gridSize = s.level_.grid;
  init.containerMC = std::move(container);
  init.creatorObject = std::move(creator);
  init.previewContainer = std::move(previewClass);
  init.previewPosition = rt::Point{430, 0};
  s.engine_ = puzzle::Puzzle2DEngine::create(init);

  s.self_ = s_;
  // The constructor needs a current scope, as `scope_` is used just below without a null test.
  s.scope_ = rt::Scope::current();
  std::weak_ptr<State> weak = s_;
  // The returned id lets `letGo` take the hook off again when the attempt ends before the scope
  // does.
  s.cancelHook_ = s.scope_->onCancel([weak] {
    if (auto st = weak.lock()) st->letGo();
  });
  s.engine_->addListener(puzzle::Puzzle2DEngine::PUZZLE_SOLVED, s.key(), [weak](rt::Event&) {
    if (auto st = weak.lock()) st->solved();
  });
  s.engine_->enableGamePlay();
  // Without a mask on the board the clock still runs, on a node of its own.
  rt::NodeRef slider = s.mask_ ? s.mask_ : std::make_shared<rt::Clip>();
  // Started last, when the engine and its listener are in place. The duration is the level's whole
  // time, so the mask reaches its empty x just as the time runs out.
  s.countdown_ = rt::tween::to(slider, s.level_.seconds, {.x = kMaskEmptyX},
                              {.onUpdate = [weak] { if (auto st = weak.lock()) st->update(); },
                               .onComplete = [weak] { if (auto st = weak.lock()) st->timeOut(); }});
}

std::shared_ptr<puzzle::Puzzle2DEngine> puzzleAs::engine() const { return s_->engine_; }
// Stays true while the win or fail sound plays, since `letGo` runs only after it.
bool puzzleAs::running() const { return static_cast<bool>(s_->self_); }

void puzzleAs::leave() {
  // Does nothing once the attempt has ended, so it may be called twice.
  if (!s_->self_) return;
  auto keep = s_->self_;
  if (s_->warningChannel_) s_->warningChannel_->stop();
  s_->stopTweens();
  if (s_->engine_) s_->engine_->disableGamePlay();
  // Also takes the end listener off the last sound, so a win or fail sound under way no longer
  // leads to a callback.
  s_->letGo();
}

}  // namespace minigames
