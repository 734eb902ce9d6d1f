/*
 * Keeps audio calls in lists that tests read back, and puts the recording backend into a sound
 * system on request.
 */
#include "tests/support/recording_audio.h"

namespace test_support {

void RecordingAudioBackend::start(uint64_t id, const std::shared_ptr<const rt::SoundAsset>& asset,
                                  double startMs, int passes, double volume, double pan) {
  plays.push_back({id, asset ? asset->className : std::string(), startMs, passes, volume, pan});
}

std::vector<RecordingAudioBackend::Play> RecordingAudioBackend::playsOf(
    const std::string& className) const {
  std::vector<Play> r;
  for (auto& p : plays)
    if (p.className == className) r.push_back(p);
  return r;
}

// mixVolume and mixPan keep their last values.
void RecordingAudioBackend::clear() {
  plays.clear();
  stops.clear();
  volumes.clear();
  prepared.clear();
  released.clear();
}

RecordingAudioBackend& recorder(rt::SoundSystem& sound) {
  // A repeated call returns the same backend with its records intact.
  if (auto* r = dynamic_cast<RecordingAudioBackend*>(&sound.backend())) return *r;
  auto rec = std::make_unique<RecordingAudioBackend>();
  // Taken before the move, which empties `rec`; ownership goes to the sound system.
  auto* p = rec.get();
  sound.setBackend(std::move(rec));
  return *p;
}

}  // namespace test_support
