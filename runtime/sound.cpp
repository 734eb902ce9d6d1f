#include "runtime/sound.h"

#include <algorithm>
#include <cmath>

#include "runtime/library.h"
#include "runtime/sound_file.h"
#include "runtime/trace.h"

namespace rt {

// ---------------------------------------------------------------------------------------------
// Files

namespace {

// Game times are k * 1000 / 60 ms: compare with a little slack so an end due exactly at a
// tick's time is seen in that tick.
constexpr double kEps = 1e-6;

void takeFormat(SoundAsset& a, const SoundFormat& f) {
  a.rate = f.rate;
  a.channels = f.channels;
  a.lengthMs = f.lengthMs();
}

}  // namespace

size_t SoundAsset::frames() const {
  if (fromHeader) return static_cast<size_t>(std::max<int64_t>(headerFrames, 0));
  return channels > 0 ? pcm.size() / static_cast<size_t>(channels) : 0;
}

const std::vector<int16_t>* SoundAsset::samples(std::string* error) const {
  if (!fromHeader) return &pcm;
  std::lock_guard<std::mutex> lock(bodyMutex_);
  if (!bodyRead_) {
    bodyRead_ = true;
    std::string err;
    auto reader = SoundReader::open(file, &err);
    if (reader && (reader->format().rate != rate || reader->format().channels != channels))
      err = "sound " + file + ": the file changed since its header was read", reader.reset();
    if (!reader || !readAllSamples(*reader, file, &body_, &err)) {
      body_.clear();
      bodyError_ = err.empty() ? "sound " + file + ": cannot decode" : err;
    } else {
      // Exactly as long as the header said: that is how long the game lets it play.
      body_.resize(frames() * static_cast<size_t>(channels), 0);
    }
  }
  if (!bodyError_.empty()) {
    if (error) *error = bodyError_;
    return nullptr;
  }
  return &body_;
}

void SoundAsset::releaseSamples() const {
  if (!fromHeader) return;
  std::lock_guard<std::mutex> lock(bodyMutex_);
  if (!bodyError_.empty()) return;  // a body that cannot be decoded is not tried again
  std::vector<int16_t>().swap(body_);
  bodyRead_ = false;
}

std::shared_ptr<SoundAsset> decodeSoundFile(const std::string& path, std::string* error) {
  auto reader = SoundReader::open(path, error);
  if (!reader) return nullptr;
  auto asset = std::make_shared<SoundAsset>();
  asset->file = path;
  if (!readAllSamples(*reader, path, &asset->pcm, error)) return nullptr;
  takeFormat(*asset, reader->format());
  asset->lengthMs = static_cast<double>(asset->frames()) * 1000.0 / asset->rate;
  return asset;
}

std::shared_ptr<SoundAsset> openSoundFile(const std::string& path, std::string* error) {
  auto reader = SoundReader::open(path, error);
  if (!reader) return nullptr;
  auto asset = std::make_shared<SoundAsset>();
  asset->file = path;
  asset->fromHeader = true;
  asset->headerFrames = reader->format().frames;
  takeFormat(*asset, reader->format());
  return asset;
}

std::shared_ptr<SoundAsset> soundFromHeader(const std::string& path, int rate, int channels,
                                            int64_t frames) {
  SoundFormat f;
  f.rate = rate, f.channels = channels, f.frames = frames;
  auto asset = std::make_shared<SoundAsset>();
  asset->file = path;
  asset->fromHeader = true;
  asset->headerFrames = frames;
  takeFormat(*asset, f);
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
  // The trace names every sound the game starts, voice lines and effects alike.
  trace("[sound] " + (className().empty() ? std::string("(unnamed)") : className()) + " started" +
        (volume <= 0 ? " (muted)" : ""));
  return c;
}

void Sound::prepare() {
  auto system = system_.lock();
  if (system && asset_) system->prepare(asset_);
}

void Sound::release() {
  auto system = system_.lock();
  if (system && asset_) system->release(asset_);
}

void SoundSystem::prepare(const std::shared_ptr<SoundAsset>& asset) {
  Prepared& p = prepared_[asset.get()];
  if (p.asset.lock() != asset) p = Prepared{asset, 0};  // a sound gone, its address taken again
  if (++p.holders == 1) backend_->prepare(asset);
}

void SoundSystem::release(const std::shared_ptr<SoundAsset>& asset) {
  auto it = prepared_.find(asset.get());
  if (it == prepared_.end() || it->second.asset.lock() != asset) return;  // not made ready
  if (--it->second.holders > 0) return;
  prepared_.erase(it);
  backend_->releasePrepared(asset);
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
  Library::setSoundDecoder(&openSoundFile);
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
  prepared_.clear();  // the new output has made nothing ready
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

std::vector<std::shared_ptr<Channel>> SoundSystem::playingChannels() const {
  std::vector<std::shared_ptr<Channel>> r;
  for (auto& c : playing_)
    if (c->playing()) r.push_back(c);
  return r;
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
  backend_->update();
}

}  // namespace rt
