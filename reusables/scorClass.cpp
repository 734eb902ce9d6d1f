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
  rt::ClipRef table_;
  std::function<void()> callback_;
  std::string text_;   // the score being shown, in decimal
  size_t index_ = 0;   // the digit being rolled
  std::vector<rt::ClipRef> boxes_;
  rt::ClipRef rolling_;
  std::string label_;  // the frame label the rolling box is to stop on ("n7")
  bool left_ = false;  // the rolling box has left frame 1
  rt::TimerRef hold_;

  rt::ListenerKey key(const char* tag) const { return rt::ListenerKey(this, tag); }

  void open() {
    table_->setVisible(true);
    table_->setAlpha(1);
    table_->addListener(kOpened, key("open"), [self = weak_from_this()](rt::Event&) {
      if (auto s = self.lock()) s->opened();
    });
    table_->play();
  }

  void opened() {
    table_->removeListener(kOpened, key("open"));
    boxes_.clear();
    for (int i = 1; i <= kBoxes; ++i) {
      auto box = table_->child<rt::Clip>("c_" + std::to_string(i));
      if (!box) rt::trace("[scorClass] the score table has no digit box c_" + std::to_string(i));
      boxes_.push_back(box);
    }
    const int score = std::clamp(VarClass::_level.number(kScoreKey), 0, kMaxShown);
    text_ = std::to_string(score);
    for (auto& box : boxes_)
      if (box) box->gotoAndStop(1);
    index_ = 0;
    rollFrom();
  }

  // Starts the digits from `index` on: zeros settle at once, the first other digit rolls.
  void rollFrom() {
    const int len = static_cast<int>(text_.size());
    while (index_ < text_.size()) {
      const int digit = text_[index_] - '0';
      auto box = boxes_[kBoxes - len + static_cast<int>(index_)];
      if (digit > 0 && box && box->totalFrames() > 1) {
        rolling_ = box;
        label_ = "n" + std::to_string(digit);
        left_ = false;
        box->play();
        rt::R().onEnterFrame(key("roll"), [self = weak_from_this()] {
          if (auto s = self.lock()) s->tick();
        });
        return;
      }
      ++index_;
    }
    rt::R().offEnterFrame(key("roll"));
    rolling_.reset();
    settled();
  }

  // Once a frame while a box rolls: has it reached its digit's label?
  void tick() {
    if (!rolling_) return;
    const int frame = rolling_->currentFrame();
    if (rolling_->currentFrameLabel() == label_) {
      rolling_->stop();
    } else if (frame == 1 && left_) {
      rt::trace("[scorClass] digit box " + rolling_->name() + " has no frame labelled " + label_ +
                "; it stays on 0");
      rolling_->gotoAndStop(1);
    } else if (!rolling_->playing()) {
      // Stopped by its own timeline before it met the label: it would never get there.
      rt::trace("[scorClass] digit box " + rolling_->name() + " stopped before its frame " +
                label_ + "; it stays on 0");
      rolling_->gotoAndStop(1);
    } else {
      if (frame != 1) left_ = true;
      return;
    }
    ++index_;
    rollFrom();
  }

  void settled() {
    hold_ = rt::after(kHoldMs, [self = weak_from_this()] {
      if (auto s = self.lock()) s->close();
    });
  }

  void close() {
    hold_.reset();
    table_->addListener(kClosed, key("close"), [self = weak_from_this()](rt::Event&) {
      if (auto s = self.lock()) s->closed();
    });
    table_->play();
  }

  void closed() {
    table_->removeListener(kClosed, key("close"));
    table_->setVisible(false);
    table_->gotoAndStop(1);
    callBack();
  }

  void callBack() {
    auto f = std::move(callback_);
    callback_ = nullptr;
    if (f) f();
  }
};

scorClass::scorClass(rt::ClipRef tabela, std::function<void()> callback)
    : s_(std::make_shared<State>()) {
  s_->callback_ = std::move(callback);
  if (!tabela) {
    // Nothing to show, but the scene end still goes on after the usual hold.
    rt::trace("[scorClass] no score table to show");
    s_->hold_ = rt::after(kHoldMs, [self = std::weak_ptr<State>(s_)] {
      auto s = self.lock();
      if (!s) return;
      s->hold_.reset();
      s->callBack();
    });
    return;
  }
  s_->table_ = std::move(tabela);
  s_->open();
}

scorClass::~scorClass() {
  // The table's listeners and its roll go with the table run.
  if (s_->table_) {
    s_->table_->removeListener(kOpened, s_->key("open"));
    s_->table_->removeListener(kClosed, s_->key("close"));
  }
  if (rt::Runtime::exists()) rt::R().offEnterFrame(s_->key("roll"));
  if (s_->hold_) s_->hold_->cancel();
}

}  // namespace toolkit
