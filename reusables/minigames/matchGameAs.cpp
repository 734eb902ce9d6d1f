/*
 * Plays the tower on a fixed grid of slots: a move hides one slot and shows another with the same
 * frame, and no clip changes its place for good. `start` sets up the first peg and, after the goal
 * picture, calls `arm`. Then control goes round: `pressed` lifts a disk, `released` judges the
 * drop and, unless the tower is complete, arms again. `arm` works out the top disks from what is
 * visible, so it has to follow a move, not precede it.
 */
#include "reusables/minigames/matchGameAs.h"

#include <array>

#include "reusables/ButtonClass.h"
#include "reusables/minigames/MiniGame.h"

namespace minigames {

namespace {
constexpr int kLevels = 5;
constexpr int kPegs = 3;
constexpr double kGoalMs = 3000;
}  // namespace

class HanoiPlay : public MiniGame {
 public:
  HanoiPlay(const rt::ClipRef& root, std::function<void()> onWin, std::function<void()> onClose)
      : MiniGame(root, "matchMc", std::move(onWin)), onClose_(std::move(onClose)) {
    for (int l = 0; l < kLevels; ++l)
      for (int p = 0; p < kPegs; ++p)
        slot_[l][p] = board() ? board()->child<rt::Clip>("drop_" + std::to_string(l) + std::to_string(p))
                             : nullptr;
    for (int p = 0; p < kPegs; ++p)
      peg_[p] = board() ? board()->getChildByName("b_" + std::to_string(p)) : nullptr;
  }

  void start() override {
    begin();
    for (int l = 0; l < kLevels; ++l) {
      for (int p = 0; p < kPegs; ++p) {
        if (!slot_[l][p]) continue;
        slot_[l][p]->setVisible(p == 0);
        // `towerOnLastPeg` looks for the same l + 2 on the last peg, so the two must change
        // together.
        if (p == 0) slot_[l][p]->gotoAndStop(l + 2);
      }
    }
    after(kGoalMs, [this] {
      if (auto goal = board() ? board()->getChildByName("modelMc") : nullptr) {
        goal->setVisible(false);
        board()->removeChild(goal);
      }
      arm();
    });
  }

 private:
  bool shows(int l, int p) const { return slot_[l][p] && slot_[l][p]->visible(); }

  // At the start only level 4 of peg 0 passes the test below: levels 0 to 3 have a visible slot
  // above them, and the other pegs show nothing. The exit button is made anew each time because
  // `disarm` destroys it.
  void arm() {
    for (int p = 0; p < kPegs; ++p) {
      for (int l = 0; l < kLevels; ++l) {
        // A visible slot whose slot above is hidden (or the top level) is the peg's top disk.
        if (!shows(l, p) || (l + 1 < kLevels && shows(l + 1, p))) continue;
        answer(slot_[l][p], rt::ev::kPointerDown, [this, l, p](rt::Event&) { pressed(l, p); });
      }
    }
    if (auto exit = board() ? board()->child<rt::Clip>("bt_exit") : nullptr)
      exit_ = std::make_unique<toolkit::ButtonClass>(exit, life().bind([this](rt::Event&) { close(); }), false, false);
  }

  // Goes through all slots, so it need not know which were armed. It takes off the release
  // listener too, which is why `pressed` calls it before listening for the release.
  void disarm() {
    for (auto& row : slot_)
      for (auto& s : row) {
        silence(s, rt::ev::kPointerDown);
        unlisten(s, rt::ev::kPointerUp);
      }
    if (exit_) exit_->removeAll();
    exit_.reset();
  }

  void pressed(int l, int p) {
    if (dragging_) return;
    disarm();
    dragging_ = true;
    from_ = {l, p};
    lifted_.lift(slot_[l][p]);
    listen(slot_[l][p], rt::ev::kPointerUp, [this](rt::Event&) { released(); });
  }

  // The first peg, in order, whose box overlaps the disk's hit part where it was dropped.
  int pegUnder(const rt::ClipRef& disk) const {
    auto hit = disk->getChildByName("mcHit");
    const rt::DisplayObject& probe = hit ? *hit : *disk;
    for (int p = 0; p < kPegs; ++p)
      if (peg_[p] && peg_[p]->hitTestObject(probe)) return p;
    return -1;
  }

  void released() {
    disarm();
    const auto [l, p] = from_;
    const rt::ClipRef& disk = slot_[l][p];
    lifted_.drop();
    // The test needs the disk where it was dropped, so it stands before `putBack`. After that the
    // clip is home again, and the move is recorded by frames and visibility alone.
    const int target = pegUnder(disk);
    lifted_.putBack();
    dragging_ = false;
    if (target < 0 || target == p) {
      arm();
      return;
    }
    // Counts the disks on the target peg from the bottom, which gives the index of its lowest
    // empty slot. With two disks there, level becomes 2 and slot 1 holds the disk to compare. A
    // disk of frame 5 may go onto frame 3 (3 < 5) but not onto frame 6.
    int level = 0;
    while (level < kLevels && shows(level, target)) ++level;
    // Legal onto an empty peg, or onto a bigger disk (a smaller frame number).
    const bool legal = level < kLevels &&
                       (level == 0 || slot_[level - 1][target]->currentFrame() < disk->currentFrame());
    if (!legal) {
      arm();
      return;
    }
    disk->setVisible(false);
    slot_[level][target]->gotoAndStop(disk->currentFrame());
    slot_[level][target]->setVisible(true);
    // Reads the slots, so it must come after the new one is shown.
    if (towerOnLastPeg()) return won();
    arm();
  }

  bool towerOnLastPeg() const {
    for (int l = 0; l < kLevels; ++l)
      if (!shows(l, kPegs - 1) || slot_[l][kPegs - 1]->currentFrame() != l + 2) return false;
    return true;
  }

  void close() {
    disarm();
    finish(onClose_);
  }

  std::array<std::array<rt::ClipRef, kPegs>, kLevels> slot_;
  std::array<rt::NodeRef, kPegs> peg_;
  std::function<void()> onClose_;
  std::unique_ptr<toolkit::ButtonClass> exit_;
  bool dragging_ = false;
  std::pair<int, int> from_{0, 0};
  Lifted lifted_;
};

matchGameAs::matchGameAs(const rt::ClipRef& root, std::function<void()> onWin,
                         std::function<void()> onClose) {
  play(std::make_shared<HanoiPlay>(root, std::move(onWin), std::move(onClose)));
}

}  // namespace minigames
