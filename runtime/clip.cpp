/*
 * Runs a timeline: keeps a clip's children matched to the spans of its current frame and runs that
 * frame's actions. Ticks enter through advance() and jumps through goTo(); both set frame_, let
 * changeFrame() remove, place or create instances, then call runScript(), which may jump again.
 * instances_ maps span ids to live children, and removedByCode_ remembers the spans whose child
 * code took away, so that it is not recreated while the span lasts. enteredTick_ holds advance()
 * back in the tick of a jump or of creation. Library::create() builds clips from symbols, and
 * instantiate() calls it again for nested ones.
 */
#include "runtime/clip.h"

#include <algorithm>

#include "runtime/library.h"
#include "runtime/trace.h"

namespace rt {

namespace {
// Counts nested goTo() calls across all clips, since a script may send another clip to a new frame
// too.
int gotoDepth = 0;
constexpr int kMaxGotoDepth = 16;

bool spanHolds(const Span& s, int f) { return f >= s.first && f <= s.last; }
}  // namespace

// Taking the current tick as the entry tick keeps advance() from moving the clip in the tick it
// was made, and lets addFrameScript() run a frame 1 script at once.
Clip::Clip() : Container(NodeKind::Clip), clock_(currentClock()) { enteredTick_ = clock_->tickCount(); }

Clip::~Clip() = default;

void Clip::initFromSymbol(std::shared_ptr<const SymbolDef> def, std::shared_ptr<Library> lib) {
  def_ = std::move(def);
  lib_ = std::move(lib);
  frame_ = 1;
  playing_ = def_->totalFrames > 1;
  enteredTick_ = clock_->tickCount();
  changeFrame(0, 1);
  // Creation is silent: frame 1's stop and play apply, its events are not raised.
  auto it = def_->scripts.find(1);
  if (it != def_->scripts.end()) {
    for (auto& a : it->second) {
      if (a.op == FrameAction::Op::Stop) playing_ = false;
      if (a.op == FrameAction::Op::Play) playing_ = true;
    }
  }
}

std::string Clip::currentFrameLabel() const { return def_ ? def_->labelOf(frame_) : ""; }

std::string Clip::currentLabel() const {
  if (!def_) return "";
  std::string best;
  int bestFrame = 0;
  // With labels on frames 1, 5 and 9, frame 7 gives the one on 5; before the first label the
  // result stays empty.
  for (auto& [l, f] : def_->labels)
    if (f <= frame_ && f > bestFrame) best = l, bestFrame = f;
  return best;
}

void Clip::play() { playing_ = true; }
void Clip::stop() { playing_ = false; }

void Clip::gotoAndStop(int frame) { goTo(frame, false); }
void Clip::gotoAndPlay(int frame) { goTo(frame, true); }

void Clip::gotoAndStop(const std::string& label) { goToLabel(label, false); }
void Clip::gotoAndPlay(const std::string& label) { goToLabel(label, true); }

void Clip::goToLabel(const std::string& label, bool play) {
  int f = def_ ? def_->frameOf(label) : 0;
  if (f == 0) {
    trace("[runtime] unknown label \"" + label + "\" on " + className() + " " + path());
    return;
  }
  goTo(f, play);
}

void Clip::nextFrame() { goTo(std::min(frame_ + 1, totalFrames()), false); }
void Clip::prevFrame() { goTo(std::max(frame_ - 1, 1), false); }

void Clip::goTo(int frame, bool play) {
  frame = std::clamp(frame, 1, totalFrames());
  playing_ = play;
  if (frame == frame_) return;  // same frame: only the playing state changes
  // Two frames that send each other back and forth would otherwise recurse without end. The
  // playing state has already been set when a jump is cut.
  if (gotoDepth >= kMaxGotoDepth) {
    trace("[runtime] go-to chain too deep on " + className() + " " + path() + ", cut");
    return;
  }
  ++gotoDepth;
  auto self = shared_from_this();  // scripts may drop the last outside reference
  int from = frame_;
  frame_ = frame;
  enteredTick_ = clock_->tickCount();
  changeFrame(from, frame);
  runScript(frame);
  --gotoDepth;
}

void Clip::advance() {
  if (!playing_ || !def_ || def_->totalFrames <= 1) return;
  if (enteredTick_ == clock_->tickCount()) return;
  auto self = shared_from_this();
  int from = frame_;
  // The last frame wraps to 1, so a playing clip loops until something stops it.
  int to = frame_ >= def_->totalFrames ? 1 : frame_ + 1;
  frame_ = to;
  changeFrame(from, to);
  runScript(to);
}

void Clip::addFrameScript(int frame, std::function<void()> fn) {
  if (!fn) {
    codeScripts_.erase(frame);
    return;
  }
  // The local copy is what gets called below, so a script that replaces its own map entry does not
  // destroy itself while running.
  Bound<> b(std::move(fn));
  codeScripts_[frame] = b;
  // Registered for the frame the clip has just entered: run it now, once.
  if (frame == frame_ && enteredTick_ == clock_->tickCount()) b();
}

// Authored actions run first, then the code script. A go-to does not end the action list: if frame
// 5 jumps to 9, the scripts of 9 run inside that action, the remaining actions of 5 follow, and
// the code script of 5 is skipped.
void Clip::runScript(int frame) {
  int entered = frame_;
  if (def_) {
    auto it = def_->scripts.find(frame);
    if (it != def_->scripts.end()) {
      auto keep = def_;  // the actions are read from the definition while they run
      for (const FrameAction& a : it->second) {
        switch (a.op) {
          case FrameAction::Op::Stop:
            playing_ = false;
            break;
          case FrameAction::Op::Play:
            playing_ = true;
            break;
          case FrameAction::Op::GotoAndStop:
            if (a.frame) gotoAndStop(a.frame);
            else gotoAndStop(a.label);
            break;
          case FrameAction::Op::GotoAndPlay:
            if (a.frame) gotoAndPlay(a.frame);
            else gotoAndPlay(a.label);
            break;
          case FrameAction::Op::Event:
            dispatchBubbling(a.label);
            break;
        }
      }
    }
  }
  if (frame_ != entered) return;  // a go-to moved on: that frame ran its own scripts
  auto it = codeScripts_.find(frame);
  if (it != codeScripts_.end()) {
    Bound<> fn = it->second;
    fn();
  }
}

NodeRef Clip::instantiate(const Span& span, int layer) {
  NodeRef n;
  const auto& c = span.content;
  switch (c.kind) {
    case InstanceContent::Kind::Symbol:
      if (lib_) n = lib_->create(c.symbol);
      // A symbol that cannot be made becomes an empty clip, so n is not null in the settings
      // below.
      if (!n) n = std::make_shared<Clip>();
      break;
    case InstanceContent::Kind::Art:
      n = std::make_shared<Art>(lib_ ? lib_->resolve(c.art) : c.art, c.box);
      break;
    case InstanceContent::Kind::Text:
      n = std::make_shared<TextField>(c.box, c.style, c.text);
      break;
    case InstanceContent::Kind::Empty:
      n = std::make_shared<Clip>();
      break;
    case InstanceContent::Kind::Hit:
      n = std::make_shared<HitRect>(c.box);
      break;
    case InstanceContent::Kind::Shape: {
      auto s = std::make_shared<Shape>();
      auto& g = s->graphics();
      for (auto& cmd : c.shape) {
        switch (cmd.op) {
          case PathCmd::Op::Fill: g.beginFill(cmd.color, cmd.alpha); break;
          case PathCmd::Op::Line:
            if (cmd.b == 0) g.noLine();
            else g.lineStyle(cmd.a, cmd.color, cmd.alpha);
            break;
          case PathCmd::Op::EndFill: g.endFill(); break;
          case PathCmd::Op::Move: g.moveTo(cmd.a, cmd.b); break;
          case PathCmd::Op::LineTo: g.lineTo(cmd.a, cmd.b); break;
          case PathCmd::Op::Curve: g.curveTo(cmd.a, cmd.b, cmd.c, cmd.d); break;
          case PathCmd::Op::Rect: g.drawRect(cmd.a, cmd.b, cmd.c, cmd.d); break;
          case PathCmd::Op::Circle: g.drawCircle(cmd.a, cmd.b, cmd.c); break;
          case PathCmd::Op::Ellipse: g.drawEllipse(cmd.a, cmd.b, cmd.c, cmd.d); break;
        }
      }
      n = s;
      break;
    }
  }
  n->setName(span.name);
  n->setVisible(span.visible);
  if (span.mouseEnabled) n->setMouseEnabled(*span.mouseEnabled);
  if (span.mouseChildren && n->isContainer())
    static_cast<Container*>(n.get())->setMouseChildren(*span.mouseChildren);
  if (span.handCursor) n->setHandCursor(true);
  if (!span.filters.empty()) n->setFilters(span.filters);
  // The span id and layer let changeFrame() recognise this instance later, and the cleared flag
  // lets it go on placing the node until code transforms it.
  n->setSpanId(span.id);
  n->setLayerIndex(layer);
  n->setCodeTransformed(false);
  return n;
}

void Clip::changeFrame(int from, int to) {
  if (!def_) return;
  // Take away instances whose span does not hold the new frame.
  for (const auto& layer : def_->layers) {
    for (const auto& s : layer.spans) {
      if (spanHolds(s, to)) continue;
      // Leaving the span ends the removal. If code removes the child of a span on frames 3 to 8
      // while on 4, frames 5 to 8 stay without it; frame 9 forgets the removal, and a loop back to
      // 3 creates a new child.
      removedByCode_.erase(s.id);
      auto it = instances_.find(s.id);
      if (it == instances_.end()) continue;
      NodeRef n = it->second;
      instances_.erase(it);
      int i = getChildIndex(n.get());
      if (i >= 0) detachAt(i, false);
    }
  }
  // Keep, move or create the instances of the new frame, bottom layer first.
  bool masks = false;
  for (size_t li = 0; li < def_->layers.size(); ++li) {
    const auto& layer = def_->layers[li];
    if (layer.maskOf >= 0) masks = true;
    for (const auto& s : layer.spans) {
      if (!spanHolds(s, to)) continue;
      auto it = instances_.find(s.id);
      if (it != instances_.end()) {
        NodeRef& n = it->second;
        if (!n->codeTransformed()) {
          Placement p = s.placementAt(to);
          n->applyPlacement(p.x, p.y, p.scaleX, p.scaleY, p.rotation, p.alpha);
        }
        continue;
      }
      if (spanHolds(s, from) && removedByCode_.count(s.id)) continue;  // code took it away
      NodeRef n = instantiate(s, static_cast<int>(li));
      Placement p = s.placementAt(to);
      n->applyPlacement(p.x, p.y, p.scaleX, p.scaleY, p.rotation, p.alpha);
      // Directly above the highest child of a lower authored layer.
      int at = 0;
      const auto& kids = children();
      // The scan starts at the top. With layer 0 at index 0, layer 2 at 1 and a child added by
      // code at 2, a layer 1 instance gets index 1. With no lower layer present it goes to the
      // bottom.
      for (int i = numChildren() - 1; i >= 0; --i) {
        int l = kids[i]->layerIndex();
        if (l < 0 || l >= static_cast<int>(li)) continue;
        auto live = instances_.find(kids[i]->spanId());
        if (live != instances_.end() && live->second == kids[i]) {
          at = i + 1;
          break;
        }
      }
      // Recorded before insertion, because insertAt() may raise added-to-stage and a listener may
      // remove the node; childRemovedByCode() must find the entry then.
      instances_[s.id] = n;
      insertAt(n, at);
    }
  }
  if (masks) applyMasks();
}

void Clip::applyMasks() {
  for (size_t li = 0; li < def_->layers.size(); ++li) {
    const auto& layer = def_->layers[li];
    if (layer.maskOf < 0) continue;
    NodeRef maskNode;
    for (const auto& s : layer.spans) {
      auto it = instances_.find(s.id);
      // When several spans are live the last one wins; with none, maskNode stays null and the
      // masked layer loses its mask.
      if (it != instances_.end()) maskNode = it->second;
    }
    for (const auto& s : def_->layers[layer.maskOf].spans) {
      auto it = instances_.find(s.id);
      // setMask() marks nodes dirty, so an unchanged mask is left alone.
      if (it != instances_.end() && it->second->mask() != maskNode) it->second->setMask(maskNode);
    }
  }
}

void Clip::onStageChanged(Stage* s) {
  // Read before the base call replaces the stage. playing_ is cleared after that call, so a play()
  // from a removed-from-stage listener does not last.
  bool leaving = stage() && !s;
  Container::onStageChanged(s);
  // A clip that leaves the stage tree stops and runs no more frame scripts.
  if (leaving) playing_ = false;
}

void Clip::childRemovedByCode(DisplayObject* child) {
  int id = child->spanId();
  auto it = instances_.find(id);
  // A child that came from another clip may carry the same span id, so the node itself has to
  // match.
  if (it == instances_.end() || it->second.get() != child) return;
  instances_.erase(it);
  removedByCode_.insert(id);
}

// A library makes its clips here: a clip of a symbol, its code class chosen by the module.
std::shared_ptr<Clip> Library::create(const std::string& className) {
  if (std::find(pictureHolders.begin(), pictureHolders.end(), className) != pictureHolders.end())
    return std::make_shared<Clip>();
  auto it = symbols.find(className);
  if (it == symbols.end()) {
    trace("[runtime] unknown class " + className + " in library " + module_);
    return nullptr;
  }
  const auto& def = it->second;
  ClipFactory factory;
  if (!def->linkage.empty()) {
    factory = boundClass(module_, def->linkage);
    if (!factory)
      trace("[runtime] class " + def->linkage + " linked to symbol " + className + " in library " +
            module_ + " is not bound; making a plain clip");
  } else {
    factory = boundClass(module_, className);
  }
  // The factory's constructor runs before initFromSymbol(), so at that point a code class has no
  // timeline children yet. A factory that returns null falls back to a plain clip.
  std::shared_ptr<Clip> clip = factory ? factory() : nullptr;
  if (!clip) clip = std::make_shared<Clip>();
  clip->initFromSymbol(def, shared_from_this());
  return clip;
}

}  // namespace rt
