// Every voice line an episode plays has been made ready before it plays: each episode's whole
// play-through, with an audio output that keeps, in order, what it was asked to make ready, to
// let go of and to start. A line missing from its scene's list would still play on time, but the
// window would decode it at its first play and the player would hear its start cut off.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/recording_audio.h"

namespace {

using test_support::Preset;

// The heroine's and her companions' lines are named by speaker and number ("j7", "k5_1",
// "ck3", "jn10"); effects and the music have names of their own ("magic", "soundB").
bool isVoiceLine(const std::string& className) {
  static const std::regex line("(j|k|c|ck|t|g|jn)[0-9]+(_[0-9]+)?");
  return std::regex_match(className, line);
}

class ReadyLines : public test_support::RecordingAudioBackend {
 public:
  void prepare(const std::shared_ptr<const rt::SoundAsset>& asset) override {
    RecordingAudioBackend::prepare(asset);
    if (asset) ++ready[asset->className];
  }
  void releasePrepared(const std::shared_ptr<const rt::SoundAsset>& asset) override {
    RecordingAudioBackend::releasePrepared(asset);
    if (asset && ready[asset->className] > 0) --ready[asset->className];
  }
  void start(uint64_t id, const std::shared_ptr<const rt::SoundAsset>& asset, double startMs, int passes,
             double volume, double pan) override {
    RecordingAudioBackend::start(id, asset, startMs, passes, volume, pan);
    if (!asset || !isVoiceLine(asset->className)) return;
    played.insert(asset->className);
    if (ready[asset->className] == 0) notReady.insert(asset->className + " at " + std::to_string(rt::Runtime::get().millis()) + " ms");
  }
  std::map<std::string, int> ready;
  std::set<std::string> played, notReady;
};

struct Episode {
  const char* name;
  const char* folder;
  std::vector<Preset> preset;
};
void PrintTo(const Episode& e, std::ostream* os) { *os << e.name; }

class LinesMadeReady : public test_support::GameRun, public ::testing::WithParamInterface<Episode> {
 protected:
  LinesMadeReady() : GameRun("lines-ready", Promo::Down) {
    auto out = std::make_unique<ReadyLines>();
    lines = out.get();
    R.sound().setBackend(std::move(out));
  }
  ReadyLines* lines = nullptr;
};

TEST_P(LinesMadeReady, EveryLineTheEpisodePlaysWasMadeReadyFirst) {
  test_support::writePresets(store(), GetParam().preset);
  rt::Result r = h.runScriptFile(std::string(ZORELLE_TEST_DIR) + "/" + GetParam().folder + "/episode.txt");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_GE(lines->played.size(), 10u) << "the play-through plays the episode's lines";
  EXPECT_EQ(lines->notReady, std::set<std::string>{}) << "played before they were made ready";
}

INSTANTIATE_TEST_SUITE_P(Episodes, LinesMadeReady,
                         ::testing::Values(Episode{"castle", "castle/scripts", {}},
                                           Episode{"gold", "goldmine/scripts", {}},
                                           Episode{"school", "school/scripts", {{"level3", 1}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
