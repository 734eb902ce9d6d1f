/*
 * Turns injected pointer and key input into events on display objects. The injection calls queue
 * closures that later run the matching deliver method. The pointer deliveries share one order: set
 * the stage's pointer, move the dragged node, find the target under the point, update the hover
 * chain, then dispatch. Nodes remembered between deliveries are held weakly, so they are locked
 * and checked before use.
 */
#include "runtime/input.h"

#include <algorithm>

#include <algorithm>

#include "runtime/runtime.h"

namespace rt {

Input::Input() = default;

void Input::moveTo(double x, double y) {
  R().queueInput([this, x, y] { deliverMove(x, y); });
}
void Input::press(double x, double y) {
  R().queueInput([this, x, y] { deliverPress(x, y); });
}
void Input::release(double x, double y) {
  R().queueInput([this, x, y] { deliverRelease(x, y); });
}
void Input::keyDown(int code) {
  R().queueInput([this, code] { deliverKey(code); });
}
void Input::setArrowKeys(bool left, bool right, bool ramped) { left_ = left, right_ = right, ramped_ = ramped; }
void Input::injectTilt(double a) { injected_ = a; }

namespace {

struct Searcher {
  Point p;
  const DisplayObject* exclude;

  // Is the point inside every mask on the way down? (Masks of ancestors are checked as the
  // search descends.)
  static bool insideMask(const DisplayObject& n, Point p) {
    auto m = n.mask();
    if (!m) return true;
    Matrix g = m->globalMatrix();
    // A mask that cannot be inverted, such as one scaled to zero, covers no point, so the node it
    // masks is skipped with its whole subtree.
    if (!g.invertible()) return false;
    return m->coversLocal(g.inverted().apply(p));
  }

  // The target for a leaf: its nearest interactive ancestor-or-self, or the outermost
  // ancestor with mouseChildren off.
  static DisplayObject* targetFor(DisplayObject* leaf) {
    DisplayObject* t = nullptr;
    for (DisplayObject* n = leaf; n; n = n->parent()) {
      if (n->isInteractive()) {
        t = n;
        break;
      }
    }
    // With no break, the outermost such container wins. It also replaces an interactive node found
    // nearer the leaf, and gives a target even when the first loop found none.
    for (Container* a = leaf->parent(); a; a = a->parent())
      if (!a->mouseChildren() && a->kind() != NodeKind::Stage) t = a;
    return t;
  }

  DisplayObject* visit(const Container& c, const Matrix& cm) const {
    const auto& kids = c.children();
    // Last child first, so a later sibling wins where two overlap. The signed index lets the loop
    // end below zero and skips an empty list.
    for (int i = static_cast<int>(kids.size()) - 1; i >= 0; --i) {
      DisplayObject* k = kids[i].get();
      if (!k->visible() || k->isMask() || k == exclude) continue;
      if (!insideMask(*k, p)) continue;
      // The product of the matrices from the stage down, so its inverse takes the stage point into
      // this child's own coordinates.
      Matrix m = cm * k->matrix();
      if (k->isContainer()) {
        if (DisplayObject* t = visit(*static_cast<Container*>(k), m)) return t;
        continue;
      }
      if (!m.invertible()) continue;
      if (!k->coversLocal(m.inverted().apply(p))) continue;
      DisplayObject* t = targetFor(k);
      if (!t) continue;
      if (!t->mouseEnabled()) continue;  // transparent: search on below
      return t;
    }
    return nullptr;
  }
};

}  // namespace

NodeRef Input::hitTarget(double x, double y, const DisplayObject* exclude) const {
  Stage& st = R().stage();
  Searcher s{{x, y}, exclude};
  DisplayObject* t = s.visit(st, st.matrix());
  // Callers rely on a result that is never null: empty space counts as the stage.
  if (!t) return R().stageRef();
  return t->shared_from_this();
}

void Input::sendPointer(const std::string& type, const NodeRef& target, double x, double y) {
  Event e(type, true);
  e.stageX = x, e.stageY = y;
  Point l = target->globalToLocal({x, y});
  e.localX = l.x, e.localY = l.y;
  target->dispatch(e);
}

void Input::updateHover(const NodeRef& target) {
  // Strong references in both lists keep the nodes alive while the handlers below run. Going from
  // button A to button B in one panel, A gets the out and B the over; the panel is in both lists
  // and gets neither.
  std::vector<NodeRef> chain;
  for (DisplayObject* n = target.get(); n; n = n->parent()) chain.push_back(n->shared_from_this());
  std::vector<NodeRef> old;
  for (auto& w : hoverChain_)
    if (auto n = w.lock()) old.push_back(n);
  auto inList = [](const std::vector<NodeRef>& l, const NodeRef& n) {
    return std::find(l.begin(), l.end(), n) != l.end();
  };
  // The new hover state is stored before any handler runs, so a handler that asks for the hover
  // target sees the new one.
  hover_ = target;
  hoverChain_.clear();
  for (auto& n : chain) hoverChain_.push_back(n);
  // Outs from the innermost node outwards, then overs from the outermost inwards.
  for (auto& n : old) {
    if (inList(chain, n) || !n->onStage()) continue;
    Event e(ev::kRollOut);
    n->EventSource::dispatch(e);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (inList(old, *it)) continue;
    Event e(ev::kRollOver);
    (*it)->EventSource::dispatch(e);
  }
  R().platform().setCursorHand(wantsHandCursor());
}

bool Input::wantsHandCursor() const {
  for (DisplayObject* n = hover_.lock().get(); n; n = n->parent())
    if (n->handCursor()) return true;
  return false;
}

void Input::deliverMove(double x, double y) {
  // Must come first, since followDrag reads the pointer from the stage. The drag then moves before
  // the hit test, which sees the node in its new place.
  R().stage().setPointer(x, y);
  followDrag();
  NodeRef t = hitTarget(x, y);
  if (t != hover_.lock()) updateHover(t);
  sendPointer(ev::kPointerMove, t, x, y);
}

void Input::deliverPress(double x, double y) {
  // A touch first moves the pointer there.
  deliverMove(x, y);
  down_ = true;
  // Searched again because handlers run by the move may have changed what lies under the point.
  NodeRef t = hitTarget(x, y);
  pressTarget_ = t;
  sendPointer(ev::kPointerDown, t, x, y);
}

void Input::deliverRelease(double x, double y) {
  R().stage().setPointer(x, y);
  followDrag();
  down_ = false;
  NodeRef t = hitTarget(x, y);
  if (t != hover_.lock()) updateHover(t);
  sendPointer(ev::kPointerUp, t, x, y);
  // Read after the up handlers, so a target they removed gets no click, and cleared before the
  // click, so one press yields at most one. A release without a press finds null here.
  NodeRef pressed = pressTarget_.lock();
  pressTarget_.reset();
  // A click needs the release on the press target, and that target still on the stage.
  if (pressed && pressed == t && pressed->onStage()) sendPointer(ev::kClick, t, x, y);
}

bool Input::deliverKey(int code) {
  Event e(ev::kKeyDown);
  e.keyCode = code;
  R().stage().EventSource::dispatch(e);
  if (code == KEY_BACK && !e.defaultPrevented()) {
    R().requestExit();
    return true;
  }
  return false;
}

double Input::arrowReading() {
  constexpr double kFull = 0.3, kRampMs = 400;
  // Left wins when both arrows are held.
  const int dir = left_ ? 1 : right_ ? -1 : 0;
  if (dir != heldDir_) heldDir_ = dir, heldTicks_ = 0;
  if (!dir) return 0.0;
  ++heldTicks_;
  // A tick is 1000/60 ms, so the ramp takes 24 ticks: the first reads 0.0125, the twelfth 0.15,
  // and from the 24th on 0.3.
  const double share = ramped_ ? std::min(1.0, heldTicks_ * (1000.0 / 60) / kRampMs) : 1.0;
  return dir * kFull * share;
}

void Input::endOfDelivery() {
  followDrag();
  std::optional<double> reading;
  // An injected tilt beats the sensor, and the sensor beats the arrows. The ramp does not advance
  // on ticks where the arrows are not consulted.
  if (injected_) reading = injected_;
  else if (sensor_) reading = sensor_;
  else reading = arrowReading();
  injected_.reset();
  if (reading && accel_.hasListener(Accelerometer::kUpdate)) {
    Event e(Accelerometer::kUpdate);
    e.value = *reading;
    accel_.dispatch(e);
  }
}

void Input::startDrag(const NodeRef& node, bool lockCentre, std::optional<Rect> bounds) {
  if (!node) return;
  Drag d{node, lockCentre, bounds, {0, 0}, Scope::current()};
  if (!lockCentre && node->parent()) {
    Stage& st = R().stage();
    Point p = node->parent()->globalToLocal({st.pointerX(), st.pointerY()});
    // The gap is kept in the parent's coordinates: a node at 100 grabbed at 90 stores 10, and
    // lands on 130 when the pointer reaches 120.
    d.offset = {node->x() - p.x, node->y() - p.y};
  }
  drag_ = d;
  followDrag();
}

void Input::stopDrag() {
  if (!drag_) return;
  NodeRef n = drag_->node.lock();
  drag_.reset();
  Stage& st = R().stage();
  dropTarget_.reset();
  if (n) {
    // The dropped node is excluded, or it would hide what lies beneath it. A hit on the bare stage
    // leaves the drop target empty.
    NodeRef t = hitTarget(st.pointerX(), st.pointerY(), n.get());
    if (t.get() != &st) dropTarget_ = t;
  }
}

void Input::followDrag() {
  if (!drag_) return;
  NodeRef n = drag_->node.lock();
  // A drag ends when its node leaves the stage or its scope is cancelled.
  if (!n || !n->onStage() || !drag_->scope->alive()) {
    drag_.reset();
    return;
  }
  Stage& st = R().stage();
  Point p = n->parent()->globalToLocal({st.pointerX(), st.pointerY()});
  double x = p.x + drag_->offset.x, y = p.y + drag_->offset.y;
  if (drag_->bounds) {
    const Rect& b = *drag_->bounds;
    // Bounds are in the parent's coordinates. std::clamp needs its upper limit not below its
    // lower, so a negative width pins x to the left edge.
    x = std::clamp(x, b.left(), std::max(b.left(), b.right()));
    y = std::clamp(y, b.top(), std::max(b.top(), b.bottom()));
  }
  if (n->x() != x) n->setX(x);
  if (n->y() != y) n->setY(y);
}

namespace {
// The scope whose code hid the pointer, and its cancel hook.
std::weak_ptr<Scope> pointerScope;
uint64_t pointerHook = 0;

void forgetPointerScope() {
  // Without this, cancelling an earlier scope would show the pointer that a later one had hidden.
  if (auto s = pointerScope.lock()) s->removeOnCancel(pointerHook);
  pointerScope.reset();
}
}  // namespace

void hidePointer() {
  forgetPointerScope();
  ScopeRef scope = Scope::current();
  pointerScope = scope;
  pointerHook = scope->onCancel([] {
    pointerScope.reset();
    // A scope may be cancelled when no runtime exists, and then there is no platform to call.
    if (Runtime::exists()) R().platform().setPointerHidden(false);
  });
  R().platform().setPointerHidden(true);
}

void showPointer() {
  forgetPointerScope();
  R().platform().setPointerHidden(false);
}

void startDrag(const NodeRef& node, bool lockCentre, std::optional<Rect> bounds) {
  R().input().startDrag(node, lockCentre, bounds);
}
void stopDrag() { R().input().stopDrag(); }

}  // namespace rt
