/*
 * Deals a random set of wanted kinds to the outlines, then takes the player through one drag at a
 * time. A press disarms all presses and lifts the shape; the release finds the outline under it
 * and compares kinds. Presses come back at once after a miss, or when the right or wrong sound
 * ends, and this keeps the counters from changing under a running sound. The last outline filled
 * or the third wrong drop ends the game instead of arming again.
 */
#include "reusables/minigames/shapeGameAs.h"

#include <numeric>
#include <vector>

#include "reusables/VarClass.h"
#include "reusables/minigames/MiniGame.h"

namespace minigames {

namespace {
constexpr int kShapes = 12;
constexpr int kMarks = 3;
}  // namespace

class ShapePlay : public MiniGame {
 public:
  ShapePlay(const rt::ClipRef& root, rt::SoundRef right, rt::SoundRef wrong,
            std::function<void()> onLose, std::function<void()> onWin)
      : MiniGame(root, "shapeMc", std::move(onWin), std::move(right), std::move(wrong)),
        onLose_(std::move(onLose)) {
    // A missing shape is kept as null, so index i still stands for kind i + 1.
    for (int i = 0; i < kShapes; ++i)
      shapes_.push_back(board() ? board()->child<rt::Clip>("drag_" + std::to_string(i)) : nullptr);
  }

  void start() override {
    begin();
    deal();
    for (int i = 0; i < kShapes; ++i)
      listen(shapes_[i], rt::ev::kPointerUp, [this, i](rt::Event&) { released(i); });
    arm();
  }

 private:
  // Counts on targets_ being empty, as it only appends to it.
  void deal() {
    wrongDrops_ = 0;
    filled_ = 0;
    for (int m = 0; m < kMarks; ++m)
      if (auto mark = board() ? board()->child<rt::Clip>("v_" + std::to_string(m)) : nullptr)
        mark->gotoAndStop(1);
    const int level = toolkit::VarClass::_nivDif;
    auto forme = board() ? board()->child<rt::Clip>("forme") : nullptr;
    if (!forme) return;
    // The layout's frame is set before its outlines are looked up by name, as each difficulty has
    // its own. At difficulty 1 the names run drop_10, drop_11 and so on, up to the first one not
    // found.
    forme->gotoAndStop(level + 1);
    for (int k = 0;; ++k) {
      auto target = forme->child<rt::Clip>("drop_" + std::to_string(level) + std::to_string(k));
      if (!target) break;
      targets_.push_back(target);
    }
    std::vector<int> list(kShapes);
    std::iota(list.begin(), list.end(), 0);
    // The outlines take the front of one shuffled list of all kinds, so no two want the same kind.
    // With 6 outlines the other 6 shapes are decoys.
    random().shuffle(list);
    for (size_t k = 0; k < targets_.size() && k < list.size(); ++k)
      targets_[k]->gotoAndStop(list[k] + 1);
  }

  // Every shape answers a press (the releases are heard all along).
  void arm() {
    for (int i = 0; i < kShapes; ++i)
      answer(shapes_[i], rt::ev::kPointerDown, [this, i](rt::Event&) { pressed(i); });
  }

  void disarmPresses() {
    for (auto& s : shapes_) silence(s, rt::ev::kPointerDown);
  }

  void pressed(int i) {
    if (dragged_ >= 0) return;
    disarmPresses();
    dragged_ = i;
    lifted_.lift(shapes_[i]);
  }

  // The outline's lowest child, or null when it has none or it is no clip; the caller then skips
  // the fill's frames.
  static rt::ClipRef fillOf(const rt::ClipRef& target) {
    return target->numChildren() > 0 ? std::dynamic_pointer_cast<rt::Clip>(target->getChildAt(0))
                                     : nullptr;
  }

  // The first outline, in index order, whose drop area the shape's box overlaps.
  int targetUnder(const rt::ClipRef& shape) const {
    for (size_t k = 0; k < targets_.size(); ++k) {
      auto area = targets_[k]->getChildByName("mcHit");
      if (area && area->hitTestObject(*shape)) return static_cast<int>(k);
    }
    return -1;
  }

  void released(int i) {
    // Releases are heard all the time, so one on a shape that is not being dragged has to be
    // ignored here.
    if (i != dragged_) return;
    dragged_ = -1;
    const rt::ClipRef& shape = shapes_[i];
    lifted_.drop();
    // The outline is looked up between drop and putBack, so the shape is judged before putBack
    // acts on it.
    const int t = targetUnder(shape);
    lifted_.putBack();
    if (t < 0) {
      arm();
      return;
    }
    const rt::ClipRef& target = targets_[t];
    // drag_4 fits only an outline on frame 5. A filled outline keeps its frame, but its one
    // matching shape is hidden by then, so a later drop there counts as wrong.
    if (target->currentFrame() == i + 1) {
      shape->setVisible(false);
      auto fill = fillOf(target);
      if (fill) fill->gotoAndStop(2);
      playGood([this, fill](rt::Event&) {
        if (fill) fill->gotoAndStop(3);
        if (++filled_ < static_cast<int>(targets_.size())) {
          arm();
          return;
        }
        won();
      });
      return;
    }
    // The mark changes at once, the count only after the sound. m runs 0, 1, 2, and at 2 the game
    // is lost.
    const int m = wrongDrops_;
    if (auto mark = board()->child<rt::Clip>("v_" + std::to_string(m))) mark->gotoAndStop(2);
    playBad([this, m](rt::Event&) {
      if (m < kMarks - 1) {
        ++wrongDrops_;
        arm();
        return;
      }
      finish(onLose_);
    });
  }

  std::function<void()> onLose_;
  std::vector<rt::ClipRef> shapes_;
  std::vector<rt::ClipRef> targets_;
  int wrongDrops_ = 0;
  int filled_ = 0;
  int dragged_ = -1;
  Lifted lifted_;
};

shapeGameAs::shapeGameAs(const rt::ClipRef& root, rt::SoundRef rightSound, rt::SoundRef wrongSound,
                         std::function<void()> onLose, std::function<void()> onWin) {
  play(std::make_shared<ShapePlay>(root, std::move(rightSound), std::move(wrongSound),
                                     std::move(onLose), std::move(onWin)));
}

}  // namespace minigames
