#include "runtime/harness.h"

#include <cmath>
#include <cstdlib>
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

// Ticks that cover `ms` of game time (a tick is 1000/60 ms). The small slack keeps values
// that are whole ticks in exact arithmetic (500 ms = 30 ticks) from rounding up once more.
int64_t ticksFor(double ms) {
  if (!(ms > 0)) return 0;
  return static_cast<int64_t>(std::ceil(ms * 60.0 / 1000.0 - 1e-9));
}

std::string num(double v) {
  std::ostringstream ss;
  ss.precision(10);
  ss << v;
  return ss.str();
}

std::string quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool startsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

// How a node is named in messages: its path from the stage, the root module's main clip
// as "root", unnamed clips by their class.
std::string describe(const DisplayObject* n) {
  if (!n) return "nothing";
  if (n->kind() == NodeKind::Stage) return "nothing";
  const auto& root = R().modules().root();
  const DisplayObject* rootClip = root ? root->content.get() : nullptr;
  std::vector<std::string> parts;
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

bool isShown(const DisplayObject& n) {
  if (!n.onStage()) return false;
  for (const DisplayObject* p = &n; p; p = p->parent())
    if (!p->visible()) return false;
  return true;
}

// ---- script argument parsing

bool parseNumber(const std::string& s, double* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool parseInt(const std::string& s, int64_t* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 0);
  if (*end != '\0') return false;
  *out = v;
  return true;
}

bool parseBool(const std::string& s, bool* out) {
  if (s == "true") return *out = true, true;
  if (s == "false") return *out = false, true;
  return false;
}

bool parseNumberList(const std::string& s, std::vector<double>* out) {
  if (s.size() < 2 || s.front() != '[' || s.back() != ']') return false;
  std::string body = s.substr(1, s.size() - 2);
  for (char& c : body)
    if (c == ',') c = ' ';
  std::istringstream in(body);
  std::string item;
  out->clear();
  while (in >> item) {
    double v;
    if (!parseNumber(item, &v)) return false;
    out->push_back(v);
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- running

Harness::Harness() : scope_(Scope::make("harness")) {}

Harness::~Harness() { scope_->cancel(); }

Result Harness::fail(std::string message) {
  lastError_ = message;
  return Result::failure(std::move(message));
}

Result Harness::ok() { return Result::success(); }

bool Harness::exited() const { return R().exitRequested(); }

Result Harness::boot(const std::string& rootModule) {
  const std::string what = "boot " + rootModule;
  if (booted_ || R().modules().root()) return fail(what + ": a root module is already running");
  if (!moduleRegistered(rootModule))
    return fail(what + ": module \"" + Modules::normalise(rootModule) + "\" is not registered");
  std::string err;
  if (!R().modules().bootRoot(rootModule, &err)) return fail(what + ": " + err);
  booted_ = true;
  return ok();
}

void Harness::ticks(int64_t n) {
  for (int64_t i = 0; i < n && !R().exitRequested(); ++i) R().step();
}

void Harness::advanceMs(double ms) { ticks(ticksFor(ms)); }

bool Harness::runUntil(const std::function<bool()>& pred, double timeoutMs) {
  if (pred()) return true;
  int64_t n = ticksFor(timeoutMs);
  for (int64_t i = 0; i < n; ++i) {
    if (R().exitRequested()) return false;
    R().step();
    if (pred()) return true;
  }
  return false;
}

Result Harness::waitEvent(const std::string& path, const std::string& type, double timeoutMs) {
  NodeRef n = node(path);
  if (!n) return fail("wait for " + type + " on " + path + ": node not found");
  Result r = waitEvent(n, type, timeoutMs);
  if (!r) return fail("wait for " + type + " on " + path + ": " + r.error);
  return r;
}

Result Harness::waitEvent(const NodeRef& n, const std::string& type, double timeoutMs) {
  if (!n) return fail("wait for " + type + ": no node");
  auto heard = std::make_shared<bool>(false);
  ListenerKey key(this, "harness.wait");
  {
    ScopeGuard g(scope_);
    n->addListener(type, key, [heard](Event&) { *heard = true; });
  }
  bool got = runUntil([heard] { return *heard; }, timeoutMs);
  n->removeListener(type, key);
  if (got) return ok();
  if (R().exitRequested()) return fail("the application exited before " + type + " arrived");
  return fail("no " + type + " within " + num(timeoutMs) + " ms");
}

void Harness::deliver() {
  if (!R().exitRequested()) R().step();
}

// ---------------------------------------------------------------- pointer input

Result Harness::aim(const std::string& verb, const std::string& path, NodeRef* out, Point* at) {
  const std::string what = verb + " " + path;
  NodeRef n = node(path);
  if (!n) return fail(what + ": node not found");
  if (!n->onStage()) return fail(what + ": the node is not on the stage");
  Rect box = n->getBounds(nullptr);
  if (box.empty || box.w <= 0 || box.h <= 0) return fail(what + ": the node has no area");
  Point c{box.x + box.w / 2, box.y + box.h / 2};
  NodeRef hit = R().input().hitTarget(c.x, c.y);
  bool inside = hit == n || (n->isContainer() && static_cast<Container*>(n.get())->contains(hit.get()));
  if (!inside) {
    std::string msg = what + ": the point (" + num(c.x) + "," + num(c.y) + ") hits " + describe(hit.get());
    if (!isShown(*n)) msg += " (" + path + " is hidden)";
    return fail(msg);
  }
  if (out) *out = n;
  if (at) *at = c;
  return ok();
}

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
  if (steps < 1) steps = 1;
  pressAt(c.x, c.y);
  for (int i = 1; i <= steps; ++i) {
    double t = static_cast<double>(i) / steps;
    moveTo(c.x + (toX - c.x) * t, c.y + (toY - c.y) * t);
  }
  releaseAt(toX, toY);
  return ok();
}

// ---------------------------------------------------------------- other input

void Harness::tilt(double a) { R().input().setSensorReading(a); }
void Harness::tiltOff() { R().input().setSensorReading(std::nullopt); }
void Harness::arrowKeys(bool left, bool right) { R().input().setArrowKeys(left, right); }
void Harness::backKey() { key(KEY_BACK); }

void Harness::key(int code) {
  R().input().keyDown(code);
  deliver();
}

void Harness::deactivate() {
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
  if (path == "stage") return R().stageRef();
  if (startsWith(path, "stage.")) path = path.substr(6);
  if (path.empty()) return nullptr;
  size_t dot = path.find('.');
  std::string first = path.substr(0, dot);
  std::string rest = dot == std::string::npos ? "" : path.substr(dot + 1);
  NodeRef start = R().stage().getChildByName(first);
  if (!start && first == "root" && R().modules().root()) start = R().modules().root()->content;
  if (!start || rest.empty()) return start;
  if (!start->isContainer()) return nullptr;
  return static_cast<Container*>(start.get())->find(rest);
}

std::shared_ptr<Clip> Harness::clip(const std::string& path) const {
  return std::dynamic_pointer_cast<Clip>(node(path));
}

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
  if (b.empty) return std::nullopt;
  return Point{b.x + b.w / 2, b.y + b.h / 2};
}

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

const std::vector<std::string>& Harness::traceLines() const { return rt::traceLines(); }
bool Harness::traceContains(const std::string& fragment) const { return rt::traceContains(fragment); }

Result Harness::screenshot(const std::string& path) {
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (!writeScreenshot(R().stage(), path))
    return fail("screenshot " + path + ": could not write the file");
  return ok();
}

// ---------------------------------------------------------------- scripts

Result Harness::parseScript(const std::string& text, std::vector<ScriptStep>* steps) {
  steps->clear();
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    ScriptStep step;
    step.line = lineNo;
    size_t i = 0, n = raw.size();
    size_t end = n;  // where the comment starts
    while (i < n) {
      while (i < n && (raw[i] == ' ' || raw[i] == '\t')) ++i;
      if (i >= n) break;
      if (raw[i] == '#') {
        end = i;
        break;
      }
      std::string tok;
      bool quoted = false;
      if (raw[i] == '"') {
        quoted = true;
        ++i;
        bool closed = false;
        while (i < n) {
          char c = raw[i++];
          if (c == '\\' && i < n) {
            tok += raw[i++];
          } else if (c == '"') {
            closed = true;
            break;
          } else {
            tok += c;
          }
        }
        if (!closed) return Result::failure("line " + std::to_string(lineNo) + ": unclosed quote", lineNo);
        if (i < n && raw[i] != ' ' && raw[i] != '\t' && raw[i] != '#')
          return Result::failure("line " + std::to_string(lineNo) + ": text right after a closing quote",
                                 lineNo);
      } else {
        while (i < n && raw[i] != ' ' && raw[i] != '\t') tok += raw[i++];
      }
      step.args.push_back(tok);
      step.quoted.push_back(quoted);
    }
    if (step.args.empty()) continue;
    step.text = raw.substr(0, end);
    while (!step.text.empty() && (step.text.back() == ' ' || step.text.back() == '\t')) step.text.pop_back();
    size_t lead = step.text.find_first_not_of(" \t");
    step.text = lead == std::string::npos ? "" : step.text.substr(lead);
    steps->push_back(std::move(step));
  }
  return Result::success();
}

Result Harness::runScript(const std::string& text) {
  std::vector<ScriptStep> steps;
  Result parsed = parseScript(text, &steps);
  if (!parsed) {
    lastError_ = parsed.error;
    return parsed;
  }
  for (const auto& s : steps) {
    Result r = runStep(s);
    if (!r) {
      std::string msg = "line " + std::to_string(s.line) + ": " + r.error;
      lastError_ = msg;
      return Result::failure(msg, s.line);
    }
  }
  return Result::success();
}

Result Harness::runScriptFile(const std::string& file) {
  std::ifstream f(file, std::ios::binary);
  if (!f) return fail("cannot read the script " + file);
  std::ostringstream ss;
  ss << f.rdbuf();
  return runScript(ss.str());
}

namespace {

// What a store key holds, for messages.
std::string storedText(const Store& s, const std::string& key) {
  if (!s.has(key)) return "missing";
  return s.data().at(key).dump();
}

// Does the store key hold the scripted value? A quoted value is text; "missing" means never
// written; true/false a flag; [a,b,...] a number list; anything else a number.
bool storeMatches(const Store& s, const std::string& key, const std::string& value, bool quoted,
                  std::string* problem) {
  if (quoted) return s.getString(key) == value;
  if (value == "missing") return !s.has(key);
  bool b;
  if (parseBool(value, &b)) return s.getBool(key) == b;
  std::vector<double> list;
  if (!value.empty() && value.front() == '[') {
    if (!parseNumberList(value, &list)) {
      *problem = "bad number list " + value;
      return false;
    }
    auto got = s.getNumberList(key);
    if (!got || got->size() != list.size()) return false;
    for (size_t i = 0; i < list.size(); ++i)
      if (std::abs((*got)[i] - list[i]) > 1e-9) return false;
    return true;
  }
  double v;
  if (!parseNumber(value, &v)) {
    *problem = "bad value " + value + " (quote text)";
    return false;
  }
  auto got = s.getNumber(key);
  return got && std::abs(*got - v) <= 1e-9;
}

}  // namespace

Result Harness::runStep(const ScriptStep& step) {
  if (step.args.empty()) return ok();
  const auto& a = step.args;
  const std::string& verb = a[0];
  const std::string head = step.text;
  auto bad = [&](const std::string& why) { return fail(head + ": " + why); };
  auto need = [&](size_t lo, size_t hi) { return a.size() >= lo + 1 && a.size() <= hi + 1; };
  auto usage = [&](const std::string& form) { return fail(head + ": usage: " + form); };
  double d1 = 0, d2 = 0, d3 = 0;
  int64_t i1 = 0;

  // Once the game has asked to leave no tick runs any more, so input and time do nothing.
  static const char* const kTickVerbs[] = {"ticks", "wait",  "tap",  "press", "release",
                                           "pressAt", "releaseAt", "move", "drag", "back",
                                           "key",   "deactivate", "activate"};
  if (R().exitRequested())
    for (const char* v : kTickVerbs)
      if (verb == v) return bad("the application has exited");

  if (verb == "boot") {
    if (!need(1, 1)) return usage("boot MODULE");
    return boot(a[1]);
  }
  if (verb == "ticks") {
    if (!need(1, 1) || !parseInt(a[1], &i1) || i1 < 0) return usage("ticks N");
    ticks(i1);
    return ok();
  }
  if (verb == "wait") {
    if (!need(1, 1) || !parseNumber(a[1], &d1) || d1 < 0) return usage("wait MS");
    advanceMs(d1);
    return ok();
  }
  if (verb == "seed") {
    if (!need(1, 1) || !parseInt(a[1], &i1)) return usage("seed N");
    seed(static_cast<uint64_t>(i1));
    return ok();
  }
  if (verb == "tap" || verb == "press" || verb == "release") {
    if (!need(1, 1)) return usage(verb + " PATH");
    return verb == "tap" ? tap(a[1]) : verb == "press" ? press(a[1]) : release(a[1]);
  }
  if (verb == "pressAt" || verb == "releaseAt" || verb == "move") {
    if (!need(2, 2) || !parseNumber(a[1], &d1) || !parseNumber(a[2], &d2)) return usage(verb + " X Y");
    if (verb == "pressAt") pressAt(d1, d2);
    else if (verb == "releaseAt") releaseAt(d1, d2);
    else moveTo(d1, d2);
    return ok();
  }
  if (verb == "drag") {
    if (!need(3, 4) || !parseNumber(a[2], &d1) || !parseNumber(a[3], &d2)) return usage("drag PATH X Y [STEPS]");
    int64_t steps = 10;
    if (a.size() == 5 && (!parseInt(a[4], &steps) || steps < 1)) return usage("drag PATH X Y [STEPS]");
    return drag(a[1], d1, d2, static_cast<int>(steps));
  }
  if (verb == "tilt") {
    if (need(1, 1) && a[1] == "off") {
      tiltOff();
      return ok();
    }
    if (!need(1, 1) || !parseNumber(a[1], &d1)) return usage("tilt A | tilt off");
    tilt(d1);
    return ok();
  }
  if (verb == "arrows") {
    if (!need(1, 1)) return usage("arrows left|right|both|none");
    const std::string& w = a[1];
    if (w != "left" && w != "right" && w != "both" && w != "none") return usage("arrows left|right|both|none");
    arrowKeys(w == "left" || w == "both", w == "right" || w == "both");
    return ok();
  }
  if (verb == "back") {
    if (!need(0, 0)) return usage("back");
    backKey();
    return ok();
  }
  if (verb == "key") {
    if (!need(1, 1)) return usage("key CODE");
    if (a[1] == "back") i1 = KEY_BACK;
    else if (a[1] == "escape") i1 = KEY_ESCAPE;
    else if (!parseInt(a[1], &i1)) return usage("key CODE");
    key(static_cast<int>(i1));
    return ok();
  }
  if (verb == "deactivate" || verb == "activate") {
    if (!need(0, 0)) return usage(verb);
    if (verb == "deactivate") deactivate();
    else activate();
    return ok();
  }
  if (verb == "screenshot") {
    if (!need(1, 1)) return usage("screenshot FILE");
    return screenshot(a[1]);
  }

  if (verb == "until") {
    if (a.size() < 2) return usage("until WHAT ... TIMEOUT");
    const std::string& what = a[1];
    if (!parseNumber(a.back(), &d3) || d3 < 0) return bad("the last argument must be a timeout in ms");
    std::function<bool()> pred;
    std::function<std::string()> state;  // what was seen, for the timeout message
    if (what == "frame") {
      if (a.size() != 5 || !parseInt(a[3], &i1)) return usage("until frame PATH N TIMEOUT");
      std::string p = a[2];
      int want = static_cast<int>(i1);
      pred = [this, p, want] { return frame(p) == want; };
      state = [this, p] {
        auto f = frame(p);
        return f ? "frame " + std::to_string(*f) : node(p) ? "not a clip" : "node not found";
      };
    } else if (what == "label") {
      if (a.size() != 5) return usage("until label PATH LABEL TIMEOUT");
      std::string p = a[2], want = a[3];
      pred = [this, p, want] { return label(p) == want; };
      state = [this, p] {
        auto l = label(p);
        return l ? "label " + quote(*l) : node(p) ? "not a clip" : "node not found";
      };
    } else if (what == "visible" || what == "shown") {
      if (a.size() != 4) return usage("until " + what + " PATH TIMEOUT");
      std::string p = a[2];
      bool own = what == "visible";
      pred = [this, p, own] { return (own ? visible(p) : shown(p)) == true; };
      state = [this, p, own] { return node(p) ? std::string(own ? "hidden" : "not shown") : "node not found"; };
    } else if (what == "exists" || what == "gone") {
      if (a.size() != 4) return usage("until " + what + " PATH TIMEOUT");
      std::string p = a[2];
      bool want = what == "exists";
      pred = [this, p, want] { return (node(p) != nullptr) == want; };
      state = [want] { return std::string(want ? "node not found" : "node still there"); };
    } else if (what == "event") {
      if (a.size() != 5) return usage("until event PATH TYPE TIMEOUT");
      NodeRef n = node(a[2]);
      if (!n) return bad("node not found");
      Result r = waitEvent(n, a[3], d3);
      if (!r) return bad(r.error);
      return ok();
    } else if (what == "trace") {
      if (a.size() != 4) return usage("until trace \"FRAGMENT\" TIMEOUT");
      std::string frag = a[2];
      pred = [this, frag] { return traceContains(frag); };
      state = [] { return std::string("not in the trace"); };
    } else if (what == "store") {
      if (a.size() != 5) return usage("until store KEY VALUE TIMEOUT");
      if (R().options().storeName.empty()) return bad("the run has no store of its own");
      std::string key = a[2], value = a[3];
      bool q = step.quoted[3];
      std::string problem;
      storeMatches(store(), key, value, q, &problem);
      if (!problem.empty()) return bad(problem);
      pred = [this, key, value, q] {
        std::string p;
        return storeMatches(store(), key, value, q, &p);
      };
      state = [this, key] { return "holds " + storedText(store(), key); };
    } else {
      return bad("unknown condition \"" + what + "\"");
    }
    if (runUntil(pred, d3)) return ok();
    if (R().exitRequested()) return bad("the application exited (" + state() + ")");
    return bad("timed out after " + num(d3) + " ms (" + state() + ")");
  }

  if (verb == "expect") {
    if (a.size() < 2) return usage("expect WHAT ...");
    const std::string& what = a[1];
    if (what == "frame") {
      if (a.size() != 4 || !parseInt(a[3], &i1)) return usage("expect frame PATH N");
      auto f = frame(a[2]);
      if (!f) return bad(node(a[2]) ? "not a clip" : "node not found");
      if (*f != i1) return bad("frame is " + std::to_string(*f));
      return ok();
    }
    if (what == "label") {
      if (a.size() != 4) return usage("expect label PATH LABEL");
      auto l = label(a[2]);
      if (!l) return bad(node(a[2]) ? "not a clip" : "node not found");
      if (*l != a[3]) return bad("label is " + quote(*l));
      return ok();
    }
    if (what == "visible" || what == "shown" || what == "exists") {
      bool want = true;
      if ((a.size() != 3 && a.size() != 4) || (a.size() == 4 && !parseBool(a[3], &want)))
        return usage("expect " + what + " PATH [true|false]");
      if (what == "exists") {
        bool is = node(a[2]) != nullptr;
        if (is != want) return bad(is ? "the node exists" : "node not found");
        return ok();
      }
      auto v = what == "visible" ? visible(a[2]) : shown(a[2]);
      if (!v) return bad("node not found");
      if (*v != want) return bad(std::string("it is ") + (*v ? what : "not " + what));
      return ok();
    }
    if (what == "text") {
      if (a.size() != 4) return usage("expect text PATH \"TEXT\"");
      auto t = text(a[2]);
      if (!t) return bad(node(a[2]) ? "not a text field" : "node not found");
      if (*t != a[3]) return bad("text is " + quote(*t));
      return ok();
    }
    if (what == "x" || what == "y" || what == "alpha") {
      double tol = 1e-6;
      if ((a.size() != 4 && a.size() != 5) || !parseNumber(a[3], &d1) ||
          (a.size() == 5 && !parseNumber(a[4], &tol)))
        return usage("expect " + what + " PATH VALUE [TOLERANCE]");
      auto v = what == "x" ? x(a[2]) : what == "y" ? y(a[2]) : alpha(a[2]);
      if (!v) return bad("node not found");
      if (std::abs(*v - d1) > tol) return bad(what + " is " + num(*v));
      return ok();
    }
    if (what == "store") {
      if (a.size() != 4) return usage("expect store KEY VALUE");
      if (R().options().storeName.empty()) return bad("the run has no store of its own");
      std::string problem;
      bool match = storeMatches(store(), a[2], a[3], step.quoted[3], &problem);
      if (!problem.empty()) return bad(problem);
      if (!match) return bad("the store holds " + storedText(store(), a[2]));
      return ok();
    }
    if (what == "trace" || what == "no-trace") {
      if (a.size() != 3) return usage("expect " + what + " \"FRAGMENT\"");
      bool has = traceContains(a[2]);
      if (what == "trace" && !has) return bad("not in the trace");
      if (what == "no-trace" && has) return bad("it is in the trace");
      return ok();
    }
    return bad("unknown check \"" + what + "\"");
  }

  return fail(head + ": unknown verb \"" + verb + "\"");
}

}  // namespace rt
