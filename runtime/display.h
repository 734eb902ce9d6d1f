// The display tree: display objects, containers, the stage and the drawn leaves.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/events.h"
#include "runtime/geom.h"
#include "runtime/scope.h"

namespace rt {

class Container;
class Stage;
class Surface;
class Clip;

// Glow and bevel filters (drawn by the renderer; data here).
struct Filter {
  enum class Kind { Glow, Bevel };
  Kind kind = Kind::Glow;
  uint32_t color = 0xFFFF00;  // glow colour
  double alpha = 1;           // glow alpha
  double blurX = 6, blurY = 6;
  double strength = 2;
  int quality = 1;
  bool inner = false;
  bool knockout = false;
  // Bevel.
  double distance = 4, angle = 45;
  uint32_t highlight = 0xFFFFFF, shadow = 0x000000;
  double highlightAlpha = 1, shadowAlpha = 1;

  static Filter glow(uint32_t color, double alpha, double bx, double by, double strength,
                     int quality, bool inner = false, bool knockout = false) {
    Filter f;
    f.kind = Kind::Glow;
    f.color = color, f.alpha = alpha, f.blurX = bx, f.blurY = by, f.strength = strength;
    f.quality = quality, f.inner = inner, f.knockout = knockout;
    return f;
  }
  static Filter bevel(double distance, double angle, uint32_t hi, double hiA, uint32_t sh,
                      double shA, double bx, double by, double strength, int quality,
                      bool inner = true, bool knockout = false) {
    Filter f;
    f.kind = Kind::Bevel;
    f.distance = distance, f.angle = angle, f.highlight = hi, f.highlightAlpha = hiA;
    f.shadow = sh, f.shadowAlpha = shA, f.blurX = bx, f.blurY = by, f.strength = strength;
    f.quality = quality, f.inner = inner, f.knockout = knockout;
    return f;
  }
  bool operator==(const Filter&) const = default;
};

enum class NodeKind { Stage, Clip, Loader, Art, Shape, Bitmap, Text, HitRect };

class DisplayObject : public EventSource, public std::enable_shared_from_this<DisplayObject> {
 public:
  explicit DisplayObject(NodeKind kind);
  ~DisplayObject() override;

  NodeKind kind() const { return kind_; }
  virtual bool isContainer() const { return false; }
  // Interactive nodes can be pointer targets: the stage, clips, loaders and text fields.
  virtual bool isInteractive() const { return false; }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

  double x() const { return x_; }
  double y() const { return y_; }
  double scaleX() const { return sx_; }
  double scaleY() const { return sy_; }
  double rotation() const { return rot_; }
  double alpha() const { return alpha_; }
  bool visible() const { return visible_; }
  void setX(double v);
  void setY(double v);
  void setScaleX(double v);
  void setScaleY(double v);
  void setScale(double v) {
    setScaleX(v);
    setScaleY(v);
  }
  void setRotation(double deg);  // reads back normalised to (-180, 180]
  void setAlpha(double v);       // stored as written; clamped when drawn
  void setVisible(bool v);
  void setPosition(double px, double py) {
    setX(px);
    setY(py);
  }

  bool mouseEnabled() const { return mouseEnabled_; }
  void setMouseEnabled(bool v) { mouseEnabled_ = v; }
  bool handCursor() const { return handCursor_; }
  void setHandCursor(bool v) { handCursor_ = v; }

  const std::vector<Filter>& filters() const { return filters_; }
  void setFilters(std::vector<Filter> f);

  // The node whose drawn shape clips this one; the mask itself is neither drawn nor hit.
  std::shared_ptr<DisplayObject> mask() const { return mask_; }
  void setMask(std::shared_ptr<DisplayObject> m);
  bool isMask() const { return maskOf_ != nullptr; }

  Container* parent() const { return parent_; }
  std::shared_ptr<Container> parentRef() const;
  Stage* stage() const;  // set while the node is in the stage tree
  bool onStage() const { return stage() != nullptr; }

  // The node's matrix (scale, rotation, translation) and the full one up to the stage (or the
  // top of its detached tree).
  Matrix matrix() const { return Matrix::compose(x_, y_, sx_, sy_, rot_); }
  // The node is on its way to scale (sx, sy) (a tween towards it has begun): whoever draws it
  // may prepare its pictures for that scale now. The renderer installs the hook.
  void announceScale(double sx, double sy);
  using ScaleAheadFn = void (*)(DisplayObject& node, double sx, double sy);
  static void setScaleAhead(ScaleAheadFn fn);
  Matrix globalMatrix() const;
  Point localToGlobal(Point p) const { return globalMatrix().apply(p); }
  Point globalToLocal(Point p) const { return globalMatrix().inverted().apply(p); }

  // Content box in the node's own coordinates (hidden children included).
  virtual Rect contentBounds() const = 0;
  // The box of the content in another node's space (null: the stage / tree top).
  Rect getBounds(const DisplayObject* space) const;
  double width() const;
  double height() const;
  void setWidth(double w);
  void setHeight(double h);

  // Geometric tests: they ignore alpha and visibility.
  bool hitTestPoint(double stageX, double stageY, bool shape = false) const;
  bool hitTestObject(const DisplayObject& other) const;
  // Shape coverage of a point given in this node's own coordinates (self and descendants).
  virtual bool coversLocal(Point p) const = 0;

  // Bubbling dispatch: the target, then each ancestor up to the stage.
  void dispatch(Event& e) override;
  using EventSource::dispatch;
  void dispatchBubbling(const std::string& type) {
    Event e(type, true);
    dispatch(e);
  }

  // Per-node property bag for fields that game code hangs on clips.
  std::map<std::string, std::any>& props() { return props_; }
  template <class T>
  T prop(const std::string& key, T fallback = T()) const {
    auto it = props_.find(key);
    if (it == props_.end()) return fallback;
    if (auto* v = std::any_cast<T>(&it->second)) return *v;
    return fallback;
  }
  void setProp(const std::string& key, std::any v) { props_[key] = std::move(v); }
  bool hasProp(const std::string& key) const { return props_.count(key) > 0; }

  // Owner scope: the scope current when the node was made.
  const ScopeRef& scope() const { return scope_; }
  void setScope(ScopeRef s) { scope_ = std::move(s); }

  // Render bookkeeping: set when something that changes the drawn picture changes.
  bool dirty() const { return dirty_; }
  void markDirty();
  void clearDirty() { dirty_ = false; }
  uint64_t version() const { return version_; }

  // Timeline bookkeeping (used by clips).
  bool codeTransformed() const { return codeTransformed_; }
  void setCodeTransformed(bool v) { codeTransformed_ = v; }
  int spanId() const { return spanId_; }
  void setSpanId(int id) { spanId_ = id; }
  int layerIndex() const { return layer_; }
  void setLayerIndex(int l) { layer_ = l; }
  // Apply an authored placement without marking the node as moved by code.
  void applyPlacement(double px, double py, double sx, double sy, double rot, double a);

  // Path from the stage: "a.b.c" of names (for messages).
  std::string path() const;

 protected:
  friend class Container;
  virtual void onStageChanged(Stage* s);  // recursion over subtree; containers override
  void setParentInternal(Container* p) { parent_ = p; }

 private:
  void touched() {
    codeTransformed_ = true;
    markDirty();
  }

  NodeKind kind_;
  std::string name_;
  double x_ = 0, y_ = 0, sx_ = 1, sy_ = 1, rot_ = 0, alpha_ = 1;
  bool visible_ = true;
  bool mouseEnabled_ = true;
  bool handCursor_ = false;
  std::vector<Filter> filters_;
  std::shared_ptr<DisplayObject> mask_;
  DisplayObject* maskOf_ = nullptr;
  Container* parent_ = nullptr;
  Stage* stage_ = nullptr;
  std::map<std::string, std::any> props_;
  ScopeRef scope_;
  bool dirty_ = true;
  uint64_t version_ = 0;
  bool codeTransformed_ = false;
  int spanId_ = -1;
  int layer_ = -1;
};

using NodeRef = std::shared_ptr<DisplayObject>;

class Container : public DisplayObject {
 public:
  explicit Container(NodeKind kind) : DisplayObject(kind) {}
  ~Container() override;
  bool isContainer() const override { return true; }
  bool isInteractive() const override { return true; }

  bool mouseChildren() const { return mouseChildren_; }
  void setMouseChildren(bool v) { mouseChildren_ = v; }

  NodeRef addChild(NodeRef child);
  NodeRef addChildAt(NodeRef child, int index);
  NodeRef removeChild(const NodeRef& child);
  NodeRef removeChild(DisplayObject* child);
  NodeRef removeChildAt(int index);
  void removeAllChildren();
  NodeRef getChildAt(int index) const;
  int getChildIndex(const DisplayObject* child) const;  // -1 if not a child
  void setChildIndex(const NodeRef& child, int index);
  void swapChildren(const NodeRef& a, const NodeRef& b);
  int numChildren() const { return static_cast<int>(children_.size()); }
  // True for the node itself and any descendant.
  bool contains(const DisplayObject* n) const;
  // The lowest-index child with that name.
  NodeRef getChildByName(const std::string& n) const;
  template <class T>
  std::shared_ptr<T> child(const std::string& n) const {
    return std::dynamic_pointer_cast<T>(getChildByName(n));
  }
  // Nested lookup "a.b.c"; null if a step is missing.
  NodeRef find(const std::string& dotted) const;
  template <class T>
  std::shared_ptr<T> findAs(const std::string& dotted) const {
    return std::dynamic_pointer_cast<T>(find(dotted));
  }
  const std::vector<NodeRef>& children() const { return children_; }

  Rect contentBounds() const override;
  bool coversLocal(Point p) const override;

 protected:
  void onStageChanged(Stage* s) override;
  // Hook for clips: a timeline child was taken off by code.
  virtual void childRemovedByCode(DisplayObject*) {}
  // Insert without notices-related checks (used by timelines).
  void insertAt(NodeRef child, int index);
  NodeRef detachAt(int index, bool byCode, bool notify = true);

 private:
  std::vector<NodeRef> children_;
  bool mouseChildren_ = true;
};

using ContainerRef = std::shared_ptr<Container>;

class Stage : public Container {
 public:
  Stage();
  static constexpr double kWidth = 800, kHeight = 480;
  double pointerX() const { return pointerX_; }
  double pointerY() const { return pointerY_; }
  void setPointer(double x, double y) { pointerX_ = x, pointerY_ = y; }

 private:
  double pointerX_ = 0, pointerY_ = 0;
};

// Vector drawing commands on a Shape.
struct PathCmd {
  enum class Op { Fill, Line, EndFill, Move, LineTo, Curve, Rect, Circle, Ellipse };
  Op op;
  double a = 0, b = 0, c = 0, d = 0;
  uint32_t color = 0;
  double alpha = 1;
};

class Graphics {
 public:
  void beginFill(uint32_t rgb, double alpha = 1);
  void lineStyle(double thickness, uint32_t rgb = 0, double alpha = 1);  // 0 = hairline
  void noLine();
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double cx, double cy, double x, double y);
  void drawRect(double x, double y, double w, double h);
  void drawCircle(double x, double y, double r);
  void drawEllipse(double x, double y, double w, double h);
  void endFill();
  void clear();
  const std::vector<PathCmd>& commands() const { return cmds_; }
  bool empty() const { return cmds_.empty(); }
  Rect bounds() const;
  bool fillContains(Point p) const;
  uint64_t version() const { return version_; }

 private:
  std::vector<PathCmd> cmds_;
  uint64_t version_ = 0;
  mutable Rect bounds_;
  mutable uint64_t boundsVersion_ = UINT64_MAX;
};

class Shape : public DisplayObject {
 public:
  Shape() : DisplayObject(NodeKind::Shape) {}
  Graphics& graphics() {
    markDirty();
    return g_;
  }
  const Graphics& graphics() const { return g_; }
  Rect contentBounds() const override { return g_.bounds(); }
  bool coversLocal(Point p) const override {
    // The path's box is cheap; the exact fill test only runs inside it.
    Rect b = g_.bounds();
    if (p.x < b.left() || p.x > b.right() || p.y < b.top() || p.y > b.bottom()) return false;
    return g_.fillContains(p);
  }

 private:
  Graphics g_;
};

// A picture placed by clip data: an SVG or PNG file drawn with its registration offset.
class Art : public DisplayObject {
 public:
  Art(std::string file, Rect box) : DisplayObject(NodeKind::Art), file_(std::move(file)), box_(box) {}
  const std::string& file() const { return file_; }
  // The drawn geometry's extents in the node's coordinates (registration offset applied).
  Rect box() const { return box_; }
  Rect contentBounds() const override { return box_; }
  bool coversLocal(Point p) const override;

  // Whether a picture's own pixels cover a point of its box: the pictures' owner (the
  // renderer's picture cache) answers, and every runtime installs it when it starts. Without
  // one a picture is hit over its whole box.
  using Coverage = bool (*)(const Art& art, Point p);
  static void setCoverage(Coverage c);

 private:
  std::string file_;
  Rect box_;
};

// An invisible, hit-only rectangle.
class HitRect : public DisplayObject {
 public:
  explicit HitRect(Rect r) : DisplayObject(NodeKind::HitRect), r_(r) {}
  Rect contentBounds() const override { return r_; }
  bool coversLocal(Point p) const override { return r_.contains(p.x, p.y); }

 private:
  Rect r_;
};

struct TextStyle {
  std::string font;  // empty: the run's default font
  double size = 20;
  uint32_t color = 0x2B2140;
  std::string align = "left";  // left, center, right
  bool bold = false;
  bool operator==(const TextStyle&) const = default;
};

class TextField : public DisplayObject {
 public:
  TextField(Rect box, TextStyle style, std::string text = "");
  bool isInteractive() const override { return true; }
  const std::string& text() const { return text_; }
  void setText(std::string t);
  const TextStyle& style() const { return style_; }
  void setStyle(TextStyle s) {
    style_ = std::move(s);
    markDirty();
  }
  Rect box() const { return box_; }
  Rect contentBounds() const override { return box_; }
  bool coversLocal(Point p) const override { return box_.contains(p.x, p.y); }

 private:
  Rect box_;
  TextStyle style_;
  std::string text_;
};

class Bitmap : public DisplayObject {
 public:
  explicit Bitmap(std::shared_ptr<Surface> s, bool smoothing = false);
  const std::shared_ptr<Surface>& surface() const { return surface_; }
  void setSurface(std::shared_ptr<Surface> s) {
    surface_ = std::move(s);
    markDirty();
  }
  bool smoothing() const { return smoothing_; }
  void setSmoothing(bool v) {
    smoothing_ = v;
    markDirty();
  }
  Rect contentBounds() const override;
  bool coversLocal(Point p) const override { return contentBounds().contains(p.x, p.y); }

 private:
  std::shared_ptr<Surface> surface_;
  bool smoothing_;
};

// Runs `fn` at once when the node is on the stage, else once, when it is next added to it.
// The waiting listener is registered under `key` (remove it by that key to give up).
void whenOnStage(DisplayObject& node, const ListenerKey& key, std::function<void()> fn);

}  // namespace rt
