/*
 * Runs both catch games with one engine, CatchPlay, which a constant rule table turns into the
 * gold or the school variant. A repeating timer drops the objects one after another, and each
 * update of a fall tests the visible objects against the carrier, which tilt readings move once a
 * frame. A hit goes to the variant's judge, which counts it and may end play. Ending first freezes
 * the falls and the drop timer, and the outcome is reported only when the closing sound calls
 * back. The two public classes at the end just choose the table and pass their arguments on.
 */
#include "reusables/minigames/catchGame.h"

#include <algorithm>
#include <array>
#include <optional>

#include "reusables/VarClass.h"
#include "reusables/minigames/MiniGame.h"

namespace minigames {

namespace {

// What tells the twins apart.
struct CatchRules {
  const char* carrier;
  double tiltFactor;
  double left, right;  // carrier x limits, in the board's coordinates
  // Frame numbers the objects can show. Gold reads them by object index, so it needs at least one
  // entry per object; school cycles through them.
  std::vector<int> kinds;
  std::array<double, 3> intervalMs;  // by _nivDif
  std::array<double, 3> fallSeconds;
  bool school;
};

// Kinds 1 to 4 count as treasure and 5 to 8 as junk, so a round of ten drops brings six good
// objects and four bad.
const CatchRules kGold{"vagon", 70, -360, 320, {1, 2, 3, 4, 5, 6, 7, 8, 2, 3},
                       {2000, 1500, 1000}, {4, 3, 2}, false};
const CatchRules kSchool{"cos", 100, -330, 340, {1, 2, 3, 4}, {2000, 1000, 500}, {7, 6, 5}, true};

constexpr double kFirstDropMs = 500;
constexpr double kFallTo = 380;
constexpr int kGoldWins = 10, kGoldLives = 3, kSchoolWins = 5;

// Keeps the index inside the three-entry tables: a level of 3 reads entry 2, and -1 reads entry 0.
int levelIndex() { return std::clamp(toolkit::VarClass::_nivDif, 0, 2); }

}  // namespace

class CatchPlay : public MiniGame {
 public:
  CatchPlay(const CatchRules& rules, std::vector<rt::ClipRef> objects, std::vector<rt::ClipRef> marks,
            const rt::ClipRef& root, rt::SoundRef good, rt::SoundRef bad, std::vector<std::string> voices,
            std::function<void()> onWin, std::function<void(rt::Event&)> onLose)
      : MiniGame(root, "gameMc", std::move(onWin), std::move(good), std::move(bad)),
        rules_(rules),
        objects_(std::move(objects)),
        marks_(std::move(marks)),
        voices_(std::move(voices)),
        onLose_(std::move(onLose)),
        kinds_(rules.kinds) {
    carrier_ = board() ? board()->child<rt::Clip>(rules_.carrier) : nullptr;
    hit_ = carrier_ ? carrier_->getChildByName("hitMc") : nullptr;
    falls_.resize(objects_.size());
  }

  void start() override {
    begin();
    random().shuffle(objects_);
    random().shuffle(kinds_);
    // Homes are recorded after the shuffle so that homes_[k] belongs to objects_[k]. A null object
    // still gets an entry, which keeps the indices aligned.
    for (auto& o : objects_) homes_.push_back(o ? rt::Point{o->x(), o->y()} : rt::Point{});
    if (rules_.school) {
      wanted_ = random().roundIn(0, 3) + 1;
      if (carrier_) carrier_->gotoAndStop(wanted_);
    }
    everyFrame("carrier", [this] { moveCarrier(); });
    listenTilt([this](double a) { tilt_ = a; });
    dropTimer_ = after(kFirstDropMs, [this] { drop(); });
  }

  void close() { end(); }

 private:
  void moveCarrier() {
    // Until the first tilt reading arrives the carrier stays where it is.
    if (!tilt_ || !carrier_) return;
    // Positive tilt moves left. A reading of 0.1 shifts the gold cart 7 units per frame and the
    // school basket 10.
    const double x = carrier_->x() - *tilt_ * rules_.tiltFactor;
    carrier_->setX(std::clamp(x, rules_.left, rules_.right));
  }

  void stopCarrier() {
    stopFrame("carrier");
    unlistenTilt();
  }

  void drop() {
    const int k = next_;
    const rt::ClipRef& o = objects_[k];
    int kind;
    if (rules_.school) {
      // The cursor runs apart from the object index and is not reset with it: with four kinds and
      // ten objects, the second round starts at entry 2.
      kind = kinds_[cursor_];
      cursor_ = (cursor_ + 1) % static_cast<int>(kinds_.size());
    } else {
      kind = kinds_[k];
    }
    if (o) {
      o->setAlpha(1);
      o->gotoAndStop(kind);
      // A new fall replaces one still under way, from the object's home.
      if (falls_[k] && falls_[k]->active()) {
        // At school level 2, ten drops 500 ms apart take 5 s, as long as one fall, so an object's
        // turn can return while it is still falling.
        falls_[k]->kill();
        goHome(k);
      }
      falls_[k] = tween(o, rules_.fallSeconds[levelIndex()], {.y = kFallTo},
                        {.onUpdate = [this] { catchTest(); }, .onComplete = [this, k] { missed(k); }});
    }
    // The timer rearms itself and reads the level each time, so a changed difficulty applies from
    // the next drop.
    dropTimer_ = after(rules_.intervalMs[levelIndex()], [this] { drop(); });
    if (++next_ == static_cast<int>(objects_.size())) {
      next_ = 0;
      random().shuffle(kinds_);
    }
  }

  void goHome(int k) {
    if (objects_[k]) objects_[k]->setPosition(homes_[k].x, homes_[k].y);
  }

  // A miss costs nothing; alpha 0 also takes the object out of catchTest() until it is dropped
  // again.
  void missed(int k) {
    objects_[k]->setAlpha(0);
    goHome(k);
  }

  // Any fall's update tests all objects but takes at most one catch. The caught object is hidden
  // and sent home before judging, so it cannot count twice; its frame still tells its kind.
  void catchTest() {
    if (!hit_ || over_) return;
    for (size_t k = 0; k < objects_.size(); ++k) {
      const rt::ClipRef& o = objects_[k];
      if (!o || o->alpha() <= 0 || !o->hitTestObject(*hit_)) continue;
      if (falls_[k]) falls_[k]->kill();
      o->setAlpha(0);
      goHome(static_cast<int>(k));
      if (rules_.school) judgeSchool(o->currentFrame());
      else judgeGold(o->currentFrame());
      return;
    }
  }

  void judgeGold(int kind) {
    if (kind < 5) {
      // The old count picks the voice and the new one the counter frame: the first catch plays
      // voices_[0] and shows frame 2.
      const int n = good_++;
      rt::SoundRef voice = n < static_cast<int>(voices_.size()) ? rt::Sound::fromLibrary(voices_[n]) : nullptr;
      if (carrier_)
        if (auto nr = carrier_->child<rt::Clip>("nr")) nr->gotoAndStop(good_ + 1);
      if (good_ < kGoldWins) {
        playOnce(voice);
        return;
      }
      // over_ blocks further catches while the cart keeps rolling under the last voice.
      endOfPlay(/*keepCarrier=*/true);
      playOnce(voice, [this](rt::Event&) { won(); });
      return;
    }
    if (lost_ < static_cast<int>(marks_.size()) && marks_[lost_]) marks_[lost_]->gotoAndStop(2);
    // The third piece of junk marks marks_[2], raises lost_ to 3 and ends the game.
    if (++lost_ < kGoldLives) {
      playBad();
      return;
    }
    endOfPlay(false);
    playBad([this](rt::Event& e) { finish(onLose_, e); });
  }

  void judgeSchool(int kind) {
    if (kind == wanted_) {
      if (good_ < static_cast<int>(marks_.size()) && marks_[good_]) marks_[good_]->gotoAndStop(2);
      ++good_;
      // The new wish may repeat the old one. Objects already falling keep their kind and are
      // judged against the new wish.
      wanted_ = random().roundIn(0, 3) + 1;
      if (carrier_) carrier_->gotoAndStop(wanted_);
      if (good_ < kSchoolWins) {
        playGood();
        return;
      }
      endOfPlay(false);
      playGood([this](rt::Event&) { won(); });
      return;
    }
    // School has no lives: one wrong catch ends the game.
    endOfPlay(false);
    playBad([this](rt::Event& e) { finish(onLose_, e); });
  }

  // Every object home (its visibility left as it is), every fall and the drop timer stopped;
  // the carrier too, unless it rolls on until the winning voice ends.
  void endOfPlay(bool keepCarrier) {
    over_ = true;
    for (size_t k = 0; k < objects_.size(); ++k) {
      if (falls_[k]) falls_[k]->kill();
      goHome(static_cast<int>(k));
    }
    if (dropTimer_) dropTimer_->cancel();
    if (!keepCarrier) stopCarrier();
  }

  // A reference, so the table must outlive the play; kGold and kSchool have static storage.
  const CatchRules& rules_;
  std::vector<rt::ClipRef> objects_, marks_;
  std::vector<std::string> voices_;  // gold: the voices that count the good catches
  std::function<void(rt::Event&)> onLose_;
  std::vector<int> kinds_;
  std::vector<rt::Point> homes_;
  std::vector<rt::TweenRef> falls_;
  rt::ClipRef carrier_;
  rt::NodeRef hit_;
  rt::TimerRef dropTimer_;
  std::optional<double> tilt_;
  int next_ = 0;    // the object to drop next
  int cursor_ = 0;  // school: the next entry of the kinds list
  int wanted_ = 0;  // school: the kind the basket shows
  int good_ = 0;    // good (gold) or right (school) catches
  int lost_ = 0;    // gold: lives used
  bool over_ = false;
};

catchGame::catchGame(std::vector<rt::ClipRef> objects, std::vector<rt::ClipRef> lives,
                     const rt::ClipRef& root, rt::SoundRef /*catchSound*/, rt::SoundRef badSound,
                     std::vector<std::string> voices, std::function<void()> onWin,
                     std::function<void(rt::Event&)> onLose) {
  // Good gold catches are announced by the counting voices, so the base class gets no good sound.
  play(std::make_shared<CatchPlay>(kGold, std::move(objects), std::move(lives), root, nullptr,
                                     std::move(badSound), std::move(voices), std::move(onWin),
                                     std::move(onLose)));
}

catchGameSchool::catchGameSchool(std::vector<rt::ClipRef> objects, std::vector<rt::ClipRef> marks,
                                 const rt::ClipRef& root, rt::SoundRef rightSound,
                                 rt::SoundRef wrongSound, std::function<void()> onWin,
                                 std::function<void(rt::Event&)> onWrong,
                                 std::function<void()> /*onClose*/) {
  play(std::make_shared<CatchPlay>(kSchool, std::move(objects), std::move(marks), root,
                                     std::move(rightSound), std::move(wrongSound),
                                     std::vector<std::string>{}, std::move(onWin), std::move(onWrong)));
}

// The cast relies on the constructor having started a CatchPlay. The caller reports the closing
// itself.
void catchGameSchool::inchideJoc() { as<CatchPlay>().close(); }

}  // namespace minigames
