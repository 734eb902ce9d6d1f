// Sounds and channels on the virtual clock.
//
// A channel's position and its end follow game time only: volume 0, a muted mix, a headless
// run or a missing audio device change what is heard, never when a sound ends. The audio
// backend only mixes what the game thread decided; it is told about starts, stops and volume
// changes and never calls back into game code.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runtime/clock.h"
#include "runtime/events.h"
#include "runtime/scope.h"

namespace rt {

// A sound file's samples: 16-bit signed, interleaved by channel. An asset made by
// openSoundFile knows its format and length from the file's header alone and decodes its
// samples the first time they are asked for; one made by decodeSoundFile, or filled in by
// hand, holds them in `pcm` from the start.
struct SoundAsset {
  std::string className;  // the library class it was loaded for ("" when loaded directly)
  std::string file;       // the path it was read from
  double lengthMs = 0;    // frames / rate
  std::vector<int16_t> pcm;  // the samples of an asset that holds them from the start
  int rate = 44100;
  int channels = 2;
  // Made from the header: `pcm` stays empty and samples() decodes the file.
  bool fromHeader = false;
  int64_t headerFrames = 0;

  // Sounds longer than this are never decoded whole: the audio output plays them from the
  // file as it goes (the music loop).
  static constexpr double kStreamAboveMs = 10000;

  SoundAsset() = default;
  SoundAsset(const SoundAsset&) = delete;
  SoundAsset& operator=(const SoundAsset&) = delete;

  size_t frames() const;
  bool streamed() const { return fromHeader && lengthMs > kStreamAboveMs; }
  // The samples, exactly frames() of them; an asset made from its header decodes its file now
  // the first time (any thread may ask; the work is done once). Null when the body cannot be
  // decoded, with `error` saying why.
  const std::vector<int16_t>* samples(std::string* error = nullptr) const;
  // An asset made from its header lets go of its decoded samples (the audio output keeps its
  // own converted copy); they are decoded again if asked for. Nobody may still be reading the
  // ones samples() gave.
  void releaseSamples() const;

 private:
  mutable std::mutex bodyMutex_;
  mutable bool bodyRead_ = false;
  mutable std::vector<int16_t> body_;
  mutable std::string bodyError_;
};

// Decodes a whole sound file at once (see runtime/sound_file.h for the formats). On failure
// returns null and sets `error` to a message naming the file.
std::shared_ptr<SoundAsset> decodeSoundFile(const std::string& path, std::string* error);

// Reads only a sound file's header: its format and length; the samples are decoded when they
// are first needed. A missing file or an unreadable header fails as with decodeSoundFile.
std::shared_ptr<SoundAsset> openSoundFile(const std::string& path, std::string* error);
// The asset openSoundFile would give, from a header read earlier (its rate, channels and
// length in frames), without opening the file now.
std::shared_ptr<SoundAsset> soundFromHeader(const std::string& path, int rate, int channels,
                                            int64_t frames);

class Channel;
class SoundSystem;

// Where the sound is heard. Calls come from the game thread only; an implementation that
// mixes on another thread copies what it needs. Volume 0..1, pan -1 (left) .. 1 (right).
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts channel `id`: `passes` passes (at least 1), each from startMs to the end.
  virtual void start(uint64_t id, const std::shared_ptr<const SoundAsset>& asset, double startMs,
                     int passes, double volume, double pan) = 0;
  // Silences channel `id` at once. Unknown or finished ids are ignored.
  virtual void stop(uint64_t id) = 0;
  // New volume and pan of channel `id`, from the next mixed block on.
  virtual void setVolume(uint64_t id, double volume, double pan) = 0;
  // The global mix applied over every channel.
  virtual void setMix(double volume, double pan) = 0;
  // The sound will be played soon: an implementation may get its samples ready ahead, off
  // the game thread.
  virtual void prepare(const std::shared_ptr<const SoundAsset>&) {}
  // The sound's time is over (its scene has ended): an implementation may let go of what it
  // made ready for it, unless a channel still plays it. A later play makes it ready again.
  virtual void releasePrepared(const std::shared_ptr<const SoundAsset>&) {}
  // Called once a tick (after the sound ends are fired): work finished elsewhere is taken in.
  virtual void update() {}
};

// No output at all (headless runs, no audio device).
class NullAudioBackend : public AudioBackend {
 public:
  void start(uint64_t, const std::shared_ptr<const SoundAsset>&, double, int, double,
             double) override {}
  void stop(uint64_t) override {}
  void setVolume(uint64_t, double, double) override {}
  void setMix(double, double) override {}
};

// A playable sound: a library sound class or a decoded asset. It plays on the sound system of
// the runtime that made it (and on no other).
class Sound : public std::enable_shared_from_this<Sound> {
 public:
  // The sound class `className` of the current scope's library; null (with a trace line)
  // when there is no such class.
  static std::shared_ptr<Sound> fromLibrary(const std::string& className);
  static std::shared_ptr<Sound> fromAsset(std::shared_ptr<SoundAsset> asset);
  explicit Sound(std::shared_ptr<SoundAsset> asset);

  const std::string& className() const;
  const std::shared_ptr<SoundAsset>& asset() const { return asset_; }
  // The decoded length, unless a test overrode the length of this class.
  double lengthMs() const;

  // Starts a channel in the current scope. `passes` is the total number of passes (0 and 1
  // both mean once); each pass plays from startMs to the end. Volume and pan given here are
  // heard from the first sample on. Never returns null: in a cancelled scope, or once the
  // sound's run has ended, the channel is born stopped.
  std::shared_ptr<Channel> play(double startMs = 0, int passes = 1, double volume = 1,
                                double pan = 0);
  // The sound will be played soon (a scene's lines as the scene starts): where it is heard,
  // its samples are made ready ahead, off the game thread. Changes nothing the game sees.
  void prepare();
  // Its time is over (the scene that plays it has ended): where it is heard, the samples made
  // ready for it are let go of unless a channel still plays it. Changes nothing the game sees.
  // Each prepare() wants its own release(): a sound made ready by two holders (the room and
  // the close-up that takes over from it) stays ready until both have let go of it.
  void release();

 private:
  std::shared_ptr<SoundAsset> asset_;
  std::weak_ptr<SoundSystem> system_;
};

using SoundRef = std::shared_ptr<Sound>;

// One playing of a sound. Sends "soundComplete" (not bubbling, `payload` = the channel) at
// start + passes x (length - startMs), in tick phase 6, never in the tick it was started.
class Channel : public EventSource, public std::enable_shared_from_this<Channel> {
 public:
  // Silences the channel; no notice follows. Idempotent.
  void stop();
  // Milliseconds within the current pass, following game time; frozen at stop(); the
  // sound's length once the last pass has run out.
  double position() const;
  double volume() const { return volume_; }
  void setVolume(double v);
  double pan() const { return pan_; }
  void setPan(double p);
  // True from play() until stop() or the complete notice.
  bool playing() const { return state_ == State::Playing; }

  uint64_t id() const { return id_; }
  const std::string& soundClass() const { return sound_->className(); }
  double startMs() const { return startMs_; }
  int passes() const { return passes_; }
  double lengthMs() const { return length_; }
  // Game time (ms) the complete notice is due.
  double endTime() const { return due_; }
  const ScopeRef& scope() const { return scope_; }

  Channel(std::shared_ptr<Sound> sound, double startMs, int passes);
  ~Channel() override;

 private:
  friend class Sound;
  friend class SoundSystem;
  enum class State { Playing, Stopped, Completed };
  // Position at game time `now` as if still playing.
  double positionAt(double now) const;
  // Leaves the playing state: drops the scope hook and the link to the system.
  void finish(State s);

  std::shared_ptr<Sound> sound_;
  uint64_t id_ = 0;
  double startMs_, length_ = 0, startTime_ = 0, due_ = 0;
  int passes_;
  double volume_ = 1, pan_ = 0;
  double frozen_ = 0;
  State state_ = State::Playing;
  uint64_t startTick_ = 0;
  ScopeRef scope_;
  ClockRef clock_;
  uint64_t cancelHook_ = 0;
  SoundSystem* system_ = nullptr;  // while playing
};

using ChannelRef = std::shared_ptr<Channel>;

// The engine: keeps playing channels, fires their ends in tick phase 6 (due-time order, ties
// in creation order) and holds the global mix and the audio backend.
class SoundSystem {
 public:
  explicit SoundSystem(ClockRef clock);
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  void fireDue();

  void setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }

  // Global mix: volume 0..1, pan -1..1. Channels go on and end while the mix is at 0.
  void setMixVolume(double v);
  double mixVolume() const { return mixVolume_; }
  void setMixPan(double p);
  double mixPan() const { return mixPan_; }

  // Tests and the harness: every sound of `className` lasts `ms` from now on (channels
  // already playing keep their length).
  void overrideLength(const std::string& className, double ms);
  void clearLengthOverrides() { overrides_.clear(); }
  std::optional<double> lengthOverride(const std::string& className) const;

  // Channels playing now (started and neither stopped nor complete).
  size_t playingCount() const;
  // Those channels, in the order they started.
  std::vector<std::shared_ptr<Channel>> playingChannels() const;

 private:
  friend class Channel;
  friend class Sound;
  void add(const std::shared_ptr<Channel>& c);
  void prepare(const std::shared_ptr<SoundAsset>& asset);
  void release(const std::shared_ptr<SoundAsset>& asset);

  ClockRef clock_;
  // Each sound made ready, with its number of holders (a sound gone counts none).
  struct Prepared {
    std::weak_ptr<SoundAsset> asset;
    int holders = 0;
  };
  std::map<const SoundAsset*, Prepared> prepared_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<std::shared_ptr<Channel>> playing_;
  std::map<std::string, double> overrides_;
  double mixVolume_ = 1, mixPan_ = 0;
  uint64_t nextId_ = 0;
};

}  // namespace rt
