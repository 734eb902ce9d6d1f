// The headless harness: scripts, taps through the real hit test and waiting. Runs on the
// fixture module (tests/runtime/fixture_module.cpp): tapping `btn` opens the `door`, which
// raises the bubbling "gataUsa" when it rests open on frame 10.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "runtime/clip.h"
#include "runtime/download.h"
#include "runtime/harness.h"
#include "runtime/input.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"
#include "runtime/store.h"
#include "runtime/timer.h"
#include "runtime/trace.h"
#include "tests/support/fake_network.h"
#include "tests/support/run_options.h"
#include "tests/support/shapes.h"

using namespace rt;
namespace fs = std::filesystem;

namespace {

// Drives the harness over the fixture module and compares return values, exact error texts and the
// number of ticks spent. Most tests share one shape: boot the module, run script lines or direct
// harness calls, then look at the node tree, the store or the trace. Tests that need a clean start
// for every case build a `Fresh` per case, while the others run their cases one after another on a
// single runtime, where earlier lines can affect later ones. Data folders are emptied before use,
// so nothing saved by an earlier run can answer a store check.
fs::path freshDir(const std::string& tag) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name() + "_" + tag;
  // Names of parameterized tests contain slashes, which would otherwise split the name into nested
  // folders.
  for (char& c : name)
    if (c == '/') c = '_';
  // The process id keeps test processes that run at the same time out of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("zorelle_harness_" + std::to_string(::getpid())) / name;
  // Loops ask for the same tag again for each case, so the folder has to be emptied here or
  // `fixtureTaps` from one case would still be stored in the next.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Clears the trace as well as building the options. The trace outlives a runtime, so without this
// a check that some line was not traced could trip over an earlier case.
RuntimeOptions fixtureOptions(const fs::path& dataDir) {
  setTraceEcho(false);
  clearTrace();
  RuntimeOptions o;
  o.assetsDir = ZORELLE_TEST_DIR "/fixtures/assets";
  o.dataDir = dataDir.string();
  o.storeName = "level";  // the store the fixture module writes and scripts check
  return o;
}

std::shared_ptr<Shape> rect(double x, double y, double w, double h) {
  return test_support::filledRect(x, y, w, h, 0x333333);
}

// A runtime on the fixture assets with its own data folder, and a harness on it.
struct Fresh {
  // The options are made while `R` is being initialized, so the trace is already empty when the
  // runtime starts. `R` is declared before `h` and therefore exists when the harness is built and
  // outlives it.
  explicit Fresh(const std::string& tag) : R(fixtureOptions(freshDir(tag))) {}
  Runtime R;
  Harness h;
};

struct HarnessTest : ::testing::Test {
  // Must stay above `R`, whose initializer reads it: members are initialized in the order of
  // declaration.
  fs::path data = freshDir("data");
  Runtime R{fixtureOptions(data)};
  Harness h;

  // ASSERT_TRUE needs a function that returns void, and on failure it returns from this helper
  // only; the test that called it goes on.
  void boot() { ASSERT_TRUE(h.boot("fixture")) << h.lastError(); }
  ClipRef rootClip() { return h.clip("root"); }
};

// ---------------------------------------------------------------- scripts

TEST_F(HarnessTest, ScriptRunsToItsEnd) {
  const char* script = R"(
# Open the door with the button and check what that did.
boot fixture
expect frame root.door 1
expect label root.door closed
expect exists root.door.knob

tap root.btn            # press on tick 1, release (and click) on tick 2
until event root gataUsa 1000
expect frame root.door 10
expect label root.door open
expect exists root.door.knob false
expect exists root.door.handle
expect store fixtureTaps 1
expect trace "fixture: door open"
expect no-trace "fixture: tap 2"
)";
  Result r = h.runScript(script);
  ASSERT_TRUE(r) << r.error;
  // The click lands on tick 2 and sends the door to frame 5; it then plays one frame a tick
  // and raises its event on reaching frame 10, on tick 7. The wait ends on that very tick.
  EXPECT_EQ(R.tickCount(), 7u);
}

TEST(HarnessScript, FailedStepReportsItsLineAndStops) {
  struct Case {
    const char* script;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"boot fixture\n\n# a comment\ntap root.btn_play\ntap root.btn\n", 4,
       "line 4: tap root.btn_play: node not found"},
      {"boot fixture\nexpect frame root.door 3\ntap root.btn\n", 2,
       "line 2: expect frame root.door 3: frame is 1"},
      {"boot fixture\nuntil frame root.door 5 100\n", 2,
       "line 2: until frame root.door 5 100: timed out after 100 ms (frame 1)"},
      {"boot fixture\nuntil event root gataUsa 50\n", 2,
       "line 2: until event root gataUsa 50: no gataUsa within 50 ms"},
      {"boot fixture\nback\nuntil frame root.door 5 1000\n", 3,
       "line 3: until frame root.door 5 1000: the application exited (frame 1)"},
      {"boot fixture\nback\ntap root.btn\n", 3, "line 3: tap root.btn: the application has exited"},
      {"boot fixture\nexpect store fixtureTaps 1\n", 2,
       "line 2: expect store fixtureTaps 1: the store holds missing"},
      {"boot fixture\nexpect text root.door \"x\"\n", 2,
       "line 2: expect text root.door \"x\": not a text field"},
      {"boot fixture\nboot fixture\n", 2, "line 2: boot fixture: a root module is already running"},
      {"boot nosuch\n", 1, "line 1: boot nosuch: module \"nosuch\" is not registered"},
      {"ticks many\n", 1, "line 1: ticks many: usage: ticks N"},
      {"boot fixture\nfrobnicate root\n", 2, "line 2: frobnicate root: unknown verb \"frobnicate\""},
      {"boot fixture\nexpect trace \"never closed\n", 2, "line 2: unclosed quote"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // A new runtime for every case, since a second `boot` on the same one is refused, as one of
    // the cases shows.
    auto f = std::make_unique<Fresh>("case");
    Harness& run = f->h;
    Result r = run.runScript(c.script);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(r.error, c.message);
    // The same text is available from the returned result and from `lastError()`.
    EXPECT_EQ(run.lastError(), c.message);
    // Nothing after the failing line ran: no tap reached the button.
    EXPECT_FALSE(traceContains("fixture: tap"));
  }
}

// Every line is checked against its verb's row before anything runs: argument counts, kinds
// and ranges, and conditions and checks the language does not know.
TEST_F(HarnessTest, LinesAreCheckedAgainstTheirVerbsRow) {
  boot();
  struct Case {
    const char* line;
    const char* error;
  };
  // The messages repeat a number as it was written, not as it was parsed: 1e400 is too large for a
  // double and is still quoted as 1e400. The values just past a limit matter too: 4294967297 cut
  // to 32 bits would be 1, a valid code, so the range has to be checked before the number is
  // narrowed.
  const Case cases[] = {
      {"back now", "usage: back"},
      {"arrows up", "usage: arrows left|right|both|none"},
      {"key enter", "usage: key CODE"},
      {"tilt", "usage: tilt A | tilt off"},
      {"expect visible root.btn maybe", "usage: expect visible PATH [true|false]"},
      {"expect x root.btn 1 0.1 2", "usage: expect x PATH VALUE [TOLERANCE]"},
      {"until frame root.door 5 soon", "the last argument must be a timeout in ms"},
      {"until", "usage: until WHAT ... TIMEOUT"},
      {"until dawn root 100", "unknown condition \"dawn\""},
      {"expect weather sunny", "unknown check \"weather\""},
      // Every number has its range, and a number outside it is named.
      {"ticks -1", "N is -1, out of range 0..100000000"},
      {"ticks 100000001", "N is 100000001, out of range 0..100000000"},
      {"ticks 99999999999999999999", "N is 99999999999999999999, out of range 0..100000000"},
      {"wait -5", "MS is -5, out of range 0..1000000000"},
      {"wait 1e308", "MS is 1e308, out of range 0..1000000000"},
      {"wait 1e400", "MS is 1e400, out of range 0..1000000000"},
      {"seed -1", "N is -1, out of range 0..4294967295"},
      {"seed 4294967296", "N is 4294967296, out of range 0..4294967295"},
      {"key 4294967297", "CODE is 4294967297, out of range 0..2147483647"},
      {"key -1", "CODE is -1, out of range 0..2147483647"},
      {"pressAt 1e7 0", "X is 1e7, out of range -1000000..1000000"},
      {"move 0 -1e300", "Y is -1e300, out of range -1000000..1000000"},
      {"drag root.btn 10 20 0", "STEPS is 0, out of range 1..10000"},
      {"drag root.btn 10 2e6", "Y is 2e6, out of range -1000000..1000000"},
      {"tilt 17", "A is 17, out of range -16..16"},
      {"until frame root.door 0 100", "N is 0, out of range 1..2147483647"},
      {"until frame root.door 5 1e10", "TIMEOUT is 1e10, out of range 0..1000000000"},
      {"until trace \"x\" -1", "TIMEOUT is -1, out of range 0..1000000000"},
      {"expect frame root.door 3000000000", "N is 3000000000, out of range 1..2147483647"},
      {"expect x root.btn 1e10", "VALUE is 1e10, out of range -1000000000..1000000000"},
      {"expect alpha root.btn 1 -1", "TOLERANCE is -1, out of range 0..1000000000"},
      {"expect store n 1e400", "VALUE is 1e400, out of range -1.797693135e+308..1.797693135e+308"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // One harness serves all cases, because a refused line changes nothing that the next one could
    // notice.
    Result r = h.runScript(c.line);
    EXPECT_EQ(r.error, std::string("line 1: ") + c.line + ": " + c.error);
  }
  // Rows such as `ticks 100000001` and `wait 1e308` would move the clock if they were cut down to
  // the limit instead of refused.
  EXPECT_EQ(R.tickCount(), 0u) << "no line ran";
  // Words and defaults a row gives.
  for (const char* line : {"key 0x41", "arrows both", "tilt off", "tilt -0.5", "drag root.btn 10 20",
                           "expect visible root.btn", "expect x root.btn 400 1", "ticks 0", "wait 0",
                           "seed 4294967295", "key 2147483647", "tilt -16", "pressAt -1000000 1000000",
                           "until gone root.nothing 0", "expect store n missing"})
    EXPECT_TRUE(h.runScript(line)) << line << ": " << h.lastError();
  // Confirms that the valid lines above, including two with other key codes, did not ask to leave.
  // Otherwise the check after `key back` would prove nothing.
  EXPECT_FALSE(R.exitRequested());
  EXPECT_TRUE(h.runScript("key back"));
  EXPECT_TRUE(R.exitRequested()) << "the fixture lets the back key leave";
}

TEST_F(HarnessTest, StoreExpectationsByValueKind) {
  boot();
  // The same store that `fixtureOptions` names, and so the one that `expect store` reads.
  Store& s = R.stores().open("level");
  s.set("n", 3);
  s.set("f", 0.5);
  s.set("name", std::string("Zorelle"));
  s.set("flag", true);
  s.set("list", std::vector<double>{1, 2.5, 0});
  struct Case {
    const char* line;
    bool ok;
  };
  // The way a value is written decides its kind: "3" in quotes is a string and does not match the
  // number 3, and a string without quotes does not match either. The bare word `missing` stands
  // for a key that is not in the store, so it fails for `n`.
  const Case cases[] = {
      {"expect store n 3", true},           {"expect store n 4", false},
      {"expect store n \"3\"", false},      {"expect store f 0.5", true},
      {"expect store name \"Zorelle\"", true}, {"expect store name Zorelle", false},
      {"expect store flag true", true},     {"expect store flag false", false},
      {"expect store list [1,2.5,0]", true}, {"expect store list [1,2.5]", false},
      {"expect store never missing", true}, {"expect store n missing", false},
  };
  for (const auto& c : cases) {
    Result r = h.runScript(c.line);
    EXPECT_EQ(static_cast<bool>(r), c.ok) << c.line << " -> " << r.error;
  }
  // The list was stored as doubles and is printed as such, with 1 shown as 1.0, though a script
  // may write 1 and still match.
  EXPECT_EQ(h.runScript("expect store list [1,2.5]").error,
            "line 1: expect store list [1,2.5]: the store holds [1.0,2.5,0.0]");
}

// ---------------------------------------------------------------- taps and the hit test

TEST_F(HarnessTest, TapGoesThroughTheHitTestAndClicks) {
  boot();
  auto btn = h.node("root.btn");
  ASSERT_TRUE(btn);
  std::vector<std::string> log;
  // The type is part of the key, so the three listeners have separate keys. It is captured by
  // value because the loop variable is gone by the time an event arrives.
  for (const std::string& t : {ev::kPointerDown, ev::kPointerUp, ev::kClick})
    btn->addListener(t, ListenerKey(this, t), [&log, t, this](Event& e) {
      log.push_back(t + "@" + std::to_string(R.tickCount()) + " " + std::to_string(int(e.stageX)) + "," +
                    std::to_string(int(e.stageY)));
    });
  ASSERT_TRUE(h.tap("root.btn")) << h.lastError();
  // The button's art is 80 x 40 around its registration point at (400, 300).
  EXPECT_EQ(log, (std::vector<std::string>{"pointerDown@1 400,300", "pointerUp@2 400,300", "click@2 400,300"}));
  EXPECT_EQ(h.storeInt("fixtureTaps"), 1);
  // The click has just moved the door to frame 5, and the tap returns on that same tick, before
  // the door plays on.
  EXPECT_EQ(h.frame("root.door"), 5);
}

TEST(HarnessTap, TapOntoACoveredNodeFailsNamingWhatLiesThere) {
  struct Case {
    const char* what;
    std::function<void(Harness&, Clip& root)> setup;
    const char* error;  // "" = the tap reaches the button
  };
  // The rectangle spans 350 to 450 across and 250 to 350 down, so it contains the tap point
  // (400,300). The clip is added last and so lies above the button. It is returned so that a case
  // can hide it or let the pointer through.
  auto cover = [](Clip& root) {
    auto c = std::make_shared<Clip>();
    c->setName("mcPeste");
    c->addChild(rect(350, 250, 100, 100));
    root.addChild(c);
    return c;
  };
  const Case cases[] = {
      {"a clip on top", [&](Harness&, Clip& root) { cover(root); },
       "tap root.btn: the point (400,300) hits root.mcPeste"},
      {"a hidden cover", [&](Harness&, Clip& root) { cover(root)->setVisible(false); }, ""},
      {"a cover that lets the pointer through",
       [&](Harness&, Clip& root) { cover(root)->setMouseEnabled(false); }, ""},
      {"the button hidden", [&](Harness& hh, Clip&) { hh.node("root.btn")->setVisible(false); },
       "tap root.btn: the point (400,300) hits nothing (root.btn is hidden)"},
      {"a leaf of the button", nullptr, "tap root.btn.face: the point (400,300) hits root.btn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = std::make_unique<Fresh>("case");
    Harness& run = f->h;
    ASSERT_TRUE(run.boot("fixture"));
    if (c.setup) c.setup(run, *run.clip("root"));
    // An empty `setup` also selects the case that aims at the art inside the button. The pointer
    // hits the button, not the art, and a tap counts only if the named node itself is hit, so even
    // a hit on its own parent is refused.
    Result r = run.tap(c.setup ? "root.btn" : "root.btn.face");
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(r) << r.error;
      EXPECT_EQ(run.storeInt("fixtureTaps"), 1);
    } else {
      EXPECT_EQ(r.error, c.error);
      // A refused tap injects nothing and runs no tick.
      EXPECT_EQ(f->R.tickCount(), 0u);
      // The key is absent altogether, which is different from a stored 0.
      EXPECT_FALSE(run.storeInt("fixtureTaps"));
    }
  }
}

TEST_F(HarnessTest, PathsFromTheStage) {
  boot();
  auto root = rootClip();
  ASSERT_TRUE(root);
  struct Case {
    const char* path;
    NodeRef want;
  };
  auto door = root->getChildByName("door");
  // A path has to start at `root` or `stage`. Names are not searched for further down, so `door`
  // alone finds nothing although the door exists. A step that leads nowhere gives null.
  const Case cases[] = {
      {"root", root},
      {"stage.root", root},
      {"stage", R.stageRef()},
      {"root.door", door},
      {"stage.root.door", door},
      {"root.door.knob", std::static_pointer_cast<Container>(door)->getChildByName("knob")},
      {"root.door.knob.deeper", nullptr},
      {"root.nope", nullptr},
      {"door", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(h.node(c.path), c.want) << c.path;
}

// `include` runs another file's lines in place: beside the including file, on another root,
// from after a given line; a failure inside names the file and its line.
TEST_F(HarnessTest, IncludeRunsAnotherFilesLinesInPlace) {
  const fs::path dir = freshDir("include");
  // Creates the folder as needed and replaces a file of the same name, which the loop over cases
  // relies on for case.txt. The stream is a temporary, so the text is on disk before the harness
  // opens the file.
  auto write = [&](const std::string& name, const std::string& text) {
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name) << text;
  };
  // Written on the door's own root: its start boots and taps, which the includer did already.
  write("parts/door.txt",
        "boot fixture\ntap root.btn\n# the door's own checks\nexpect label root closed\nexpect exists root.knob\n"
        "expect exists root.knob.deeper\n");  // skipped
  // Names opened.txt without its folder: the path is taken from parts/, where this file lies, not
  // from the folder of main.txt.
  write("parts/open.txt", "until event root gataUsa 1000\ninclude opened.txt\n");
  write("parts/opened.txt", "expect frame root.door 10\n");
  // With `after`, the part's own boot and tap are passed over. Its remaining lines see the door as
  // `root`, so `expect label root closed` checks root.door, and this has to come before the tap
  // that opens it. The `skip` text ends in a dot, so it drops the line on `root.knob.deeper` but
  // keeps the one on `root.knob`.
  write("main.txt",
        "boot fixture\n"
        "include parts/door.txt at root.door after \"tap root.btn\" skip \"expect exists root.knob.\"\n"
        "expect exists root.door\n"  // `root` is the module's root again
        "tap root.btn\n"
        "include parts/open.txt\n");
  Result r = h.runScriptFile((dir / "main.txt").string());
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(h.storeInt("fixtureTaps"), 1);  // the included start never ran
  EXPECT_EQ(h.frame("root.door"), 10);

  write("self.txt", "include self.txt\n");
  write("bad.txt", "expect exists root.door\n\ntap root.nope\n");
  struct Case {
    const char* script;
    std::string error;
  };
  const std::string d = dir.string();
  const Case cases[] = {
      {"include missing.txt", "line 1: include missing.txt: cannot read the script " + d + "/missing.txt"},
      {"include bad.txt", "line 1: include bad.txt: bad.txt line 3: tap root.nope: node not found"},
      {"include bad.txt after \"tap root.door\"",
       "line 1: include bad.txt after \"tap root.door\": bad.txt has no line \"tap root.door\""},
      {"include bad.txt at", "line 1: include bad.txt at: usage: include FILE [at PATH] [after \"LINE\"] [skip \"START\"]..."},
      {"include bad.txt skip \"\"", "line 1: include bad.txt skip \"\": usage: include FILE [at PATH] [after \"LINE\"] [skip \"START\"]..."},
      {"include bad.txt by root.door",
       "line 1: include bad.txt by root.door: usage: include FILE [at PATH] [after \"LINE\"] [skip \"START\"]..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // Written into the same folder, so that the includes in the cases find bad.txt beside them.
    // The module booted by main.txt is still running, so no case needs a boot.
    write("case.txt", std::string(c.script) + "\n");
    Result bad = h.runScriptFile((dir / "case.txt").string());
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.error, c.error);
  }
  // A file that includes itself stops at a depth, naming every file on the way.
  Result circle = h.runScriptFile((dir / "self.txt").string());
  EXPECT_FALSE(circle);
  // Every level of nesting adds the same prefix, so only the start and the end of the message are
  // compared. A search with `rfind` from position 0 matches at the very beginning or not at all.
  EXPECT_EQ(circle.error.rfind("line 1: include self.txt: self.txt line 1: include self.txt: ", 0), 0u) << circle.error;
  EXPECT_TRUE(circle.error.ends_with(": includes nest more than 16 deep")) << circle.error;
  // After a failure inside an include, `root` is the module's root again.
  EXPECT_TRUE(h.runScript("expect exists root.door\n")) << h.lastError();
}

// ---------------------------------------------------------------- time and waiting

TEST_F(HarnessTest, WaitingCountsWholeTicks) {
  struct Case {
    double ms;
    uint64_t ticks;
  };
  // A wait is rounded up to whole ticks: 17 ms is a little over one tick and takes two. Exactly
  // one tick, 1000/60 ms, must stay at one and not slip to two through floating-point error.
  const Case cases[] = {{0, 0}, {1, 1}, {16, 1}, {1000.0 / 60, 1}, {17, 2}, {500, 30}, {1000, 60}};
  for (const auto& c : cases) {
    uint64_t before = R.tickCount();
    h.advanceMs(c.ms);
    EXPECT_EQ(R.tickCount() - before, c.ticks) << c.ms << " ms";
  }
  // A predicate that already holds runs no tick; one that never holds runs the whole timeout.
  uint64_t before = R.tickCount();
  EXPECT_TRUE(h.runUntil([] { return true; }, 1000));
  EXPECT_EQ(R.tickCount(), before);
  EXPECT_FALSE(h.runUntil([] { return false; }, 100));
  // 100 ms are 6 ticks.
  EXPECT_EQ(R.tickCount(), before + 6);
}

TEST_F(HarnessTest, WaitEventHearsBubblingAndLeavesNoListener) {
  boot();
  auto root = rootClip();
  // Taken as the baseline instead of assuming 0, so the test holds even if something else listens
  // for the event. The count must return to it after a timeout as well as after a success.
  size_t before = root->listenerCount("gataUsa");
  EXPECT_FALSE(h.waitEvent("root", "gataUsa", 100));
  EXPECT_EQ(h.lastError(), "wait for gataUsa on root: no gataUsa within 100 ms");
  EXPECT_EQ(root->listenerCount("gataUsa"), before);
  // Starts the door directly, with no tap. The event is raised on the door while the wait is on
  // `root`, so it arrives by bubbling.
  h.clip("root.door")->gotoAndPlay("open");
  EXPECT_TRUE(h.waitEvent("root", "gataUsa", 1000)) << h.lastError();
  EXPECT_EQ(root->listenerCount("gataUsa"), before);
  EXPECT_EQ(h.frame("root.door"), 10);
  EXPECT_FALSE(h.waitEvent("root.gone", "gataUsa", 100));
  EXPECT_EQ(h.lastError(), "wait for gataUsa on root.gone: node not found");
}

// ---------------------------------------------------------------- other input

TEST_F(HarnessTest, DragMovesThroughTheDragModel) {
  boot();
  auto btn = h.node("root.btn");
  // The harness itself only moves the pointer. The drag begins and ends in these two listeners, as
  // it would in a game. The release is heard on the stage, so it counts wherever the pointer is by
  // then.
  btn->addListener(ev::kPointerDown, this, [btn](Event&) { startDrag(btn); });
  R.stage().addListener(ev::kPointerUp, this, [](Event&) { stopDrag(); });
  int moves = 0;
  R.stage().addListener(ev::kPointerMove, this, [&moves](Event&) { ++moves; });
  ASSERT_TRUE(h.drag("root.btn", 600, 100, 4)) << h.lastError();
  EXPECT_EQ(moves, 1 + 4);  // the press first moves the pointer there, then 4 steps
  // The press lands on the button's registration point, (400,300), so there is no offset to keep
  // and the button ends exactly where the pointer does.
  EXPECT_EQ(h.x("root.btn"), 600);
  EXPECT_EQ(h.y("root.btn"), 100);
  EXPECT_FALSE(R.input().dragged());
  // One tick for the press, four for the steps and one for the release.
  EXPECT_EQ(R.tickCount(), 1u + 4 + 1);
}

TEST_F(HarnessTest, TiltKeysAndActivation) {
  boot();
  std::vector<double> readings;
  R.input().accelerometer().addListener(Accelerometer::kUpdate, this,
                                        [&readings](Event& e) { readings.push_back(e.value); });
  std::vector<std::string> stageEvents;
  for (const std::string& t : {ev::kKeyDown, ev::kActivate, ev::kDeactivate})
    R.stage().addListener(t, ListenerKey(this, t), [&stageEvents, t](Event& e) {
      stageEvents.push_back(t == ev::kKeyDown ? t + " " + std::to_string(e.keyCode) : t);
      // Applies to both keys. For the back key it also cancels the request to exit, which the last
      // check relies on.
      if (t == ev::kKeyDown) e.preventDefault();
    });
  Result r = h.runScript(
      "tilt 0.5\nticks 2\ntilt off\narrows left\nticks 1\narrows none\nticks 1\n"
      "key 65\nback\ndeactivate\ndeactivate\nactivate\n");
  ASSERT_TRUE(r) << r.error;
  // A tilt holds from tick to tick until switched off; then the arrow keys drive the reading.
  ASSERT_GE(readings.size(), 4u);
  // Two ticks of tilt give 0.5 twice, the left arrow gives 0.3 and no arrow gives 0. Later lines
  // of the script may add readings, so only the first four are compared; the size check above
  // keeps `begin() + 4` within the vector.
  EXPECT_EQ(std::vector<double>(readings.begin(), readings.begin() + 4),
            (std::vector<double>{0.5, 0.5, 0.3, 0.0}));
  // The script deactivates twice but only one event is expected, because a notice is sent on a
  // change of state.
  EXPECT_EQ(stageEvents, (std::vector<std::string>{"keyDown 65", "keyDown " + std::to_string(KEY_BACK),
                                                   "deactivate", "activate"}));
  EXPECT_FALSE(R.exitRequested());  // the back key's default was prevented
}

TEST_F(HarnessTest, Screenshot) {
  boot();
  fs::path file = freshDir("shot") / "frame.png";
  Result r = h.screenshot(file.string());
  ASSERT_TRUE(r) << r.error;
  std::ifstream f(file, std::ios::binary);
  // Zero-filled, so a file too short to hold a signature fails the comparison instead of being
  // read as leftover memory.
  char sig[8] = {};
  f.read(sig, 8);
  // The first byte of a PNG signature is not a letter; the three after it spell the name.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

// What scripts can see besides the tree: the sounds playing and their volume, the last link
// the game opened, whether any download is still under way.
TEST_F(HarnessTest, SoundsLinksAndDownloadsAsScriptsSeeThem) {
  boot();
  auto chime = std::make_shared<SoundAsset>();
  chime->className = "chime";
  chime->lengthMs = 500;
  // Starts the chime on tick 6 at volume 0.4. Its 500 ms last 30 ticks, so it is over by about
  // tick 36.
  TimerRef later = after(100, [chime] { Sound::fromAsset(chime)->play(0, 1, 0.4); });
  auto net = std::make_shared<test_support::FakeNetwork>();
  net->set("http://promo.test/a.xml", test_support::FakeOutcome::ok("<a/>", 150));
  net->set("http://promo.test/b.xml", test_support::FakeOutcome::ok("<b/>", 250));
  net->set("http://promo.test/never.xml", test_support::FakeOutcome::never());
  // Installed before the first `load`, so that the requests get the answers set above: a after 150
  // ms, on tick 9, and b after 250 ms, on tick 15.
  Network::setScripted(net);
  auto a = Download::make(), b = Download::make();
  a->load("http://promo.test/a.xml");
  b->load("http://promo.test/b.xml");
  struct Step {
    const char* line;
    const char* error;  // "" when the line passes
    uint64_t tick;      // the tick the run is on afterwards
  };
  // The steps share one run, so their order matters and the ticks add up. The wait that fails uses
  // its full 50 ms and leaves the run on tick 3; the next one ends on tick 6, when the chime
  // starts. `wait 500` then adds 30 ticks to 15, which takes the run past the end of the chime.
  // Plain checks and refused lines leave the tick as it was.
  const Step steps[] = {
      {"expect sound chime stopped", "", 0},
      {"expect sound chime playing", "it is not playing", 0},
      {"until sound chime playing 50", "timed out after 50 ms (not playing)", 3},
      {"until sound chime playing 1000", "", 6},  // the timer of 100 ms fires at tick 6
      {"expect sound chime playing volume 0.4", "", 6},
      {"expect sound chime playing volume 1", "it is playing at volume 0.4", 6},
      {"expect sound chime stopped", "it is playing at volume 0.4", 6},
      {"expect sound chime stopped volume 0", "usage: expect sound NAME playing|stopped [volume V] (a volume only with playing)", 6},
      {"expect sound chime playing volume 2", "V is 2, out of range 0..1", 6},
      {"until downloads-idle 1000", "", 15},  // b answers after 250 ms
      {"wait 500", "", 45},
      {"expect sound chime stopped", "", 45},
      {"expect link \"https://example.com/\"", "no link was opened", 45},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.line);
    Result r = h.runScript(st.line);
    // An empty expected text means the line must pass, and then the error of the result must be
    // empty too.
    EXPECT_EQ(r.error, *st.error ? std::string("line 1: ") + st.line + ": " + st.error : "");
    EXPECT_EQ(R.tickCount(), st.tick);
  }
  EXPECT_EQ(a->state(), Download::State::Complete);
  EXPECT_EQ(b->state(), Download::State::Complete);

  R.platform().openLink("https://example.com/");
  R.platform().openLink("market://details?id=com.example.two");
  // Only the most recent link counts: the first one was opened as well, yet a check for it fails
  // below.
  EXPECT_TRUE(h.runScript("expect link \"market://details?id=com.example.two\"")) << h.lastError();
  EXPECT_EQ(h.runScript("expect link \"https://example.com/\"").error,
            "line 1: expect link \"https://example.com/\": the last link opened is "
            "\"market://details?id=com.example.two\"");

  auto stuck = Download::make();
  stuck->load("http://promo.test/never.xml");
  // The two finished downloads are not counted, so one is pending: the request that never gets an
  // answer.
  EXPECT_EQ(h.runScript("until downloads-idle 100").error,
            "line 1: until downloads-idle 100: timed out after 100 ms (1 still pending)");
  // A cancelled download is no longer pending. The condition therefore holds at once, and a
  // timeout of 0 is enough.
  stuck->cancel();
  EXPECT_TRUE(h.runScript("until downloads-idle 0")) << h.lastError();
}

// `dump` writes the instance paths and states of a screen for a script's author.
TEST_F(HarnessTest, DumpWritesTheSubtreeAsJson) {
  boot();
  // The folder `sub` does not exist yet, so `dump` has to create it.
  const fs::path file = freshDir("dump") / "sub" / "tree.json";
  ASSERT_TRUE(h.runScript("dump root " + file.string())) << h.lastError();
  std::ifstream in(file);
  const nlohmann::json tree = nlohmann::json::parse(in);
  EXPECT_EQ(tree["class"], "FixtureMain");
  EXPECT_EQ(tree["frame"], 1);
  std::vector<std::string> names;
  for (auto& c : tree["children"]) names.push_back(c["name"]);
  // The children are listed in this order, and the indexes used below (0 for the door, 1 for the
  // title, 2 for the button) depend on it.
  EXPECT_EQ(names, (std::vector<std::string>{"door", "title", "btn"}));
  const auto& door = tree["children"][0];
  EXPECT_EQ(door["class"], "Door");
  EXPECT_EQ(door["label"], "closed");
  EXPECT_EQ(door["x"], 100);
  EXPECT_EQ(door["box"]["x"], 100);
  EXPECT_EQ(door["box"]["w"], 120);
  EXPECT_EQ(tree["children"][1]["text"], "Open the door!");
  const auto& btn = tree["children"][2];
  EXPECT_EQ(btn["handCursor"], true);
  EXPECT_EQ(btn["pointerEnabled"], true);
  EXPECT_EQ(btn["visible"], true);
  EXPECT_EQ(btn["alpha"], 1);
  EXPECT_EQ(btn["children"][0]["class"], "Art");
  // For a node that is not found the message names the path alone and leaves out the file,
  // although the line contained both.
  EXPECT_EQ(h.runScript("dump root.nothing " + file.string()).error,
            "line 1: dump root.nothing: node not found");
}

}  // namespace
