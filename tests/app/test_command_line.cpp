// The zorelle command line: exit codes, scripts and the store written at the end of a run.
// Runs the real executable on the fixture module (tests/runtime/fixture_module.cpp): tapping
// `btn` opens the `door`, which raises the bubbling "gataUsa" when it rests open on frame 10.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
  EXPECT_EQ(run("--script x.txt", &err), 2);
  EXPECT_NE(err.find("--script needs --headless"), std::string::npos) << err;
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

}  // namespace
