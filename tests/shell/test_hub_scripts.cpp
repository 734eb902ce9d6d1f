// The hub's screens played by the scripts in tests/hub/scripts/, through the real hit test on
// the hub's instance paths. They run here, with the shell, because the hub module's main class
// (the hub start) lives in shell/. Each script gets the hub tests' run: fake services, the
// network down, and the stand-in episode in place of all three episodes.
//
// A script's screenshots go to $ZORELLE_SCREENSHOT_DIR when it is set (to look at them), and
// otherwise into the run's temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/hub_fixture.h"

using namespace hub_test;
namespace fs = std::filesystem;

namespace {

const fs::path kScripts = fs::path(ZORELLE_TEST_DIR) / "hub" / "scripts";

std::vector<std::string> scriptNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(kScripts, ec))
    if (e.path().extension() == ".txt") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The script's text with every screenshot file put into `dir`.
std::string withShotsIn(const std::string& text, const std::string& dir) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    const std::string verb = "screenshot ";
    if (line.rfind(verb, 0) == 0) line = verb + "\"" + dir + "/" + line.substr(verb.size()) + "\"";
    out += line + "\n";
  }
  return out;
}

class HubScript : public ::testing::TestWithParam<std::string> {};

TEST_P(HubScript, PlaysThrough) {
  std::ifstream f(kScripts / (GetParam() + ".txt"));
  ASSERT_TRUE(f) << GetParam();
  std::stringstream text;
  text << f.rdbuf();

  HubRun run;
  for (int episode = 1; episode <= 3; ++episode)
    hub::BabyZorelle_main::setModuleFile(episode, kFixtureEpisode + ".zmod");
  const char* shots = std::getenv("ZORELLE_SCREENSHOT_DIR");
  rt::Result r = run.h->runScript(withShotsIn(text.str(), shots ? shots : run.dir));
  EXPECT_TRUE(r) << GetParam() << ".txt: " << r.error;
}

INSTANTIATE_TEST_SUITE_P(Scripts, HubScript, ::testing::ValuesIn(scriptNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(HubScripts, ThereAreScripts) { EXPECT_FALSE(scriptNames().empty()) << kScripts; }

}  // namespace
