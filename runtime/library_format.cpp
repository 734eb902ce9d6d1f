// Loading a module's clip library from its JSON files (format: docs/library-format.md).
//
// Loading runs in three steps: every file (library.json and its includes) is read and its
// class names collected, then each symbol is parsed and checked against the full set of
// names, then the whole library is checked (no symbol contains itself, symbols nest at most
// 100 deep, the main symbol exists) and every sound file is opened (its header read). Any
// problem ends the load with one message that says where it is: file, symbol, frame.
#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "runtime/library.h"
#include "runtime/library_values.h"

namespace rt {

using namespace library_format;

namespace {
// How deep symbols may be placed inside symbols, the symbol itself counted.
constexpr size_t kMaxSymbolNesting = 100;
}  // namespace

// Builds a library from its files. A friend of Library: it fills the private fields.
class LibraryParser {
 public:
  explicit LibraryParser(Library& lib) : lib_(lib) {}

  // The order matters. readFileTop must have gathered the names of every file before any symbol is
  // parsed, because spans are checked against them, and checkNesting needs all symbols in the
  // library. The main symbol is checked last, so a fault in a symbol or sound is reported before a
  // missing main.
  void run(const std::string& fileName, const std::string& text) {
    readFileTop(fileName, text);
    // A symbol may be there already: placeLayersOf parses the symbol it takes layers from ahead of
    // its turn. The count check keeps it from being parsed and replaced a second time.
    for (auto& [name, raw] : rawSymbols_)
      if (!lib_.symbols.count(name)) parseSymbol(name, *raw.def, raw.file);
    checkNesting();
    loadSounds();
    if (lib_.main_.empty()) fail({fileName}, "no \"main\" symbol given");
    if (!lib_.symbols.count(lib_.main_))
      fail({fileName}, "main symbol " + quote(lib_.main_) + " is not a symbol of the library");
  }

 private:
  // def points into a document held by docs_, so it is good only as long as the parser lives. file
  // is kept for the messages.
  struct RawSymbol {
    std::string file;
    const json* def;
  };
  // kind is the wording used in messages ("symbol", "sound", "picture holder"), and the code also
  // compares it, so a change of wording must be made in both places.
  struct Declared {
    std::string kind, file;
  };

  void readFileTop(const std::string& fileName, const std::string& text) {
    // Each document sits behind its own pointer, so it stays where it is when docs_ grows. The
    // reference top and the pointers in rawSymbols_ rely on that while the includes are added.
    docs_.push_back(std::make_unique<json>(parseJson(text, fileName)));
    const json& top = *docs_.back();
    Where w{fileName};
    if (!top.is_object()) fail(w, "the library must be a JSON object");
    checkKeys(top, {"main", "include", "sounds", "pictureHolders", "symbols"}, w, "the library");
    if (top.contains("main")) lib_.main_ = str(top["main"], w, "main");
    collect(top, fileName);
    if (!top.contains("include")) return;
    // Starting the set with the top file makes an include of that file itself an error too.
    // Includes go one level deep: the key check below refuses "include" and "main" in an included
    // file.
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

  // A shared file lies outside the module's folder ("../minigames/sounds.json"): several
  // modules include it. The module's own files are library.json and the files in its folder.
  static bool isShared(const std::string& file) { return file.rfind("../", 0) == 0; }

  // Records a class name; false when the name is a shared sound the module declares as its
  // own sound too, which the caller then skips (the module's own sound wins).
  bool declare(const std::string& name, const std::string& kind, const std::string& file) {
    if (name.empty()) fail({file}, "a " + kind + " has an empty class name");
    // emplace leaves an existing entry alone, so on a clash the iterator gives the earlier
    // declaration, which the message names or the own sound takes over.
    auto [it, fresh] = declared_.emplace(name, Declared{kind, file});
    if (fresh) return true;
    Declared& before = it->second;
    // Only a shared sound against an own one is let through. Two own sounds, two shared sounds, or
    // a sound against a symbol of the same name still end the load.
    if (kind == "sound" && before.kind == "sound" && isShared(file) != isShared(before.file)) {
      if (isShared(file)) return false;
      // This happens when "../minigames/sounds.json" is included before a file of the module that
      // declares the same sound. Returning true lets collect overwrite the shared path in
      // soundFiles_. In the other order the shared one is turned away above.
      before.file = file;  // the module's own sound replaces the shared one read earlier
      return true;
    }
    fail({file}, "class " + quote(name) + " is declared twice (" + before.kind + " in " +
                     before.file + ", " + kind + " in " + file + ")");
    return false;
  }

  void collect(const json& doc, const std::string& file) {
    Where w{file};
    if (doc.contains("symbols")) {
      for (auto& [name, def] : requireObject(doc["symbols"], w, "symbols").items()) {
        declare(name, "symbol", file);
        // Only the address of the definition is kept. Parsing waits until every file is collected,
        // so a symbol can place one that a later file declares.
        rawSymbols_[name] = RawSymbol{file, &def};
      }
    }
    if (doc.contains("sounds")) {
      for (auto& [name, f] : requireObject(doc["sounds"], w, "sounds").items()) {
        std::string rel = str(f, w, "file of sound " + quote(name));
        // The path is stored only if declare accepts the name, so a skipped shared sound leaves
        // the module's own path in place.
        if (declare(name, "sound", file)) soundFiles_[name] = {file, rel};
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

  // Builds one symbol in an order its checks depend on: labels before scripts, all layers before
  // masks, and spans sorted before they get ids. The result enters the library only at the end, so
  // a symbol still being parsed is not found there.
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
      // The reverse of the labels map, used only to find two labels on one frame. The labels
      // object is keyed by name and would not show it.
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
        // Fewer than 8 digits keeps std::stoi in range: the largest key is 9999999. Signs, blanks
        // and decimals such as "-1" or "1.5" are refused here, and 0 fails the range check below.
        bool digits = !key.empty() && key.size() < 8 &&
                      std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits) fail(w, "script key " + quote(key) + " is not a frame number");
        int f = std::stoi(key);
        Where wf = w.at(f);
        if (!inRange(f)) fail(wf, "script is outside the frames" + range());
        std::vector<FrameAction> list;
        // A frame may give one action or an array of them; both end up as a list, kept in the
        // order written.
        if (actions.is_array()) {
          for (auto& a : actions) list.push_back(parseAction(a, wf));
        } else {
          list.push_back(parseAction(actions, wf));
        }
        // Targets can be checked now because the labels were read first. A label takes precedence,
        // and the frame number is checked only when no label is given: in a symbol of 30 frames,
        // going to frame 31 fails.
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
    // Runs parallel to def->layers: whatever adds a layer must add an entry here, empty for no
    // mask, or the mask step below would pair names with the wrong layers.
    std::vector<std::string> maskNames;  // per layer: the name of the layer it masks
    if (j.contains("layers")) {
      for (auto& lj : requireArray(j["layers"], w, "layers")) {
        requireObject(lj, w, "a layer");
        if (lj.contains("layersOf")) {
          // This call adds to both the layers and maskNames itself, possibly several of each, so
          // the rest of the loop is skipped.
          placeLayersOf(lj, *def, w, &maskNames);
          continue;
        }
        Layer layer;
        checkKeys(lj, {"name", "mask", "spans"}, w, "a layer");
        // The number in a default name counts the layers already there, those taken by layersOf
        // included. After two layers an unnamed one becomes "layer 3".
        layer.name = lj.contains("name") ? str(lj["name"], w, "layer name")
                                         : "layer " + std::to_string(def->layers.size() + 1);
        // Masks find their target by name, so names must be unique within the symbol, default
        // names included.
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
        // The layer name is needed for messages before parseSpan has checked the child, so the
        // name is read only if it really is a string. A wrong type is then reported by parseSpan
        // instead of throwing here.
        std::string childName =
            sj.is_object() && sj.contains("name") && sj["name"].is_string() ? sj["name"].get<std::string>() : "";
        // Each child gets a layer of its own, so children may overlap in time. The running number
        // keeps the layer names apart even when two children share a name: "child 2 (clock)",
        // "child 3 (clock)".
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
      // Names are turned into indices only now that all layers exist, so a mask may be listed
      // before or after the layer it masks.
      int target = -1;
      for (size_t k = 0; k < def->layers.size(); ++k)
        if (def->layers[k].name == maskNames[i]) target = static_cast<int>(k);
      // The message points at the first span as written, since the spans are not sorted yet. A
      // layer without spans gives no frame.
      Where wl = def->layers[i].spans.empty() ? w : w.at(def->layers[i].spans.front().first);
      if (target < 0)
        fail(wl, "layer " + quote(me) + " masks unknown layer " + quote(maskNames[i]));
      if (target == static_cast<int>(i)) fail(wl, "layer " + quote(me) + " masks itself");
      // Looking at earlier layers is enough, because the later of two masks finds the earlier one.
      // If layers 0 and 2 both mask layer 1, the clash shows at i = 2.
      for (size_t k = 0; k < i; ++k)
        if (def->layers[k].maskOf == target)
          fail(wl, "layer " + quote(maskNames[i]) + " is masked by both " +
                       quote(def->layers[k].name) + " and " + quote(me));
      def->layers[i].maskOf = target;
    }
    // Needs its own pass after all maskOf values are set, as the target's own mask may be resolved
    // later than this layer's. If A masks B and B masks C, A is refused.
    for (auto& layer : def->layers)
      if (layer.maskOf >= 0 && def->layers[layer.maskOf].maskOf >= 0)
        fail(w, "layer " + quote(layer.name) + " masks " + quote(def->layers[layer.maskOf].name) +
                    ", which is itself a mask");

    // One instance at a time on a layer; ids in layer order, then frame order.
    int nextId = 0;
    for (auto& layer : def->layers) {
      // Only the spans within a layer move; the layers keep their places, so the maskOf indices
      // stay right.
      std::stable_sort(layer.spans.begin(), layer.spans.end(),
                       [](const Span& a, const Span& b) { return a.first < b.first; });
      // Once sorted, comparing neighbours finds any overlap, because parseSpan guarantees first <=
      // last. Both ends are inclusive: 1-10 followed by 10-20 overlaps, while 11-20 fits.
      for (size_t k = 1; k < layer.spans.size(); ++k) {
        const Span& a = layer.spans[k - 1];
        const Span& b = layer.spans[k];
        if (b.first <= a.last)
          fail(w.at(b.first), describe(b, layer.name) + " (frames " + frames(b) + ") overlaps " +
                                  describe(a, layer.name) + " (frames " + frames(a) +
                                  ") on layer " + quote(layer.name));
      }
      // Numbering runs on across layers and follows the sorted order. It also overwrites the ids
      // copied along with spans from a layersOf symbol.
      for (auto& s : layer.spans) s.id = nextId++;
    }
    lib_.symbols[name] = def;
  }

  // {"layersOf": "Group", "frames": [a, b]}: the layers of the one-frame symbol Group, bottom
  // to top, placed into this symbol as its own layers, each span standing on frames a to b
  // (all frames if not given). So a shared file can author a set of root children once (the
  // jigsaw's clock, gauge, board and sparkles) and each root that shows them takes them under
  // the instance names the code looks up on the root.
  void placeLayersOf(const json& lj, SymbolDef& def, const Where& w, std::vector<std::string>* maskNames) {
    checkKeys(lj, {"layersOf", "frames"}, w, "a layersOf entry");
    std::string group = str(lj["layersOf"], w, "layersOf");
    std::string me = "layersOf " + quote(group);
    auto raw = rawSymbols_.find(group);
    if (raw == rawSymbols_.end()) fail(w, me + " names no symbol of the library");
    // Without this check the symbol would be parsed again from within its own parsing, without
    // end, because it is not in lib_.symbols until it is finished.
    if (group == def.className) fail(w, me + " names the symbol itself");
    const json& gj = *raw->second.def;
    // Looks at the raw JSON because the group may not be parsed yet, so each type is tested first
    // and a malformed group is left to parseSymbol. Refusing a nested layersOf before the call
    // below keeps the recursion one level deep and rules out two symbols taking layers from each
    // other.
    if (gj.is_object() && gj.contains("layers") && gj["layers"].is_array())
      for (auto& inner : gj["layers"])
        if (inner.is_object() && inner.contains("layersOf"))
          fail(w, me + ": that symbol takes layers of another one itself");
    // Symbols are parsed in name order, so the group may not have had its turn. Its own file is
    // passed on so that messages about it name the right place.
    if (!lib_.symbols.count(group)) parseSymbol(group, gj, raw->second.file);
    const SymbolDef& g = *lib_.symbols.at(group);
    if (g.totalFrames != 1) fail(w, me + ": that symbol has " + std::to_string(g.totalFrames) + " frames, not 1");
    // Only layers are copied, so scripts or labels of the group would be lost without a word; they
    // are refused instead.
    if (!g.scripts.empty() || !g.labels.empty()) fail(w, me + ": that symbol has scripts or labels");
    int first = 1, last = def.totalFrames;
    if (lj.contains("frames")) {
      const json& fv = lj["frames"];
      if (fv.is_array() && fv.size() == 2) {
        first = integer(fv[0], w, "first frame of " + me);
        last = integer(fv[1], w, "last frame of " + me);
      } else if (fv.is_number()) {
        first = last = integer(fv, w, "frame of " + me);
      } else {
        fail(w, "frames of " + me + " must be [first, last] or one frame number");
      }
      if (first > last || first < 1 || last > def.totalFrames)
        fail(w.at(first), me + " has frames " + std::to_string(first) + "-" + std::to_string(last) +
                              ", outside the symbol's frames 1-" + std::to_string(def.totalFrames));
    }
    for (const Layer& src : g.layers) {
      // Covers layers placed earlier, whether written out or taken by another layersOf. A written
      // layer that comes later is checked against these in parseSymbol.
      for (auto& other : def.layers)
        if (other.name == src.name)
          fail(w.at(first), me + ": two layers named " + quote(src.name));
      Layer layer;
      layer.name = src.name;
      // Each span is a copy, so the group keeps its own frames and can be placed again elsewhere.
      // With frames [5, 9], its span 1-1 becomes 5-9 here.
      for (Span s : src.spans) {
        s.first = first, s.last = last;
        s.keys.resize(1);  // a one-frame symbol's spans have their first keyframe only
        // The keyframe moves along with the span, keeping the rule that the first keyframe stands
        // on the span's first frame.
        s.keys[0].frame = first;
        layer.spans.push_back(std::move(s));
      }
      // The mask is passed on by name because indices differ here: the group's layer 0 becomes
      // layer 3 in a symbol that already has three. parseSymbol looks the name up once all layers
      // are in.
      maskNames->push_back(src.maskOf >= 0 ? g.layers[src.maskOf].name : "");
      def.layers.push_back(std::move(layer));
    }
  }

  static std::string describe(const Span& s, const std::string& layer) {
    return s.name.empty() ? "unnamed span on layer " + quote(layer) : "span " + quote(s.name);
  }
  static std::string frames(const Span& s) {
    return std::to_string(s.first) + "-" + std::to_string(s.last);
  }

  // w is taken by value because the frame is filled in below for this span's messages only; the
  // caller's copy goes on to serve the next span.
  Span parseSpan(const json& j, const SymbolDef& def, const std::string& layer, Where w) {
    requireObject(j, w, "a span on layer " + quote(layer));
    Span s;
    if (j.contains("name")) s.name = str(j["name"], w, "span name on layer " + quote(layer));
    std::string me = describe(s, layer);
    // Without "frames" the span lasts for the whole symbol. A single number n means n-n.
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
    // From here on messages carry the span's first frame, which is now known to lie inside the
    // symbol.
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
    // Applies to the span's own keys only: a text has its box inside the text object.
    if ((j.contains("box") || j.contains("reg")) && kind != "art")
      fail(w, me + ": box and reg belong to art");
    auto& c = s.content;
    if (kind == "symbol") {
      c.kind = InstanceContent::Kind::Symbol;
      c.symbol = str(j["symbol"], w, "symbol of " + me);
      // Looks in declared_, not in lib_.symbols, because the symbol may not be parsed yet and
      // picture holders are allowed here as well. Sounds share the same set of names, so they are
      // refused separately.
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
      // Stands outside the test for a given size, so the style's default has to pass it too.
      if (c.style.size <= 0) fail(w, "size of " + tw + " must be positive");
      if (t.contains("color")) c.style.color = color(t["color"], w, "color of " + tw);
      if (t.contains("align")) c.style.align = str(t["align"], w, "align of " + tw);
      if (c.style.align != "left" && c.style.align != "center" && c.style.align != "right")
        fail(w, "align of " + tw + " must be left, center or right");
      if (t.contains("bold")) c.style.bold = boolean(t["bold"], w, "bold of " + tw);
      if (t.contains("text")) c.text = str(t["text"], w, "text of " + tw);
    } else if (kind == "empty") {
      c.kind = InstanceContent::Kind::Empty;
      // "empty": false is an error rather than another way of leaving the content out.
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
    // From here on keys is never empty, which the uses of keys.back() below rely on.
    s.keys.push_back(k0);
    if (j.contains("keys")) {
      std::vector<std::pair<int, const json*>> later;
      for (auto& kj : requireArray(j["keys"], w, "keys of " + me)) {
        requireObject(kj, w, "a keyframe of " + me);
        if (!kj.contains("frame")) fail(w, "a keyframe of " + me + " has no frame");
        int f = integer(kj["frame"], w, "frame of a keyframe of " + me);
        later.emplace_back(f, &kj);
      }
      // Keyframes may be written in any order. Sorting makes each inherit from the one before it
      // in time, and puts two on the same frame next to each other for the check below.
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
        // Starts from the previous keyframe and then lays the given fields over it. With x 10, y
        // 20 on the span and x 50 on frame 5, a key on frame 9 that gives only alpha stays at 50,
        // 20. The tween is not carried over; each keyframe states its own.
        k.place = s.keys.back().place;
        parsePlacement(*kj, &k.place, wk, kw);
        k.tween = parseTween(*kj, wk, kw);
        s.keys.push_back(k);
      }
    }
    // Also catches a tween on a span without later keyframes, where the first keyframe is the last
    // one too.
    if (!s.keys.back().tween.empty())
      fail(w.at(s.keys.back().frame), me + " has a tween on its last keyframe: nothing to tween to");

    if (j.contains("visible")) s.visible = boolean(j["visible"], w, "visible of " + me);
    if (j.contains("mouseEnabled")) s.mouseEnabled = boolean(j["mouseEnabled"], w, "mouseEnabled of " + me);
    if (j.contains("mouseChildren")) {
      s.mouseChildren = boolean(j["mouseChildren"], w, "mouseChildren of " + me);
      // A picture holder is placed with "symbol", so it may have this setting too.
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
    // The file must exist even when a box is given and its size is never read.
    if (art.empty() || !isRegularFile(path))
      fail(w, me + ": art file " + quote(art) + " not found");
    if (j.contains("box")) {
      if (j.contains("reg")) fail(w, me + ": give either box or reg (the box includes the offset)");
      return box4(j["box"], w, "box of " + me);
    }
    // Keyed by the path as written, so art placed many times is measured once. Art with a box
    // never gets this far, which allows a box to stand in for a format that cannot be measured.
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
    // A copy, so the shift by reg affects this span and not the stored extents. Extents 0, 0, 40,
    // 30 with reg [-20, -15] become -20, -15, 40, 30.
    Rect r = it->second;
    if (j.contains("reg")) {
      auto d = numbers(j["reg"], 2, w, "reg of " + me + " [dx, dy]");
      r.x += d[0], r.y += d[1];
    }
    return r;
  }

  // No symbol may contain itself, directly or through others (creating it would never end),
  // and symbols nest at most kMaxSymbolNesting deep (a clip is made, drawn and hit-tested
  // level by level). The walk keeps its own stack, so no chain is too long for the check.
  void checkNesting() {
    auto tooDeep = [&](const std::string& name) {
      fail(Where{rawSymbols_.at(name).file, name},
           "symbols are nested more than " + std::to_string(kMaxSymbolNesting) + " levels deep from here");
    };
    // White must stay first: reading a name that is not yet in mark inserts the zero value, which
    // has to mean not visited. Grey symbols are on the stack, and Black ones are finished with
    // their height known.
    enum Mark { White, Grey, Black };
    std::map<std::string, Mark> mark;
    std::map<std::string, size_t> height;  // the longest chain of symbols from this one down
    struct Visit {
      const std::string* name;
      std::vector<const Span*> children;  // the spans that place another symbol
      size_t next = 0;
      size_t below = 0;  // the tallest child seen so far
    };
    auto open = [&](const std::string& name) {
      // Visit keeps the address of the name, so callers pass a key of lib_.symbols, which stays in
      // place throughout the walk.
      Visit v{&name, {}};
      for (auto& layer : lib_.symbols.at(name)->layers)
        for (auto& span : layer.spans)
          if (span.content.kind == InstanceContent::Kind::Symbol && lib_.symbols.count(span.content.symbol))
            v.children.push_back(&span);  // (other names are picture holders)
      mark[name] = Grey;
      return v;
    };
    for (auto& [top, def] : lib_.symbols) {
      if (mark[top] != White) continue;
      std::vector<Visit> stack{open(top)};
      while (!stack.empty()) {
        Visit& v = stack.back();
        if (v.next < v.children.size()) {
          // next moves on before the child is opened, so the walk resumes with the following child
          // once this one is done.
          const Span& span = *v.children[v.next++];
          const std::string& child = lib_.symbols.find(span.content.symbol)->first;
          // A Grey child is still open further down the stack, so the way back to it is a loop.
          if (mark[child] == Grey) {
            std::string chain;
            // The chain starts at the repeated symbol, not at the bottom of the stack. With Main,
            // A and B open and B placing A, it reads A > B > A, and the message points to the span
            // in B.
            auto from = std::find_if(stack.begin(), stack.end(), [&](const Visit& s) { return *s.name == child; });
            for (auto i = from; i != stack.end(); ++i) chain += *i->name + " > ";
            fail(Where{rawSymbols_.at(*v.name).file, *v.name, span.first},
                 "symbol " + quote(child) + " contains itself (" + chain + child + ")");
          }
          if (mark[child] == White) {
            // With 100 symbols open, one more would be level 101. The bottom of the stack is
            // named, as the chain starts there.
            if (stack.size() == kMaxSymbolNesting) tooDeep(*stack.front().name);
            // The push may move the stack's elements, so v must not be used after it. The loop
            // takes stack.back() afresh.
            stack.push_back(open(child));
          } else {
            // A finished child is not walked again; its stored height is enough. This keeps the
            // work small when many symbols place the same one.
            v.below = std::max(v.below, height[child]);
          }
          continue;
        }
        const std::string& name = *v.name;
        // The symbol counts itself, so one that places no other symbol has height 1.
        const size_t h = v.below + 1;
        // The stack test alone would miss chains that run into finished symbols. If a chain of 60
        // was walked earlier and 41 symbols stand above it, the stack never holds more than 41,
        // but the top one gets height 101.
        if (h > kMaxSymbolNesting) tooDeep(name);
        height[name] = h;
        mark[name] = Black;
        stack.pop_back();
        // Hands the height to the symbol that opened this one, which is now on top of the stack.
        if (!stack.empty()) stack.back().below = std::max(stack.back().below, h);
      }
    }
  }

  void loadSounds() {
    // Without a decoder the sound files are still checked for existence, and each name is entered
    // with a null asset, so users of lib_.sounds must expect null.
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
  // One set of names for symbols, sounds and picture holders together, so a name means one thing
  // throughout the library.
  std::map<std::string, Declared> declared_;
  std::map<std::string, RawSymbol> rawSymbols_;
  std::map<std::string, std::pair<std::string, std::string>> soundFiles_;  // name -> (file, path)
  // Art path as written -> extents before any reg offset.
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
  // The module name defaults to the folder name. The file is always called "library.json" in
  // messages, whatever folder it came from.
  return fromJson(module.empty() ? folder : module, dir, "library.json", text, error);
}

std::shared_ptr<Library> Library::fromJson(const std::string& module, const std::string& folder,
                                           const std::string& fileName, const std::string& text,
                                           std::string* error) {
  auto lib = std::make_shared<Library>();
  lib->module_ = module;
  lib->folder_ = folder;
  try {
    // The parser is a temporary, so the parsed documents and all pointers into them are gone after
    // this statement. On an exception the half-filled library is dropped too, and the caller gets
    // null.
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

}  // namespace rt
