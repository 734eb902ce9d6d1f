// The library format's values and elements: each read and checked, with a message that says
// where a problem is (file, symbol, frame).
#include "runtime/library_values.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "runtime/ease.h"

namespace rt::library_format {

// The prefix grows with what is known: file a.json, symbol "door" and frame 3 give a.json: symbol
// "door", frame 3: followed by `what`. A frame without a symbol is left out. As this never
// returns, the value-returning readers below can end on a call to it.
[[noreturn]] void fail(const Where& w, const std::string& what) {
  std::string m = w.file + ": ";
  if (!w.symbol.empty()) {
    m += "symbol \"" + w.symbol + "\"";
    if (w.frame != Where::kNoFrame) m += ", frame " + std::to_string(w.frame);
    m += ": ";
  }
  throw LoadError{m + what};
}

// Rejects keys that are not in `allowed`: most typos in hand-written data end up here.
void checkKeys(const json& obj, std::initializer_list<const char*> allowed, const Where& w,
               const std::string& what) {
  // `obj` must already be known to be an object: it.key() on a list or a scalar throws the JSON
  // library's own exception, not a LoadError. The first unknown key ends the check.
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

// A float is taken when its value is whole: 2.0 and 1e3 give 2 and 1000, while 2.5 fails.
int integer(const json& v, const Where& w, const std::string& what) {
  if (v.is_number_integer()) {
    auto i = v.get<int64_t>();
    if (i < -1000000 || i > 1000000) fail(w, what + " is out of range");
    return static_cast<int>(i);
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The limit is tested before the cast, since converting a double that does not fit an int is
    // undefined. A larger whole float falls through to the message below.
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
    // Exactly "#" and six digits: "#FF8000" gives 0xFF8000, or 16744448, while "#F80" fails on its
    // length.
    bool ok = s.size() == 7 && s[0] == '#';
    // The cast is needed because isxdigit is undefined for negative char values, which bytes of
    // non-ASCII text can be. Once the six digits pass, stoul has nothing left to throw on.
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
  // The ease found is thrown away, as the lookup's result is the answer. An empty name is refused
  // before the lookup, which parseTween relies on.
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
  // The error_code overload keeps a missing or unreachable path from throwing: it gives false, as
  // a folder does.
  return std::filesystem::is_regular_file(path, ec);
}

bool endsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  // Without this test s.size() - n would wrap around for a short `s`, as both are unsigned. For
  // "Art.PNG" and ".png" the comparison starts at index 7 - 4 = 3.
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

namespace {

// Builds the document as the JSON library's own parser does and notes the first key an
// object repeats (the second would silently replace the first, for instance a symbol defined
// twice in a long file). Linear in the size of the text, however many keys an object has.
class DuplicateKeySax {
 public:
  // With exceptions allowed, the builder throws on a syntax error, and parseJson turns that into a
  // LoadError. `out` is held by reference and must outlive this object.
  explicit DuplicateKeySax(json& out) : dom_(out, /*allow_exceptions=*/true) {}
  const std::string& duplicate() const { return duplicate_; }

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const std::string& s) { return dom_.number_float(v, s); }
  bool string(std::string& v) { return dom_.string(v); }
  bool binary(json::binary_t& v) { return dom_.binary(v); }
  bool start_array(std::size_t n) { return dom_.start_array(n); }
  bool end_array() { return dom_.end_array(); }
  bool start_object(std::size_t n) {
    // The stack mirrors the open braces: an entry is pushed here and popped in end_object, so
    // back() is the object whose keys are being read.
    objects_.push_back({});
    return dom_.start_object(n);
  }
  bool end_object() {
    if (!objects_.empty()) objects_.pop_back();
    return dom_.end_object();
  }
  bool key(std::string& k) {
    if (!objects_.empty()) {
      // insert() reports false for a key already in the set. Just the first repeat is kept, and
      // parsing goes on.
      if (!objects_.back().keys.insert(k).second && duplicate_.empty()) {
        std::string path;
        // The innermost object is skipped, since its own `key` still holds the sibling read
        // before. In {"symbols": {"door": 1, "door": 2}} the stack has two entries, the loop takes
        // "symbols" alone, and the text is: duplicate key "door" in symbols. Lists add nothing to
        // the path.
        for (size_t i = 0; i + 1 < objects_.size(); ++i)
          if (!objects_[i].key.empty()) path += (path.empty() ? "" : " > ") + objects_[i].key;
        duplicate_ = "duplicate key " + quote(k) + (path.empty() ? "" : " in " + path);
      }
      // Set after the path is built: it names the way down to objects nested in the value that
      // follows.
      objects_.back().key = k;
    }
    return dom_.key(k);
  }
  bool parse_error(std::size_t at, const std::string& token, const nlohmann::detail::exception& e) {
    return dom_.parse_error(at, token, e);
  }

 private:
  struct Object {
    std::set<std::string> keys;
    std::string key;  // the key being read
  };
  nlohmann::detail::json_sax_dom_parser<json> dom_;
  std::vector<Object> objects_;
  std::string duplicate_;
};

}  // namespace

// Parses JSON text; duplicate keys in one object are an error.
json parseJson(const std::string& text, const std::string& file) {
  json j;
  DuplicateKeySax sax(j);
  try {
    json::sax_parse(text, &sax);
  } catch (const json::exception& e) {  // a syntax error, or a number out of range
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag: the rest says it all.
    auto close = what.find("] ");
    if (what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
      what = what.substr(close + 2);
    throw LoadError{file + ": JSON syntax error: " + what};
  }
  // Looked at after the whole text is parsed, so a syntax error further on is reported instead of
  // the duplicate.
  if (!sax.duplicate().empty()) throw LoadError{file + ": " + sax.duplicate()};
  return j;
}

// Natural extents of an art file in its own coordinates.
bool svgExtents(const std::string& path, Rect* out, std::string* err) {
  // The viewBox wins over width and height, and a malformed one is an error with no fallback.
  // `out` is written on success alone; the phrases put in `err` do not name the file.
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
    // Commas and spaces may both separate the values, so "0,0,100,50" is read like "0 0 100 50".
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
    // Nothing was parsed, which is also the case for a missing attribute, whose value() is an
    // empty string.
    if (end == s) return false;
    std::string unit(end);
    // "120" and "120px" pass; "50%" and "10em" do not, having no size in pixels by themselves.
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
  // A PNG starts with an 8-byte signature, a 4-byte chunk length, the type IHDR at 12, the width
  // at 16 and the height at 20: 24 bytes in all. A file that does not open and one that is too
  // short both fail here with the same message.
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
    // Each byte is widened to unsigned before the shift, so a high first byte is not shifted into
    // the sign bit of an int. Bytes 0, 0, 1, 2 give 256 + 2 = 258.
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
  // With exactly one key, the entry at begin() below is the whole action.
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
  // A target is a label or a frame: {"gotoAndPlay": "open"} fills `label`, {"gotoAndStop": 5}
  // fills `frame`. Whether the target exists is not checked here.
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
    // Each kind sets its own default for `inner`, false for a glow and true for a bevel. This must
    // come before the shared reads at the end, which may replace it.
    out.inner = false;
    // `p` is const, and operator[] on a const json is undefined for a missing key, hence
    // contains() before each read.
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
  // Fields common to both kinds are read from here on. Those not given keep what Filter starts
  // with, or what was set above.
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
    // Value-initialised for each entry, so fields that a command does not give do not carry over
    // from the one before.
    PathCmd cmd{};
    if (c.is_string()) {
      std::string s = c.get<std::string>();
      // "noLine" has no op of its own: it is a Line with b = 0, while a line to be drawn sets b =
      // 1.
      if (s == "endFill") cmd.op = PathCmd::Op::EndFill;
      else if (s == "noLine") cmd.op = PathCmd::Op::Line, cmd.b = 0;
      else fail(w, "unknown shape command " + quote(s) + " in " + what);
      out.push_back(cmd);
      continue;
    }
    if (!c.is_object() || c.empty()) fail(w, "a command of " + what + " must be a string or an object");
    // The first matching key decides the command, and checkKeys then refuses the rest: an object
    // with both "fill" and "line" fails as a fill with an unknown key.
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
      // One row for each drawing command, where `n` is how many numbers it takes. The copy below
      // reads n[0] and n[1] untested and has room for four, so a new row needs a count from 2 to
      // 4. {"circle": [10, 20, 5]} sets a = 10, b = 20, c = 5 and leaves d alone.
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
    // Refused because the reads below would override one half of `scale`: scale 2 with scaleX 3
    // would come out as 3 by 2.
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
  // The empty result stands for "no tween" and comes from a missing key alone, as validEase
  // refuses an empty string given in the data.
  if (!o.contains("tween")) return "";
  std::string t = str(o["tween"], w, "tween of " + owner);
  if (!validEase(t))
    fail(w, "unknown tween " + quote(t) + " on " + owner +
                " (use linear, quadOut, backInOut or cubicInOut)");
  return t;
}

}  // namespace rt::library_format
