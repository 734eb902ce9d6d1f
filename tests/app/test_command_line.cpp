// The zorelle command line: exit codes, scripts and the store written at the end of a run.
// Runs the real executable on the fixture module (tests/runtime/fixture_module.cpp): tapping
// `btn` opens the `door`, which raises the bubbling "gataUsa" when it rests open on frame 10.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/support/broken_assets.h"

namespace fs = std::filesystem;

namespace {

fs::path freshDir(const std::string& tag) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name() + "_" + tag;
  fs::path dir = fs::temp_directory_path() / ("zorelle_cli_" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

struct CommandLineTest : ::testing::Test {
  fs::path dir = freshDir("cli");

  // Runs zorelle with the arguments; returns its exit code and keeps its error output.
  int run(const std::string& args, std::string* err = nullptr) {
    fs::path errFile = dir / "stderr.txt";
    std::string cmd = std::string("\"") + ZORELLE_BINARY + "\" " + args + " >/dev/null 2>\"" +
                      errFile.string() + "\"";
    int status = std::system(cmd.c_str());
    if (err) {
      std::ifstream f(errFile);
      std::stringstream ss;
      ss << f.rdbuf();
      *err = ss.str();
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string script(const std::string& text) {
    fs::path p = dir / "script.txt";
    std::ofstream(p) << text;
    return p.string();
  }
  std::string fixture() {
    return "--headless --module fixture --assets \"" ZORELLE_TEST_DIR "/fixtures/assets\" --data-dir \"" +
           (dir / "data").string() + "\"";
  }
};

TEST_F(CommandLineTest, ExitCodes) {
  std::string err;
  EXPECT_EQ(run("--headless --module nosuch --frames 5", &err), 2);
  EXPECT_NE(err.find("zorelle: module \"nosuch\" is not registered"), std::string::npos) << err;
  EXPECT_EQ(run("--headless --frames", &err), 2);
  EXPECT_NE(err.find("--frames needs a number of ticks"), std::string::npos) << err;
  // A window script is read before any window opens.
  EXPECT_EQ(run("--script no-such-script.txt", &err), 2);
  EXPECT_NE(err.find("cannot read the script no-such-script.txt"), std::string::npos) << err;
#ifndef ZORELLE_BINARY_HAS_FIXTURE
  GTEST_SKIP() << "zorelle was built without the fixture module";
#else
  EXPECT_EQ(run(fixture() + " --script \"" + script("tap root.btn\nuntil event root gataUsa 1000\n") + "\"", &err), 0)
      << err;
  EXPECT_EQ(run(fixture() + " --script \"" + script("tap root.btn\nexpect frame root.door 1\n") + "\"", &err), 1);
  EXPECT_NE(err.find("script.txt: line 2: expect frame root.door 1: frame is 5"), std::string::npos) << err;
  // A library that fails to load is a boot error.
  EXPECT_EQ(run(fixture() + " --assets \"" + dir.string() + "\" --frames 1", &err), 2);
  EXPECT_NE(err.find("zorelle: boot fixture: "), std::string::npos) << err;
#endif
}

// A script's includes are found beside it, wherever zorelle runs from.
TEST_F(CommandLineTest, AScriptIncludesTheFilesBesideIt) {
#ifndef ZORELLE_BINARY_HAS_FIXTURE
  GTEST_SKIP() << "zorelle was built without the fixture module";
#else
  fs::create_directories(dir / "parts");
  std::ofstream(dir / "parts" / "open.txt") << "tap root.btn\nuntil event root gataUsa 1000\n";
  std::string err;
  EXPECT_EQ(run(fixture() + " --script \"" + script("include parts/open.txt\nexpect frame root.door 10\n") + "\"", &err),
            0)
      << err;
#endif
}

TEST_F(CommandLineTest, BackKeyEndsTheRunCleanlyWithTheStoreWritten) {
#ifndef ZORELLE_BINARY_HAS_FIXTURE
  GTEST_SKIP() << "zorelle was built without the fixture module";
#else
  // After the back key nothing more runs, so the failing check below is never reached.
  std::string err;
  EXPECT_EQ(run(fixture() + " --script \"" + script("tap root.btn\nback\nexpect frame root.door 1\n") + "\"",
                &err),
            0)
      << err;
  std::ifstream f(dir / "data" / "level.json");
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_NE(ss.str().find("\"fixtureTaps\": 1"), std::string::npos) << ss.str();
#endif
}

std::string fileText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The whole game in the default build: no promotion server, so every promotion comes from the
// package at once, and the console says so once; everything else is in the trace file.
TEST_F(CommandLineTest, TheGameStartsOfflineWithAQuietConsoleAndTheWholeTraceInItsFile) {
  std::string err;
  const fs::path traceFile = dir / "trace.txt";
  // The promotion overlay's picture fails at once: the title comes without the 5 s wait.
  ASSERT_EQ(run("--headless --data-dir \"" + (dir / "data").string() + "\" --trace \"" + traceFile.string() +
                    "\" --script \"" + script("until frame root.hub.main 2 200\nticks 30\n") + "\"",
                &err),
            0)
      << err;
  std::istringstream lines(err);
  int noServer = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.rfind("[runtime] ", 0), 0u) << "on the console: " << line;
    noServer += line == "[runtime] no promotion server: packaged promotions only";
  }
  EXPECT_EQ(noServer, 1) << err;
  const std::string trace = fileText(traceFile);
  for (const char* expected : {"[runtime] no promotion server: packaged promotions only",
                               "[GAnalyticsEx] screen view 'home screen'",
                               "exitAs: list zorelle/promoExit.xml failed (no promotion server), using the packaged copy",
                               "moregamesAs: tile pictures from the server failed, using the packaged ones"})
    EXPECT_NE(trace.find(expected), std::string::npos) << expected << "\n" << trace;
}

TEST_F(CommandLineTest, AScreenshotWithoutFramesShowsTheFirstTick) {
#ifndef ZORELLE_BINARY_HAS_FIXTURE
  GTEST_SKIP() << "zorelle was built without the fixture module";
#else
  std::string err;
  ASSERT_EQ(run(fixture() + " --screenshot \"" + (dir / "shot.png").string() + "\"", &err), 0) << err;
  ASSERT_EQ(run(fixture() + " --frames 1 --screenshot \"" + (dir / "tick.png").string() + "\"", &err), 0) << err;
  const std::string shot = fileText(dir / "shot.png");
  EXPECT_FALSE(shot.empty());
  EXPECT_EQ(shot, fileText(dir / "tick.png"));
#endif
}

// Every number of the command line and of a script line has its range. Out of it, a flag is
// a bad command line (exit 2) before anything runs, a window included; a script line fails
// (exit 1). Either way the message names the value.
TEST_F(CommandLineTest, NumbersOutOfTheirRanges) {
  struct Case {
    const char* args;  // after the fixture's options when `line` is given
    const char* line;  // a script line, run after one tick
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"--headless --frames 99999999999999999999", nullptr, 2,
       "zorelle: --frames is 99999999999999999999, out of range 0..100000000"},
      {"--headless --frames 100000001", nullptr, 2, "zorelle: --frames is 100000001, out of range 0..100000000"},
      {"--headless --frames -1", nullptr, 2, "zorelle: --frames is -1, out of range 0..100000000"},
      {"--frames 4294967306", nullptr, 2, "zorelle: --frames is 4294967306, out of range 0..100000000"},
      {"--headless --frames=1e3", nullptr, 2, "zorelle: --frames needs a number of ticks"},
      {"--headless --seed -1", nullptr, 2, "zorelle: --seed is -1, out of range 0..4294967295"},
      {"--headless --seed 4294967296", nullptr, 2, "zorelle: --seed is 4294967296, out of range 0..4294967295"},
      {"--headless --seed 18446744073709551617", nullptr, 2,
       "zorelle: --seed is 18446744073709551617, out of range 0..4294967295"},
      {"", "ticks 99999999999999999999", 1, "N is 99999999999999999999, out of range 0..100000000"},
      {"", "key 4294967297", 1, "CODE is 4294967297, out of range 0..2147483647"},
      {"", "wait 1e308", 1, "MS is 1e308, out of range 0..1000000000"},
      {"", "until frame root.door 5 1e400", 1, "TIMEOUT is 1e400, out of range 0..1000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line ? c.line : c.args);
    std::string err, args = c.args;
    if (c.line) {
#ifndef ZORELLE_BINARY_HAS_FIXTURE
      continue;  // zorelle was built without the fixture module
#endif
      args = fixture() + " --script \"" + script(std::string("ticks 1\n") + c.line + "\n") + "\"";
    }
    EXPECT_EQ(run(args, &err), c.code);
    const std::string said = c.line ? std::string("script.txt: line 2: ") + c.line + ": " + c.message : c.message;
    EXPECT_NE(err.find(said), std::string::npos) << err;
  }
  // The ends of the ranges are fine, and --help states them.
  EXPECT_EQ(run("--headless --frames 0 --seed 4294967295 --data-dir \"" + (dir / "data").string() + "\""), 0);
  fs::path help = dir / "help.txt";
  std::system(("\"" ZORELLE_BINARY "\" --help >\"" + help.string() + "\"").c_str());
  std::ifstream in(help);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("0..100000000"), std::string::npos) << text;
  EXPECT_NE(text.find("0..4294967295"), std::string::npos) << text;
}

TEST_F(CommandLineTest, AFolderGivenAsTheScriptIsAnUnreadableScript) {
  std::string err;
  EXPECT_EQ(run("--headless --script \"" + dir.string() + "\"", &err), 2);
  EXPECT_NE(err.find("zorelle: cannot read the script " + dir.string() + ": it is a folder"), std::string::npos)
      << err;
  EXPECT_EQ(run("--headless --script \"" + (dir / "none.txt").string() + "\"", &err), 2);
  EXPECT_NE(err.find("cannot read the script"), std::string::npos) << err;
}

// The real game on a build with one packaged file damaged: the run stops at the end of the
// tick the module failed in, says why, and exits 2, with or without a script.
TEST_F(CommandLineTest, ABrokenPackagedModuleEndsTheRunWithItsReason) {
  for (const auto& d : test_support::moduleDamages()) {
    SCOPED_TRACE(std::string(d.module) + ": " + d.what);
    const std::string assets = test_support::brokenAssets(ZORELLE_SOURCE_DIR "/assets", dir.string(), d);
    const std::string game = "--headless --assets \"" + assets + "\" --data-dir \"" + (dir / "data").string() + "\"";
    const std::string because = std::string("zorelle: module \"") + d.module + "\" failed to load: ";
    std::string err;
    EXPECT_EQ(run(game + " --frames 600", &err), 2);
    EXPECT_NE(err.find(because), std::string::npos) << err;
    EXPECT_NE(err.find(d.reason), std::string::npos) << err;
    EXPECT_EQ(run(game + " --script \"" + script("wait 10000\nexpect frame root 99\n") + "\"", &err), 2);
    EXPECT_NE(err.find(because), std::string::npos) << err;
    EXPECT_EQ(err.find("line 2"), std::string::npos) << "the script went on: " << err;
  }
}

// A damaged saved game never stops the game from starting: exit 0, the file kept aside and
// the reason in the trace.
TEST_F(CommandLineTest, ADamagedStoreFileStartsNormally) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* traced;
  };
  const Case cases[] = {
      {"nested 100,000 deep",
       [](const fs::path& f) {
         std::ofstream(f) << "{\"level1\": 3, \"x\": " << std::string(100000, '[') << std::string(100000, ']') << "}";
       },
       "level.json is nested deeper than 16: kept aside as level.json.corrupt-1"},
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); },
       "level.json is not a regular file: kept aside as level.json.corrupt-1"},
      {"an out-of-range number", [](const fs::path& f) { std::ofstream(f) << R"({"level1": 1e400, "l1": 2})"; },
       "1 out-of-range number in level.json read as missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path data = dir / c.what;
    fs::create_directories(data);
    c.make(data / "level.json");
    const fs::path trace = dir / "trace.txt";
    std::string err;
    EXPECT_EQ(run("--headless --frames 400 --data-dir \"" + data.string() + "\" --trace \"" + trace.string() + "\"", &err),
              0)
        << err;
    std::ifstream in(trace);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(std::string("[runtime] store level: ") + c.traced), std::string::npos) << text;
    // The game wrote its defaults, readable at the next start.
    std::ifstream saved(data / "level.json");
    std::string record((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(record.find("\"level1\": 1"), std::string::npos) << record;
  }
}

}  // namespace
