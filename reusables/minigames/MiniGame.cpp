/*
 * Runs the life of a mini-game play and keeps the books on what it starts. Each helper wraps its
 * callback in guard() and records the listener, timer, tween, frame tag or sound channel, and
 * end() walks those records to undo them. begin() makes the play own itself and ties it to the
 * current scope; winning, leaving and scope cancellation all lead to end(), which breaks that
 * ownership. A callback that ends the game goes through finish(), so the board is quiet before the
 * caller's code runs.
 */
#include "reusables/minigames/MiniGame.h"

#include <algorithm>

#include "reusables/VarClass.h"
#include "runtime/input.h"
#include "runtime/runtime.h"

namespace minigames {

MiniGame::MiniGame(const rt::ClipRef& root, const std::string& board, std::function<void()> onWin,
                   rt::SoundRef good, rt::SoundRef bad)
    : board_(root ? root->child<rt::Clip>(board) : nullptr),
      onWin_(std::move(onWin)),
      good_(std::move(good)),
      bad_(std::move(bad)) {}

// Once begin() has run, `self_` rules out destruction before end(), so this call serves a play
// that was never begun.
MiniGame::~MiniGame() {
  if (!ended_) end();
}

void MiniGame::begin() {
  self_ = shared_from_this();
  scope_ = rt::Scope::current();
  // The scope's hook holds the play weakly, so `self_` stays the only ownership begin() adds.
  std::weak_ptr<MiniGame> weak = self_;
  cancelHook_ = scope_->onCancel([weak] {
    if (auto s = weak.lock()) s->end();
  });
}

void MiniGame::end() {
  if (ended_) return;
  // Set before the teardown: a nested end() returns at once, and guarded callbacks are already
  // shut while the records are being emptied.
  ended_ = true;
  for (auto& h : heard_)
    if (auto n = h.node.lock()) n->removeListener(h.type, key());
  heard_.clear();
  for (auto& t : timers_) t->cancel();
  timers_.clear();
  for (auto& t : tweens_) t->kill();
  tweens_.clear();
  // The play may outlast the runtime, and rt::R() is not to be asked for then.
  if (rt::Runtime::exists())
    for (auto& tag : frames_) rt::R().offEnterFrame(key(tag));
  frames_.clear();
  dropSoundEnds();
  unlistenTilt();
  if (scope_ && cancelHook_) scope_->removeOnCancel(cancelHook_);
  cancelHook_ = 0;
  auto keep = std::move(self_);  // the play may go once the caller's reference is gone
}

// Two tests on each call: the lock covers a play that is gone, `ended_` one that is over but still
// referenced, for instance by its GameHandle.
std::function<void()> MiniGame::guard(std::function<void()> fn) {
  std::weak_ptr<MiniGame> weak = weak_from_this();
  return [weak, fn = std::move(fn)] {
    auto s = weak.lock();
    if (s && !s->ended_ && fn) fn();
  };
}

std::function<void(rt::Event&)> MiniGame::guard(std::function<void(rt::Event&)> fn) {
  std::weak_ptr<MiniGame> weak = weak_from_this();
  return [weak, fn = std::move(fn)](rt::Event& e) {
    auto s = weak.lock();
    if (s && !s->ended_ && fn) fn(e);
  };
}

void MiniGame::finish(const std::function<void()>& callback) {
  // The argument may be a reference to the member `onWin_`, so it is copied first and no member is
  // touched after end().
  auto fn = callback;  // the play may go with end()
  end();
  if (fn) fn();
}

void MiniGame::finish(const std::function<void(rt::Event&)>& callback, rt::Event& notice) {
  auto fn = callback;
  end();
  if (fn) fn(notice);
}

void MiniGame::answer(const rt::NodeRef& node, const std::string& type,
                      std::function<void(rt::Event&)> fn) {
  if (!node) return;
  listen(node, type, std::move(fn));
  node->setHandCursor(true);
}

void MiniGame::silence(const rt::NodeRef& node, const std::string& type) {
  if (!node) return;
  unlisten(node, type);
  node->setHandCursor(false);
}

void MiniGame::listen(const rt::NodeRef& node, const std::string& type,
                      std::function<void(rt::Event&)> fn) {
  if (!node || ended_) return;
  node->addListener(type, key(), guard(std::move(fn)));
  // Listening again for the same node and type adds no second record.
  for (auto& h : heard_)
    if (h.type == type && h.node.lock() == node) return;
  heard_.push_back({node, type});
}

void MiniGame::unlisten(const rt::NodeRef& node, const std::string& type) {
  if (!node) return;
  node->removeListener(type, key());
  // Records of nodes that no longer exist are swept out on the way.
  std::erase_if(heard_, [&](const Heard& h) {
    auto n = h.node.lock();
    return !n || (n == node && h.type == type);
  });
}

rt::TimerRef MiniGame::after(double ms, std::function<void()> fn) {
  // Finished timers are dropped here, so a long game that keeps arming timers does not grow the
  // list.
  std::erase_if(timers_, [](const rt::TimerRef& t) { return !t->running(); });
  auto t = rt::after(ms, guard(std::move(fn)));
  timers_.push_back(t);
  return t;
}

rt::TweenRef MiniGame::tween(const rt::NodeRef& node, double seconds, const rt::TweenProps& props,
                             rt::TweenOptions opts) {
  std::erase_if(tweens_, [](const rt::TweenRef& t) { return !t->active(); });
  // An empty callback is left empty, since guard() would turn it into a non-empty one.
  if (opts.onUpdate) opts.onUpdate = guard(std::move(opts.onUpdate));
  if (opts.onComplete) opts.onComplete = guard(std::move(opts.onComplete));
  auto t = rt::tween::to(node, seconds, props, std::move(opts));
  tweens_.push_back(t);
  return t;
}

void MiniGame::everyFrame(const std::string& tag, std::function<void()> fn) {
  if (ended_) return;
  rt::R().onEnterFrame(key(tag), guard(std::move(fn)));
  if (std::find(frames_.begin(), frames_.end(), tag) == frames_.end()) frames_.push_back(tag);
}

void MiniGame::stopFrame(const std::string& tag) {
  rt::R().offEnterFrame(key(tag));
  std::erase(frames_, tag);
}

void MiniGame::playOnce(const rt::SoundRef& sound, std::function<void(rt::Event&)> then) {
  if (!sound) {
    if (then) {
      auto fn = guard(std::move(then));
      // Posted rather than called, so `then` does not run inside the caller, just as with a real
      // sound.
      rt::post([fn] {
        rt::Event e(rt::ev::kSoundComplete);
        fn(e);
      });
    }
    return;
  }
  auto channel = sound->play(0, 1, toolkit::VarClass::_vol, 0);
  // Without a continuation the channel is not recorded, as there is no end notice to take back.
  if (!then) return;
  std::erase_if(channels_, [](const rt::ChannelRef& c) { return !c->playing(); });
  channel->addListener(rt::ev::kSoundComplete, key(), guard(std::move(then)));
  channels_.push_back(channel);
}

void MiniGame::dropSoundEnds() {
  // Only the end notices are removed; the sounds themselves play on.
  for (auto& c : channels_) c->removeListener(rt::ev::kSoundComplete, key());
  channels_.clear();
}

void MiniGame::listenTilt(std::function<void(double)> fn) {
  if (ended_) return;
  auto g = guard(std::function<void(rt::Event&)>([fn = std::move(fn)](rt::Event& e) { fn(e.value); }));
  rt::R().input().accelerometer().addListener(rt::Accelerometer::kUpdate, key("tilt"), g);
  tilt_ = true;
}

void MiniGame::unlistenTilt() {
  if (!tilt_ || !rt::Runtime::exists()) return;
  rt::R().input().accelerometer().removeListener(rt::Accelerometer::kUpdate, key("tilt"));
  tilt_ = false;
}

rt::Random& MiniGame::random() { return rt::R().random(); }

rt::Point MiniGame::pointerIn(const rt::DisplayObject& node) {
  const rt::Stage& st = rt::R().stage();
  rt::Point p{st.pointerX(), st.pointerY()};
  return node.parent() ? node.parent()->globalToLocal(p) : p;
}

void GameHandle::leave() {
  if (play_) play_->end();
}

void GameHandle::play(std::shared_ptr<MiniGame> p) {
  // Stored before start(), so a leave() reached while the board is being set up finds this play.
  play_ = std::move(p);
  play_->start();
}

void Lifted::lift(const rt::NodeRef& n) {
  node_ = n;
  if (!node_) return;
  x_ = node_->x(), y_ = node_->y();
  auto parent = node_->parentRef();
  // The depth is read before the node is raised. At depth 2 of 6 children it goes up to 5, and
  // drop() brings it back to 2; should only 2 children be left by then, min(2, 1) puts it at 1.
  depth_ = parent ? parent->getChildIndex(node_.get()) : -1;
  if (parent) parent->setChildIndex(node_, parent->numChildren() - 1);
  rt::startDrag(node_, true);
}

void Lifted::drop() {
  if (!node_) return;
  // The drag is stopped only if it is still this node's, so one begun since on another node goes
  // on.
  if (rt::R().input().dragged() == node_) rt::stopDrag();
  auto parent = node_->parentRef();
  if (parent && depth_ >= 0 && parent->getChildIndex(node_.get()) >= 0)
    parent->setChildIndex(node_, std::min(depth_, parent->numChildren() - 1));
}

void Lifted::putBack() const {
  if (node_) node_->setPosition(x_, y_);
}

}  // namespace minigames
