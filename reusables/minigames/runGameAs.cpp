/*
 * Runs the runner board on two clocks: a per-frame step moves the ground, the arrow and the
 * companion, while tweens carry the obstacles across and judge them on each update. The
 * companion's current frame is the shared state: presses, releases and the landing event set it,
 * and judge compares it with the frame an obstacle needs. Passes count up in series_; when the
 * sound of the fifth ends, finale stops the input, the step and the obstacles before the closing
 * run. start has to find the clips before arm hooks anything up.
 */
#include "reusables/minigames/runGameAs.h"

#include <vector>

#include "reusables/VarClass.h"
#include "reusables/minigames/MiniGame.h"

namespace minigames {

namespace {
constexpr int kTiles = 20, kMarks = 5;
// In a duck the companion slides left by 5 a frame while its x is above 350: from 352 it takes one
// step to 347 and stays there.
constexpr double kTileStep = 2, kDuckDrift = 5, kDuckStop = 350;
constexpr double kFollowFrom = 40, kFollowTo = 700;
constexpr double kBeeGone = -335, kRunTo = 550, kRunS = 2;
constexpr int kRunning = 1, kJumping = 2, kDucking = 3;
const char* const kLanded = "gataSalt";
const char* const kTrampolineDone = "gataSageata";

// One obstacle's crossing: where from and to, how long, and how long to wait before it.
struct Crossing {
  double delayMs, fromX, toX, seconds;
};
}  // namespace

class RunPlay : public MiniGame {
 public:
  using MiniGame::MiniGame;

  void start() override {
    begin();
    if (!board()) return;
    for (int i = 0; i < kTiles; ++i) tiles_.push_back(board()->getChildByName("b_" + std::to_string(i)));
    arrow_ = board()->child<rt::Clip>("sageata");
    dorbo_ = board()->child<rt::Clip>("dorbo");
    obstacles_[0].clip = board()->child<rt::Clip>("piatra");
    obstacles_[0].needs = kJumping;
    obstacles_[1].clip = board()->child<rt::Clip>("albina");
    obstacles_[1].needs = kDucking;
    if (arrow_) {
      arrow_->setVisible(false);
      arrow_->setAlpha(1);
    }
    // b_0 opens as the end of the queue, so the first tile to leave on the left is placed behind
    // it.
    last_ = tiles_.empty() ? nullptr : tiles_.front();
    arm();
  }

 private:
  struct Obstacle {
    rt::ClipRef clip;
    int needs = 0;  // the companion's frame that gets past it
    int looks = 0;
    bool hit = false, passed = false;
    rt::TimerRef wait;
    rt::TweenRef crossing;
  };
  enum { kStone = 0, kBee = 1 };

  void arm() {
    if (arrow_) arrow_->setVisible(true);
    everyFrame("step", [this] { step(); });
    listen(board(), rt::ev::kPointerDown, [this](rt::Event&) { pressed(); });
    // A release ends only a duck; a jump goes on until its clip raises kLanded.
    listen(board(), rt::ev::kPointerUp, [this](rt::Event&) {
      if (dorbo_ && dorbo_->currentFrame() == kDucking) dorbo_->gotoAndStop(kRunning);
    });
    obstacles_[kStone].looks = 5;
    obstacles_[kBee].looks = 3;
    const int level = std::clamp(toolkit::VarClass::_nivDif, 0, 2);
    if (level == 0) {
      after(500, [this] { oneAtATime(); });
      return;
    }
    bee_ = level == 1 ? Crossing{1000, -105, 895, 6} : Crossing{500, -105, 895, 5};
    // Wait and crossing add up to each obstacle's period: 7 s for the bee and 7.5 s for the stone
    // at difficulty 1, 5.5 s and 6.2 s at difficulty 2. The periods differ, so the order and
    // spacing of the two keep shifting.
    stone_ = level == 1 ? Crossing{500, 885, -100, 7} : Crossing{200, 885, -100, 6};
    cycle(kBee);
    cycle(kStone);
  }

  void step() {
    // Every tile moves, then a tile gone past the left edge goes after the one put there last.
    for (const auto& tile : tiles_)
      if (tile) tile->setX(tile->x() - kTileStep);
    // Kept apart from the loop above so that last_ has already moved in this frame; otherwise a
    // tile could be placed 2 too far to the right. With tiles 100 wide, one is taken once its x is
    // below -50 and lands 50 to the right of last_.
    for (const auto& tile : tiles_) {
      if (!tile) continue;
      if (tile->x() < -tile->width() / 2 && last_) {
        tile->setX(last_->x() + last_->width() / 2);
        last_ = tile;
      }
    }
    if (!dorbo_ || !arrow_) return;
    rt::Point p = pointerIn(*arrow_);
    arrow_->setPosition(p.x, p.y);
    const bool ducking = dorbo_->currentFrame() == kDucking;
    if (ducking && dorbo_->x() > kDuckStop) dorbo_->setX(dorbo_->x() - kDuckDrift);
    // The companion follows the arrow only strictly between 40 and 700 and otherwise stays where
    // it stood. Ducking is excluded because following would overwrite the drift set just above.
    if (!finished_ && !ducking && arrow_->x() > kFollowFrom && arrow_->x() < kFollowTo)
      dorbo_->setX(arrow_->x());
    arrow_->gotoAndStop(arrow_->y() < 0 ? 1 : 2);
  }

  void pressed() {
    if (!dorbo_ || !arrow_) return;
    if (arrow_->currentFrame() == 1) {
      dorbo_->gotoAndStop(kJumping);
      // Without this return to the running frame the companion would stay on the jump frame, which
      // gets past any stone.
      listen(dorbo_, kLanded, [this](rt::Event&) {
        unlisten(dorbo_, kLanded);
        dorbo_->gotoAndStop(kRunning);
      });
    } else {
      dorbo_->gotoAndStop(kDucking);
    }
  }

  // Difficulty 0: a stone or a bee, one after the other.
  void oneAtATime() {
    if (finished_) return;
    const bool bee = random().roundIn(0, 1) == 1;
    // cross does not read delayMs, hence the 0. The next obstacle is chosen 500 ms after this one
    // has finished, so at this difficulty two never cross together.
    cross(bee ? kBee : kStone, bee ? Crossing{0, -100, 885, 7} : Crossing{0, 885, -100, 8},
          [this] { after(500, [this] { oneAtATime(); }); });
  }

  // Difficulties 1 and 2: the bee and the stone each on a cycle of its own.
  void cycle(int which) {
    const Crossing& c = which == kBee ? bee_ : stone_;
    // The wait is kept so that finale can cancel it. The crossing's end calls cycle again, which
    // makes the loop.
    obstacles_[which].wait = after(c.delayMs, [this, which] {
      if (finished_) return;
      cross(which, which == kBee ? bee_ : stone_, [this, which] { cycle(which); });
    });
  }

  // Starts one crossing and clears the verdict of the one before, so each crossing counts once as
  // a pass at most. `then` runs only at the tween's end: without a clip the chain stops here.
  void cross(int which, const Crossing& c, std::function<void()> then) {
    Obstacle& o = obstacles_[which];
    if (!o.clip) return;
    o.hit = o.passed = false;
    // Picks one of the looks at random: with 5 looks the draw is 0 to 4, which gives frames 1 to
    // 5.
    o.clip->gotoAndStop(random().roundIn(0, o.looks - 1) + 1);
    o.clip->setX(c.fromX);
    o.crossing = tween(o.clip, c.seconds, {.x = c.toX},
                       {.onUpdate = [this, which] { judge(which); }, .onComplete = std::move(then)});
  }

  // Called on each tween update, so it sees the same overlap many times; `hit` and `passed` make
  // each verdict count once. A pass does not end the judging: leaving the needed frame while the
  // boxes still overlap is a hit.
  void judge(int which) {
    Obstacle& o = obstacles_[which];
    if (finished_ || o.hit || !dorbo_) return;
    auto hitArea = dorbo_->getChildByName("hitMc");
    if (!hitArea || !o.clip->hitTestObject(*hitArea)) return;
    if (dorbo_->currentFrame() != o.needs) {
      o.hit = true;
      // Only marks already on frame 2 light their star; a claimed mark whose sound is still
      // playing is not among them yet.
      for (auto& mark : marks())
        if (mark && mark->currentFrame() == 2) star(mark, true);
      playBad([this](rt::Event&) {
        for (auto& mark : marks()) {
          if (!mark) continue;
          mark->gotoAndStop(1);
          star(mark, false);
        }
        series_ = 0;
      });
      return;
    }
    // series_ stays at 5 after the last claim, and this check keeps `claimed` within 0 to 4, the
    // valid indexes of marks().
    if (o.passed || series_ >= kMarks) return;
    o.passed = true;
    const int claimed = series_++;
    const rt::ClipRef mark = marks()[claimed];
    star(mark, true);
    playGood([this, mark, claimed](rt::Event&) {
      star(mark, false);
      if (mark) mark->gotoAndStop(2);
      if (claimed == kMarks - 1) finale();
    });
  }

  std::vector<rt::ClipRef> marks() const {
    std::vector<rt::ClipRef> m;
    for (int i = 0; i < kMarks; ++i) m.push_back(board()->child<rt::Clip>("v_" + std::to_string(i)));
    return m;
  }

  static void star(const rt::ClipRef& mark, bool shown) {
    if (auto s = mark ? mark->getChildByName("stea") : nullptr) s->setAlpha(shown ? 1 : 0);
  }

  void finale() {
    finished_ = true;
    if (arrow_) arrow_->setVisible(false);
    if (auto bee = obstacles_[kBee].clip) bee->setY(kBeeGone);
    stopFrame("step");
    unlisten(board(), rt::ev::kPointerDown);
    unlisten(board(), rt::ev::kPointerUp);
    // This covers the stored waits and the running crossings. The 500 ms wait of difficulty 0 is
    // not stored; the finished_ check in oneAtATime stops that chain.
    for (auto& o : obstacles_) {
      if (o.wait) o.wait->cancel();
      if (o.crossing) o.crossing->kill();
    }
    if (!dorbo_) return;
    dorbo_->gotoAndStop(kRunning);
    tween(dorbo_, kRunS, {.x = kRunTo}, {.onComplete = [this] {
            for (auto& tile : tiles_)
              if (tile) tile->setVisible(false);
            dorbo_->setVisible(false);
            // Listening starts before the board changes frame, so an event raised early on frame 2
            // is not missed.
            listen(board(), kTrampolineDone, [this](rt::Event&) { won(); });
            board()->gotoAndStop(2);
          }});
  }

  std::vector<rt::NodeRef> tiles_;
  rt::NodeRef last_;  // the tile moved last
  rt::ClipRef arrow_, dorbo_;
  Obstacle obstacles_[2];
  Crossing bee_{}, stone_{};
  int series_ = 0;  // passes claimed in the current series
  bool finished_ = false;
};

runGameAs::runGameAs(const rt::ClipRef& root, rt::SoundRef passSound, rt::SoundRef hitSound,
                     std::function<void()> onWin) {
  play(std::make_shared<RunPlay>(root, "runMc", std::move(onWin), std::move(passSound), std::move(hitSound)));
}

}  // namespace minigames
