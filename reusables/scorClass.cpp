#include "reusables/scorClass.h"

#include <algorithm>
#include <string>
#include <vector>

#include "reusables/VarClass.h"
#include "runtime/runtime.h"
#include "runtime/timer.h"
#include "runtime/trace.h"

namespace toolkit {

namespace {
const char* const kOpened = "gataAnim";
const char* const kClosed = "gataAnim2";
constexpr int kBoxes = 5;
}  // namespace

struct scorClass::State : std::enable_shared_from_this<scorClass::State> {
  rt::ClipRef table;
  std::function<void()> callback;
  std::string text;   // the score being shown, in decimal
  size_t index = 0;   // the digit being rolled
  std::vector<rt::ClipRef> boxes;
  rt::ClipRef rolling;
  std::string label;  // the frame label the rolling box is to stop on ("n7")
  bool left = false;  // the rolling box has left frame 1
  rt::TimerRef hold;

  rt::ListenerKey key(const char* tag) const { return rt::ListenerKey(this, tag); }

  void open() {
    table->setVisible(true);
    table->setAlpha(1);
    auto self = shared_from_this();
    table->addListener(kOpened, key("open"), [self](rt::Event&) { self->opened(); });
    table->play();
  }

  void opened() {
    table->removeListener(kOpened, key("open"));
    boxes.clear();
    for (int i = 1; i <= kBoxes; ++i) {
      auto box = table->child<rt::Clip>("c_" + std::to_string(i));
      if (!box) rt::trace("[scorClass] the score table has no digit box c_" + std::to_string(i));
      boxes.push_back(box);
    }
    const int score = std::clamp(VarClass::_level.number("punctaj"), 0, kMaxShown);
    text = std::to_string(score);
    for (auto& box : boxes)
      if (box) box->gotoAndStop(1);
    index = 0;
    rollFrom();
  }

  // Starts the digits from `index` on: zeros settle at once, the first other digit rolls.
  void rollFrom() {
    const int len = static_cast<int>(text.size());
    while (index < text.size()) {
      const int digit = text[index] - '0';
      auto box = boxes[kBoxes - len + static_cast<int>(index)];
      if (digit > 0 && box && box->totalFrames() > 1) {
        rolling = box;
        label = "n" + std::to_string(digit);
        left = false;
        box->play();
        auto self = shared_from_this();
        rt::R().onEnterFrame(key("roll"), [self] { self->tick(); });
        return;
      }
      ++index;
    }
    rt::R().offEnterFrame(key("roll"));
    rolling.reset();
    settled();
  }

  // Once a frame while a box rolls: has it reached its digit's label?
  void tick() {
    if (!rolling) return;
    const int frame = rolling->currentFrame();
    if (rolling->currentFrameLabel() == label) {
      rolling->stop();
    } else if (frame == 1 && left) {
      rt::trace("[scorClass] digit box " + rolling->name() + " has no frame labelled " + label +
                "; it stays on 0");
      rolling->gotoAndStop(1);
    } else if (!rolling->playing()) {
      // Stopped by its own timeline before it met the label: it would never get there.
      rt::trace("[scorClass] digit box " + rolling->name() + " stopped before its frame " +
                label + "; it stays on 0");
      rolling->gotoAndStop(1);
    } else {
      if (frame != 1) left = true;
      return;
    }
    ++index;
    rollFrom();
  }

  void settled() {
    auto self = shared_from_this();
    hold = rt::after(kHoldMs, [self] { self->close(); });
  }

  void close() {
    hold.reset();
    auto self = shared_from_this();
    table->addListener(kClosed, key("close"), [self](rt::Event&) { self->closed(); });
    table->play();
  }

  void closed() {
    table->removeListener(kClosed, key("close"));
    table->setVisible(false);
    table->gotoAndStop(1);
    callBack();
  }

  void callBack() {
    auto f = std::move(callback);
    callback = nullptr;
    if (f) f();
  }
};

scorClass::scorClass(rt::ClipRef tabela, std::function<void()> callback)
    : s_(std::make_shared<State>()) {
  s_->callback = std::move(callback);
  if (!tabela) {
    // Nothing to show, but the scene end still goes on after the usual hold.
    rt::trace("[scorClass] no score table to show");
    auto s = s_;
    s_->hold = rt::after(kHoldMs, [s] {
      s->hold.reset();
      s->callBack();
    });
    return;
  }
  s_->table = std::move(tabela);
  s_->open();
}

}  // namespace toolkit
