/*
 * Implements the scene tree: transforms, bounds, hit tests, event bubbling, masks and the
 * recording of vector paths. Containers own their children through shared pointers, while the
 * links to the parent and to the node being masked are raw and are cleared by hand. Changes end in
 * markDirty(), which flags the node, its ancestors and the node it masks. Adding or removing a
 * child updates the list and the parent link first and passes on the stage change last, so
 * listeners see a finished tree. Graphics only records commands, which bounds() and fillContains()
 * replay.
 */
#include "runtime/display.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "runtime/surface.h"
#include "runtime/trace.h"

namespace rt {

// ---------------------------------------------------------------- events' nodes

// An event's target and current target are display objects when they are nodes.
DisplayObject* Event::targetObject() const { return dynamic_cast<DisplayObject*>(target); }
DisplayObject* Event::currentObject() const { return dynamic_cast<DisplayObject*>(currentTarget); }
const std::string& Event::currentName() const {
  static const std::string kEmpty;
  auto* d = currentObject();
  return d ? d->name() : kEmpty;
}
const std::string& Event::targetName() const {
  static const std::string kEmpty;
  auto* d = targetObject();
  return d ? d->name() : kEmpty;
}

// ---------------------------------------------------------------- DisplayObject

DisplayObject::DisplayObject(NodeKind kind) : kind_(kind), scope_(Scope::current()) {}

DisplayObject::~DisplayObject() {
  // Another node may have taken the mask since, so the back link is cleared only while it still
  // points here.
  if (mask_ && mask_->maskOf_ == this) mask_->maskOf_ = nullptr;
}

void DisplayObject::setX(double v) {
  x_ = v;
  touched();
}
void DisplayObject::setY(double v) {
  y_ = v;
  touched();
}
void DisplayObject::setScaleX(double v) {
  sx_ = v;
  touched();
}
void DisplayObject::setScaleY(double v) {
  sy_ = v;
  touched();
}
namespace {
// Degrees into (-180, 180].
double normalisedDegrees(double deg) {
  // fmod keeps the sign and leaves a value between -360 and 360, so one turn is enough to bring it
  // into range: 270 becomes -90, and -180 becomes 180.
  double r = std::fmod(deg, 360.0);
  if (r > 180) r -= 360;
  if (r <= -180) r += 360;
  return r;
}
}  // namespace

void DisplayObject::setRotation(double deg) {
  rot_ = normalisedDegrees(deg);
  touched();
}
void DisplayObject::setAlpha(double v) {
  alpha_ = v;
  touched();
}
void DisplayObject::setVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  markDirty();
}

// The timeline's way to place a node: unlike setX() and the others it marks the node dirty without
// calling touched().
void DisplayObject::applyPlacement(double px, double py, double sx, double sy, double rot,
                                   double a) {
  if (x_ == px && y_ == py && sx_ == sx && sy_ == sy && rot_ == rot && alpha_ == a) return;
  x_ = px, y_ = py, sx_ = sx, sy_ = sy, alpha_ = a;
  rot_ = normalisedDegrees(rot);
  markDirty();
}

void DisplayObject::setFilters(std::vector<Filter> f) {
  filters_ = std::move(f);
  markDirty();
}

void DisplayObject::setMask(std::shared_ptr<DisplayObject> m) {
  // The old back link goes before the new one is set, so setting the same mask again still ends
  // with the link in place.
  if (mask_ && mask_->maskOf_ == this) mask_->maskOf_ = nullptr;
  mask_ = std::move(m);
  if (mask_) mask_->maskOf_ = this;
  markDirty();
}

std::shared_ptr<Container> DisplayObject::parentRef() const {
  if (!parent_) return nullptr;
  return std::static_pointer_cast<Container>(parent_->shared_from_this());
}

Stage* DisplayObject::stage() const { return stage_; }

// The version rises on each call, even when the node is already dirty. The climb stops at the
// first dirty ancestor, which is right only while everything above a dirty node is dirty too; code
// that clears the flags has to keep that. The node that uses this one as its mask is marked as
// well, since its picture depends on it.
void DisplayObject::markDirty() {
  ++version_;
  dirty_ = true;
  for (Container* p = parent_; p; p = p->parent_) {
    if (p->dirty_) break;
    p->dirty_ = true;
  }
  if (maskOf_) maskOf_->markDirty();
}

namespace {
DisplayObject::ScaleAheadFn& scaleAheadHook() {
  static DisplayObject::ScaleAheadFn fn = nullptr;
  return fn;
}
}  // namespace

void DisplayObject::setScaleAhead(ScaleAheadFn fn) { scaleAheadHook() = fn; }

void DisplayObject::announceScale(double sx, double sy) {
  if (scaleAheadHook()) scaleAheadHook()(*this, sx, sy);
}

Matrix DisplayObject::globalMatrix() const {
  Matrix m = matrix();
  // Each ancestor is multiplied on the left, so a point passes through the node's own matrix first
  // and the root's last.
  for (const Container* p = parent_; p; p = p->parent_) m = p->matrix() * m;
  return m;
}

Rect DisplayObject::getBounds(const DisplayObject* space) const {
  if (space == this) return contentBounds();
  Matrix m = globalMatrix();
  // Goes up to global space, then down into the other node's space. The result is an upright box:
  // a 10 by 10 square turned 45 degrees measures about 14.1 each way.
  if (space) m = space->globalMatrix().inverted() * m;
  return m.mapRect(contentBounds());
}

double DisplayObject::width() const { return matrix().mapRect(contentBounds()).w; }
double DisplayObject::height() const { return matrix().mapRect(contentBounds()).h; }

void DisplayObject::setWidth(double w) {
  double cur = width();
  if (cur == 0) return;
  setScaleX(sx_ * w / cur);
}
void DisplayObject::setHeight(double h) {
  double cur = height();
  if (cur == 0) return;
  setScaleY(sy_ * h / cur);
}

bool DisplayObject::hitTestPoint(double sx, double sy, bool shape) const {
  if (!shape) return getBounds(nullptr).contains(sx, sy);
  Matrix inv = globalMatrix();
  // A node flattened by a zero scale has no inverse and covers no area, so a shape test misses it.
  if (!inv.invertible()) return false;
  return coversLocal(inv.inverted().apply({sx, sy}));
}

bool DisplayObject::hitTestObject(const DisplayObject& other) const {
  return getBounds(nullptr).overlaps(other.getBounds(nullptr));
}

void DisplayObject::dispatch(Event& e) {
  if (!e.bubbles) {
    EventSource::dispatch(e);
    return;
  }
  // The path is fixed when the dispatch starts; hold every node of it.
  std::vector<NodeRef> path;
  path.push_back(shared_from_this());
  for (Container* p = parent_; p; p = p->parent_) path.push_back(p->shared_from_this());
  e.target = this;
  for (auto& n : path) {
    e.currentTarget = n.get();
    n->deliverHere(e);
    if (e.propagationStopped()) break;
  }
}

void DisplayObject::onStageChanged(Stage* s) {
  Stage* old = stage_;
  stage_ = s;
  // stage_ is already updated when the listeners run, so they read the new state; an unchanged
  // stage raises nothing.
  if (old == s) return;
  Event e(s ? ev::kAddedToStage : ev::kRemovedFromStage);
  EventSource::dispatch(e);
}

std::string DisplayObject::path() const {
  std::vector<std::string> parts;
  // Names are collected upward and joined backwards, giving for instance "game.?.door" when the
  // middle node has no name.
  for (const DisplayObject* n = this; n && n->kind() != NodeKind::Stage; n = n->parent_)
    parts.push_back(n->name_.empty() ? "?" : n->name_);
  std::string out;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) out += (out.empty() ? "" : ".") + *it;
  return out;
}

// ---------------------------------------------------------------- Container

Container::~Container() {
  // Remaining children are detached, not destroyed.
  for (auto& c : children_) c->setParentInternal(nullptr);
}

NodeRef Container::addChild(NodeRef child) { return addChildAt(std::move(child), numChildren()); }

NodeRef Container::addChildAt(NodeRef child, int index) {
  if (!child) return nullptr;
  if (child.get() == this) {
    trace("[runtime] addChild: a node cannot contain itself");
    return child;
  }
  // Such a loop would make shared pointers own each other, and walks up the parents would never
  // end.
  if (child->isContainer() && static_cast<Container*>(child.get())->contains(this)) {
    trace("[runtime] addChild: a node cannot contain its ancestor");
    return child;
  }
  Stage* oldStage = child->stage();
  if (Container* old = child->parent()) {
    int i = old->getChildIndex(child.get());
    // Moving within the same parent: index counts without the child.
    if (old == this && i < index) --index;
    // The old parent learns that code took the child, but the stage notice is held back until the
    // final stage is known. Re-adding a timeline child to its own clip goes this way too, after
    // which the timeline no longer moves or removes it.
    old->detachAt(i, true, false);
  }
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, child);
  child->setParentInternal(this);
  markDirty();
  // A move between two on-stage parents sends neither notice.
  if (stage() != oldStage) child->onStageChanged(stage());
  return child;
}

// Insertion for the timeline, without the checks of addChildAt(): the child must have no parent
// and must not contain this container.
void Container::insertAt(NodeRef child, int index) {
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, child);
  child->setParentInternal(this);
  markDirty();
  if (stage()) child->onStageChanged(stage());
}

NodeRef Container::detachAt(int index, bool byCode, bool notify) {
  if (index < 0 || index >= numChildren()) return nullptr;
  // Holds the child through the removal, as children_ may have had the last reference. When
  // removed-from-stage listeners run, the parent link is already null and childRemovedByCode() has
  // done its bookkeeping.
  NodeRef c = children_[index];
  children_.erase(children_.begin() + index);
  c->setParentInternal(nullptr);
  markDirty();
  if (byCode) childRemovedByCode(c.get());
  if (notify && c->stage()) c->onStageChanged(nullptr);
  return c;
}

NodeRef Container::removeChild(const NodeRef& child) { return removeChild(child.get()); }

NodeRef Container::removeChild(DisplayObject* child) {
  int i = getChildIndex(child);
  if (i < 0) {
    trace("[runtime] removeChild: not a child");
    return nullptr;
  }
  return detachAt(i, true);
}

NodeRef Container::removeChildAt(int index) { return detachAt(index, true); }

void Container::removeAllChildren() {
  while (!children_.empty()) detachAt(numChildren() - 1, true);
}

NodeRef Container::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[index];
}

int Container::getChildIndex(const DisplayObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<int>(i);
  return -1;
}

// The index is the final position: in A B C D, moving A to 2 gives B C A D. Unlike removing and
// re-adding, this and swapChildren() leave a timeline child under the timeline's control.
void Container::setChildIndex(const NodeRef& child, int index) {
  int i = getChildIndex(child.get());
  if (i < 0) return;
  index = std::clamp(index, 0, numChildren() - 1);
  if (i == index) return;
  NodeRef keep = children_[i];
  children_.erase(children_.begin() + i);
  children_.insert(children_.begin() + index, keep);
  markDirty();
}

void Container::swapChildren(const NodeRef& a, const NodeRef& b) {
  int i = getChildIndex(a.get()), j = getChildIndex(b.get());
  if (i < 0 || j < 0) return;
  std::swap(children_[i], children_[j]);
  markDirty();
}

bool Container::contains(const DisplayObject* n) const {
  for (const DisplayObject* p = n; p; p = p->parent()) {
    if (p == this) return true;
  }
  return false;
}

NodeRef Container::getChildByName(const std::string& n) const {
  for (auto& c : children_)
    if (c->name() == n) return c;
  return nullptr;
}

// "panel.ok" finds panel among the direct children, then ok among those of panel. A leaf in the
// middle of the path gives null.
NodeRef Container::find(const std::string& dotted) const {
  const Container* cur = this;
  NodeRef found;
  size_t start = 0;
  while (true) {
    size_t dot = dotted.find('.', start);
    std::string part = dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!cur) return nullptr;
    found = cur->getChildByName(part);
    if (!found) return nullptr;
    if (dot == std::string::npos) return found;
    cur = found->isContainer() ? static_cast<const Container*>(found.get()) : nullptr;
    start = dot + 1;
  }
}

Rect Container::contentBounds() const {
  Rect r;
  for (auto& c : children_) r = r.united(c->matrix().mapRect(c->contentBounds()));
  return r;
}

bool Container::coversLocal(Point p) const {
  for (auto& c : children_) {
    Matrix m = c->matrix();
    if (!m.invertible()) continue;
    if (c->coversLocal(m.inverted().apply(p))) return true;
  }
  return false;
}

void Container::onStageChanged(Stage* s) {
  // Read before the base class overwrites it. The node hears of the change before its children do.
  // Listeners may add or remove children meanwhile, hence the snapshot, and the parent check
  // passes over a child that has been taken out.
  Stage* old = stage();
  DisplayObject::onStageChanged(s);
  if (old == s) return;
  auto snapshot = children_;
  for (auto& c : snapshot)
    if (c->parent() == this) c->onStageChanged(s);
}

// ---------------------------------------------------------------- Stage

Stage::Stage() : Container(NodeKind::Stage) {
  setName("stage");
  // The stage is its own stage.
  onStageChanged(this);
}

// ---------------------------------------------------------------- Graphics

void Graphics::beginFill(uint32_t rgb, double alpha) {
  cmds_.push_back({PathCmd::Op::Fill, 0, 0, 0, 0, rgb, alpha});
  ++version_;
}
void Graphics::lineStyle(double thickness, uint32_t rgb, double alpha) {
  // The second number is 1 for a real line and 0 in noLine(), so a line of thickness 0 stays
  // distinct from no line.
  cmds_.push_back({PathCmd::Op::Line, thickness, 1, 0, 0, rgb, alpha});
  ++version_;
}
void Graphics::noLine() {
  cmds_.push_back({PathCmd::Op::Line, 0, 0, 0, 0, 0, 0});
  ++version_;
}
void Graphics::moveTo(double x, double y) {
  cmds_.push_back({PathCmd::Op::Move, x, y});
  ++version_;
}
void Graphics::lineTo(double x, double y) {
  cmds_.push_back({PathCmd::Op::LineTo, x, y});
  ++version_;
}
void Graphics::curveTo(double cx, double cy, double x, double y) {
  cmds_.push_back({PathCmd::Op::Curve, cx, cy, x, y});
  ++version_;
}
void Graphics::drawRect(double x, double y, double w, double h) {
  cmds_.push_back({PathCmd::Op::Rect, x, y, w, h});
  ++version_;
}
void Graphics::drawCircle(double x, double y, double r) {
  cmds_.push_back({PathCmd::Op::Circle, x, y, r, r});
  ++version_;
}
void Graphics::drawEllipse(double x, double y, double w, double h) {
  cmds_.push_back({PathCmd::Op::Ellipse, x, y, w, h});
  ++version_;
}
void Graphics::endFill() {
  cmds_.push_back({PathCmd::Op::EndFill});
  ++version_;
}
void Graphics::clear() {
  cmds_.clear();
  ++version_;
}

namespace {
// Extremes of a quadratic curve along one axis.
void quadExtremes(double p0, double p1, double p2, double& lo, double& hi) {
  lo = std::min(p0, p2), hi = std::max(p0, p2);
  double den = p0 - 2 * p1 + p2;
  if (den != 0) {
    // The slope is zero at this t. For 0, 10, 0 the divisor is -20, t is 0.5 and the curve peaks
    // at 5, not at its control point 10. A zero divisor means a constant slope, so the ends are
    // the extremes.
    double t = (p0 - p1) / den;
    if (t > 0 && t < 1) {
      double v = (1 - t) * (1 - t) * p0 + 2 * (1 - t) * t * p1 + t * t * p2;
      lo = std::min(lo, v), hi = std::max(hi, v);
    }
  }
}
}  // namespace

Rect Graphics::bounds() const {
  if (boundsVersion_ == version_) return bounds_;
  boundsVersion_ = version_;
  Rect& r = bounds_;
  r = Rect{};
  double pen = -1;  // stroke thickness, -1 = no line
  double cx = 0, cy = 0;
  auto addBox = [&](double l, double t, double rr, double b) {
    // Half the stroke lies on each side: a 10 by 10 rectangle at 0, 0 with a line of 4 gives a box
    // from -2, -2 that measures 14 by 14.
    double h = pen > 0 ? pen / 2 : 0;
    Rect box = Rect::of(l - h, t - h, rr - l + 2 * h, b - t + 2 * h);
    r = r.united(box);
  };
  for (auto& c : cmds_) {
    switch (c.op) {
      case PathCmd::Op::Line:
        pen = c.b == 0 ? -1 : c.a;
        break;
      case PathCmd::Op::Move:
        cx = c.a, cy = c.b;
        break;
      case PathCmd::Op::LineTo:
        addBox(std::min(cx, c.a), std::min(cy, c.b), std::max(cx, c.a), std::max(cy, c.b));
        cx = c.a, cy = c.b;
        break;
      case PathCmd::Op::Curve: {
        double lx, hx, ly, hy;
        quadExtremes(cx, c.a, c.c, lx, hx);
        quadExtremes(cy, c.b, c.d, ly, hy);
        addBox(lx, ly, hx, hy);
        cx = c.c, cy = c.d;
        break;
      }
      case PathCmd::Op::Rect:
        addBox(c.a, c.b, c.a + c.c, c.b + c.d);
        break;
      case PathCmd::Op::Circle:
        addBox(c.a - c.c, c.b - c.c, c.a + c.c, c.b + c.c);
        break;
      case PathCmd::Op::Ellipse:
        addBox(c.a, c.b, c.a + c.c, c.b + c.d);
        break;
      default:
        break;
    }
  }
  return r;
}

namespace {
// Hit tests need only path geometry, and cairo_in_fill ignores the surface size, so one pixel is
// enough. The context is shared between calls, so each user has to clear the path around its work.
cairo_t* scratchContext() {
  static cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  static cairo_t* cr = cairo_create(s);
  return cr;
}
void addEllipse(cairo_t* cr, double x, double y, double w, double h) {
  // A zero scale would put the shared context into a lasting cairo error state.
  if (w <= 0 || h <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, y + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  // Without a new sub-path, cairo_arc would draw a line from the current point to the start of the
  // arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}
}  // namespace

// Tests each fill on its own with the even-odd rule, so a hole in one fill does not cut into
// another. Strokes are ignored, and so is the fill's alpha: a fully transparent fill still counts.
bool Graphics::fillContains(Point p) const {
  cairo_t* cr = scratchContext();
  cairo_new_path(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  bool filling = false;
  double cx = 0, cy = 0;
  bool hit = false;
  auto flush = [&]() {
    if (filling && cairo_in_fill(cr, p.x, p.y)) hit = true;
    cairo_new_path(cr);
  };
  for (auto& c : cmds_) {
    switch (c.op) {
      case PathCmd::Op::Fill:
        flush();
        filling = true;
        // The pen is tracked outside fills too, because the path of the next fill starts from it.
        cairo_move_to(cr, cx, cy);
        break;
      case PathCmd::Op::EndFill:
        flush();
        filling = false;
        break;
      case PathCmd::Op::Move:
        cx = c.a, cy = c.b;
        if (filling) cairo_move_to(cr, cx, cy);
        break;
      case PathCmd::Op::LineTo:
        if (filling) {
          if (!cairo_has_current_point(cr)) cairo_move_to(cr, cx, cy);
          cairo_line_to(cr, c.a, c.b);
        }
        cx = c.a, cy = c.b;
        break;
      case PathCmd::Op::Curve:
        if (filling) {
          if (!cairo_has_current_point(cr)) cairo_move_to(cr, cx, cy);
          // Quadratic to cubic.
          double x1 = cx + 2.0 / 3.0 * (c.a - cx), y1 = cy + 2.0 / 3.0 * (c.b - cy);
          // A curve from 0 by way of 3 to 6 gets the cubic control points 2 and 4.
          double x2 = c.c + 2.0 / 3.0 * (c.a - c.c), y2 = c.d + 2.0 / 3.0 * (c.b - c.d);
          cairo_curve_to(cr, x1, y1, x2, y2, c.c, c.d);
        }
        cx = c.c, cy = c.d;
        break;
      case PathCmd::Op::Rect:
        if (filling) cairo_rectangle(cr, c.a, c.b, c.c, c.d);
        break;
      case PathCmd::Op::Circle:
        if (filling) addEllipse(cr, c.a - c.c, c.b - c.c, 2 * c.c, 2 * c.c);
        break;
      case PathCmd::Op::Ellipse:
        if (filling) addEllipse(cr, c.a, c.b, c.c, c.d);
        break;
      default:
        break;
    }
    if (hit) break;
  }
  // Tests a fill that was never ended. After an earlier hit the path is already empty and the
  // result stays true.
  flush();
  cairo_new_path(cr);
  return hit;
}

// ---------------------------------------------------------------- leaves

namespace {
Art::Coverage& coverageSlot() {
  static Art::Coverage c;
  return c;
}
}  // namespace

void Art::setCoverage(Coverage c) { coverageSlot() = c; }

// Art is hit where its own raster has any alpha, with or without a renderer on screen, so a
// headless run taps exactly what the window would.
bool Art::coversLocal(Point p) const {
  if (!box_.contains(p.x, p.y)) return false;
  Coverage c = coverageSlot();
  return c ? c(*this, p) : true;
}

TextField::TextField(Rect box, TextStyle style, std::string text)
    : DisplayObject(NodeKind::Text), box_(box), style_(std::move(style)), text_(std::move(text)) {
  // Text has the mouse off by default; a span can turn it on again in Clip::instantiate().
  setMouseEnabled(false);
}

void TextField::setText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  markDirty();
}

Bitmap::Bitmap(std::shared_ptr<Surface> s, bool smoothing)
    : DisplayObject(NodeKind::Bitmap), surface_(std::move(s)), smoothing_(smoothing) {}

Rect Bitmap::contentBounds() const {
  if (!surface_) return Rect{};
  return Rect::of(0, 0, surface_->width(), surface_->height());
}

void whenOnStage(DisplayObject& node, const ListenerKey& key, std::function<void()> fn) {
  if (node.onStage()) {
    fn();
    return;
  }
  // The listener lives on the node, so the node outlives every call of it.
  DisplayObject* self = &node;
  // The listener removes itself by the same key it was added with. It does so before running fn,
  // so fn is called once even if it takes the node off the stage and puts it back.
  node.addListener(ev::kAddedToStage, key, [self, key, fn = std::move(fn)](Event&) {
    auto run = fn;  // the listener (and fn with it) goes away below
    self->removeListener(ev::kAddedToStage, key);
    run();
  });
}

}  // namespace rt
