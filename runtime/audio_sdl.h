// Audio output through SDL2_mixer.
//
// The game thread decides everything about a sound (when it starts and stops, its volume and
// pan, the global mix); this backend only makes those decisions audible. Nothing here ever
// calls back into game code, and a sound's end in game time never waits for the mixer.
//
// A sound is decoded and converted once to the device format and kept, keyed by its asset. A
// sound whose samples are still in its file (a library sound) is decoded and converted on a
// worker thread, asked for ahead by prepare() or at its first play; a voice started before its
// samples are ready is heard from where it has got to in real time once they are (no frame
// waits for it; its end in game time never changed). A sound of several passes not ready yet
// is converted at once instead, so that every pass is heard. Once converted, such a sound's
// decoded samples are let go of, and its converted copy is dropped when no voice has played it
// for kIdleKeepMs of real time (a scene's lines once the scene is over); a later play converts
// it again. A play from an offset uses a chunk that points into that converted buffer at the
// offset (no copy), so resumes at arbitrary positions cost nothing. A long sound (the music
// loop) is never decoded whole: its voice reads the file piece by piece on the audio thread
// as the mixer needs it. A sound whose body cannot be decoded plays silence (the game still
// hears its end at its length), with one trace line. Mixer channels are grown on demand,
// because the game has no limit on simultaneous sounds.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/sound.h"

struct Mix_Chunk;
struct _SDL_AudioStream;

namespace rt {

class SoundReader;

// A sound played from its file piece by piece, in the audio device's format: what a streaming
// voice does on the audio thread. Made on the game thread, then used by one thread at a time.
class SoundStreamer {
 public:
  // `passes` passes (at least 1), each from startMs to the end, converted to `rate` Hz,
  // `channels` channels of the SDL sample format `format`. Null, with `error`, when the file
  // cannot be read, cannot seek there, or startMs is at or past its end.
  static std::unique_ptr<SoundStreamer> open(const std::string& file, double startMs, int passes,
                                             int rate, uint16_t format, int channels,
                                             std::string* error);
  ~SoundStreamer();
  SoundStreamer(const SoundStreamer&) = delete;
  SoundStreamer& operator=(const SoundStreamer&) = delete;

  // The next `len` bytes of the sound; silence after the last pass, or from where the body
  // breaks off.
  void fill(uint8_t* out, int len);
  bool ended() const { return ended_; }

 private:
  SoundStreamer() = default;
  std::unique_ptr<SoundReader> reader_;
  _SDL_AudioStream* convert_ = nullptr;
  int64_t startFrame_ = 0;
  int passesLeft_ = 1;
  bool ended_ = false;
  uint8_t silence_ = 0;
  std::vector<int16_t> piece_;
};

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
  void prepare(const std::shared_ptr<const SoundAsset>& asset) override;
  // Drops the converted copy of a sound decoded from its file (and a conversion not begun
  // yet), unless a voice still plays it.
  void releasePrepared(const std::shared_ptr<const SoundAsset>& asset) override;
  static constexpr double kIdleKeepMs = 20000;
  // Takes in the sounds the worker has converted and starts the voices that waited for them.
  void update() override;

  // Tests: the real-time clock (ms) a waiting voice's position is read from, and waiting until
  // the worker has converted everything asked for so far.
  void setClock(std::function<double()> nowMs) { now_ = std::move(nowMs); }
  void finishConversions();
  // The position (ms) voice `id` was started from in its sound; -1 while it waits (or unknown).
  double startedFromMs(uint64_t id) const;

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
  // Bytes the converted sounds kept hold (their buffers' room, not only what they fill).
  size_t convertedBytes() const {
    size_t n = 0;
    for (auto& [key, c] : converted_) n += c.pcm.capacity();
    return n;
  }
  // The converted samples kept for `asset` (device format), or null.
  const std::vector<uint8_t>* convertedOf(const SoundAsset* asset) const {
    auto it = converted_.find(asset);
    return it == converted_.end() ? nullptr : &it->second.pcm;
  }
  // Voices now reading their sound from its file.
  int streamingVoices() const;
  // The device format actually obtained.
  int deviceRate() const { return rate_; }
  int deviceChannels() const { return channels_; }
  int deviceFrameBytes() const { return frameBytes_; }

 private:
  SdlAudioBackend(int rate, uint16_t format, int channels);

  struct Converted {
    std::weak_ptr<const SoundAsset> asset;
    std::vector<uint8_t> pcm;  // device format
    Mix_Chunk* chunk = nullptr;  // null: nothing to hear (an empty or broken sound)
    bool fromFile = false;  // its samples came from the file: dropped when idle
    double lastUsed = 0;    // real time of its last start (ms)
  };
  struct Voice {
    int mixerChannel;
    const SoundAsset* asset;
    double volume, pan;
    Mix_Chunk* offsetChunk;  // owned; null when playing from the start
    bool streamed = false;
  };

  Converted* convert(const std::shared_ptr<const SoundAsset>& asset);
  // The asset's samples in the device format (any thread); false, with `why`, when its body
  // cannot be decoded or converted (it then plays silence).
  bool convertSamples(const SoundAsset& asset, std::vector<uint8_t>* pcm, std::string* why) const;
  // Keeps converted samples and makes their chunk (game thread).
  Converted* adopt(const std::shared_ptr<const SoundAsset>& asset, std::vector<uint8_t> pcm,
                   bool ok, const std::string& why);
  void startConverted(uint64_t id, const SoundAsset* key, Converted* c, double startMs,
                      int passes, double volume, double pan);
  void ask(const std::shared_ptr<const SoundAsset>& asset);
  void work();
  // Starts a voice that reads its sound from the file; false when there is nothing to hear.
  bool startStream(uint64_t id, const std::shared_ptr<const SoundAsset>& asset, double startMs,
                   int passes, double volume, double pan);
  // Says once per sound file that it plays silence.
  void silent(const SoundAsset& asset, const std::string& why);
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
  std::vector<uint8_t> carrier_;  // one second of device silence under every streaming voice
  Mix_Chunk* carrierChunk_ = nullptr;
  std::vector<std::string> silentFiles_;

  // Voices waiting for their sound's samples.
  struct Waiting {
    uint64_t id;
    std::shared_ptr<const SoundAsset> asset;
    double startMs, askedAt, volume, pan;
  };
  std::vector<Waiting> waiting_;
  std::function<double()> now_;
  // The worker: assets to convert, and what it has converted.
  struct Done {
    std::shared_ptr<const SoundAsset> asset;
    std::vector<uint8_t> pcm;
    bool ok = false;
    std::string why;
  };
  mutable std::mutex workMutex_;
  std::condition_variable workCv_, doneCv_;
  std::deque<std::shared_ptr<const SoundAsset>> jobs_;
  std::vector<Done> done_;
  std::set<const SoundAsset*> asked_;  // sent to the worker and not taken in yet
  bool working_ = false, quitting_ = false;
  std::thread worker_;
  std::map<uint64_t, double> startedFrom_;
  double lastSweep_ = 0;
  // Drops the converted copies of file sounds no voice has used for kIdleKeepMs.
  void dropIdle();
};

}  // namespace rt
