/*
 * Keeps the puzzle in six clips that stand for places, not pawns: alpha says whether a place is
 * taken, the frame which pawn it shows. `tapped` finds the empty place through `targetFor` and
 * slides the clip there; `landed` then writes the move into frames and alphas. Input is off from
 * the tap to the landing and is armed afresh from the alphas, unless the puzzle is solved.
 */
#include "reusables/minigames/pawnGameAs.h"

#include <vector>

#include "reusables/VarClass.h"
#include "reusables/minigames/MiniGame.h"

namespace minigames {

namespace {
constexpr int kRing = 5;
constexpr int kCentre = 5;
// A missing clip also counts as not occupied, so code that looks for an empty place tests for null
// first.
bool occupied(const rt::ClipRef& place) { return place && place->alpha() > 0.5; }
}  // namespace

class PawnPlay : public MiniGame {
 public:
  using MiniGame::MiniGame;

  void start() override {
    begin();
    for (int i = 0; i <= kCentre; ++i)
      places_.push_back(board() ? board()->child<rt::Clip>("p_" + std::to_string(i)) : nullptr);
    deal();
    arm();
  }

 private:
  // Only frames are dealt. The alphas are left alone, so the place empty at the start is the one
  // the board has at alpha 0.
  void deal() {
    std::vector<int> o = {0, 1, 2, 3, 4};
    random().shuffle(o);
    std::vector<int> shows = {1, 2, 3, 4, 5};  // ring place p shows p + 1 unless dealt
    switch (toolkit::VarClass::_nivDif) {
      case 0:  // one swap of two places
        // With `o` starting 3, 1, place 3 shows pawn 2 and place 1 shows pawn 4.
        shows[o[0]] = o[1] + 1;
        shows[o[1]] = o[0] + 1;
        break;
      case 1:  // a cycle of three places
        // With `o` starting 0, 2, 4, place 0 shows pawn 5, place 2 pawn 1 and place 4 pawn 3.
        shows[o[0]] = o[2] + 1;
        shows[o[1]] = o[0] + 1;
        shows[o[2]] = o[1] + 1;
        break;
      default:  // any arrangement
        for (int i = 0; i < kRing; ++i) shows[o[i]] = i + 1;
        break;
    }
    for (int p = 0; p < kRing; ++p)
      if (places_[p]) places_[p]->gotoAndStop(shows[p]);
  }

  void arm() {
    for (int i = 0; i <= kCentre; ++i)
      if (occupied(places_[i])) answer(places_[i], rt::ev::kClick, [this, i](rt::Event&) { tapped(i); });
  }

  void disarm() {
    for (auto& p : places_) silence(p, rt::ev::kClick);
  }

  int emptyRingPlace() const {
    for (int i = 0; i < kRing; ++i)
      if (places_[i] && !occupied(places_[i])) return i;
    return -1;
  }

  // An empty centre takes a pawn from any ring place. Otherwise the centre pawn may go to the gap
  // wherever it is, a ring pawn only from next door; the modulo closes the ring, so place 0 has
  // neighbours 4 and 1. The result -1 means the pawn cannot move.
  int targetFor(int i) const {
    if (places_[kCentre] && !occupied(places_[kCentre])) return kCentre;
    if (i == kCentre) return emptyRingPlace();
    for (int n : {(i + kRing - 1) % kRing, (i + 1) % kRing})
      if (places_[n] && !occupied(places_[n])) return n;
    return -1;
  }

  void tapped(int i) {
    disarm();
    const int to = targetFor(i);
    if (to < 0) {
      arm();
      return;
    }
    const rt::ClipRef& pawn = places_[i];
    // The tween moves the place's own clip, so its home is kept for `landed` to restore.
    const double homeX = pawn->x(), homeY = pawn->y();
    tween(pawn, 0.5, {.x = places_[to]->x(), .y = places_[to]->y()},
          {.onComplete = [this, i, to, homeX, homeY] { landed(i, to, homeX, homeY); }});
  }

  void landed(int from, int to, double homeX, double homeY) {
    places_[to]->gotoAndStop(places_[from]->currentFrame());
    places_[to]->setAlpha(1);
    // Hidden before it goes home, so the pawn is not seen jumping back.
    places_[from]->setAlpha(0);
    places_[from]->setPosition(homeX, homeY);
    if (solved()) return won();
    arm();
  }

  // Frames only: an emptied place still shows the pawn that left it.
  bool solved() const {
    for (int i = 0; i < kRing; ++i)
      if (!places_[i] || places_[i]->currentFrame() != i + 1) return false;
    return true;
  }

  std::vector<rt::ClipRef> places_;
};

pawnGameAs::pawnGameAs(const rt::ClipRef& root, std::function<void()> onWin) {
  play(std::make_shared<PawnPlay>(root, "pawnMc", std::move(onWin)));
}

}  // namespace minigames
