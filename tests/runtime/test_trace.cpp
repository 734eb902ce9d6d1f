// The debug trace: what reaches the console, the in-memory log and the trace file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/trace.h"

namespace {

// Catches what the trace writes to the console while it lives.
struct ConsoleCapture {
  ConsoleCapture() : old(std::cerr.rdbuf(out.rdbuf())) { rt::setTraceEcho(true); }
  ~ConsoleCapture() {
    rt::setTraceEcho(false);
    std::cerr.rdbuf(old);
  }
  std::ostringstream out;
  std::streambuf* old;
};

std::string fileText(const std::filesystem::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(Trace, TheConsoleShowsRuntimeLinesOnceEveryLineReachesTheLogAndTheFile) {
  // The console remembers what it has shown for the whole process: texts of their own.
  const std::string tag = " (console test " + std::to_string(::getpid()) + ")";
  const std::vector<std::string> lines = {
      "[runtime] module load failed: unknown module \"nowhere\"" + tag,
      "[download] failed: http://promo.test/zorelle/promo1.png: no promotion server" + tag,
      "[GAnalyticsEx] screen view 'home screen'" + tag,
      "[runtime] module load failed: unknown module \"nowhere\"" + tag,
      "exitAs: list failed, using the packaged copy" + tag,
      "[runtime] no promotion server: packaged promotions only" + tag,
      "[runtime] no promotion server: packaged promotions only" + tag,
  };
  const auto file = std::filesystem::temp_directory_path() / ("zorelle-trace-" + std::to_string(::getpid()) + ".txt");
  ASSERT_TRUE(rt::setTraceFile(file.string()));
  rt::clearTrace();
  std::string console;
  {
    ConsoleCapture capture;
    for (const auto& l : lines) rt::trace(l);
    console = capture.out.str();
  }
  ASSERT_TRUE(rt::setTraceFile(""));
  EXPECT_EQ(console, lines[0] + "\n" + lines[5] + "\n");
  EXPECT_EQ(rt::traceLines(), lines);
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  EXPECT_EQ(fileText(file), all);
  std::filesystem::remove(file);
  rt::clearTrace();
}

}  // namespace
