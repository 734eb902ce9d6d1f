// An audio backend for tests: remembers every call, hears nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/sound.h"

namespace test_support {

class RecordingAudioBackend : public rt::AudioBackend {
 public:
  struct Play {
    uint64_t id;
    std::string className;
    double startMs;
    int passes;
    double volume;
    double pan;
  };
  struct VolumeChange {
    uint64_t id;
    double volume;
    double pan;
  };
  void start(uint64_t id, const std::shared_ptr<const rt::SoundAsset>& asset, double startMs,
             int passes, double volume, double pan) override;
  void stop(uint64_t id) override { stops.push_back(id); }
  void setVolume(uint64_t id, double volume, double pan) override {
    volumes.push_back({id, volume, pan});
  }
  void setMix(double volume, double pan) override {
    mixVolume = volume;
    mixPan = pan;
  }
  void prepare(const std::shared_ptr<const rt::SoundAsset>& asset) override {
    prepared.push_back(asset ? asset->className : std::string());
  }
  void releasePrepared(const std::shared_ptr<const rt::SoundAsset>& asset) override {
    released.push_back(asset ? asset->className : std::string());
  }
  // Plays of one class, in order.
  std::vector<Play> playsOf(const std::string& className) const;
  void clear();

  std::vector<Play> plays;
  std::vector<uint64_t> stops;
  std::vector<VolumeChange> volumes;
  std::vector<std::string> prepared, released;  // classes made ready ahead, and let go of
  double mixVolume = 1, mixPan = 0;
};

// The recording backend of the sound system, installed now unless one already is.
RecordingAudioBackend& recorder(rt::SoundSystem& sound);

}  // namespace test_support
