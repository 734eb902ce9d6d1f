// Loading a module's clip library from its JSON files (format: docs/library-format.md).
//
// Loading runs in three steps: every file (library.json and its includes) is read and its
// class names collected, then each symbol is parsed and checked against the full set of
// names, then the whole library is checked (no symbol contains itself, the main symbol
// exists) and the sounds are decoded. Any problem ends the load with one message that says
// where it is: file, symbol, frame.
#include "runtime/library.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "runtime/clip.h"
#include "runtime/ease.h"
#include "runtime/scope.h"
#include "runtime/trace.h"

namespace rt {

namespace {

// (module, class name) -> factory.
std::map<std::pair<std::string, std::string>, ClipFactory>& classRegistry() {
  static std::map<std::pair<std::string, std::string>, ClipFactory> r;
  return r;
}

Library::SoundDecoder& decoderSlot() {
  static Library::SoundDecoder d;
  return d;
}

}  // namespace

void bindClass(const std::string& module, const std::string& className, ClipFactory factory) {
  if (factory) classRegistry()[{module, className}] = std::move(factory);
  else classRegistry().erase({module, className});
}

ClipFactory boundClass(const std::string& module, const std::string& className) {
  auto& r = classRegistry();
  auto it = r.find({module, className});
  return it == r.end() ? ClipFactory() : it->second;
}

void Library::setSoundDecoder(SoundDecoder decoder) { decoderSlot() = std::move(decoder); }
Library::SoundDecoder Library::soundDecoder() { return decoderSlot(); }

// ---------------------------------------------------------------------------------------
// Parsing and validation.

namespace {

using json = nlohmann::json;

struct LoadError {
  std::string message;
};

// Where a problem is: the file, and if known the symbol and the frame.
struct Where {
  static constexpr int kNoFrame = INT32_MIN;
  std::string file;
  std::string symbol;
  int frame = kNoFrame;

  Where(std::string f, std::string s = "", int fr = kNoFrame)
      : file(std::move(f)), symbol(std::move(s)), frame(fr) {}

  Where at(int f) const {
    Where w = *this;
    w.frame = f;
    return w;
  }
};

[[noreturn]] void fail(const Where& w, const std::string& what) {
  std::string m = w.file + ": ";
  if (!w.symbol.empty()) {
    m += "symbol \"" + w.symbol + "\"";
    if (w.frame != Where::kNoFrame) m += ", frame " + std::to_string(w.frame);
    m += ": ";
  }
  throw LoadError{m + what};
}

std::string quote(const std::string& s) { return "\"" + s + "\""; }

// Rejects keys that are not in `allowed`: most typos in hand-written data end up here.
void checkKeys(const json& obj, std::initializer_list<const char*> allowed, const Where& w,
               const std::string& what) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed)
      if (it.key() == a) ok = true;
    if (!ok) fail(w, "unknown key " + quote(it.key()) + " in " + what);
  }
}

const json& requireObject(const json& v, const Where& w, const std::string& what) {
  if (!v.is_object()) fail(w, what + " must be an object");
  return v;
}

const json& requireArray(const json& v, const Where& w, const std::string& what) {
  if (!v.is_array()) fail(w, what + " must be a list");
  return v;
}

double number(const json& v, const Where& w, const std::string& what) {
  if (!v.is_number()) fail(w, what + " must be a number");
  double d = v.get<double>();
  if (!std::isfinite(d)) fail(w, what + " must be a finite number");
  return d;
}

int integer(const json& v, const Where& w, const std::string& what) {
  if (v.is_number_integer()) {
    auto i = v.get<int64_t>();
    if (i < -1000000 || i > 1000000) fail(w, what + " is out of range");
    return static_cast<int>(i);
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (d == std::floor(d) && std::fabs(d) <= 1000000) return static_cast<int>(d);
  }
  fail(w, what + " must be a whole number");
}

bool boolean(const json& v, const Where& w, const std::string& what) {
  if (!v.is_boolean()) fail(w, what + " must be true or false");
  return v.get<bool>();
}

std::string str(const json& v, const Where& w, const std::string& what) {
  if (!v.is_string()) fail(w, what + " must be a string");
  return v.get<std::string>();
}

uint32_t color(const json& v, const Where& w, const std::string& what) {
  if (v.is_number_integer() || v.is_number_unsigned()) {
    auto i = v.get<int64_t>();
    if (i < 0 || i > 0xFFFFFF) fail(w, what + " must be between 0 and 0xFFFFFF");
    return static_cast<uint32_t>(i);
  }
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    bool ok = s.size() == 7 && s[0] == '#';
    for (size_t i = 1; ok && i < s.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(s[i]));
    if (ok) return static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 16));
  }
  fail(w, what + " must be a colour \"#RRGGBB\" or a number");
}

std::vector<double> numbers(const json& v, size_t n, const Where& w, const std::string& what) {
  if (!v.is_array() || v.size() != n)
    fail(w, what + " must be a list of " + std::to_string(n) + " numbers");
  std::vector<double> out;
  for (auto& e : v) out.push_back(number(e, w, what));
  return out;
}

Rect box4(const json& v, const Where& w, const std::string& what) {
  auto n = numbers(v, 4, w, what + " [x, y, w, h]");
  if (n[2] < 0 || n[3] < 0) fail(w, what + " has a negative width or height");
  return Rect::of(n[0], n[1], n[2], n[3]);
}

bool validEase(const std::string& name) {
  Ease e;
  return !name.empty() && easeByName(name, &e);
}

std::string readFile(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = static_cast<bool>(in);
  if (!*ok) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool isRegularFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool endsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

// Parses JSON text; duplicate keys in one object are an error (the second would silently
// replace the first, for instance a symbol defined twice in a long file).
json parseJson(const std::string& text, const std::string& file) {
  struct Level {
    std::set<std::string> keys;
    std::string key;
  };
  std::vector<Level> stack;
  std::string duplicate;
  auto cb = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        stack.push_back({});
        break;
      case json::parse_event_t::object_end:
        if (!stack.empty()) stack.pop_back();
        break;
      case json::parse_event_t::key: {
        auto k = parsed.get<std::string>();
        if (!stack.empty()) {
          if (!stack.back().keys.insert(k).second && duplicate.empty()) {
            std::string path;
            for (size_t i = 0; i + 1 < stack.size(); ++i)
              if (!stack[i].key.empty()) path += (path.empty() ? "" : " > ") + stack[i].key;
            duplicate = "duplicate key " + quote(k) + (path.empty() ? "" : " in " + path);
          }
          stack.back().key = k;
        }
        break;
      }
      default:
        break;
    }
    return true;
  };
  json j;
  try {
    j = json::parse(text, cb);
  } catch (const json::parse_error& e) {
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag: the rest says it all.
    auto close = what.find("] ");
    if (what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
      what = what.substr(close + 2);
    throw LoadError{file + ": JSON syntax error: " + what};
  }
  if (!duplicate.empty()) throw LoadError{file + ": " + duplicate};
  return j;
}

// Natural extents of an art file in its own coordinates.
bool svgExtents(const std::string& path, Rect* out, std::string* err) {
  pugi::xml_document doc;
  auto res = doc.load_file(path.c_str());
  if (!res) {
    *err = std::string("is not readable SVG (") + res.description() + ")";
    return false;
  }
  pugi::xml_node root = doc.document_element();
  if (std::strcmp(root.name(), "svg") != 0) {
    *err = "has no <svg> root element";
    return false;
  }
  if (auto vb = root.attribute("viewBox")) {
    std::string s = vb.value();
    std::replace(s.begin(), s.end(), ',', ' ');
    std::istringstream in(s);
    double v[4];
    if (in >> v[0] >> v[1] >> v[2] >> v[3] && v[2] >= 0 && v[3] >= 0) {
      *out = Rect::of(v[0], v[1], v[2], v[3]);
      return true;
    }
    *err = "has a malformed viewBox \"" + std::string(vb.value()) + "\"";
    return false;
  }
  auto length = [](const char* s, double* d) {
    char* end = nullptr;
    *d = std::strtod(s, &end);
    if (end == s) return false;
    std::string unit(end);
    return unit.empty() || unit == "px";
  };
  double w, h;
  if (length(root.attribute("width").value(), &w) && length(root.attribute("height").value(), &h)) {
    *out = Rect::of(0, 0, w, h);
    return true;
  }
  *err = "has neither a viewBox nor a width and height in pixels: give the span a box";
  return false;
}

bool pngExtents(const std::string& path, Rect* out, std::string* err) {
  std::ifstream in(path, std::ios::binary);
  unsigned char b[24];
  if (!in.read(reinterpret_cast<char*>(b), sizeof b)) {
    *err = "is not a PNG";
    return false;
  }
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(b, sig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) {
    *err = "is not a PNG";
    return false;
  }
  auto be32 = [](const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
  };
  *out = Rect::of(0, 0, be32(b + 16), be32(b + 20));
  return true;
}

FrameAction parseAction(const json& a, const Where& w) {
  FrameAction act;
  if (a.is_string()) {
    std::string s = a.get<std::string>();
    if (s == "stop") act.op = FrameAction::Op::Stop;
    else if (s == "play") act.op = FrameAction::Op::Play;
    else fail(w, "unknown script action " + quote(s));
    return act;
  }
  if (!a.is_object() || a.size() != 1)
    fail(w, "a script action is \"stop\", \"play\" or an object with one of gotoAndStop, "
            "gotoAndPlay, event");
  const std::string& key = a.begin().key();
  const json& v = a.begin().value();
  if (key == "event") {
    act.op = FrameAction::Op::Event;
    act.label = str(v, w, "event");
    if (act.label.empty()) fail(w, "event has an empty name");
    return act;
  }
  if (key == "gotoAndStop") act.op = FrameAction::Op::GotoAndStop;
  else if (key == "gotoAndPlay") act.op = FrameAction::Op::GotoAndPlay;
  else fail(w, "unknown script action " + quote(key));
  if (v.is_string()) act.label = v.get<std::string>();
  else act.frame = integer(v, w, key + " target");
  return act;
}

Filter parseFilter(const json& f, const Where& w, const std::string& owner) {
  if (!f.is_object() || f.size() != 1)
    fail(w, "a filter of " + owner + " must be {\"glow\": {...}} or {\"bevel\": {...}}");
  const std::string& kind = f.begin().key();
  const json& p = requireObject(f.begin().value(), w, kind + " filter of " + owner);
  std::string what = kind + " filter of " + owner;
  Filter out;
  if (kind == "glow") {
    checkKeys(p, {"color", "alpha", "blurX", "blurY", "strength", "quality", "inner", "knockout"},
              w, what);
    out.kind = Filter::Kind::Glow;
    out.inner = false;
    if (p.contains("color")) out.color = color(p["color"], w, what + ": color");
    if (p.contains("alpha")) out.alpha = number(p["alpha"], w, what + ": alpha");
  } else if (kind == "bevel") {
    checkKeys(p, {"distance", "angle", "highlight", "highlightAlpha", "shadow", "shadowAlpha",
                  "blurX", "blurY", "strength", "quality", "inner", "knockout"},
              w, what);
    out.kind = Filter::Kind::Bevel;
    out.inner = true;
    out.highlight = 0xFFFFFF, out.highlightAlpha = 1, out.shadow = 0x000000, out.shadowAlpha = 1;
    if (p.contains("distance")) out.distance = number(p["distance"], w, what + ": distance");
    if (p.contains("angle")) out.angle = number(p["angle"], w, what + ": angle");
    if (p.contains("highlight")) out.highlight = color(p["highlight"], w, what + ": highlight");
    if (p.contains("highlightAlpha"))
      out.highlightAlpha = number(p["highlightAlpha"], w, what + ": highlightAlpha");
    if (p.contains("shadow")) out.shadow = color(p["shadow"], w, what + ": shadow");
    if (p.contains("shadowAlpha"))
      out.shadowAlpha = number(p["shadowAlpha"], w, what + ": shadowAlpha");
  } else {
    fail(w, "unknown filter " + quote(kind) + " on " + owner);
  }
  out.quality = 1;
  if (p.contains("blurX")) out.blurX = number(p["blurX"], w, what + ": blurX");
  if (p.contains("blurY")) out.blurY = number(p["blurY"], w, what + ": blurY");
  if (p.contains("strength")) out.strength = number(p["strength"], w, what + ": strength");
  if (p.contains("quality")) out.quality = integer(p["quality"], w, what + ": quality");
  if (p.contains("inner")) out.inner = boolean(p["inner"], w, what + ": inner");
  if (p.contains("knockout")) out.knockout = boolean(p["knockout"], w, what + ": knockout");
  if (out.quality < 1) fail(w, what + ": quality must be at least 1");
  return out;
}

std::vector<PathCmd> parseShape(const json& list, const Where& w, const std::string& owner) {
  std::string what = "shape of " + owner;
  requireArray(list, w, what);
  std::vector<PathCmd> out;
  for (auto& c : list) {
    PathCmd cmd{};
    if (c.is_string()) {
      std::string s = c.get<std::string>();
      if (s == "endFill") cmd.op = PathCmd::Op::EndFill;
      else if (s == "noLine") cmd.op = PathCmd::Op::Line, cmd.b = 0;
      else fail(w, "unknown shape command " + quote(s) + " in " + what);
      out.push_back(cmd);
      continue;
    }
    if (!c.is_object() || c.empty()) fail(w, "a command of " + what + " must be a string or an object");
    if (c.contains("fill")) {
      checkKeys(c, {"fill", "alpha"}, w, "fill command of " + what);
      cmd.op = PathCmd::Op::Fill;
      cmd.color = color(c["fill"], w, "fill of " + what);
      if (c.contains("alpha")) cmd.alpha = number(c["alpha"], w, "fill alpha of " + what);
    } else if (c.contains("line")) {
      checkKeys(c, {"line", "color", "alpha"}, w, "line command of " + what);
      cmd.op = PathCmd::Op::Line;
      cmd.a = number(c["line"], w, "line thickness of " + what);
      cmd.b = 1;  // a line is drawn (0 thickness is a hairline)
      if (cmd.a < 0) fail(w, "line thickness of " + what + " is negative");
      if (c.contains("color")) cmd.color = color(c["color"], w, "line color of " + what);
      if (c.contains("alpha")) cmd.alpha = number(c["alpha"], w, "line alpha of " + what);
    } else {
      if (c.size() != 1) fail(w, "a drawing command of " + what + " has one key");
      const std::string& k = c.begin().key();
      const json& v = c.begin().value();
      struct Geo {
        const char* name;
        PathCmd::Op op;
        size_t n;
      };
      static const Geo geos[] = {{"move", PathCmd::Op::Move, 2},    {"lineTo", PathCmd::Op::LineTo, 2},
                                 {"curve", PathCmd::Op::Curve, 4},  {"rect", PathCmd::Op::Rect, 4},
                                 {"circle", PathCmd::Op::Circle, 3}, {"ellipse", PathCmd::Op::Ellipse, 4}};
      const Geo* g = nullptr;
      for (auto& e : geos)
        if (k == e.name) g = &e;
      if (!g) fail(w, "unknown shape command " + quote(k) + " in " + what);
      auto n = numbers(v, g->n, w, k + " in " + what);
      cmd.op = g->op;
      cmd.a = n[0], cmd.b = n[1];
      if (g->n > 2) cmd.c = n[2];
      if (g->n > 3) cmd.d = n[3];
    }
    out.push_back(cmd);
  }
  return out;
}

// Reads the placement fields of a span or a keyframe over `p` (fields not given keep the
// value of `p`).
void parsePlacement(const json& o, Placement* p, const Where& w, const std::string& owner) {
  if (o.contains("x")) p->x = number(o["x"], w, "x of " + owner);
  if (o.contains("y")) p->y = number(o["y"], w, "y of " + owner);
  if (o.contains("scale")) {
    if (o.contains("scaleX") || o.contains("scaleY"))
      fail(w, owner + " gives both scale and scaleX/scaleY");
    p->scaleX = p->scaleY = number(o["scale"], w, "scale of " + owner);
  }
  if (o.contains("scaleX")) p->scaleX = number(o["scaleX"], w, "scaleX of " + owner);
  if (o.contains("scaleY")) p->scaleY = number(o["scaleY"], w, "scaleY of " + owner);
  if (o.contains("rotation")) p->rotation = number(o["rotation"], w, "rotation of " + owner);
  if (o.contains("alpha")) p->alpha = number(o["alpha"], w, "alpha of " + owner);
}

std::string parseTween(const json& o, const Where& w, const std::string& owner) {
  if (!o.contains("tween")) return "";
  std::string t = str(o["tween"], w, "tween of " + owner);
  if (!validEase(t))
    fail(w, "unknown tween " + quote(t) + " on " + owner +
                " (use linear, quadOut, backInOut or cubicInOut)");
  return t;
}

}  // namespace

// Builds a library from its files. A friend of Library: it fills the private fields.
class LibraryParser {
 public:
  explicit LibraryParser(Library& lib) : lib_(lib) {}

  void run(const std::string& fileName, const std::string& text) {
    readFileTop(fileName, text);
    for (auto& [name, raw] : rawSymbols_) parseSymbol(name, *raw.def, raw.file);
    checkRecursion();
    loadSounds();
    if (lib_.main_.empty()) fail({fileName}, "no \"main\" symbol given");
    if (!lib_.symbols.count(lib_.main_))
      fail({fileName}, "main symbol " + quote(lib_.main_) + " is not a symbol of the library");
  }

 private:
  struct RawSymbol {
    std::string file;
    const json* def;
  };
  struct Declared {
    std::string kind, file;
  };

  void readFileTop(const std::string& fileName, const std::string& text) {
    docs_.push_back(std::make_unique<json>(parseJson(text, fileName)));
    const json& top = *docs_.back();
    Where w{fileName};
    if (!top.is_object()) fail(w, "the library must be a JSON object");
    checkKeys(top, {"main", "include", "sounds", "pictureHolders", "symbols"}, w, "the library");
    if (top.contains("main")) lib_.main_ = str(top["main"], w, "main");
    collect(top, fileName);
    if (!top.contains("include")) return;
    std::set<std::string> seen{fileName};
    for (auto& inc : requireArray(top["include"], w, "include")) {
      std::string name = str(inc, w, "an include");
      if (!seen.insert(name).second) fail(w, "file " + quote(name) + " is included twice");
      bool ok;
      std::string path = lib_.resolve(name);
      std::string body = readFile(path, &ok);
      if (!ok) fail(w, "include file " + quote(name) + " not found (" + path + ")");
      docs_.push_back(std::make_unique<json>(parseJson(body, name)));
      const json& doc = *docs_.back();
      Where wi{name};
      if (!doc.is_object()) fail(wi, "an included file must be a JSON object");
      checkKeys(doc, {"sounds", "pictureHolders", "symbols"}, wi, "an included file");
      collect(doc, name);
    }
  }

  void declare(const std::string& name, const std::string& kind, const std::string& file) {
    if (name.empty()) fail({file}, "a " + kind + " has an empty class name");
    auto [it, fresh] = declared_.emplace(name, Declared{kind, file});
    if (!fresh)
      fail({file}, "class " + quote(name) + " is declared twice (" + it->second.kind + " in " +
                       it->second.file + ", " + kind + " in " + file + ")");
  }

  void collect(const json& doc, const std::string& file) {
    Where w{file};
    if (doc.contains("symbols")) {
      for (auto& [name, def] : requireObject(doc["symbols"], w, "symbols").items()) {
        declare(name, "symbol", file);
        rawSymbols_[name] = RawSymbol{file, &def};
      }
    }
    if (doc.contains("sounds")) {
      for (auto& [name, f] : requireObject(doc["sounds"], w, "sounds").items()) {
        declare(name, "sound", file);
        soundFiles_[name] = {file, str(f, w, "file of sound " + quote(name))};
      }
    }
    if (doc.contains("pictureHolders")) {
      for (auto& n : requireArray(doc["pictureHolders"], w, "pictureHolders")) {
        std::string name = str(n, w, "a picture-holder class name");
        declare(name, "picture holder", file);
        lib_.pictureHolders.push_back(name);
      }
    }
  }

  void parseSymbol(const std::string& name, const json& j, const std::string& file) {
    Where w{file, name};
    requireObject(j, w, "a symbol");
    checkKeys(j, {"frames", "labels", "scripts", "linkage", "layers", "children"}, w, "a symbol");
    auto def = std::make_shared<SymbolDef>();
    def->className = name;
    if (j.contains("frames")) def->totalFrames = integer(j["frames"], w, "frames");
    if (def->totalFrames < 1)
      fail(w, "frames must be at least 1 (is " + std::to_string(def->totalFrames) + ")");
    const int total = def->totalFrames;
    auto inRange = [total](int f) { return f >= 1 && f <= total; };
    auto range = [total]() { return " (the symbol has frames 1-" + std::to_string(total) + ")"; };

    if (j.contains("linkage")) {
      def->linkage = str(j["linkage"], w, "linkage");
      if (def->linkage.empty()) fail(w, "linkage is empty");
    }

    if (j.contains("labels")) {
      std::map<int, std::string> byFrame;
      for (auto& [label, fv] : requireObject(j["labels"], w, "labels").items()) {
        int f = integer(fv, w, "frame of label " + quote(label));
        if (label.empty()) fail(w.at(f), "a label has an empty name");
        if (!inRange(f)) fail(w.at(f), "label " + quote(label) + " is outside the frames" + range());
        auto [it, fresh] = byFrame.emplace(f, label);
        if (!fresh)
          fail(w.at(f), "two labels on one frame: " + quote(it->second) + " and " + quote(label));
        def->labels[label] = f;
      }
    }

    if (j.contains("scripts")) {
      for (auto& [key, actions] : requireObject(j["scripts"], w, "scripts").items()) {
        bool digits = !key.empty() && key.size() < 8 &&
                      std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits) fail(w, "script key " + quote(key) + " is not a frame number");
        int f = std::stoi(key);
        Where wf = w.at(f);
        if (!inRange(f)) fail(wf, "script is outside the frames" + range());
        std::vector<FrameAction> list;
        if (actions.is_array()) {
          for (auto& a : actions) list.push_back(parseAction(a, wf));
        } else {
          list.push_back(parseAction(actions, wf));
        }
        for (auto& a : list) {
          bool go = a.op == FrameAction::Op::GotoAndStop || a.op == FrameAction::Op::GotoAndPlay;
          if (!go) continue;
          if (!a.label.empty() && !def->labels.count(a.label))
            fail(wf, "script goes to unknown label " + quote(a.label));
          if (a.label.empty() && !inRange(a.frame))
            fail(wf, "script goes to frame " + std::to_string(a.frame) + ", outside the frames" +
                         range());
        }
        def->scripts[f] = std::move(list);
      }
    }

    if (j.contains("layers") && j.contains("children"))
      fail(w, "give either layers or children, not both");
    std::vector<std::string> maskNames;  // per layer: the name of the layer it masks
    if (j.contains("layers")) {
      for (auto& lj : requireArray(j["layers"], w, "layers")) {
        Layer layer;
        requireObject(lj, w, "a layer");
        checkKeys(lj, {"name", "mask", "spans"}, w, "a layer");
        layer.name = lj.contains("name") ? str(lj["name"], w, "layer name")
                                         : "layer " + std::to_string(def->layers.size() + 1);
        for (auto& other : def->layers)
          if (other.name == layer.name) fail(w, "two layers named " + quote(layer.name));
        std::string mask = lj.contains("mask") ? str(lj["mask"], w, "mask of layer " + quote(layer.name)) : "";
        if (lj.contains("spans"))
          for (auto& sj : requireArray(lj["spans"], w, "spans of layer " + quote(layer.name)))
            layer.spans.push_back(parseSpan(sj, *def, layer.name, w));
        def->layers.push_back(std::move(layer));
        maskNames.push_back(mask);
      }
    } else if (j.contains("children")) {
      for (auto& sj : requireArray(j["children"], w, "children")) {
        Layer layer;
        std::string childName =
            sj.is_object() && sj.contains("name") && sj["name"].is_string() ? sj["name"].get<std::string>() : "";
        layer.name = "child " + std::to_string(def->layers.size() + 1) +
                     (childName.empty() ? "" : " (" + childName + ")");
        layer.spans.push_back(parseSpan(sj, *def, layer.name, w));
        def->layers.push_back(std::move(layer));
        maskNames.push_back("");
      }
    }

    // Masks: "this layer masks layer L".
    for (size_t i = 0; i < maskNames.size(); ++i) {
      if (maskNames[i].empty()) continue;
      const std::string& me = def->layers[i].name;
      int target = -1;
      for (size_t k = 0; k < def->layers.size(); ++k)
        if (def->layers[k].name == maskNames[i]) target = static_cast<int>(k);
      Where wl = def->layers[i].spans.empty() ? w : w.at(def->layers[i].spans.front().first);
      if (target < 0)
        fail(wl, "layer " + quote(me) + " masks unknown layer " + quote(maskNames[i]));
      if (target == static_cast<int>(i)) fail(wl, "layer " + quote(me) + " masks itself");
      for (size_t k = 0; k < i; ++k)
        if (def->layers[k].maskOf == target)
          fail(wl, "layer " + quote(maskNames[i]) + " is masked by both " +
                       quote(def->layers[k].name) + " and " + quote(me));
      def->layers[i].maskOf = target;
    }
    for (auto& layer : def->layers)
      if (layer.maskOf >= 0 && def->layers[layer.maskOf].maskOf >= 0)
        fail(w, "layer " + quote(layer.name) + " masks " + quote(def->layers[layer.maskOf].name) +
                    ", which is itself a mask");

    // One instance at a time on a layer; ids in layer order, then frame order.
    int nextId = 0;
    for (auto& layer : def->layers) {
      std::stable_sort(layer.spans.begin(), layer.spans.end(),
                       [](const Span& a, const Span& b) { return a.first < b.first; });
      for (size_t k = 1; k < layer.spans.size(); ++k) {
        const Span& a = layer.spans[k - 1];
        const Span& b = layer.spans[k];
        if (b.first <= a.last)
          fail(w.at(b.first), describe(b, layer.name) + " (frames " + frames(b) + ") overlaps " +
                                  describe(a, layer.name) + " (frames " + frames(a) +
                                  ") on layer " + quote(layer.name));
      }
      for (auto& s : layer.spans) s.id = nextId++;
    }
    lib_.symbols[name] = def;
  }

  static std::string describe(const Span& s, const std::string& layer) {
    return s.name.empty() ? "unnamed span on layer " + quote(layer) : "span " + quote(s.name);
  }
  static std::string frames(const Span& s) {
    return std::to_string(s.first) + "-" + std::to_string(s.last);
  }

  Span parseSpan(const json& j, const SymbolDef& def, const std::string& layer, Where w) {
    requireObject(j, w, "a span on layer " + quote(layer));
    Span s;
    if (j.contains("name")) s.name = str(j["name"], w, "span name on layer " + quote(layer));
    std::string me = describe(s, layer);
    s.first = 1, s.last = def.totalFrames;
    if (j.contains("frames")) {
      const json& fv = j["frames"];
      if (fv.is_array() && fv.size() == 2) {
        s.first = integer(fv[0], w, "first frame of " + me);
        s.last = integer(fv[1], w, "last frame of " + me);
      } else if (fv.is_number()) {
        s.first = s.last = integer(fv, w, "frame of " + me);
      } else {
        fail(w, "frames of " + me + " must be [first, last] or one frame number");
      }
      if (s.first > s.last) fail(w.at(s.first), me + " has frames " + frames(s) + ": first after last");
      if (s.first < 1 || s.last > def.totalFrames)
        fail(w.at(s.first), me + " has frames " + frames(s) +
                                             ", outside the symbol's frames 1-" +
                                             std::to_string(def.totalFrames));
    }
    w.frame = s.first;
    checkKeys(j, {"name", "frames", "symbol", "art", "box", "reg", "text", "empty", "hit", "shape",
                  "x", "y", "scaleX", "scaleY", "scale", "rotation", "alpha", "tween", "keys",
                  "visible", "mouseEnabled", "mouseChildren", "handCursor", "filters"},
              w, me);

    // Content: exactly one kind.
    static const char* kinds[] = {"symbol", "art", "text", "empty", "hit", "shape"};
    std::string kind;
    for (const char* k : kinds) {
      if (!j.contains(k)) continue;
      if (!kind.empty()) fail(w, me + " has two contents: " + kind + " and " + k);
      kind = k;
    }
    if (kind.empty()) fail(w, me + " has no content (one of symbol, art, text, empty, hit, shape)");
    if ((j.contains("box") || j.contains("reg")) && kind != "art")
      fail(w, me + ": box and reg belong to art");
    auto& c = s.content;
    if (kind == "symbol") {
      c.kind = InstanceContent::Kind::Symbol;
      c.symbol = str(j["symbol"], w, "symbol of " + me);
      auto it = declared_.find(c.symbol);
      if (it == declared_.end()) fail(w, me + " refers to unknown symbol " + quote(c.symbol));
      if (it->second.kind == "sound")
        fail(w, me + " refers to " + quote(c.symbol) + ", which is a sound");
    } else if (kind == "art") {
      c.kind = InstanceContent::Kind::Art;
      c.art = str(j["art"], w, "art of " + me);
      c.box = artBox(j, c.art, w, me);
    } else if (kind == "text") {
      c.kind = InstanceContent::Kind::Text;
      const json& t = requireObject(j["text"], w, "text of " + me);
      std::string tw = "text of " + me;
      checkKeys(t, {"box", "font", "size", "color", "align", "bold", "text"}, w, tw);
      if (!t.contains("box")) fail(w, tw + " has no box");
      c.box = box4(t["box"], w, "box of " + tw);
      if (t.contains("font")) c.style.font = str(t["font"], w, "font of " + tw);
      if (t.contains("size")) c.style.size = number(t["size"], w, "size of " + tw);
      if (c.style.size <= 0) fail(w, "size of " + tw + " must be positive");
      if (t.contains("color")) c.style.color = color(t["color"], w, "color of " + tw);
      if (t.contains("align")) c.style.align = str(t["align"], w, "align of " + tw);
      if (c.style.align != "left" && c.style.align != "center" && c.style.align != "right")
        fail(w, "align of " + tw + " must be left, center or right");
      if (t.contains("bold")) c.style.bold = boolean(t["bold"], w, "bold of " + tw);
      if (t.contains("text")) c.text = str(t["text"], w, "text of " + tw);
    } else if (kind == "empty") {
      c.kind = InstanceContent::Kind::Empty;
      if (!boolean(j["empty"], w, "empty of " + me)) fail(w, me + ": empty must be true");
    } else if (kind == "hit") {
      c.kind = InstanceContent::Kind::Hit;
      c.box = box4(j["hit"], w, "hit of " + me);
    } else {
      c.kind = InstanceContent::Kind::Shape;
      c.shape = parseShape(j["shape"], w, me);
    }

    // Keyframes: the span's own fields are the first; later ones inherit what they leave out.
    Keyframe k0;
    k0.frame = s.first;
    parsePlacement(j, &k0.place, w, me);
    k0.tween = parseTween(j, w, me);
    s.keys.push_back(k0);
    if (j.contains("keys")) {
      std::vector<std::pair<int, const json*>> later;
      for (auto& kj : requireArray(j["keys"], w, "keys of " + me)) {
        requireObject(kj, w, "a keyframe of " + me);
        if (!kj.contains("frame")) fail(w, "a keyframe of " + me + " has no frame");
        int f = integer(kj["frame"], w, "frame of a keyframe of " + me);
        later.emplace_back(f, &kj);
      }
      std::stable_sort(later.begin(), later.end(),
                       [](auto& a, auto& b) { return a.first < b.first; });
      for (auto& [f, kj] : later) {
        Where wk = w.at(f);
        std::string kw = "the keyframe of " + me;
        checkKeys(*kj, {"frame", "x", "y", "scaleX", "scaleY", "scale", "rotation", "alpha", "tween"},
                  wk, kw);
        if (f == s.first) fail(wk, me + " has a keyframe on its first frame: put its fields on the span");
        if (f < s.first || f > s.last)
          fail(wk, "keyframe of " + me + " is outside its frames " + frames(s));
        if (f == s.keys.back().frame) fail(wk, me + " has two keyframes on this frame");
        Keyframe k;
        k.frame = f;
        k.place = s.keys.back().place;
        parsePlacement(*kj, &k.place, wk, kw);
        k.tween = parseTween(*kj, wk, kw);
        s.keys.push_back(k);
      }
    }
    if (!s.keys.back().tween.empty())
      fail(w.at(s.keys.back().frame), me + " has a tween on its last keyframe: nothing to tween to");

    if (j.contains("visible")) s.visible = boolean(j["visible"], w, "visible of " + me);
    if (j.contains("mouseEnabled")) s.mouseEnabled = boolean(j["mouseEnabled"], w, "mouseEnabled of " + me);
    if (j.contains("mouseChildren")) {
      s.mouseChildren = boolean(j["mouseChildren"], w, "mouseChildren of " + me);
      if (kind != "symbol" && kind != "empty")
        fail(w, me + ": mouseChildren applies to symbol and empty instances only");
    }
    if (j.contains("handCursor")) s.handCursor = boolean(j["handCursor"], w, "handCursor of " + me);
    if (j.contains("filters"))
      for (auto& f : requireArray(j["filters"], w, "filters of " + me))
        s.filters.push_back(parseFilter(f, w, me));
    return s;
  }

  // The drawn extents of an art span: its box, or the file's own size moved by `reg`.
  Rect artBox(const json& j, const std::string& art, const Where& w, const std::string& me) {
    std::string path = lib_.resolve(art);
    if (art.empty() || !isRegularFile(path))
      fail(w, me + ": art file " + quote(art) + " not found");
    if (j.contains("box")) {
      if (j.contains("reg")) fail(w, me + ": give either box or reg (the box includes the offset)");
      return box4(j["box"], w, "box of " + me);
    }
    auto it = artSizes_.find(art);
    if (it == artSizes_.end()) {
      Rect r;
      std::string err;
      bool ok;
      if (endsWith(art, ".svg")) ok = svgExtents(path, &r, &err);
      else if (endsWith(art, ".png")) ok = pngExtents(path, &r, &err);
      else ok = false, err = "is neither .svg nor .png";
      if (!ok) fail(w, me + ": art file " + quote(art) + " " + err);
      it = artSizes_.emplace(art, r).first;
    }
    Rect r = it->second;
    if (j.contains("reg")) {
      auto d = numbers(j["reg"], 2, w, "reg of " + me + " [dx, dy]");
      r.x += d[0], r.y += d[1];
    }
    return r;
  }

  // No symbol may contain itself, directly or through others: creating it would never end.
  void checkRecursion() {
    enum Mark { White, Grey, Black };
    std::map<std::string, Mark> mark;
    std::vector<std::string> stack;
    std::function<void(const std::string&)> visit = [&](const std::string& name) {
      mark[name] = Grey;
      stack.push_back(name);
      const SymbolDef& def = *lib_.symbols.at(name);
      for (auto& layer : def.layers) {
        for (auto& s : layer.spans) {
          if (s.content.kind != InstanceContent::Kind::Symbol) continue;
          const std::string& child = s.content.symbol;
          if (!lib_.symbols.count(child)) continue;  // a picture holder
          if (mark[child] == Grey) {
            std::string chain;
            auto from = std::find(stack.begin(), stack.end(), child);
            for (auto i = from; i != stack.end(); ++i) chain += *i + " > ";
            chain += child;
            fail(Where{rawSymbols_.at(name).file, name, s.first},
                 "symbol " + quote(child) + " contains itself (" + chain + ")");
          }
          if (mark[child] == White) visit(child);
        }
      }
      stack.pop_back();
      mark[name] = Black;
    };
    for (auto& [name, def] : lib_.symbols)
      if (mark[name] == White) visit(name);
  }

  void loadSounds() {
    auto decoder = Library::soundDecoder();
    for (auto& [name, src] : soundFiles_) {
      const auto& [file, rel] = src;
      Where w{file};
      std::string path = lib_.resolve(rel);
      if (rel.empty() || !isRegularFile(path))
        fail(w, "sound " + quote(name) + ": file " + quote(rel) + " not found");
      std::shared_ptr<SoundAsset> asset;
      if (decoder) {
        std::string err;
        asset = decoder(path, &err);
        if (!asset)
          fail(w, "sound " + quote(name) + ": cannot decode " + quote(rel) +
                      (err.empty() ? "" : ": " + err));
      }
      lib_.sounds[name] = asset;
    }
  }

  Library& lib_;
  std::vector<std::unique_ptr<json>> docs_;  // parsed files, alive while symbols refer into them
  std::map<std::string, Declared> declared_;
  std::map<std::string, RawSymbol> rawSymbols_;
  std::map<std::string, std::pair<std::string, std::string>> soundFiles_;  // name -> (file, path)
  std::map<std::string, Rect> artSizes_;
};

// ---------------------------------------------------------------------------------------

std::shared_ptr<Library> Library::load(const std::string& folder, const std::string& assetsDir,
                                       std::string* error, const std::string& module) {
  std::string dir = assetsDir + "/" + folder;
  std::string path = dir + "/library.json";
  bool ok;
  std::string text = readFile(path, &ok);
  if (!ok) {
    if (error) *error = "library.json: cannot read " + path;
    return nullptr;
  }
  return fromJson(module.empty() ? folder : module, dir, "library.json", text, error);
}

std::shared_ptr<Library> Library::fromJson(const std::string& module, const std::string& folder,
                                           const std::string& fileName, const std::string& text,
                                           std::string* error) {
  auto lib = std::make_shared<Library>();
  lib->module_ = module;
  lib->folder_ = folder;
  try {
    LibraryParser(*lib).run(fileName, text);
  } catch (const LoadError& e) {
    if (error) *error = e.message;
    return nullptr;
  } catch (const std::exception& e) {
    // Nothing above should get here; a message beats a crash all the same.
    if (error) *error = fileName + ": " + e.what();
    return nullptr;
  }
  return lib;
}

const SymbolDef* Library::symbol(const std::string& className) const {
  auto it = symbols.find(className);
  return it == symbols.end() ? nullptr : it->second.get();
}

bool Library::has(const std::string& className) const {
  return symbols.count(className) > 0 ||
         std::find(pictureHolders.begin(), pictureHolders.end(), className) != pictureHolders.end();
}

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
  std::shared_ptr<Clip> clip = factory ? factory() : nullptr;
  if (!clip) clip = std::make_shared<Clip>();
  clip->initFromSymbol(def, shared_from_this());
  return clip;
}

std::shared_ptr<SoundAsset> Library::sound(const std::string& className) const {
  auto it = sounds.find(className);
  return it == sounds.end() ? nullptr : it->second;
}

std::string Library::resolve(const std::string& relative) const { return folder_ + "/" + relative; }

std::shared_ptr<Library> Library::current() { return Scope::current()->library(); }

}  // namespace rt
