// The harness's verbs: booting, time, input through the device's paths, and reading the run.
// The script language over them is in harness_script.cpp, its verbs in harness_verbs.cpp.
#include "runtime/harness.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "runtime/clip.h"
#include "runtime/input.h"
#include "runtime/module.h"
#include "runtime/random.h"
#include "runtime/render.h"
#include "runtime/runtime.h"
#include "runtime/store.h"
#include "runtime/trace.h"

namespace rt {

namespace {


// A string shorter than the prefix compares unequal, so no length check is needed; an empty prefix
// matches everything.
bool startsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// How a node is named in messages: its path from the stage, the root module's main clip
// as "root", unnamed clips by their class.
std::string describe(const DisplayObject* n) {
  // A null node and the stage itself give the same word, so a point that hits only the bare stage
  // reads as "hits nothing".
  if (!n) return "nothing";
  if (n->kind() == NodeKind::Stage) return "nothing";
  const auto& root = R().modules().root();
  const DisplayObject* rootClip = root ? root->content.get() : nullptr;
  std::vector<std::string> parts;
  // The walk goes from the node upwards, so the parts are gathered leaf first and joined in
  // reverse below. A node "ok" in an unnamed clip of class Panel under the root clip gives
  // "root.<Panel>.ok".
  for (const DisplayObject* p = n; p && p->kind() != NodeKind::Stage; p = p->parent()) {
    if (p == rootClip) {
      parts.push_back("root");
      break;
    }
    std::string part = p->name();
    if (part.empty()) {
      if (p->kind() == NodeKind::Clip && !static_cast<const Clip*>(p)->className().empty())
        part = "<" + static_cast<const Clip*>(p)->className() + ">";
      else
        part = "?";
    }
    parts.push_back(part);
  }
  std::string out;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) out += (out.empty() ? "" : ".") + *it;
  return out;
}

// Needs every ancestor to be visible as well as the node, and the node to be on the stage. Alpha
// plays no part: a fully transparent node still counts as shown.
bool isShown(const DisplayObject& n) {
  if (!n.onStage()) return false;
  for (const DisplayObject* p = &n; p; p = p->parent())
    if (!p->visible()) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- running

Harness::Harness() : scope_(Scope::make("harness")) {}

Harness::~Harness() { scope_->cancel(); }

// The message is copied into lastError_ before it is moved into the result. When one failing verb
// wraps another, the outer call runs last and its message is the one kept.
Result Harness::fail(std::string message) {
  lastError_ = message;
  return Result::failure(std::move(message));
}

// Leaves lastError_ alone, so after a success it may still hold the message of an earlier failure.
Result Harness::ok() { return Result::success(); }

bool Harness::exited() const { return R().exitRequested(); }

// Empty while the game runs and also after a requested exit, so a normal exit is not reported as a
// breakage.
std::string Harness::brokenStop() const {
  if (R().exitRequested() || !R().stopped()) return "";
  return "the game is broken: " + R().brokenReason();
}

Result Harness::boot(const std::string& rootModule) {
  const std::string what = "boot " + rootModule;
  // booted_ covers a boot by this harness, the second test a root module started some other way.
  // booted_ is set only once bootRoot has succeeded.
  if (booted_ || R().modules().root()) return fail(what + ": a root module is already running");
  if (!moduleRegistered(rootModule))
    return fail(what + ": module \"" + Modules::normalise(rootModule) + "\" is not registered");
  std::string err;
  if (!R().modules().bootRoot(rootModule, &err)) return fail(what + ": " + err);
  booted_ = true;
  return ok();
}

// ticks, runUntil and deliver all advance the game through here, so a ticker_ that has been set
// replaces the plain step for each of them.
void Harness::tick() {
  if (ticker_) ticker_();
  else R().step();
}

// The stop is tested before each tick, so fewer than n may run; a zero or negative n runs none.
void Harness::ticks(int64_t n) {
  for (int64_t i = 0; i < n && !R().stopped(); ++i) tick();
}

void Harness::advanceMs(double ms) { ticks(static_cast<int64_t>(ticksCovering(ms))); }

// The condition is tested once before any tick, so one that already holds costs no game time, even
// with a zero timeout. It is tested again after each tick, before the next look at whether the run
// has stopped, so a condition met by the very tick that stops the game still counts.
bool Harness::runUntil(const std::function<bool()>& pred, double timeoutMs) {
  if (pred()) return true;
  const uint64_t n = ticksCovering(timeoutMs);
  for (uint64_t i = 0; i < n; ++i) {
    if (R().stopped()) return false;
    tick();
    if (pred()) return true;
  }
  return false;
}

Result Harness::waitEvent(const std::string& path, const std::string& type, double timeoutMs) {
  NodeRef n = node(path);
  if (!n) return fail("wait for " + type + " on " + path + ": node not found");
  Result r = waitEvent(n, type, timeoutMs);
  // The inner call has already recorded its own failure; this one replaces it with a message that
  // also names the path.
  if (!r) return fail("wait for " + type + " on " + path + ": " + r.error);
  return r;
}

Result Harness::waitEvent(const NodeRef& n, const std::string& type, double timeoutMs) {
  if (!n) return fail("wait for " + type + ": no node");
  // The flag is shared with the listener's lambda, which holds its own reference, so it stays
  // valid for as long as the listener exists.
  auto heard = std::make_shared<bool>(false);
  ListenerKey key(this, "harness.wait");
  {
    // The guard covers only the registration; it ends with this block, before the ticks below run.
    ScopeGuard g(scope_);
    n->addListener(type, key, [heard](Event&) { *heard = true; });
  }
  bool got = runUntil([heard] { return *heard; }, timeoutMs);
  // Removed whatever the outcome, with the same key it was added under. Only events sent between
  // the two calls are heard, so one sent before the wait began does not count.
  n->removeListener(type, key);
  if (got) return ok();
  // Exit must be tested before the general stop, because brokenStop returns an empty text once an
  // exit was requested.
  if (R().exitRequested()) return fail("the application exited before " + type + " arrived");
  if (R().stopped()) return fail(brokenStop());
  return fail("no " + type + " within " + script::num(timeoutMs) + " ms");
}

// Each input verb that calls this gives its input a tick of its own, so a tap's press and release
// are handled on separate ticks. A stopped game gets no tick.
void Harness::deliver() {
  if (!R().stopped()) tick();
}

// ---------------------------------------------------------------- pointer input

Result Harness::aim(const std::string& verb, const std::string& path, NodeRef* out, Point* at) {
  const std::string what = verb + " " + path;
  NodeRef n = node(path);
  if (!n) return fail(what + ": node not found");
  if (!n->onStage()) return fail(what + ": the node is not on the stage");
  Rect box = n->getBounds(nullptr);
  if (box.empty || box.w <= 0 || box.h <= 0) return fail(what + ": the node has no area");
  // The centre of the bounds is the point used: a box at (100, 40) of 60 x 20 is hit at (130, 50).
  Point c{box.x + box.w / 2, box.y + box.h / 2};
  NodeRef hit = R().input().hitTarget(c.x, c.y);
  // A hit on a descendant counts as a hit on the container. A node covered by something else at
  // its centre fails here, even if other parts of it could be touched.
  bool inside = hit == n || (n->isContainer() && static_cast<Container*>(n.get())->contains(hit.get()));
  if (!inside) {
    std::string msg =
        what + ": the point (" + script::num(c.x) + "," + script::num(c.y) + ") hits " + describe(hit.get());
    if (!isShown(*n)) msg += " (" + path + " is hidden)";
    return fail(msg);
  }
  // The outputs are written only on success, so callers must check the result before they use the
  // point.
  if (out) *out = n;
  if (at) *at = c;
  return ok();
}

// The node is aimed at once, before the press. The release goes to the same point with no second
// check, so it works even if the press moved or removed the node.
Result Harness::tap(const std::string& path) {
  Point c;
  Result r = aim("tap", path, nullptr, &c);
  if (!r) return r;
  pressAt(c.x, c.y);
  releaseAt(c.x, c.y);
  return ok();
}

Result Harness::press(const std::string& path) {
  Point c;
  Result r = aim("press", path, nullptr, &c);
  if (!r) return r;
  pressAt(c.x, c.y);
  return ok();
}

// Aims afresh, so the node must be hit at its present centre, which may differ from where the
// press landed.
Result Harness::release(const std::string& path) {
  Point c;
  Result r = aim("release", path, nullptr, &c);
  if (!r) return r;
  releaseAt(c.x, c.y);
  return ok();
}

void Harness::pressAt(double x, double y) {
  R().input().press(x, y);
  deliver();
}

void Harness::releaseAt(double x, double y) {
  R().input().release(x, y);
  deliver();
}

void Harness::moveTo(double x, double y) {
  R().input().moveTo(x, y);
  deliver();
}

Result Harness::drag(const std::string& path, double toX, double toY, int steps) {
  Point c;
  Result r = aim("drag", path, nullptr, &c);
  if (!r) return r;
  // At least one step, so that the pointer always moves to the target before the release.
  if (steps < 1) steps = 1;
  pressAt(c.x, c.y);
  for (int i = 1; i <= steps; ++i) {
    // With 4 steps from x = 100 to x = 200 the moves go to 125, 150, 175 and 200. Counting press
    // and release, that takes 6 ticks in a running game.
    double t = static_cast<double>(i) / steps;
    moveTo(c.x + (toX - c.x) * t, c.y + (toY - c.y) * t);
  }
  releaseAt(toX, toY);
  return ok();
}

// ---------------------------------------------------------------- other input

void Harness::tilt(double a) { R().input().setSensorReading(a); }
// Like tilt and arrowKeys, this runs no tick, so the caller must advance time for the game to act
// on it.
void Harness::tiltOff() { R().input().setSensorReading(std::nullopt); }
void Harness::arrowKeys(bool left, bool right) { R().input().setArrowKeys(left, right); }
void Harness::backKey() { key(KEY_BACK); }

void Harness::key(int code) {
  R().input().keyDown(code);
  deliver();
}

void Harness::deactivate() {
  // The change goes through the input queue instead of being made here, and the tick that follows
  // gives the game its chance to take it.
  R().queueInput([] { R().setActive(false); });
  deliver();
}

void Harness::activate() {
  R().queueInput([] { R().setActive(true); });
  deliver();
}

void Harness::seed(uint64_t s) { R().random().reseed(s); }

// ---------------------------------------------------------------- reading

NodeRef Harness::node(const std::string& rawPath) const {
  std::string path = rawPath;
  // Replaces only the leading "root": with rootAt_ "stage.shell.game", "root.menu" becomes
  // "stage.shell.game.menu". This has to come before the "stage." prefix is stripped, since
  // rootAt_ may bring one in. A name such as "rooted" is left alone.
  if (!rootAt_.empty() && (path == "root" || startsWith(path, "root."))) path = rootAt_ + path.substr(4);
  if (path == "stage") return R().stageRef();
  if (startsWith(path, "stage.")) path = path.substr(6);
  if (path.empty()) return nullptr;
  size_t dot = path.find('.');
  std::string first = path.substr(0, dot);
  std::string rest = dot == std::string::npos ? "" : path.substr(dot + 1);
  NodeRef start = R().stage().getChildByName(first);
  // A stage child actually named "root" wins; the root module's content is the fallback.
  if (!start && first == "root" && R().modules().root()) start = R().modules().root()->content;
  // With nothing after the first name, that node is the answer, so "root." finds the same node as
  // "root".
  if (!start || rest.empty()) return start;
  if (!start->isContainer()) return nullptr;
  return static_cast<Container*>(start.get())->find(rest);
}

std::shared_ptr<Clip> Harness::clip(const std::string& path) const {
  return std::dynamic_pointer_cast<Clip>(node(path));
}

// No value means either that the path finds nothing or that the node is not a clip; label behaves
// the same way.
std::optional<int> Harness::frame(const std::string& path) const {
  auto c = clip(path);
  if (!c) return std::nullopt;
  return c->currentFrame();
}

std::optional<std::string> Harness::label(const std::string& path) const {
  auto c = clip(path);
  if (!c) return std::nullopt;
  return c->currentLabel();
}

// Reads the node's own flag only; shown also takes its ancestors and the stage into account.
std::optional<bool> Harness::visible(const std::string& path) const {
  NodeRef n = node(path);
  if (!n) return std::nullopt;
  return n->visible();
}

std::optional<bool> Harness::shown(const std::string& path) const {
  NodeRef n = node(path);
  if (!n) return std::nullopt;
  return isShown(*n);
}

std::optional<double> Harness::x(const std::string& path) const {
  NodeRef n = node(path);
  if (!n) return std::nullopt;
  return n->x();
}

std::optional<double> Harness::y(const std::string& path) const {
  NodeRef n = node(path);
  if (!n) return std::nullopt;
  return n->y();
}

std::optional<double> Harness::alpha(const std::string& path) const {
  NodeRef n = node(path);
  if (!n) return std::nullopt;
  return n->alpha();
}

std::optional<std::string> Harness::text(const std::string& path) const {
  auto t = std::dynamic_pointer_cast<TextField>(node(path));
  if (!t) return std::nullopt;
  return t->text();
}

std::optional<Point> Harness::centre(const std::string& path) const {
  NodeRef n = node(path);
  if (!n) return std::nullopt;
  Rect b = n->getBounds(nullptr);
  // Only an empty box is refused, so a box of zero width or height still has a centre here, though
  // aim would reject it.
  if (b.empty) return std::nullopt;
  return Point{b.x + b.w / 2, b.y + b.h / 2};
}

// An empty name selects the store named in the runtime's options; the typed readers below all come
// through here.
Store& Harness::store(const std::string& name) {
  return R().stores().open(name.empty() ? R().options().storeName : name);
}

std::optional<int> Harness::storeInt(const std::string& key, const std::string& name) {
  return store(name).getInt(key);
}
std::optional<double> Harness::storeNumber(const std::string& key, const std::string& name) {
  return store(name).getNumber(key);
}
std::optional<bool> Harness::storeBool(const std::string& key, const std::string& name) {
  return store(name).getBool(key);
}
std::optional<std::string> Harness::storeString(const std::string& key, const std::string& name) {
  return store(name).getString(key);
}
std::optional<std::vector<double>> Harness::storeNumberList(const std::string& key,
                                                            const std::string& name) {
  return store(name).getNumberList(key);
}

// The rt:: prefix is needed here and below: without it the name would find this method itself and
// recurse without end.
const std::vector<std::string>& Harness::traceLines() const { return rt::traceLines(); }
bool Harness::traceContains(const std::string& fragment) const { return rt::traceContains(fragment); }

namespace {

void makeParentFolder(const std::string& file) {
  std::error_code ec;
  auto parent = std::filesystem::path(file).parent_path();
  // A bare file name has no parent to create. An error here is dropped, and the attempt to write
  // the file then shows whether it mattered.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
}

const char* kindName(NodeKind k) {
  switch (k) {
    case NodeKind::Stage: return "Stage";
    case NodeKind::Clip: return "Clip";
    case NodeKind::Loader: return "Loader";
    case NodeKind::Art: return "Art";
    case NodeKind::Shape: return "Shape";
    case NodeKind::Bitmap: return "Bitmap";
    case NodeKind::Text: return "TextField";
    case NodeKind::HitRect: return "HitRect";
  }
  return "?";
}

nlohmann::json describeTree(const DisplayObject& n) {
  nlohmann::json j;
  j["name"] = n.name();
  std::string cls = kindName(n.kind());
  if (n.kind() == NodeKind::Clip) {
    auto& c = static_cast<const Clip&>(n);
    // A clip with a class name is listed under that name instead of "Clip".
    if (!c.className().empty()) cls = c.className();
    j["frame"] = c.currentFrame();
    j["label"] = c.currentLabel();
  }
  j["class"] = cls;
  j["visible"] = n.visible();
  j["alpha"] = n.alpha();
  j["x"] = n.x();
  j["y"] = n.y();
  j["scaleX"] = n.scaleX();
  j["scaleY"] = n.scaleY();
  j["rotation"] = n.rotation();
  if (n.kind() == NodeKind::Text) j["text"] = static_cast<const TextField&>(n).text();
  const Rect b = n.getBounds(nullptr);
  // An empty box is written as null, which keeps it distinct from a box of zero size.
  j["box"] = b.empty ? nlohmann::json() : nlohmann::json{{"x", b.x}, {"y", b.y}, {"w", b.w}, {"h", b.h}};
  j["handCursor"] = n.handCursor();
  j["pointerEnabled"] = n.mouseEnabled();
  j["mask"] = n.isMask();
  // Made an array from the start, so a node without children is written as [] and not null.
  nlohmann::json kids = nlohmann::json::array();
  if (n.isContainer())
    for (auto& k : static_cast<const Container&>(n).children()) kids.push_back(describeTree(*k));
  j["children"] = std::move(kids);
  return j;
}

}  // namespace

Result Harness::dump(const std::string& path, const std::string& file) {
  NodeRef n = node(path);
  if (!n) return fail("dump " + path + ": node not found");
  makeParentFolder(file);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << describeTree(*n).dump(2) << "\n";
  // One test after writing also covers a file that could not be opened, since output to it leaves
  // the stream in a failed state.
  if (!out) return fail("dump " + path + ": could not write " + file);
  return ok();
}

Result Harness::screenshot(const std::string& path) {
  makeParentFolder(path);
  if (!writeScreenshot(R().stage(), path))
    return fail("screenshot " + path + ": could not write the file");
  return ok();
}

namespace script {
// Ten significant digits without trailing zeros: 500.0 gives "500" and 12345678901 gives
// "1.23456789e+10".
std::string num(double v) {
  std::ostringstream ss;
  ss.precision(10);
  ss << v;
  return ss.str();
}
}  // namespace script

}  // namespace rt
