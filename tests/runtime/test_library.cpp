// The clip library: loading a module's JSON files, the messages of malformed ones, and clips
// created from the loaded symbols.
#include <gtest/gtest.h>

#include <set>

#include "runtime/clip.h"
#include "runtime/library.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"
#include "runtime/trace.h"
#include "tests/support/run_options.h"

using namespace rt;

namespace {

// Both paths are built from ZORELLE_TEST_DIR, which must be defined as a string literal at compile
// time. kLib is the parent folder handed to Library::load, which appends the module's folder name;
// kGood is the module folder itself, handed to Library::fromJson.
const std::string kLib = std::string(ZORELLE_TEST_DIR) + "/fixtures/lib";
const std::string kGood = kLib + "/good";

// Installs a sound decoder for one test and puts the previous one back.
struct DecoderGuard {
  // The old decoder is saved in the initializer list, before the body installs the new one, so
  // guards can be nested: an inner guard in a test gives the fixture's decoder back when its scope
  // ends.
  explicit DecoderGuard(Library::SoundDecoder d) : prev(Library::soundDecoder()) {
    Library::setSoundDecoder(std::move(d));
  }
  ~DecoderGuard() { Library::setSoundDecoder(prev); }
  Library::SoundDecoder prev;
};

// Binds a code class of a module for one test.
struct BindGuard {
  // The parameters are moved from, so the body must use the members module and name, which the
  // destructor needs again later.
  BindGuard(std::string m, std::string n, ClipFactory f) : module(std::move(m)), name(std::move(n)) {
    bindClass(module, name, std::move(f));
  }
  // Unlike DecoderGuard this does not put an earlier binding back; it binds a null factory. Tests
  // that expect an unbound class rely on that when they run after this one in the same process.
  ~BindGuard() { bindClass(module, name, nullptr); }
  std::string module, name;
};

// Empty subclasses that serve as markers: findAs and dynamic_pointer_cast find a DoorCode or
// KnobCode only where the bound factory made the instance, not where a plain Clip was created.
struct DoorCode : Clip {};
struct KnobCode : Clip {};

// Gives each test a runtime, a working sound decoder and an empty trace. GoogleTest builds a new
// fixture object for each test, so none of this carries over between them.
class LibraryTest : public ::testing::Test {
 protected:
  // The body runs after the members are built, so clearTrace also drops lines written while the
  // Runtime started. Later traceContains checks therefore see this test's own lines.
  LibraryTest() : decoder(&decodeSoundFile) {
    setTraceEcho(false);
    clearTrace();
  }
  // Loads the module from its folder on disk. ASSERT macros need a function returning void, so a
  // failed load is merely recorded here and a null pointer returned; callers follow up with their
  // own ASSERT_TRUE before using it.
  std::shared_ptr<Library> good() {
    std::string err;
    auto lib = Library::load("good", kLib, &err);
    EXPECT_TRUE(lib) << err;
    return lib;
  }
  // Searches the layers in order and returns the first span of that name, as a reference into def,
  // so the library must stay alive while it is used.
  const Span& span(const SymbolDef& def, const std::string& name) {
    for (auto& l : def.layers)
      for (auto& s : l.spans)
        if (s.name == name) return s;
    // A miss fails the test without ending it, so something must still be returned. The empty span
    // is static because the caller receives a reference that has to outlive this call.
    ADD_FAILURE() << "no span " << name << " in " << def.className;
    static Span none;
    return none;
  }

  // Declared before the decoder guard, so the runtime is built first and destroyed last; the guard
  // puts the previous decoder back while the runtime still exists.
  Runtime R{test_support::runtimeOptions()};
  DecoderGuard decoder;
};

// A library whose main symbol is "A", with the given symbols.
std::string lib(const std::string& symbols) {
  // The argument is the inside of the symbols object, without its braces: passing "A": {} gives
  // {"main": "A", "symbols": {"A": {}}}. Tests that call this helper name their library variable
  // something other than lib, since a local of that name would hide the function even in its own
  // initializer.
  return R"({"main": "A", "symbols": {)" + symbols + "}}";
}

// One row of the table of malformed libraries. `what` labels the row in failure output, `json` is
// the complete main file, and `fragment` may be any substring of the message, so several rows
// leave out the leading file name.
struct BadCase {
  const char* what;
  std::string json;
  std::string fragment;  // expected part of the error message
};

// Symbols P, P1, P2, ... (P = `prefix`), each placing the next, `levels` in all; the last
// places `last` if given.
std::string chain(const std::string& prefix, int levels, const std::string& last = "") {
  // For prefix "A" and 3 levels this gives "A" placing "A1", "A1" placing "A2", and "A2" as {}.
  // With `last` set to "A", the final symbol places "A" again and closes a cycle. The result has
  // no outer braces, so several chains can be joined with commas.
  std::string out;
  for (int i = 0; i < levels; ++i) {
    // The first symbol carries the bare prefix, so chain("A", n) defines the main symbol "A" that
    // lib() names.
    const std::string me = i == 0 ? prefix : prefix + std::to_string(i);
    const std::string next = i + 1 < levels ? prefix + std::to_string(i + 1) : last;
    // An empty `next` leaves the symbol's object empty, which makes it a valid symbol that places
    // nothing and ends the chain.
    const std::string kids = next.empty() ? "" : R"("children": [{"symbol": ")" + next + "\"}]";
    out += (i ? ", \"" : "\"") + me + "\": {" + kids + "}";
  }
  return out;
}

// Each row must be refused with a null library and a message that names the place. The rows go
// through fromJson with the real folder of the good module, so the art, sound and include paths
// they mention are looked up among actual fixture files.
TEST_F(LibraryTest, MalformedLibrariesFailWithMessagesThatSayWhere) {
  // Frames count from 1 and ranges include both ends, so spans 1-5 and 5-10 share frame 5 and
  // overlap there, even though the later one is listed first. In the row that walks X first, X
  // alone makes 1 + 60 = 61 levels, but through Y it is 1 + 45 + 60 = 106. The check must
  // therefore count X's depth again on the second way in, not just skip it as already visited. The
  // chain of 99 stays within the limit, so its cycle is what gets reported.
  const BadCase cases[] = {
      {"syntax", R"({"main": "A", "symbols": {)",
       "library.json: JSON syntax error: parse error at line 1"},
      {"not an object", "[1, 2]", "library.json: the library must be a JSON object"},
      {"duplicate key", lib(R"("A": {}, "A": {"frames": 2})"),
       "library.json: duplicate key \"A\" in symbols"},
      {"top-level typo", R"({"main": "A", "symbol": {}})",
       "library.json: unknown key \"symbol\" in the library"},
      {"symbol typo", lib(R"("A": {"frame": 3})"),
       "library.json: symbol \"A\": unknown key \"frame\" in a symbol"},
      {"span typo", lib(R"("A": {"children": [{"name": "k", "empty": true, "scle": 2}]})"),
       "library.json: symbol \"A\", frame 1: unknown key \"scle\" in span \"k\""},
      {"unnamed span typo",
       lib(R"("A": {"layers": [{"name": "bg", "spans": [{"empty": true, "bogus": 1}]}]})"),
       "unknown key \"bogus\" in unnamed span on layer \"bg\""},
      {"no frames", lib(R"("A": {"frames": 0})"),
       "library.json: symbol \"A\": frames must be at least 1 (is 0)"},
      {"span past the end",
       lib(R"("A": {"frames": 10, "children": [{"name": "k", "empty": true, "frames": [8, 12]}]})"),
       "library.json: symbol \"A\", frame 8: span \"k\" has frames 8-12, outside the symbol's "
       "frames 1-10"},
      {"span backwards",
       lib(R"("A": {"frames": 10, "children": [{"name": "k", "empty": true, "frames": [6, 2]}]})"),
       "symbol \"A\", frame 6: span \"k\" has frames 6-2: first after last"},
      {"overlapping spans",
       lib(R"("A": {"frames": 10, "layers": [{"name": "L", "spans": [
             {"name": "b", "empty": true, "frames": [5, 10]},
             {"name": "a", "empty": true, "frames": [1, 5]}]}]})"),
       "symbol \"A\", frame 5: span \"b\" (frames 5-10) overlaps span \"a\" (frames 1-5) on layer "
       "\"L\""},
      {"unknown symbol", lib(R"("A": {"children": [{"name": "k", "symbol": "Nope"}]})"),
       "symbol \"A\", frame 1: span \"k\" refers to unknown symbol \"Nope\""},
      {"a sound is not a symbol",
       R"({"main": "A", "sounds": {"s": "sounds/beep.wav"},
           "symbols": {"A": {"children": [{"name": "k", "symbol": "s"}]}}})",
       "span \"k\" refers to \"s\", which is a sound"},
      {"contains itself", lib(R"("A": {"children": [{"symbol": "A"}]})"),
       "symbol \"A\", frame 1: symbol \"A\" contains itself (A > A)"},
      {"contains itself through others",
       lib(R"("A": {"children": [{"symbol": "B"}]},
              "B": {"frames": 3, "children": [{"symbol": "C", "frames": [2, 3]}]},
              "C": {"children": [{"symbol": "A"}]})"),
       "symbol \"C\", frame 1: symbol \"A\" contains itself (A > B > C > A)"},
      {"20,000 symbols deep", lib(chain("A", 20000)),
       "library.json: symbol \"A\": symbols are nested more than 100 levels deep from here"},
      {"101 symbols deep", lib(chain("A", 101)), "symbol \"A\": symbols are nested more than 100 levels deep"},
      // A places X (60 deep), walked first, then Y: 46 more levels down to X again.
      {"101 deep through a symbol walked before",
       lib(R"("A": {"children": [{"symbol": "X"}, {"symbol": "Y"}]}, )" + chain("X", 60) + ", " +
           chain("Y", 45, "X")),
       "symbols are nested more than 100 levels deep from here"},
      {"contains itself after a long chain", lib(chain("A", 99, "A")),
       "symbol \"A98\", frame 1: symbol \"A\" contains itself (A > A1 > "},
      {"missing art", lib(R"("A": {"children": [{"name": "k", "art": "art/nope.svg"}]})"),
       "symbol \"A\", frame 1: span \"k\": art file \"art/nope.svg\" not found"},
      {"art that is no PNG", lib(R"("A": {"children": [{"name": "k", "art": "art/fake.png"}]})"),
       "span \"k\": art file \"art/fake.png\" is not a PNG"},
      {"SVG without a size", lib(R"("A": {"children": [{"name": "k", "art": "art/nosize.svg"}]})"),
       "art file \"art/nosize.svg\" has neither a viewBox"},
      {"box and reg", lib(R"("A": {"children": [
             {"name": "k", "art": "art/door.svg", "box": [0, 0, 1, 1], "reg": [1, 1]}]})"),
       "span \"k\": give either box or reg"},
      {"box without art", lib(R"("A": {"children": [{"name": "k", "hit": [0, 0, 1, 1], "box": [0, 0, 1, 1]}]})"),
       "span \"k\": box and reg belong to art"},
      {"missing sound", R"({"main": "A", "sounds": {"s": "sounds/nope.wav"}, "symbols": {"A": {}}})",
       "library.json: sound \"s\": file \"sounds/nope.wav\" not found"},
      {"undecodable sound", R"({"main": "A", "sounds": {"s": "sounds/bad.wav"}, "symbols": {"A": {}}})",
       "library.json: sound \"s\": cannot decode \"sounds/bad.wav\""},
      {"script past the end", lib(R"("A": {"frames": 3, "scripts": {"4": "stop"}})"),
       "symbol \"A\", frame 4: script is outside the frames (the symbol has frames 1-3)"},
      {"script on frame 0", lib(R"("A": {"frames": 3, "scripts": {"0": "stop"}})"),
       "symbol \"A\", frame 0: script is outside the frames"},
      {"script key", lib(R"("A": {"scripts": {"one": "stop"}})"),
       "symbol \"A\": script key \"one\" is not a frame number"},
      {"go-to unknown label",
       R"({"main": "Door", "symbols": {"Door": {"frames": 12, "labels": {"closed": 1},
           "scripts": {"12": {"gotoAndStop": "open"}}}}})",
       "library.json: symbol \"Door\", frame 12: script goes to unknown label \"open\""},
      {"go-to past the end", lib(R"("A": {"frames": 3, "scripts": {"2": [{"gotoAndPlay": 7}]}})"),
       "symbol \"A\", frame 2: script goes to frame 7, outside the frames"},
      {"unknown action", lib(R"("A": {"scripts": {"1": ["stop", "stopp"]}})"),
       "symbol \"A\", frame 1: unknown script action \"stopp\""},
      {"empty event", lib(R"("A": {"scripts": {"1": [{"event": ""}]}})"),
       "symbol \"A\", frame 1: event has an empty name"},
      {"mask of an unknown layer",
       lib(R"("A": {"layers": [{"name": "art", "spans": [{"empty": true}]},
                               {"name": "M", "mask": "Art", "spans": [{"hit": [0, 0, 1, 1]}]}]})"),
       "symbol \"A\", frame 1: layer \"M\" masks unknown layer \"Art\""},
      {"layer masked twice",
       lib(R"("A": {"layers": [{"name": "art", "spans": [{"empty": true}]},
                               {"name": "M1", "mask": "art", "spans": [{"hit": [0, 0, 1, 1]}]},
                               {"name": "M2", "mask": "art", "spans": [{"hit": [0, 0, 1, 1]}]}]})"),
       "layer \"art\" is masked by both \"M1\" and \"M2\""},
      {"label past the end", lib(R"("A": {"frames": 3, "labels": {"open": 5}})"),
       "symbol \"A\", frame 5: label \"open\" is outside the frames"},
      {"two labels on a frame", lib(R"("A": {"frames": 3, "labels": {"a": 2, "b": 2}})"),
       "symbol \"A\", frame 2: two labels on one frame: \"a\" and \"b\""},
      {"unknown ease", lib(R"("A": {"frames": 5, "children": [
             {"name": "k", "empty": true, "tween": "bounce", "keys": [{"frame": 5, "x": 3}]}]})"),
       "symbol \"A\", frame 1: unknown tween \"bounce\" on span \"k\""},
      {"unknown ease on a keyframe", lib(R"("A": {"frames": 5, "children": [
             {"name": "k", "empty": true, "keys": [{"frame": 3, "tween": "quad"}, {"frame": 5}]}]})"),
       "symbol \"A\", frame 3: unknown tween \"quad\" on the keyframe of span \"k\""},
      {"tween to nothing", lib(R"("A": {"children": [{"name": "k", "empty": true, "tween": "linear"}]})"),
       "span \"k\" has a tween on its last keyframe"},
      {"keyframe outside the span", lib(R"("A": {"frames": 9, "children": [
             {"name": "k", "empty": true, "frames": [1, 5], "keys": [{"frame": 7, "x": 1}]}]})"),
       "symbol \"A\", frame 7: keyframe of span \"k\" is outside its frames 1-5"},
      {"two keyframes on a frame", lib(R"("A": {"frames": 9, "children": [
             {"name": "k", "empty": true, "keys": [{"frame": 4, "x": 1}, {"frame": 4, "x": 2}]}]})"),
       "symbol \"A\", frame 4: span \"k\" has two keyframes on this frame"},
      {"keyframe typo", lib(R"("A": {"frames": 9, "children": [
             {"name": "k", "empty": true, "keys": [{"frame": 4, "rotate": 1}]}]})"),
       "symbol \"A\", frame 4: unknown key \"rotate\" in the keyframe of span \"k\""},
      {"unknown main", R"({"main": "Nope", "symbols": {"A": {}}})",
       "library.json: main symbol \"Nope\" is not a symbol of the library"},
      {"no main", R"({"symbols": {"A": {}}})", "library.json: no \"main\" symbol given"},
      {"missing include", R"({"main": "A", "include": ["nope.json"], "symbols": {"A": {}}})",
       "library.json: include file \"nope.json\" not found"},
      {"include with a syntax error",
       R"({"main": "A", "include": ["clips/broken.json"], "symbols": {"A": {}}})",
       "clips/broken.json: JSON syntax error"},
      {"class in two files", R"({"main": "Door", "include": ["clips/extra.json"], "symbols": {"Door": {}}})",
       "clips/extra.json: class \"Door\" is declared twice (symbol in library.json, symbol in "
       "clips/extra.json)"},
      {"one sound in two shared files",
       R"({"main": "A", "include": ["../shared/sounds.json", "../shared/more.json"], "symbols": {"A": {}}})",
       "../shared/more.json: class \"ping\" is declared twice (sound in ../shared/sounds.json, sound in "
       "../shared/more.json)"},
      {"a shared sound named as an own symbol",
       R"({"main": "A", "include": ["../shared/sounds.json"], "symbols": {"A": {}, "ping": {}}})",
       "class \"ping\" is declared twice (symbol in library.json, sound in ../shared/sounds.json)"},
      {"one sound twice in the module's own files",
       R"({"main": "A", "include": ["clips/extra.json"], "sounds": {"click": "sounds/beep.wav"}, "symbols": {"A": {}}})",
       "class \"click\" is declared twice (sound in library.json, sound in clips/extra.json)"},
      {"layers of an unknown symbol", lib(R"("A": {"layers": [{"layersOf": "G"}]})"),
       "symbol \"A\": layersOf \"G\" names no symbol of the library"},
      {"layers of a longer symbol", lib(R"("A": {"layers": [{"layersOf": "G"}]}, "G": {"frames": 2})"),
       "layersOf \"G\": that symbol has 2 frames, not 1"},
      {"layers of a symbol with a script",
       lib(R"("A": {"layers": [{"layersOf": "G"}]}, "G": {"scripts": {"1": "stop"}})"),
       "layersOf \"G\": that symbol has scripts or labels"},
      {"layers placed past the end",
       lib(R"("A": {"frames": 3, "layers": [{"layersOf": "G", "frames": [2, 4]}]}, "G": {})"),
       "symbol \"A\", frame 2: layersOf \"G\" has frames 2-4, outside the symbol's frames 1-3"},
      {"a layer name taken twice",
       lib(R"("A": {"layers": [{"name": "L", "spans": []}, {"layersOf": "G"}]},
              "G": {"layers": [{"name": "L", "spans": [{"name": "k", "empty": true}]}]})"),
       "layersOf \"G\": two layers named \"L\""},
      {"layers of layers", lib(R"("A": {"layers": [{"layersOf": "G"}]}, "G": {"layers": [{"layersOf": "H"}]}, "H": {})"),
       "layersOf \"G\": that symbol takes layers of another one itself"},
      {"layers of itself", lib(R"("A": {"layers": [{"layersOf": "A"}]})"), "layersOf \"A\" names the symbol itself"},
      {"layersOf typo", lib(R"("A": {"layers": [{"layersOf": "G", "name": "x"}]}, "G": {})"),
       "unknown key \"name\" in a layersOf entry"},
      {"two contents", lib(R"("A": {"children": [{"name": "k", "empty": true, "hit": [0, 0, 1, 1]}]})"),
       "span \"k\" has two contents: empty and hit"},
      {"no content", lib(R"("A": {"children": [{"name": "k", "x": 3}]})"), "span \"k\" has no content"},
      {"layers and children", lib(R"("A": {"layers": [], "children": []})"),
       "symbol \"A\": give either layers or children, not both"},
      {"a string for a number", lib(R"("A": {"children": [{"name": "k", "empty": true, "x": "10"}]})"),
       "x of span \"k\" must be a number"},
      {"bad colour", lib(R"("A": {"children": [{"name": "k", "text": {"box": [0, 0, 9, 9], "color": "#12345"}}]})"),
       "color of text of span \"k\" must be a colour"},
      {"text without a box", lib(R"("A": {"children": [{"name": "k", "text": {"text": "hi"}}]})"),
       "text of span \"k\" has no box"},
      {"text alignment", lib(R"("A": {"children": [{"name": "k", "text": {"box": [0, 0, 9, 9], "align": "middle"}}]})"),
       "align of text of span \"k\" must be left, center or right"},
      {"unknown filter", lib(R"("A": {"children": [{"name": "k", "empty": true, "filters": [{"blur": {}}]}]})"),
       "unknown filter \"blur\" on span \"k\""},
      {"filter typo", lib(R"("A": {"children": [{"name": "k", "empty": true, "filters": [{"glow": {"colour": 1}}]}]})"),
       "unknown key \"colour\" in glow filter of span \"k\""},
      {"unknown shape command", lib(R"("A": {"children": [{"name": "k", "shape": [{"square": [0, 0, 4]}]}]})"),
       "unknown shape command \"square\" in shape of span \"k\""},
      {"short shape command", lib(R"("A": {"children": [{"name": "k", "shape": [{"circle": [0, 0]}]}]})"),
       "circle in shape of span \"k\" must be a list of 3 numbers"},
      {"scale twice", lib(R"("A": {"children": [{"name": "k", "empty": true, "scale": 2, "scaleX": 1}]})"),
       "span \"k\" gives both scale and scaleX/scaleY"},
      {"mouseChildren on a leaf", lib(R"("A": {"children": [{"name": "k", "hit": [0, 0, 1, 1], "mouseChildren": false}]})"),
       "span \"k\": mouseChildren applies to symbol and empty instances only"},
  };
  // The checks in this loop are EXPECTs, so one wrong row does not hide the results of the rows
  // after it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared inside the loop so that a message left by the previous row can't satisfy this one.
    std::string err;
    auto l = Library::fromJson("good", kGood, "library.json", c.json, &err);
    EXPECT_EQ(l, nullptr);
    // find returns npos when the fragment is absent. The full message is printed on failure, since
    // the fragment alone would not show what came instead.
    EXPECT_NE(err.find(c.fragment), std::string::npos) << "message: " << err;
  }
  // Exactly as deep as allowed loads, and its clip can be made.
  std::string err;
  // Together with the 101-level row this fixes the limit from both sides: A to A99 is 100 levels
  // and loads, one more is refused. Changing the limit means changing both, and the messages that
  // quote it.
  auto deepest = Library::fromJson("good", kGood, "library.json", lib(chain("A", 100)), &err);
  ASSERT_TRUE(deepest) << err;
  // Creating the clip exercises the nesting at run time as well, since "A" places a child that
  // places a child, down to A99.
  EXPECT_TRUE(deepest->create("A"));
}

// Checks the parsed definitions rather than live clips; the expected numbers mirror the JSON and
// art files in the good fixture folder, so an edit there has to be matched here.
TEST_F(LibraryTest, ReadsSymbolsFromTheMainFileAndItsIncludes) {
  auto lib = good();
  ASSERT_TRUE(lib);
  EXPECT_EQ(lib->mainSymbol(), "Room");
  for (const char* c : {"Room", "Door", "Knob", "img1", "img2"}) EXPECT_TRUE(lib->has(c)) << c;
  EXPECT_FALSE(lib->has("beep"));  // a sound class makes no clip

  // A reference into the library, valid as long as the local shared pointer keeps the library
  // alive.
  const SymbolDef& room = *lib->symbol("Room");
  EXPECT_EQ(room.totalFrames, 3);
  EXPECT_EQ(room.frameOf("end"), 3);
  // ASSERT rather than EXPECT, because the lines below index into the list and would read past its
  // end if it were shorter. The order matters too: frame 1 stops first and raises its event
  // second.
  ASSERT_EQ(room.scripts.at(1).size(), 2u);
  EXPECT_EQ(room.scripts.at(1)[0].op, FrameAction::Op::Stop);
  EXPECT_EQ(room.scripts.at(1)[1].op, FrameAction::Op::Event);
  EXPECT_EQ(room.scripts.at(1)[1].label, "roomReady");
  ASSERT_EQ(room.scripts.at(3).size(), 1u);
  EXPECT_EQ(room.scripts.at(3)[0].op, FrameAction::Op::GotoAndStop);
  // The target stays a label in the definition; that it leads to frame 1 shows when a clip is
  // moved to frame 3 in the creation test.
  EXPECT_EQ(room.scripts.at(3)[0].label, "start");
  EXPECT_EQ(room.layers[4].name, "windowMask");
  // maskOf holds the index of the masked layer within the symbol's list, not its name: layer 4
  // masks layer 3.
  EXPECT_EQ(room.layers[4].maskOf, 3);

  // Span ids: unique in each symbol, 0..n-1.
  for (auto* name : {"Room", "Door", "Knob"}) {
    std::set<int> ids;
    size_t n = 0;
    // n counts every span while the set keeps distinct ids, so a repeated id makes the two differ.
    for (auto& l : lib->symbol(name)->layers)
      for (auto& s : l.spans) ids.insert(s.id), ++n;
    EXPECT_EQ(ids.size(), n) << name;
    // With n distinct ids, a highest id of n - 1 rules out gaps above zero: ids 0, 1, 2 pass for
    // three spans, while 0, 2, 3 are distinct but fail here. Reading the last element needs a
    // symbol with at least one span.
    EXPECT_EQ(*ids.rbegin(), static_cast<int>(n) - 1) << name;
  }

  // Art extents: the SVG's viewBox, a PNG's size moved by its registration offset, an SVG's
  // width and height, or the box given.
  auto expectBox = [](const Rect& r, double x, double y, double w, double h) {
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.w, w);
    EXPECT_EQ(r.h, h);
    // A Rect carries its own empty flag, so matching numbers alone would not prove that the extent
    // was set.
    EXPECT_FALSE(r.empty);
  };
  // Art need not start at the origin: this box runs from -20 to 20 across and from -40 to 40 down,
  // which centres it on the span's position.
  expectBox(span(room, "pane").content.box, -20, -40, 40, 80);
  // The picture measures 3 by 2, and its top left corner lies at (-1, -1), so the point the span
  // is placed by is one unit inside the picture.
  expectBox(span(room, "dot").content.box, -1, -1, 3, 2);
  const SymbolDef& door = *lib->symbol("Door");
  const SymbolDef& knob = *lib->symbol("Knob");
  expectBox(span(door, "panel").content.box, -25, -45, 50, 90);
  expectBox(knob.layers[0].spans[0].content.box, 0, 0, 30, 10);

  // "children": one layer per child, each over all frames unless it says otherwise.
  ASSERT_EQ(door.layers.size(), 3u);
  // A span's first and last frames are both inclusive. The third child starts at frame 3 instead,
  // so it doesn't exist on frames 1 and 2.
  EXPECT_EQ(door.layers[0].spans[0].last, 4);
  EXPECT_EQ(door.layers[2].spans[0].first, 3);
  // keys[0] holds the placement the span starts with, even for a child that is never animated; a
  // scaleX of -1 mirrors it.
  EXPECT_EQ(door.layers[2].spans[0].keys[0].place.scaleX, -1);

  // Keyframes are sorted; each inherits what it leaves out from the one before.
  const Span& bob = span(room, "bob");
  // Room has 3 frames and two keyframes may not share one, so three keys must stand on frames 1, 2
  // and 3.
  ASSERT_EQ(bob.keys.size(), 3u);
  EXPECT_EQ(bob.keys[1].frame, 2);
  EXPECT_EQ(bob.keys[1].tween, "quadOut");
  EXPECT_EQ(bob.keys[2].place.y, 40);
  EXPECT_EQ(bob.keys[2].place.scaleY, 2);
  EXPECT_FALSE(bob.visible);
  const Span& slide = span(room, "slide");
  // placementAt takes a frame of the symbol and interpolates between the keys around it. Slide
  // starts with an alpha of 0.5, as the creation test checks, and has reached 0.75 here. A value
  // that doesn't change between the keys, such as y, passes through as it is.
  Placement mid = slide.placementAt(2);
  // Interpolated values are compared with EXPECT_DOUBLE_EQ, which tolerates a tiny rounding
  // difference; values copied straight from the file use EXPECT_EQ.
  EXPECT_DOUBLE_EQ(mid.x, 50);
  EXPECT_DOUBLE_EQ(mid.alpha, 0.75);
  EXPECT_DOUBLE_EQ(mid.y, 30);

  // Filters: what is not stated takes the defaults (a bevel is inner, a glow outer).
  ASSERT_EQ(span(door, "knob").filters.size(), 1u);
  const Filter& bevel = span(door, "knob").filters[0];
  EXPECT_EQ(bevel.kind, Filter::Kind::Bevel);
  EXPECT_EQ(bevel.highlight, 0xFFFFFFu);
  EXPECT_EQ(bevel.shadow, 0x000000u);
  EXPECT_EQ(bevel.highlightAlpha, 1);
  EXPECT_EQ(bevel.shadowAlpha, 1);
  EXPECT_EQ(bevel.quality, 1);
  EXPECT_TRUE(bevel.inner);
  EXPECT_EQ(bevel.distance, 2);
  EXPECT_EQ(bevel.blurX, 5);
  const Filter& glow = knob.layers[0].spans[0].filters.at(0);
  EXPECT_EQ(glow.kind, Filter::Kind::Glow);
  EXPECT_EQ(glow.color, 0x33CCFFu);
  EXPECT_EQ(glow.quality, 3);
  EXPECT_FALSE(glow.inner);
  EXPECT_TRUE(knob.layers[0].spans[0].mouseEnabled == false);

  // Text and vector shapes.
  const auto& title = span(room, "title").content;
  EXPECT_EQ(title.kind, InstanceContent::Kind::Text);
  // The extra parentheses are required: the preprocessor does not treat braces as grouping, so the
  // commas inside TextStyle{...} would otherwise split it into further macro arguments.
  EXPECT_EQ(title.style, (TextStyle{"Comic Neue", 24, 0xFFCC00, "center", true}));
  EXPECT_EQ(title.text, "Hello");
  const auto& ring = span(knob, "ring").content.shape;
  // The shape is a list of drawing commands run in order: a line style, the circle drawn with it,
  // then a style that switches the line off again. Swapping them would change which parts get an
  // outline.
  ASSERT_EQ(ring.size(), 3u);
  EXPECT_EQ(ring[0].op, PathCmd::Op::Line);
  EXPECT_EQ(ring[0].a, 2);
  EXPECT_EQ(ring[0].color, 0x2B2140u);
  // For a Line command, b tells whether there is a line at all: non-zero here, zero in the command
  // that ends it.
  EXPECT_NE(ring[0].b, 0);  // a drawn line
  EXPECT_EQ(ring[1].op, PathCmd::Op::Circle);
  // c is the third of the circle's three numbers.
  EXPECT_EQ(ring[1].c, 6);
  EXPECT_EQ(ring[2].op, PathCmd::Op::Line);
  EXPECT_EQ(ring[2].b, 0);  // no line

  // Sounds of both files, decoded through the installed decoder.
  ASSERT_TRUE(lib->sound("beep"));
  ASSERT_TRUE(lib->sound("click"));
  // Allows a difference of one millisecond, as a length worked out from whole samples need not
  // come to a round number.
  EXPECT_NEAR(lib->sound("beep")->lengthMs, 100, 1);
  // Asking for an unknown sound gives null and is not an error.
  EXPECT_EQ(lib->sound("nope"), nullptr);
}

// A file outside the module's folder is shared by several modules: where the module names a
// sound of the same class in its own files, the module's own file is the one played, whichever
// was read first. Sounds only the shared file names come from it.
TEST_F(LibraryTest, ASharedSoundGivesWayToTheModulesOwn) {
  std::string err;
  // The main file declares no symbols itself; "Door" comes from clips/extra.json, so a main symbol
  // may live in an include. A clash between own and shared files is settled silently, whereas the
  // same sound twice within the module's own files, or in two shared files, is refused in the
  // table of malformed libraries.
  auto lib = Library::fromJson(
      "good", kGood, "library.json",
      R"({"main": "Door", "include": ["../shared/sounds.json", "clips/extra.json"],
          "sounds": {"beep": "sounds/beep.wav"}})",
      &err);
  ASSERT_TRUE(lib) << err;
  auto fileOf = [&](const char* c) { return lib->sound(c)->file; };
  EXPECT_EQ(fileOf("beep"), kGood + "/sounds/beep.wav");    // own, declared before the include
  EXPECT_EQ(fileOf("click"), kGood + "/sounds/click.wav");  // own, in a file read after it
  // Paths are compared as plain strings, so the ".." has to stay in the expected one. "ping" and
  // "click" lead to the same file on disk by different spellings.
  EXPECT_EQ(fileOf("ping"), kGood + "/../good/sounds/click.wav");
}

// The layers of a one-frame symbol placed into another on a range of its frames: names,
// order, masks and placements as authored, created and dropped with the range.
TEST_F(LibraryTest, LayersOfAnotherSymbolStandOnTheGivenFrames) {
  std::string err;
  // G has two layers and is placed on frames 2-3 of A, between A's own layers "under" and "over".
  auto l = Library::fromJson("good", kGood, "library.json", lib(R"(
      "A": {"frames": 4, "layers": [
        {"name": "under", "spans": [{"name": "floor", "empty": true}]},
        {"layersOf": "G", "frames": [2, 3]},
        {"name": "over", "spans": [{"name": "top", "empty": true}]}]},
      "G": {"layers": [
        {"name": "art", "spans": [{"name": "pic", "empty": true, "x": 7, "y": 9, "alpha": 0.5}]},
        {"name": "window", "mask": "art", "spans": [{"name": "hole", "shape": [{"rect": [0, 0, 4, 4]}]}]}]})"),
      &err);
  ASSERT_TRUE(l) << err;
  const SymbolDef& a = *l->symbol("A");
  // The layersOf entry is replaced by G's layers in place: under, art, window, over, which is 1 +
  // 2 + 1 = 4.
  ASSERT_EQ(a.layers.size(), 4u);
  EXPECT_EQ(a.layers[1].name, "art");
  // Mask indices must be shifted along with the layers. Within G "art" is layer 0; with "under"
  // below it in A it becomes layer 1, and the mask has to point there.
  EXPECT_EQ(a.layers[2].maskOf, 1);
  // G has a single frame, so its spans would run from 1 to 1; in A they take the range given by
  // the entry.
  EXPECT_EQ(a.layers[1].spans[0].first, 2);
  EXPECT_EQ(a.layers[1].spans[0].last, 3);
  auto clip = l->create("A");
  // Covers the frame before the range, both ends of it and the frame after it, so an off-by-one at
  // either end fails.
  for (int f : {1, 2, 3, 4}) {
    clip->gotoAndStop(f);
    auto pic = clip->getChildByName("pic");
    EXPECT_EQ(pic != nullptr, f == 2 || f == 3) << f;
    if (pic) {
      EXPECT_EQ(pic->x(), 7);
      EXPECT_EQ(pic->alpha(), 0.5);
      // Children stand in layer order from the back: floor is 0 and pic is 1. On frames 1 and 4
      // only floor and top remain.
      EXPECT_EQ(clip->getChildIndex(pic.get()), 1);
    }
  }
  // The group itself is still an ordinary symbol.
  EXPECT_TRUE(l->create("G")->getChildByName("pic"));
}

// Follows one clip from creation through two jumps, checking the bound classes, the placements and
// the frame scripts on live instances.
TEST_F(LibraryTest, CreatesClipsInTheirAuthoredState) {
  auto lib = good();
  ASSERT_TRUE(lib);
  // Declared before the guards, because the Room factory's lambdas keep a reference to it; its
  // address also serves as the listener's key.
  int ready = 0;
  // Room is bound under its own name, Knob too; Door through its linkage.
  BindGuard room("good", "Room", [&ready] {
    auto c = std::make_shared<Clip>();
    // The listener is attached inside the factory, before create() receives the clip. An event
    // raised during creation would therefore be counted, which gives the later check for 0 its
    // meaning; a listener added after create() would miss it.
    c->addListener("roomReady", ListenerKey(&ready), [&ready](Event&) { ++ready; });
    return c;
  });
  // Bound by the linkage name "DoorCode", not by the symbol's name "Door". className() still
  // reports the symbol's name, as checked below.
  BindGuard door("good", "DoorCode", [] { return std::make_shared<DoorCode>(); });
  BindGuard knob("good", "Knob", [] { return std::make_shared<KnobCode>(); });

  auto r = lib->create("Room");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->currentFrame(), 1);
  EXPECT_FALSE(r->playing());  // frame 1 stops
  EXPECT_EQ(ready, 0);         // and its event is not raised at creation

  auto d = r->findAs<DoorCode>("door");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->className(), "Door");
  EXPECT_EQ(d->x(), 100);
  EXPECT_EQ(d->y(), 200);
  EXPECT_EQ(d->rotation(), 10);
  EXPECT_TRUE(d->handCursor());
  EXPECT_FALSE(d->mouseChildren());
  EXPECT_TRUE(d->playing());  // no stop on its frame 1
  // A dotted path walks down through the children by name: first door, then the knob inside it.
  auto k = r->findAs<KnobCode>("door.knob");
  ASSERT_TRUE(k);
  EXPECT_EQ(k->x(), 12);
  EXPECT_EQ(k->filters().size(), 1u);
  EXPECT_TRUE(r->findAs<Shape>("door.knob.ring"));

  EXPECT_TRUE(r->findAs<HitRect>("zone"));
  EXPECT_EQ(r->getChildIndex(r->find("zone").get()), 0);
  auto photo = r->findAs<Clip>("photo");
  ASSERT_TRUE(photo);
  // Photo is a bare holder: a real Clip that other code can fill, but with no symbol behind it and
  // no children of its own.
  EXPECT_EQ(photo->symbol(), nullptr);
  EXPECT_EQ(photo->numChildren(), 0);
  ASSERT_TRUE(r->find("pane"));
  // The mask is the actual child instance from the masking layer, so both sides must be the same
  // pointer.
  EXPECT_EQ(r->find("pane")->mask(), r->find("maskShape"));
  auto title = r->findAs<TextField>("title");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "Hello");
  EXPECT_EQ(r->find("slide")->alpha(), 0.5);
  EXPECT_FALSE(r->find("bob")->visible());

  r->gotoAndStop(2);
  EXPECT_DOUBLE_EQ(r->find("slide")->x(), 50);
  EXPECT_TRUE(r->find("pane"));
  EXPECT_FALSE(r->find("dot"));
  // Frame 3 goes back to the label "start", whose script raises the event this time.
  r->gotoAndStop(3);
  EXPECT_EQ(r->currentFrame(), 1);
  EXPECT_EQ(ready, 1);
}

// Two modules may give a class of theirs the same name: each library makes the class its own
// module bound, never the other's.
TEST_F(LibraryTest, CodeClassesAreBoundPerModule) {
  struct CastleKnob : Clip {};
  struct SchoolKnob : Clip {};
  // Both modules bind the same name "Knob". The two guards must coexist, so a table keyed by class
  // name alone would let the second binding replace the first.
  BindGuard castle("castle module", "Knob", [] { return std::make_shared<CastleKnob>(); });
  BindGuard school("school module", "Knob", [] { return std::make_shared<SchoolKnob>(); });
  std::string err;
  // The third module binds nothing, so both casts below must fail for it, and its knob is a plain
  // clip even though other modules have a class of that name.
  for (const char* module : {"castle module", "school module", "gold mine module"}) {
    SCOPED_TRACE(module);
    // The first argument picks the folder the files are read from, and the last one the module
    // whose classes are used. This lets the same files be loaded on behalf of three modules.
    auto lib = Library::load("good", kLib, &err, module);
    ASSERT_TRUE(lib) << err;
    EXPECT_EQ(lib->module(), module);
    auto knob = lib->create("Knob");
    ASSERT_TRUE(knob);
    // One side is made a std::string so that the text is compared; two char pointers would compare
    // addresses.
    EXPECT_EQ(std::dynamic_pointer_cast<CastleKnob>(knob) != nullptr, module == std::string("castle module"));
    EXPECT_EQ(std::dynamic_pointer_cast<SchoolKnob>(knob) != nullptr, module == std::string("school module"));
    // Instances made by a timeline come from the same module's classes.
    auto room = lib->create("Room");
    ASSERT_TRUE(room);
    // typeid on a dereferenced polymorphic object gives its dynamic type, so this also covers the
    // unbound module, where both knobs must be the same plain type.
    EXPECT_EQ(typeid(*room->find("door.knob")), typeid(*knob));
  }
}

TEST_F(LibraryTest, PictureHoldersUnboundLinkageAndUnknownClasses) {
  auto lib = good();
  ASSERT_TRUE(lib);
  // Each create() makes a new instance, even for the same class, so changing one picture holder
  // can't alter another.
  auto a = lib->create("img1"), b = lib->create("img1");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->numChildren(), 0);
  EXPECT_TRUE(lib->create("img2"));

  // A linkage to a class nobody bound: a plain clip, and a trace line.
  auto d = lib->create("Door");
  ASSERT_TRUE(d);
  EXPECT_FALSE(std::dynamic_pointer_cast<DoorCode>(d));
  EXPECT_TRUE(d->find("panel"));
  // An unbound linkage does not fail creation: the clip still gets its timeline and children, and
  // the trace line is the only sign. The check needs DoorCode to be unbound, which BindGuard's
  // destructor sees to after other tests.
  EXPECT_TRUE(traceContains("[runtime] class DoorCode linked to symbol Door in library good is not bound"));

  // For an unknown class there is nothing to build, so the result is null, again with a trace line
  // rather than an exception.
  EXPECT_EQ(lib->create("Nope"), nullptr);
  EXPECT_TRUE(traceContains("[runtime] unknown class Nope in library good"));
}

TEST_F(LibraryTest, ModuleFolderIsTheModuleNameVerbatim) {
  std::string err;
  auto lib = Library::load("Space Module", kLib, &err);
  ASSERT_TRUE(lib) << err;
  // The space in the module name must reach the path as it is, neither escaped nor replaced.
  EXPECT_EQ(lib->resolve("png/a.png"), kLib + "/Space Module/png/a.png");
  auto solo = lib->create(lib->mainSymbol());
  ASSERT_TRUE(solo);
  EXPECT_TRUE(solo->find("spot"));

  EXPECT_EQ(Library::load("No Such Module", kLib, &err), nullptr);
  // The message gives the path that was tried, so a misspelt module name can be seen in it.
  EXPECT_NE(err.find("library.json: cannot read " + kLib + "/No Such Module/library.json"),
            std::string::npos)
      << err;
}

TEST_F(LibraryTest, SoundsGoThroughTheDecoderHook) {
  {
    // Without a decoder only the files' presence is checked.
    DecoderGuard none(nullptr);
    auto lib = good();
    ASSERT_TRUE(lib);
    // The class stays declared although it has no decoded asset: the entry exists in `sounds`,
    // while sound() returns null.
    EXPECT_EQ(lib->sounds.count("beep"), 1u);
    EXPECT_EQ(lib->sound("beep"), nullptr);
  }
  {
    // Declared ahead of the guard, whose lambda appends to it by reference, so it outlives the
    // decoder that uses it.
    std::vector<std::string> asked;
    DecoderGuard fake([&asked](const std::string& path, std::string*) {
      asked.push_back(path);
      auto a = std::make_shared<SoundAsset>();
      a->lengthMs = 5;
      return a;
    });
    auto lib = good();
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->sound("click")->lengthMs, 5);
    // Each file is asked for exactly once. The sound("click") call above adds no third entry, so
    // it returns the asset decoded at load time. The parentheses keep the commas in the braces
    // from splitting the macro's arguments.
    EXPECT_EQ(asked, (std::vector<std::string>{kGood + "/sounds/beep.wav", kGood + "/sounds/click.wav"}));
  }
  {
    // A decoder reports failure by returning null and may explain it through the string pointer.
    DecoderGuard refuse([](const std::string&, std::string* err) {
      *err = "boom";
      return std::shared_ptr<SoundAsset>();
    });
    std::string err;
    EXPECT_EQ(Library::load("good", kLib, &err), nullptr);
    // The whole message is compared: the loader's own text comes first and the decoder's reason is
    // appended after a colon. One sound that can't be decoded makes the entire load fail.
    EXPECT_EQ(err, "library.json: sound \"beep\": cannot decode \"sounds/beep.wav\": boom");
  }
}

// The shared fixture module other tests use: what its README promises.
TEST_F(LibraryTest, FixtureModule) {
  std::string err;
  // Comes from a separate parent folder, fixtures/assets, not from the one used by the tests
  // above.
  auto lib = Library::load("fixture", std::string(ZORELLE_TEST_DIR) + "/fixtures/assets", &err);
  ASSERT_TRUE(lib) << err;
  auto main = lib->create(lib->mainSymbol());
  ASSERT_TRUE(main);
  auto door = main->findAs<Clip>("door");
  auto btn = main->findAs<Clip>("btn");
  ASSERT_TRUE(door && btn);
  EXPECT_EQ(door->x(), 100);
  EXPECT_EQ(btn->y(), 300);
  EXPECT_EQ(door->totalFrames(), 10);
  EXPECT_FALSE(door->playing());
  // The door rests on its first label, with the knob placed and the handle not yet there; the jump
  // to "open" below swaps the two.
  EXPECT_EQ(door->currentLabel(), "closed");
  EXPECT_TRUE(door->find("knob"));
  EXPECT_FALSE(door->find("handle"));
  EXPECT_FALSE(btn->playing());
  EXPECT_EQ(btn->totalFrames(), 2);
  EXPECT_TRUE(btn->findAs<Art>("face"));
  ASSERT_TRUE(lib->sound("beep"));
  EXPECT_NEAR(lib->sound("beep")->lengthMs, 250, 1);

  int opened = 0;
  // The listener sits on main while only the door is moved, so the count also shows that an event
  // from the door's timeline reaches its parent.
  main->addListener("gataUsa", ListenerKey(&opened), [&opened](Event&) { ++opened; });
  door->gotoAndPlay("open");
  // The children already match the new frame when gotoAndPlay returns; no tick of the runtime is
  // needed in between.
  EXPECT_FALSE(door->find("knob"));
  EXPECT_TRUE(door->find("handle"));
  door->gotoAndStop(10);
  // The event must have arrived exactly once after both jumps, so raising it again on the way
  // would fail here as surely as not raising it.
  EXPECT_EQ(opened, 1);
  // gotoAndPlay had set the door running, so this shows that it has come to rest on its last
  // frame.
  EXPECT_FALSE(door->playing());
}

}  // namespace
