// The layer table holds: every include of the game's sources follows an arrow of
// cmake/layers.txt. Small trees written by the tests show that an arrow outside the table is
// caught, whichever way it is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "layering.h"

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives empty text here, not an error.
std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Loads the project's own table, whose path comes from the build through LAYERING_TABLE. If
// parsing fails, the expectation reports the parser's message and the table returned is empty, so
// each file checked against it would then belong to no layer.
layering::Table realTable() {
  layering::Table t;
  std::string err;
  EXPECT_TRUE(layering::Table::parse(readFile(LAYERING_TABLE), &t, &err)) << err;
  return t;
}

// Puts one problem on each line, so that a failed expectation prints the whole list at once.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (auto& l : lines) out += l + "\n";
  return out;
}

// A throw-away source tree: path -> text.
struct Tree {
  // The folder is made in the constructor and removed in the destructor, so a Tree must live as
  // long as the check that reads it.
  fs::path root;
  explicit Tree(const std::vector<std::pair<std::string, std::string>>& files) {
    // The process id and the test's name make up the folder's name, so test processes running side
    // by side don't share one. Two trees in the same test do get the same folder, so the first
    // must be gone before the second is made. There is a current test only while one runs, so a
    // Tree can't be a global.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() /
           ("layering_" + std::to_string(::getpid()) + "_" + info->name());
    // Clears what an aborted run with the same name may have left, since a stray source file would
    // be checked along with the rest.
    fs::remove_all(root);
    for (auto& [path, text] : files) {
      // Paths such as "runtime/clip.h" need their folder first, because opening a stream doesn't
      // create it.
      fs::create_directories((root / path).parent_path());
      std::ofstream(root / path) << text;
    }
  }
  ~Tree() { fs::remove_all(root); }
};

// Sources every case starts from: one file per layer, each including what it may.
const std::vector<std::pair<std::string, std::string>> kClean = {
    {"runtime/clip.h", "#pragma once\n"},
    {"reusables/ButtonClass.h", "#include \"runtime/clip.h\"\n"},
    {"reusables/puzzle_engine/Cut.h", "#include \"runtime/clip.h\"\n"},
    {"reusables/minigames/Board.h", "#include \"reusables/ButtonClass.h\"\n#include \"reusables/puzzle_engine/Cut.h\"\n"},
    {"reusables/minigames/boards/board_hide.cpp", "#include \"../Board.h\"\n"},
    {"specialized/Niv1/scene/Gate.h", "#include \"reusables/ButtonClass.h\"\n"},
    {"specialized/Niv1/Castle.cpp",
     "#include \"specialized/Niv1/scene/Gate.h\"\n#include \"scene/Gate.h\"\n"
     "#include \"reusables/minigames/Board.h\"\n#include \"runtime/clip.h\"  // through the toolkit\n"},
    {"specialized/Niv1/clips/Door.cpp", "#include \"../Castle.h\"\n"},
    {"specialized/Niv1/Castle.h", "#pragma once\n"},
    {"specialized/Niv2/Mine.cpp", "#include \"specialized/Niv1/scene/Gate.h\"\n"},
    {"specialized/Title.h", "#include \"reusables/ButtonClass.h\"\n#include <vector>\n"},
    {"shell/Start.cpp", "#include \"specialized/Title.h\"\n#include \"reusables/build_config.h\"\n"},
    {"app/main.cpp", "#include \"shell/Start.h\"\n#include \"specialized/Niv2/Mine.h\"\n"},
    {"shell/Start.h", "// #include \"specialized/Niv1/Castle.h\" in a comment is no include\n"},
};

}  // namespace

TEST(Layering, TheGameFollowsTheTable) {
  // Runs on the real source tree. On failure the joined list names each offending file and line.
  auto problems = layering::check(LAYERING_SOURCE_ROOT, realTable());
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

// The runtime knows no game: the game's name reaches it through the options only.
TEST(Layering, TheRuntimeNamesNoGame) {
  // Collects the finds before the one expectation, so a failure shows all the files at once. Only
  // files directly in the runtime folder are read.
  std::vector<std::string> found;
  for (auto& e : fs::directory_iterator(fs::path(LAYERING_SOURCE_ROOT) / "runtime")) {
    std::string text = readFile(e.path());
    // Lower case on both sides finds the name in any spelling. The cast to unsigned char is needed
    // because tolower() is undefined for negative values, which a plain char can hold for bytes
    // above 127.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : {"zorelle", "princess"})
      if (text.find(name) != std::string::npos) found.push_back(e.path().filename().string() + ": " + name);
  }
  EXPECT_TRUE(found.empty()) << joined(found);
}

// Inside the runtime the units stand in layers too: none includes, through its header or its
// source, a unit that includes it back; and the runtime's core reaches no driver, so a run
// without a window or a sound device never links one.
TEST(Layering, TheRuntimeHasNoIncludeLoopAndItsCoreNoDriver) {
  auto loops = layering::includeLoops(LAYERING_SOURCE_ROOT, "runtime");
  EXPECT_TRUE(loops.empty()) << joined(loops);
  // The first "runtime" is the folder and the second the unit in it, made of runtime.h and
  // runtime.cpp.
  auto drivers = layering::driversReached(LAYERING_SOURCE_ROOT, "runtime", "runtime");
  EXPECT_TRUE(drivers.empty()) << joined(drivers);
}

TEST(Layering, AnIncludeLoopOrADriverInTheCoreIsFoundWithItsArrows) {
  // A tree with no loop and no driver in reach. The window unit includes SDL and so is a driver,
  // and it includes the runtime, but nothing includes the window. An arrow from a driver to the
  // core is allowed; only the opposite direction is reported.
  const std::vector<std::pair<std::string, std::string>> clean = {
      {"runtime/runtime.h", "#pragma once\n"},
      {"runtime/runtime.cpp", "#include \"runtime/runtime.h\"\n#include \"runtime/timer.h\"\n"},
      {"runtime/timer.h", "#pragma once\n"},
      {"runtime/timer.cpp", "#include \"runtime/timer.h\"\n"},
      // A private header belongs to its unit: render and render_detail are one.
      {"runtime/render.h", "#pragma once\n"},
      {"runtime/render_detail.h", "#include \"runtime/render.h\"\n"},
      {"runtime/render.cpp", "#include \"runtime/render_detail.h\"\n"},
      {"runtime/window.h", "#include \"runtime/runtime.h\"\n"},
      {"runtime/window.cpp", "#include \"runtime/window.h\"\n#include <SDL2/SDL.h>\n"},
  };
  {
    // The inner block removes this tree before the cases below build theirs in the same folder.
    Tree tree(clean);
    EXPECT_TRUE(layering::includeLoops(tree.root.string(), "runtime").empty());
    EXPECT_TRUE(layering::driversReached(tree.root.string(), "runtime", "runtime").empty());
  }
  // The files in changed replace those of the clean tree. The last two fields hold the complete
  // expected reports, where an empty list means that nothing may be found.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> changed;
    std::vector<std::string> loops, drivers;
  };
  const std::vector<Case> cases = {
      {"a unit's source reaching back to its owner",
       {{"runtime/timer.cpp", "#include \"runtime/timer.h\"\n\n#include \"runtime/runtime.h\"\n"}},
       {"runtime -> timer -> runtime: runtime/runtime.cpp:2, runtime/timer.cpp:3"}, {}},
      {"a loop through three units",
       {{"runtime/timer.cpp", "#include \"runtime/timer.h\"\n#include \"runtime/render.h\"\n"},
        {"runtime/render.cpp", "#include \"runtime/render_detail.h\"\n#include \"runtime/runtime.h\"\n"}},
       {"render -> runtime -> timer -> render: runtime/render.cpp:2, runtime/runtime.cpp:2, runtime/timer.cpp:2"},
       {}},
      {"a private header counts for its unit",
       {{"runtime/render_detail.h", "#include \"runtime/render.h\"\n#include \"runtime/timer.h\"\n"},
        {"runtime/timer.cpp", "#include \"runtime/timer.h\"\n#include \"runtime/render_detail.h\"\n"}},
       {"render -> timer -> render: runtime/render_detail.h:2, runtime/timer.cpp:2"}, {}},
      {"the core including a driver",
       {{"runtime/runtime.cpp",
         "#include \"runtime/runtime.h\"\n#include \"runtime/timer.h\"\n#include \"runtime/window.h\"\n"}},
       {"runtime -> window -> runtime: runtime/runtime.cpp:3, runtime/window.h:1"},
       {"runtime -> window: runtime/runtime.cpp:3"}},
      {"a driver reached through another unit",
       {{"runtime/timer.cpp", "#include \"runtime/window.h\"\n"}},
       {"runtime -> timer -> window -> runtime: runtime/runtime.cpp:2, runtime/timer.cpp:1, runtime/window.h:1"},
       {"runtime -> timer -> window: runtime/runtime.cpp:2, runtime/timer.cpp:1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case changes its own copy, so the changes do not add up.
    auto files = clean;
    // Only files already in the clean tree are replaced; a path that matches none would be
    // ignored, so a case can't add a file this way.
    for (auto& [file, text] : c.changed)
      for (auto& [path, old] : files)
        if (path == file) old = text;
    Tree tree(files);
    // Whole reports are compared, so the wording, the order of the arrows and the line numbers are
    // all part of the expectation.
    EXPECT_EQ(layering::includeLoops(tree.root.string(), "runtime"), c.loops);
    EXPECT_EQ(layering::driversReached(tree.root.string(), "runtime", "runtime"), c.drivers);
  }
}

// The baseline for the cases below. Because this tree gives no problem, a problem found after one
// file is changed must come from that change.
TEST(Layering, ArrowsInsideTheTablePass) {
  Tree tree(kClean);
  auto problems = layering::check(tree.root.string(), realTable());
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST(Layering, AnArrowOutsideTheTableFailsNamingTheFileTheLineAndTheArrow) {
  // The file is written with the given text over or beside the clean sources. The expected text is
  // only the start of the report.
  struct Case {
    const char* what;
    std::string file, text, expected;
  };
  // Each row makes one wrong arrow. The included files need not exist in the tree, since the check
  // works on paths alone. In the last row "assets" is not a checked top folder, so the path is
  // taken beside the includer and becomes "shell/assets/main/x.h", which no layer owns.
  const std::vector<Case> cases = {
      {"the runtime knows no game", "runtime/display.h", "#pragma once\n#include \"reusables/ButtonClass.h\"\n",
       "runtime/display.h:2: includes \"reusables/ButtonClass.h\": the arrow runtime -> toolkit"},
      {"an episode never uses another", "specialized/Niv2/Mine.cpp", "#include \"specialized/Niv1/Castle.h\"\n",
       "specialized/Niv2/Mine.cpp:1: includes \"specialized/Niv1/Castle.h\": the arrow goldmine -> castle"},
      {"the scene machinery knows no episode", "specialized/Niv1/scene/Gate.h", "#include \"../Castle.h\"\n",
       "specialized/Niv1/scene/Gate.h:1: includes \"../Castle.h\": the arrow scene -> castle"},
      {"a written-out relative path is caught too", "specialized/Title.cpp", "#include \"Niv1/scene/Gate.h\"\n",
       "specialized/Title.cpp:1: includes \"Niv1/scene/Gate.h\": the arrow hub -> scene"},
      {"an episode does not reach the hub", "specialized/Niv1/clips/Door.cpp", "#include \"specialized/Title.h\"\n",
       "specialized/Niv1/clips/Door.cpp:1: includes \"specialized/Title.h\": the arrow castle -> hub"},
      {"the jigsaw engine stands on the runtime alone", "reusables/puzzle_engine/Cut.h",
       "#include \"reusables/ButtonClass.h\"\n",
       "reusables/puzzle_engine/Cut.h:1: includes \"reusables/ButtonClass.h\": the arrow puzzle_engine -> toolkit"},
      {"the toolkit does not reach up to the mini-games", "reusables/VarClass.cpp",
       "#include \"reusables/minigames/Board.h\"\n",
       "reusables/VarClass.cpp:1: includes \"reusables/minigames/Board.h\": the arrow toolkit -> minigames"},
      {"test code stays out of the game", "reusables/VarClass.cpp", "#include \"tests/support/fake_network.h\"\n",
       "reusables/VarClass.cpp:1: includes \"tests/support/fake_network.h\", which is no part of the game"},
      {"a folder no layer claims", "specialized/Niv1/extra/Odd.cpp", "\n",
       "specialized/Niv1/extra/Odd.cpp: lies in a folder that belongs to no layer"},
      {"an include into a folder no layer claims", "shell/Start.cpp", "#include \"assets/main/x.h\"\n",
       "shell/Start.cpp:1: includes \"assets/main/x.h\", which belongs to no layer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto files = kClean;
    // Records whether the path was among the clean files. If not, the file is added, as with
    // "runtime/display.h".
    bool replaced = false;
    for (auto& [path, text] : files)
      if (path == c.file) text = c.text, replaced = true;
    if (!replaced) files.emplace_back(c.file, c.text);
    Tree tree(files);
    auto problems = layering::check(tree.root.string(), realTable());
    // Exactly one problem also shows that no other file is blamed. Only direct includes are
    // judged, so a file that includes the changed one draws no report. ASSERT stops here before
    // problems[0] is read from an empty list.
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    // rfind() with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(problems[0].rfind(c.expected, 0), 0u) << problems[0];
  }
}

TEST(Layering, TheTableDecides) {
  // The hub reaching into the castle fails, until the table carries that arrow.
  auto files = kClean;
  // Adds a file to the hub's folder that includes a castle header. The clean tree has no such
  // arrow, so this is the one problem expected.
  files.emplace_back("specialized/Map.cpp", "#include \"specialized/Niv1/Castle.h\"\n");
  Tree tree(files);
  auto table = realTable();
  EXPECT_EQ(layering::check(tree.root.string(), table).size(), 1u);
  // Changes the table in memory only, which shows that the verdict comes from the table's data and
  // not from names built into the check. Adding the arrow this way also goes around the order rule
  // that parse() applies to the text.
  for (auto& l : table.layers)
    if (l.name == "hub") l.depends.push_back("castle");
  auto problems = layering::check(tree.root.string(), table);
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST(Layering, MalformedTablesAreRefused) {
  // The first text has no bars, the second depends on a layer that no earlier line defines, and
  // the third has both bars but only one word before the first.
  for (const char* text : {"runtime rt runtime/\n", "toolkit toolkit | reusables/ | runtime\n",
                           "runtime | runtime/ |\n"}) {
    SCOPED_TRACE(text);
    layering::Table t;
    std::string err;
    EXPECT_FALSE(layering::Table::parse(text, &t, &err));
    EXPECT_NE(err.find("line 1"), std::string::npos) << err;
  }
}
