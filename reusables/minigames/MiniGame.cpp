#include "reusables/minigames/MiniGame.h"

#include "reusables/VarClass.h"
#include "runtime/input.h"
#include "runtime/runtime.h"

namespace minigames {

MiniGame::MiniGame(const rt::ClipRef& root, const std::string& board, std::function<void()> onWin,
                   rt::SoundRef good, rt::SoundRef bad)
    : board_(root ? root->child<rt::Clip>(board) : nullptr),
      onWin_(std::move(onWin)),
      good_(std::move(good)),
      bad_(std::move(bad)),
      life_(this) {}

MiniGame::~MiniGame() {
  if (!ended_) end();
}

void MiniGame::begin() {
  self_ = shared_from_this();
  scope_ = rt::Scope::current();
  std::weak_ptr<MiniGame> weak = self_;
  cancelHook_ = scope_->onCancel([weak] {
    if (auto s = weak.lock()) s->end();
  });
}

void MiniGame::end() {
  if (ended_) return;
  ended_ = true;
  life_.end();
  if (scope_ && cancelHook_) scope_->removeOnCancel(cancelHook_);
  cancelHook_ = 0;
  auto keep = std::move(self_);  // the play may go once the caller's reference is gone
}

void MiniGame::finish(const std::function<void()>& callback) {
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
  if (ended_) return;
  life_.listen(node, type, std::move(fn));
}

void MiniGame::unlisten(const rt::NodeRef& node, const std::string& type) { life_.unlisten(node, type); }

rt::TimerRef MiniGame::after(double ms, std::function<void()> fn) { return life_.after(ms, std::move(fn)); }

rt::TweenRef MiniGame::tween(const rt::NodeRef& node, double seconds, const rt::TweenProps& props,
                             rt::TweenOptions opts) {
  return life_.tween(node, seconds, props, std::move(opts));
}

void MiniGame::everyFrame(const std::string& tag, std::function<void()> fn) {
  if (ended_) return;
  life_.everyFrame(tag, std::move(fn));
}

void MiniGame::stopFrame(const std::string& tag) { life_.stopFrame(tag); }

void MiniGame::playOnce(const rt::SoundRef& sound, std::function<void(rt::Event&)> then) {
  life_.playOnce(sound, toolkit::VarClass::_vol, std::move(then));
}

void MiniGame::dropSoundEnds() { life_.dropSoundEnds(); }

void MiniGame::listenTilt(std::function<void(double)> fn) {
  if (ended_) return;
  life_.listenTilt(std::move(fn));
}

void MiniGame::unlistenTilt() { life_.unlistenTilt(); }

rt::Random& MiniGame::random() { return rt::R().random(); }

rt::Point MiniGame::pointerIn(const rt::DisplayObject& node) {
  const rt::Stage& st = rt::R().stage();
  rt::Point p{st.pointerX(), st.pointerY()};
  return node.parent() ? node.parent()->globalToLocal(p) : p;
}

void GameHandle::play(std::shared_ptr<MiniGame> p) {
  play_ = std::move(p);
  play_->start();
}

void Lifted::lift(const rt::NodeRef& n) {
  node_ = n;
  if (!node_) return;
  x_ = node_->x(), y_ = node_->y();
  auto parent = node_->parentRef();
  depth_ = parent ? parent->getChildIndex(node_.get()) : -1;
  if (parent) parent->setChildIndex(node_, parent->numChildren() - 1);
  rt::startDrag(node_, true);
}

void Lifted::drop() {
  if (!node_) return;
  if (rt::R().input().dragged() == node_) rt::stopDrag();
  auto parent = node_->parentRef();
  if (parent && depth_ >= 0 && parent->getChildIndex(node_.get()) >= 0)
    parent->setChildIndex(node_, std::min(depth_, parent->numChildren() - 1));
}

void Lifted::putBack() const {
  if (node_) node_->setPosition(x_, y_);
}

}  // namespace minigames
