// Audio output through SDL2_mixer.
//
// The game thread decides everything about a sound (when it starts and stops, its volume and
// pan, the global mix); this backend only makes those decisions audible. Nothing here ever
// calls back into game code, and a sound's end in game time never waits for the mixer.
//
// Each decoded sound is converted once to the device format and kept, keyed by its asset. A
// play from an offset uses a chunk that points into that converted buffer at the offset (no
// copy), so resumes at arbitrary positions cost nothing. Mixer channels are grown on demand,
// because the game has no limit on simultaneous sounds.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "runtime/sound.h"

struct Mix_Chunk;

namespace rt {

class SdlAudioBackend : public AudioBackend {
 public:
  // Opens the audio device (44.1 kHz stereo). Returns null, after one trace line, when no
  // device can be opened; the caller then keeps the silent backend.
  static std::unique_ptr<SdlAudioBackend> open();
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  void start(uint64_t id, const std::shared_ptr<const SoundAsset>& asset, double startMs,
             int passes, double volume, double pan) override;
  void stop(uint64_t id) override;
  void setVolume(uint64_t id, double volume, double pan) override;
  void setMix(double volume, double pan) override;

  // What the mixer is told for one channel: a volume 0..128 and left/right gains 0..255.
  // The global mix volume multiplies the channel's; the pans add (clamped). A pan towards one
  // side lowers the other side linearly and leaves the near side at full level.
  struct Levels {
    int volume;
    uint8_t left, right;
    bool operator==(const Levels&) const = default;
  };
  static Levels levels(double volume, double pan, double mixVolume, double mixPan);

  // Introspection for tests: is channel `id` still sounding in the mixer, how many mixer
  // channels exist, how many converted sounds are kept.
  bool audible(uint64_t id) const;
  int mixerChannels() const { return static_cast<int>(owner_.size()); }
  size_t convertedSounds() const { return converted_.size(); }
  // The device format actually obtained.
  int deviceRate() const { return rate_; }
  int deviceChannels() const { return channels_; }

 private:
  SdlAudioBackend(int rate, uint16_t format, int channels);

  struct Converted {
    std::weak_ptr<const SoundAsset> asset;
    std::vector<uint8_t> pcm;  // device format
    Mix_Chunk* chunk = nullptr;
  };
  struct Voice {
    int mixerChannel;
    const SoundAsset* asset;
    double volume, pan;
    Mix_Chunk* offsetChunk;  // owned; null when playing from the start
  };

  Converted* convert(const std::shared_ptr<const SoundAsset>& asset);
  // Forgets voices whose mixer channel has finished, and converted sounds whose asset is gone.
  void collect();
  // Silences and forgets everything made from one asset.
  void dropAsset(const SoundAsset* key);
  int freeMixerChannel();
  void release(Voice& v, bool halt);
  void apply(const Voice& v) const;

  int rate_;
  uint16_t format_;
  int channels_;
  int frameBytes_;
  double mixVolume_ = 1, mixPan_ = 0;
  std::map<const SoundAsset*, Converted> converted_;
  std::map<uint64_t, Voice> voices_;
  std::vector<uint64_t> owner_;  // mixer channel -> the id last started on it (0 = none)
};

}  // namespace rt
