/*
 * Runs the turns as a chain in which the end of each tween, timer, clip or sound starts the next
 * step: grow, look, fall, cover, roll the bubble, speak, dig, judge. `start` fixes the holes and
 * kinds in play, and the later steps share the parallel lists `objects_`, `holes_` and `kinds_`,
 * where one index means one place on the board. `series_` carries the right digs from turn to turn
 * and also picks the kind asked. A judged dig leads to the win or to `newTurn`, which resets the
 * board and enters the chain again.
 */
#include "reusables/minigames/hideGame.h"

#include <array>
#include <vector>

#include "reusables/VarClass.h"
#include "reusables/minigames/MiniGame.h"
#include "reusables/playOtherSound.h"

namespace minigames {

namespace {
constexpr double kGrowS = 0.5, kFallS = 0.5, kLookMs = 2000;
constexpr double kFallTo = 90, kStartY = -93, kStartScale = 0.05;
constexpr double kStripFirst = 170, kStripFirstS = 3, kStripReset = -350;
constexpr double kShovelParked = 500;
// Strip y and roll time of each kind, 1 to 5.
constexpr std::array<double, 5> kStripY = {170, 65, -45, -155, -250};
// The times shrink with the way from `kStripReset`: kind 1 travels 520 (from -350 to 170) in 3 s,
// kind 5 travels 100 in 1 s. A changed y changes the speed of its roll unless its time changes
// too.
constexpr std::array<double, 5> kRollS = {3, 2.5, 2, 1.5, 1};
const char* const kCovered = "gataAcoperit";
const char* const kDug = "gataSapat";
}  // namespace

class HidePlay : public MiniGame {
 public:
  using MiniGame::MiniGame;

  void start() override {
    begin();
    if (!board()) return;
    zorelle_ = board()->child<rt::Clip>("mcZorelle");
    bubble_ = board()->child<rt::Clip>("bula");
    strip_ = bubble_ ? bubble_->getChildByName("mc") : nullptr;
    shovel_ = board()->getChildByName("sapa");
    if (auto mouth = zorelle_ ? zorelle_->child<rt::Clip>("gura") : nullptr) mouth->gotoAndStop(1);
    series_ = 0;
    // Holes in play by the difficulty; the others are hidden.
    const int level = std::clamp(toolkit::VarClass::_nivDif, 0, 2);
    // Level 0 takes holes 1 to 3 and hides 0 and 4; level 1 takes 0 to 3, level 2 takes 0 to 4.
    const int first = level == 0 ? 1 : 0, count = level + 3;
    for (int i = 0; i < 5; ++i) {
      auto ob = board()->child<rt::Clip>("ob_" + std::to_string(i));
      auto gr = board()->child<rt::Clip>("gr_" + std::to_string(i));
      const bool inPlay = i >= first && i < first + count;
      if (ob) ob->setVisible(inPlay);
      if (gr) gr->setVisible(inPlay);
      // Both lists grow together, so one index names an object and its hole. It need not be the
      // number in the clip's name: at level 0, index 0 is `ob_1`.
      if (inPlay) objects_.push_back(ob), holes_.push_back(gr);
    }
    for (int k = 1; k <= count; ++k) kinds_.push_back(k);
    // Kind 1 is left out because `think` keeps it for the third question. At least three kinds are
    // in play, so the list has the two entries the first two questions need.
    for (int k = 2; k <= count; ++k) asked_.push_back(k);
    random().shuffle(asked_);
    random().shuffle(kinds_);
    for (size_t i = 0; i < objects_.size(); ++i)
      if (objects_[i]) objects_[i]->gotoAndStop(kinds_[i]);
    turn();
  }

  // Can come during any step, so the voice may be null. When a line is cut short, the mouth is put
  // back to frame 1 here.
  void close() {
    if (voice_ && voice_->playing()) {
      voice_->unloadSound();
      if (auto mouth = zorelle_ ? zorelle_->child<rt::Clip>("gura") : nullptr) mouth->gotoAndStop(1);
    }
    voice_.reset();
    disarmHoles();
    end();
  }

 private:
  // 1. The objects grow; 2. a look of 2 s; 3. they fall into their holes.
  void turn() {
    // All objects grow for the same time and only the last one carries the continuation, so
    // `grown` runs once a turn and not once per object.
    for (size_t i = 0; i < objects_.size(); ++i) {
      const bool last = i + 1 == objects_.size();
      tween(objects_[i], kGrowS, {.scale = 1},
            {.ease = rt::Ease::Linear, .onComplete = last ? std::function<void()>([this] { grown(); })
                                                            : std::function<void()>()});
    }
  }

  void grown() {
    after(kLookMs, [this] {
      for (size_t i = 0; i < objects_.size(); ++i) {
        // The callback captures its own reference, since this local is gone when the fall ends.
        const rt::ClipRef ob = objects_[i];
        const bool last = i + 1 == objects_.size();
        tween(ob, kFallS, {.y = kFallTo}, {.ease = rt::Ease::Linear, .onComplete = [this, ob, last] {
                ob->setVisible(false);
                if (last) fallen();
              }});
      }
    });
  }

  // 4. Every hole is covered; the first hole's covering clip says when.
  void fallen() {
    for (auto& gr : holes_) gr->gotoAndStop(2);
    // The first hole speaks for all, as they start covering together. The same hole is listened to
    // again next turn, so the listener is removed at its first event.
    const rt::ClipRef first = holes_.front();
    listen(first, kCovered, [this, first](rt::Event&) {
      unlisten(first, kCovered);
      think();
    });
  }

  // 5. The bubble rolls through every kind; 6. it rolls again, to the kind asked.
  void think() {
    if (zorelle_) zorelle_->gotoAndStop(2);
    if (bubble_) bubble_->setAlpha(1);
    // This first roll ends at y 170 whatever is asked; only the second one stops at the answer.
    tween(strip_, kStripFirstS, {.y = kStripFirst}, {.ease = rt::Ease::Linear, .onComplete = [this] {
            strip_->setY(kStripReset);
            // `asked_` is reshuffled only after a wrong dig, so a series asks two different kinds
            // from 2 up and then kind 1. With `asked_` as {3, 2, 4} the questions are 3, 2, 1.
            asking_ = series_ < 2 ? asked_[series_] : 1;
            tween(strip_, kRollS[asking_ - 1], {.y = kStripY[asking_ - 1]},
                  {.ease = rt::Ease::Linear, .onComplete = [this] { ask(); }});
          }});
  }

  // 7. She says which; 8. then the holes may be dug.
  void ask() {
    if (zorelle_) zorelle_->gotoAndStop(1);
    auto mouth = zorelle_ ? zorelle_->child<rt::Clip>("gura") : nullptr;
    // The holes are armed by the end of the voice line, so a click while she speaks digs nothing.
    voice_ = std::make_unique<toolkit::playOtherSound>("j8_2", mouth, life().bind([this] { armHoles(); }));
  }

  void armHoles() {
    voice_.reset();
    for (size_t i = 0; i < holes_.size(); ++i)
      answer(holes_[i], rt::ev::kClick, [this, i](rt::Event&) { dig(i); });
    // `disarmHoles` stops this by the same name, so the two strings must match.
    everyFrame("shovel", [this] {
      if (!shovel_) return;
      rt::Point p = pointerIn(*shovel_);
      shovel_->setPosition(p.x, p.y);
    });
  }

  void disarmHoles() {
    for (auto& gr : holes_) silence(gr, rt::ev::kClick);
    stopFrame("shovel");
    if (shovel_) shovel_->setX(kShovelParked);
  }

  void dig(size_t i) {
    // Comes first so that a turn takes one dig: clicks on other holes during the digging clip and
    // the sound are not answered.
    disarmHoles();
    const rt::ClipRef hole = holes_[i];
    hole->gotoAndStop(3);
    // The object shows when the hole is dug, at the digging clip's end.
    listen(hole, kDug, [this, hole, i](rt::Event&) {
      unlisten(hole, kDug);
      objects_[i]->setVisible(true);
      judge(objects_[i]->currentFrame() == asking_);
    });
  }

  void judge(bool right) {
    if (right) {
      // `series_` is still the count before this dig, so the three right digs light `v_0`, `v_1`
      // and `v_2` in turn.
      if (auto mark = board()->child<rt::Clip>("v_" + std::to_string(series_))) mark->gotoAndStop(2);
      playGood([this](rt::Event&) {
        hideBubble();
        // Tested before the increment: 2 earlier right digs make this one the third.
        if (series_ == 2) return won();
        ++series_;
        newTurn();
      });
      return;
    }
    playBad([this](rt::Event&) {
      hideBubble();
      series_ = 0;
      random().shuffle(asked_);
      for (int m = 0; m < 3; ++m)
        if (auto mark = board()->child<rt::Clip>("v_" + std::to_string(m))) mark->gotoAndStop(1);
      newTurn();
    });
  }

  void hideBubble() {
    // The next turn's first roll starts from here, so the strip goes back as well as the bubble
    // being hidden.
    if (strip_) strip_->setY(kStripReset);
    if (bubble_) bubble_->setAlpha(0);
  }

  // `turn` tweens the scale alone, so all else the last turn changed is undone here: the objects
  // lie at y 90 in full size, and those not dug are hidden. The small start scale gives the growth
  // its way to go.
  void newTurn() {
    random().shuffle(kinds_);
    for (auto& gr : holes_) gr->gotoAndStop(1);
    for (size_t i = 0; i < objects_.size(); ++i) {
      const rt::ClipRef& ob = objects_[i];
      ob->setY(kStartY);
      ob->setScale(kStartScale);
      ob->gotoAndStop(kinds_[i]);
      ob->setVisible(true);
    }
    turn();
  }

  rt::ClipRef zorelle_, bubble_;
  rt::NodeRef strip_, shovel_;
  std::vector<rt::ClipRef> objects_, holes_;
  std::vector<int> kinds_, asked_;
  int series_ = 0;  // right digs in the current series
  int asking_ = 0;  // the kind asked in this turn
  std::unique_ptr<toolkit::playOtherSound> voice_;
};

hideGame::hideGame(const rt::ClipRef& root, rt::SoundRef rightSound, rt::SoundRef wrongSound,
                   std::function<void()> onWin) {
  play(std::make_shared<HidePlay>(root, "hideMc", std::move(onWin), std::move(rightSound),
                                    std::move(wrongSound)));
}

// The class named here must be the one handed to `play` in the constructor.
void hideGame::inchideJoc() { as<HidePlay>().close(); }

}  // namespace minigames
