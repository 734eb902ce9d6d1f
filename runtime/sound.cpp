#include "runtime/sound.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "runtime/library.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"

namespace rt {

// ---------------------------------------------------------------------------------------------
// Decoding

namespace {

// Game times are k * 1000 / 60 ms: compare with a little slack so an end due exactly at a
// tick's time is seen in that tick.
constexpr double kEps = 1e-6;

uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

int16_t clamp16(double v) {
  v = std::round(v);
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(v);
}

bool fail(std::string* error, const std::string& msg) {
  if (error) *error = msg;
  return false;
}

bool decodeWav(const std::vector<unsigned char>& d, const std::string& path, SoundAsset& out,
               std::string* error) {
  const std::string where = "sound " + path + ": ";
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 ||
      std::memcmp(d.data() + 8, "WAVE", 4) != 0)
    return fail(error, where + "not a RIFF/WAVE file");
  int format = -1, channels = 0, bits = 0;
  uint32_t rate = 0, blockAlign = 0;
  const unsigned char* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  while (pos + 8 <= d.size()) {
    const unsigned char* h = d.data() + pos;
    size_t size = le32(h + 4);
    size_t body = pos + 8;
    size_t avail = d.size() - body;
    if (std::memcmp(h, "fmt ", 4) == 0) {
      if (size < 16 || size > avail) return fail(error, where + "broken fmt chunk");
      const unsigned char* f = d.data() + body;
      format = le16(f);
      channels = le16(f + 2);
      rate = le32(f + 4);
      blockAlign = le16(f + 12);
      bits = le16(f + 14);
      // WAVE_FORMAT_EXTENSIBLE: the real format is the first two bytes of the sub-format.
      if (format == 0xFFFE) {
        if (size < 26) return fail(error, where + "broken extensible fmt chunk");
        format = le16(f + 24);
      }
    } else if (std::memcmp(h, "data", 4) == 0) {
      data = d.data() + body;
      // Streamed writers leave the size open (0 or all ones): take what the file holds.
      dataSize = (size == 0 || size > avail) ? avail : size;
      if (format >= 0) break;
    }
    if (size > avail) break;
    pos = body + size + (size & 1);  // chunks are padded to an even length
  }
  if (format < 0) return fail(error, where + "no fmt chunk");
  if (!data) return fail(error, where + "no data chunk");
  const bool isInt = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool isFloat = format == 3 && bits == 32;
  if (!isInt && !isFloat)
    return fail(error, where + "unsupported WAV encoding (format " + std::to_string(format) +
                           ", " + std::to_string(bits) + " bits)");
  if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000)
    return fail(error, where + "unsupported channel count or sample rate");
  const size_t bytes = static_cast<size_t>(bits / 8);
  if (blockAlign != bytes * static_cast<size_t>(channels))
    return fail(error, where + "inconsistent block alignment");

  const size_t samples = dataSize / blockAlign * static_cast<size_t>(channels);
  out.pcm.resize(samples);
  const unsigned char* p = data;
  for (size_t i = 0; i < samples; ++i, p += bytes) {
    int16_t s;
    if (isFloat) {
      float f;
      std::memcpy(&f, p, 4);
      s = std::isfinite(f) ? clamp16(double(f) * 32767.0) : 0;
    } else if (bits == 8) {
      s = static_cast<int16_t>((int(p[0]) - 128) << 8);  // 8-bit WAV is unsigned
    } else if (bits == 16) {
      s = static_cast<int16_t>(le16(p));
    } else if (bits == 24) {
      s = static_cast<int16_t>(p[1] | p[2] << 8);
    } else {
      s = static_cast<int16_t>(p[2] | p[3] << 8);
    }
    out.pcm[i] = s;
  }
  out.rate = static_cast<int>(rate);
  out.channels = channels;
  return true;
}

bool decodeOgg(const std::string& path, SoundAsset& out, std::string* error) {
  const std::string where = "sound " + path + ": ";
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return fail(error, where + "not a readable Ogg Vorbis file");
  struct Closer {
    OggVorbis_File* f;
    ~Closer() { ov_clear(f); }
  } closer{&vf};
  vorbis_info* info = ov_info(&vf, -1);
  if (!info || info->channels < 1 || info->rate < 1)
    return fail(error, where + "no Vorbis stream");
  out.channels = info->channels;
  out.rate = static_cast<int>(info->rate);
  ogg_int64_t total = ov_pcm_total(&vf, -1);
  if (total > 0) out.pcm.reserve(static_cast<size_t>(total) * static_cast<size_t>(out.channels));
  char buf[16384];
  int section = 0;
  for (;;) {
    long n = ov_read(&vf, buf, sizeof buf, /*bigendian=*/0, /*word=*/2, /*signed=*/1, &section);
    if (n == 0) break;
    if (n == OV_HOLE) continue;  // a gap in the data: vorbisfile goes on after it
    if (n < 0) return fail(error, where + "corrupt Vorbis data");
    vorbis_info* cur = ov_info(&vf, section);
    if (!cur || cur->channels != out.channels || cur->rate != out.rate)
      return fail(error, where + "chained streams with different formats are not supported");
    const int16_t* s = reinterpret_cast<const int16_t*>(buf);
    out.pcm.insert(out.pcm.end(), s, s + n / 2);
  }
  // A torn last frame would shift the channels: drop it.
  out.pcm.resize(out.pcm.size() / static_cast<size_t>(out.channels) *
                 static_cast<size_t>(out.channels));
  return true;
}

}  // namespace

std::shared_ptr<SoundAsset> decodeSoundFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fail(error, "sound " + path + ": cannot open the file");
    return nullptr;
  }
  char magic[4] = {};
  const bool hasMagic = in.read(magic, sizeof magic) && in.gcount() == sizeof magic;
  auto asset = std::make_shared<SoundAsset>();
  asset->file = path;
  bool ok;
  if (hasMagic && std::memcmp(magic, "OggS", 4) == 0) {
    in.close();  // vorbisfile reads the file itself
    ok = decodeOgg(path, *asset, error);
  } else if (hasMagic && std::memcmp(magic, "RIFF", 4) == 0) {
    in.seekg(0);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    ok = decodeWav(bytes, path, *asset, error);
  } else {
    ok = fail(error, "sound " + path + ": neither Ogg Vorbis nor WAV");
  }
  if (!ok) return nullptr;
  asset->lengthMs = static_cast<double>(asset->frames()) * 1000.0 / asset->rate;
  return asset;
}

// ---------------------------------------------------------------------------------------------
// Sound

std::shared_ptr<Sound> Sound::fromLibrary(const std::string& className) {
  auto lib = Library::current();
  auto asset = lib ? lib->sound(className) : nullptr;
  if (!asset) {
    trace("[runtime] no sound class " + className);
    return nullptr;
  }
  // The class name drives length overrides and the play records.
  if (asset->className.empty()) asset->className = className;
  return std::make_shared<Sound>(std::move(asset));
}

std::shared_ptr<Sound> Sound::fromAsset(std::shared_ptr<SoundAsset> asset) {
  if (!asset) return nullptr;
  return std::make_shared<Sound>(std::move(asset));
}

Sound::Sound(std::shared_ptr<SoundAsset> asset)
    : asset_(std::move(asset)), system_(Runtime::exists() ? Runtime::get().soundRef() : nullptr) {}

const std::string& Sound::className() const { return asset_->className; }

double Sound::lengthMs() const {
  auto system = system_.lock();
  if (system && !asset_->className.empty())
    if (auto o = system->lengthOverride(asset_->className)) return *o;
  return asset_->lengthMs;
}

std::shared_ptr<Channel> Sound::play(double startMs, int passes, double volume, double pan) {
  auto c = std::make_shared<Channel>(shared_from_this(), startMs, passes);
  c->setVolume(volume);  // not linked to the engine yet: only stored
  c->setPan(pan);
  auto system = system_.lock();
  c->scope_ = Scope::current();
  c->clock_ = system ? system->clock_ : currentClock();
  c->startTime_ = c->clock_->now();
  c->startTick_ = c->clock_->tickCount();
  c->due_ = c->startTime_ + c->passes_ * (c->length_ - c->startMs_);
  c->frozen_ = c->startMs_;
  if (!c->scope_->alive() || !system) {
    // A cancelled scope owns nothing new; a sound of a run that has ended plays no more.
    c->state_ = Channel::State::Stopped;
    return c;
  }
  std::weak_ptr<Channel> weak = c;
  c->cancelHook_ = c->scope_->onCancel([weak] {
    if (auto ch = weak.lock()) ch->stop();
  });
  system->add(c);
  return c;
}

// ---------------------------------------------------------------------------------------------
// Channel

Channel::Channel(std::shared_ptr<Sound> sound, double startMs, int passes)
    : sound_(std::move(sound)), passes_(std::max(passes, 1)) {
  length_ = std::max(0.0, sound_->lengthMs());
  startMs_ = std::clamp(std::isfinite(startMs) ? startMs : 0.0, 0.0, length_);
}

Channel::~Channel() = default;

double Channel::positionAt(double now) const {
  const double pass = length_ - startMs_;
  const double elapsed = now - startTime_;
  if (elapsed + kEps >= passes_ * pass) return length_;
  if (elapsed <= 0) return startMs_;
  double within = std::fmod(elapsed, pass);
  // A pass boundary that rounding put just below a whole pass starts the next pass.
  if (pass - within < kEps) within = 0;
  return startMs_ + within;
}

double Channel::position() const {
  if (state_ == State::Stopped) return frozen_;
  if (state_ == State::Completed) return length_;
  return positionAt(clock_->now());
}

void Channel::setVolume(double v) {
  volume_ = std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0);
  if (system_) system_->backend().setVolume(id_, volume_, pan_);
}

void Channel::setPan(double p) {
  pan_ = std::clamp(std::isfinite(p) ? p : 0.0, -1.0, 1.0);
  if (system_) system_->backend().setVolume(id_, volume_, pan_);
}

void Channel::stop() {
  if (state_ != State::Playing) return;
  frozen_ = position();
  SoundSystem* sys = system_;
  finish(State::Stopped);
  if (sys) sys->backend().stop(id_);
}

void Channel::finish(State s) {
  state_ = s;
  system_ = nullptr;
  if (cancelHook_ && scope_) scope_->removeOnCancel(cancelHook_);
  cancelHook_ = 0;
}

// ---------------------------------------------------------------------------------------------
// SoundSystem

SoundSystem::SoundSystem(ClockRef clock)
    : clock_(std::move(clock)), backend_(std::make_unique<NullAudioBackend>()) {
  Library::setSoundDecoder(&decodeSoundFile);
}

SoundSystem::~SoundSystem() {
  // Channels that outlive the engine (held by code or by a scope that is cancelled later)
  // become inert: they never reach this engine again.
  for (auto& c : playing_)
    if (c->state_ == Channel::State::Playing) {
      c->frozen_ = c->position();
      c->finish(Channel::State::Stopped);
    }
}

void SoundSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
  backend_->setMix(mixVolume_, mixPan_);
}

void SoundSystem::setMixVolume(double v) {
  mixVolume_ = std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0);
  backend_->setMix(mixVolume_, mixPan_);
}

void SoundSystem::setMixPan(double p) {
  mixPan_ = std::clamp(std::isfinite(p) ? p : 0.0, -1.0, 1.0);
  backend_->setMix(mixVolume_, mixPan_);
}

void SoundSystem::overrideLength(const std::string& className, double ms) {
  overrides_[className] = std::max(0.0, ms);
}

std::optional<double> SoundSystem::lengthOverride(const std::string& className) const {
  auto it = overrides_.find(className);
  if (it == overrides_.end()) return std::nullopt;
  return it->second;
}

size_t SoundSystem::playingCount() const {
  return static_cast<size_t>(std::count_if(playing_.begin(), playing_.end(),
                                           [](auto& c) { return c->playing(); }));
}

void SoundSystem::add(const std::shared_ptr<Channel>& c) {
  c->id_ = ++nextId_;  // ids grow in creation order: they break due-time ties
  c->system_ = this;
  playing_.push_back(c);
  backend_->start(c->id_, c->sound_->asset(), c->startMs_, c->passes_, c->volume_, c->pan_);
}

void SoundSystem::fireDue() {
  const double now = clock_->now();
  const uint64_t tick = clock_->tickCount();
  playing_.erase(std::remove_if(playing_.begin(), playing_.end(),
                                [](auto& c) { return !c->playing() || !c->scope_->alive(); }),
                 playing_.end());
  // Channels started in this tick (also by a handler below) wait for the next one.
  std::vector<std::shared_ptr<Channel>> due;
  for (auto& c : playing_)
    if (c->startTick_ < tick && c->due_ <= now + kEps) due.push_back(c);
  std::sort(due.begin(), due.end(), [](auto& a, auto& b) {
    if (a->due_ != b->due_) return a->due_ < b->due_;
    return a->id_ < b->id_;
  });
  for (auto& c : due) {
    // Stopped, or its scope cancelled, by an earlier handler of this tick.
    if (!c->playing() || !c->scope_->alive()) continue;
    c->finish(Channel::State::Completed);
    ScopeGuard g(c->scope_);
    Event e(ev::kSoundComplete);
    e.payload = c;
    c->dispatch(e);
  }
  playing_.erase(std::remove_if(playing_.begin(), playing_.end(),
                                [](auto& c) { return !c->playing(); }),
                 playing_.end());
}

}  // namespace rt
