// Every board's harness scripts (tests/minigames/*.txt): each boots its board's host module,
// starts the game from the host screen and plays it through the real hit test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/harness.h"
#include "tests/toolkit/fresh_run.h"
#include "tests/support/recording_audio.h"

namespace {

std::vector<std::string> scripts() {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(ZORELLE_TEST_DIR "/minigames"))
    if (e.path().extension() == ".txt") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class BoardScript : public test_support::FreshRun, public ::testing::WithParamInterface<std::string> {
 protected:
  BoardScript() : FreshRun("board") {}
};

TEST_P(BoardScript, PlaysThrough) {
  rt::Harness h;
  rt::Result r = h.runScriptFile(ZORELLE_TEST_DIR "/minigames/" + GetParam() + ".txt");
  EXPECT_TRUE(r) << r.error;
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardScript, ::testing::ValuesIn(scripts()),
                         [](const auto& info) { return info.param; });

}  // namespace
