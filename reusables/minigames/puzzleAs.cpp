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

std::string twoDigits(int64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
  return buf;
}

}  // namespace

PuzzleLevel puzzleLevel(int nivDif) {
  static constexpr PuzzleLevel kLevels[] = {{2, 40}, {3, 80}, {4, 120}};
  return kLevels[std::clamp(nivDif, 0, 2)];
}

std::string clockText(int seconds, int64_t elapsedMs) {
  const int64_t shown = seconds - elapsedMs / 1000;
  const int64_t hundredths = (elapsedMs % 1000) / 10;
  return twoDigits(shown) + ":" + twoDigits(hundredths);
}

struct puzzleAs::State {
  PuzzleLevel level{};
  rt::ClipRef root;
  rt::NodeRef bar, mask, stars;
  std::shared_ptr<rt::TextField> timeText, scoreText;
  rt::SoundRef warning, fail, win;
  Callback onSolved, onReplay;
  std::shared_ptr<puzzle::Puzzle2DEngine> engine;
  rt::TweenRef countdown, swell;
  bool warned = false;
  rt::ChannelRef warningChannel;
  rt::ChannelRef lastChannel;  // the last sound started
  // The attempt keeps itself until it has called back (or its module goes).
  std::shared_ptr<State> self;
  rt::ScopeRef scope;
  uint64_t cancelHook = 0;

  rt::ListenerKey key() const { return rt::ListenerKey(this, "puzzleAs"); }

  static int score() { return toolkit::VarClass::_level.number("punctaj"); }
  void showScore() const {
    if (scoreText) scoreText->setText(std::to_string(score()));
  }
  int64_t elapsedMs() const { return countdown ? countdown->elapsedMs() : 0; }
  int secondsShown() const { return level.seconds - static_cast<int>(elapsedMs() / 1000); }

  void stopTweens() {
    if (swell) swell->kill();
    if (countdown) countdown->kill();
  }

  // Lets go of the board: the engine's listeners on the stage and the pieces go with it.
  void letGo() {
    if (engine) engine->removeListenersOf(this);
    engine.reset();
    if (lastChannel) lastChannel->removeListener(rt::ev::kSoundComplete, key());
    if (scope) scope->removeOnCancel(cancelHook);
    scope.reset();
    self.reset();
  }

  void update() {
    if (timeText) timeText->setText(clockText(level.seconds, elapsedMs()));
    if (level.seconds * int64_t{1000} - elapsedMs() >= kWarningMs) return;
    if (bar) bar->setFilters({toolkit::VarClass::GLOWS.glowsGresit});
    if (warned) return;
    warned = true;
    if (timeText) timeText->setFilters({toolkit::VarClass::GLOWS.glowsGresit});
    if (warning) lastChannel = warningChannel = warning->play(0, kWarningPlays, toolkit::VarClass::_vol);
    if (bar) swell = rt::tween::to(bar, kSwellSeconds, {.scale = kSwellScale});
  }

  // Plays `sound` once and runs `then` when it has ended (at once when there is no sound).
  void playThen(const rt::SoundRef& sound, std::function<void(State&)> then) {
    if (!sound) {
      then(*this);
      return;
    }
    lastChannel = sound->play(0, 1, toolkit::VarClass::_vol);
    std::weak_ptr<State> weak = self;
    lastChannel->addListener(rt::ev::kSoundComplete, key(), [weak, then](rt::Event&) {
      if (auto s = weak.lock()) then(*s);
    });
  }

  void timeOut() {
    stopTweens();
    const int p = score();
    toolkit::VarClass::_level.set("punctaj", p > kTimeOutPenalty ? p - kTimeOutPenalty : 0);
    showScore();
    if (bar) bar->setScale(1);
    if (engine) engine->timeExpired();
    playThen(fail, [](State& s) {
      auto keep = s.self;
      auto replay = s.onReplay;
      s.letGo();
      if (s.root) {
        s.root->gotoAndStop(8);
        s.root->gotoAndStop(9);
      }
      s.showScore();
      if (replay) replay();
    });
  }

  void solved() {
    if (warningChannel) warningChannel->stop();
    const int shown = secondsShown();
    stopTweens();
    if (bar) bar->setScale(1);
    if (engine) engine->disableGamePlay();
    if (stars) stars->setAlpha(1);
    toolkit::VarClass::_level.set("punctaj", score() + kPointsPerSecond * shown);
    showScore();
    playThen(win, [](State& s) {
      auto keep = s.self;
      auto done = s.onSolved;
      if (s.engine) s.engine->disableGamePlay();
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
  s.level = puzzleLevel(toolkit::VarClass::_nivDif);
  s.root = std::move(root);
  s.bar = std::move(timerBar);
  s.mask = std::move(barMask);
  s.stars = std::move(stars);
  s.timeText = std::move(timeText);
  s.scoreText = std::move(scoreText);
  s.warning = std::move(warning);
  s.fail = std::move(fail);
  s.win = std::move(win);
  s.onSolved = std::move(onSolved);
  s.onReplay = std::move(onReplay);

  puzzle::PuzzleInitializer init;
  init.imageMCClass = std::move(imageClass);
  init.gridSize = s.level.grid;
  init.containerMC = std::move(container);
  init.creatorObject = std::move(creator);
  init.previewContainer = std::move(previewClass);
  init.previewPosition = rt::Point{430, 0};
  s.engine = puzzle::Puzzle2DEngine::create(init);

  s.self = s_;
  s.scope = rt::Scope::current();
  std::weak_ptr<State> weak = s_;
  s.cancelHook = s.scope->onCancel([weak] {
    if (auto st = weak.lock()) st->letGo();
  });
  s.engine->addListener(puzzle::Puzzle2DEngine::PUZZLE_SOLVED, s.key(), [weak](rt::Event&) {
    if (auto st = weak.lock()) st->solved();
  });
  s.engine->enableGamePlay();
  // Without a mask on the board the clock still runs, on a node of its own.
  rt::NodeRef slider = s.mask ? s.mask : std::make_shared<rt::Clip>();
  s.countdown = rt::tween::to(slider, s.level.seconds, {.x = kMaskEmptyX},
                              {.onUpdate = [weak] { if (auto st = weak.lock()) st->update(); },
                               .onComplete = [weak] { if (auto st = weak.lock()) st->timeOut(); }});
}

std::shared_ptr<puzzle::Puzzle2DEngine> puzzleAs::engine() const { return s_->engine; }
bool puzzleAs::running() const { return static_cast<bool>(s_->self); }

}  // namespace minigames
